#include "document/tiles/tile_pack.h"

#include <emmintrin.h>

#include <cstring>

#include "document/tiles/tile_mgr.h"
#include "document/tiles/tile_rle.h"

namespace paint {

namespace {

constexpr int kPixels = tile4::pixels;

void fill_color(const tile4* t, unsigned char* pixels) {
  for (int i = 0; i < kPixels; ++i) {
    unsigned char* p = pixels + 4 * i;
    p[0] = t->color[2];
    p[1] = t->color[1];
    p[2] = t->color[0];
    p[3] = 0;
  }
}

}  // namespace

void expand_bit_mask(const tile4* t, unsigned char* pixels) {
  if (!tile_has_data(t)) return;
  fill_color(t, pixels);
  for (int i = 0; i < kPixels; ++i)
    if (t->data[i >> 3] & (0x80 >> (i & 7))) pixels[4 * i + 3] = 255;
}

void expand_bit_mask(const tile1* t, unsigned char* values) {
  if (!tile_has_data(t)) return;
  for (int i = 0; i < tile1::pixels; ++i) values[i] = (t->data[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
}

namespace {

template <typename Tile>
void compact_bits(Tile* t, const unsigned char* src, int step, int offset) {
  if (!tile_has_data(t)) return;
  for (int byte = 0; byte < Tile::mask_size; ++byte) {
    const unsigned char* p = src + static_cast<size_t>(byte) * 8 * step + offset;
    unsigned char bits = 0;
    for (int b = 0; b < 8; ++b, p += step)
      if (*p) bits |= static_cast<unsigned char>(0x80 >> b);
    t->data[byte] = bits;
  }
}

}  // namespace

void compact_bit_mask(tile4* t, const unsigned char* pixels) { compact_bits(t, pixels, 4, 3); }
void compact_bit_mask(tile1* t, const unsigned char* values) { compact_bits(t, values, 1, 0); }

void expand_alpha_plane(const tile4* t, unsigned char* pixels) {
  if (!tile_has_data(t)) return;
  fill_color(t, pixels);
  for (int i = 0; i < kPixels; ++i) pixels[4 * i + 3] = t->data[i];
}

void compact_alpha_plane(tile4* t, const unsigned char* pixels) {
  if (!tile_has_data(t)) return;
  for (int i = 0; i < kPixels; ++i) t->data[i] = pixels[4 * i + 3];
}

void unpack_tile_to(const tile4* t, unsigned char* pixels) {
  if (!tile_has_data(t)) return;
  const unsigned char* src = t->data;
  size_t len = t->size > 0 ? static_cast<size_t>(t->size) : 0;
  if (t->mode == tile_mode_color_alpha) {
    if (len != 3 + static_cast<size_t>(kPixels)) throw "error";
    for (int i = 0; i < kPixels; ++i) {
      unsigned char* p = pixels + 4 * i;
      p[0] = src[0];
      p[1] = src[1];
      p[2] = src[2];
      p[3] = src[3 + i];
    }
    return;
  }
  if (t->mode != tile_mode_packed) return;
  // Planes are decoded contiguously (runs become memset and memcpy) and then interleaved, which
  // is several times quicker than storing every fourth byte.
  alignas(16) unsigned char planes[4][kPixels];
  size_t in = 0;
  for (auto& plane : planes) in += rle_unpack_plane(plane, kPixels, 1, src + in, len - in);
  if (in != len) throw "error";
  for (int i = 0; i < kPixels; ++i) {
    unsigned char* p = pixels + 4 * i;
    p[0] = planes[0][i];
    p[1] = planes[1][i];
    p[2] = planes[2][i];
    p[3] = planes[3][i];
  }
}

void unpack_tile(tile4* t) {
  if (!tile_has_data(t) || t->kind != tile_kind_full) return;
  if (t->mode != tile_mode_color_alpha && t->mode != tile_mode_packed) return;
  auto* raw = static_cast<unsigned char*>(task_mem_alloc(tile4::full_size));
  if (!raw) throw qv_bad_alloc();
  try {
    unpack_tile_to(t, raw);
  } catch (...) {
    task_mem_free(raw);
    throw;
  }
  release_tile(static_cast<t_tile_mgr<64, 4>*>(get_tile_mgr()), t);
  t->data = raw;
  t->size = tile4::full_size;
  t->mode = tile_mode_raw;
}

namespace {

// Splits 4096 pixels into their four planes (every pixel's byte 0, then byte 1, ...), sixteen
// pixels at a time: three rounds of byte interleaving turn 4 x 16 pixel bytes into 16-byte
// halves of each plane.
void split_planes(const unsigned char* pixels, unsigned char (*planes)[kPixels]) {
  for (int i = 0; i < kPixels; i += 16) {
    const auto* p = reinterpret_cast<const __m128i*>(pixels + 4 * i);
    const __m128i x0 = _mm_loadu_si128(p), x1 = _mm_loadu_si128(p + 1);
    const __m128i x2 = _mm_loadu_si128(p + 2), x3 = _mm_loadu_si128(p + 3);
    const __m128i t0 = _mm_unpacklo_epi8(x0, x1), t1 = _mm_unpackhi_epi8(x0, x1);
    const __m128i t2 = _mm_unpacklo_epi8(x2, x3), t3 = _mm_unpackhi_epi8(x2, x3);
    const __m128i u0 = _mm_unpacklo_epi8(t0, t1), u1 = _mm_unpackhi_epi8(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi8(t2, t3), u3 = _mm_unpackhi_epi8(t2, t3);
    const __m128i v0 = _mm_unpacklo_epi8(u0, u1), v1 = _mm_unpackhi_epi8(u0, u1);
    const __m128i v2 = _mm_unpacklo_epi8(u2, u3), v3 = _mm_unpackhi_epi8(u2, u3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[0] + i), _mm_unpacklo_epi64(v0, v2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[1] + i), _mm_unpackhi_epi64(v0, v2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[2] + i), _mm_unpacklo_epi64(v1, v3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[3] + i), _mm_unpackhi_epi64(v1, v3));
  }
}

}  // namespace

void pack_tile(tile4* t) {
  if (!tile_has_data(t) || t->kind != tile_kind_full || t->mode != tile_mode_raw) return;
  if (t->size != tile4::full_size) return;
  // Each plane is coded once, into a scratch block; once the planes so far reach the limit the
  // rest are not looked at. A plane codes to at most two bytes per value.
  alignas(16) unsigned char planes[4][kPixels];
  alignas(16) unsigned char code[tile_pack_limit + 2 * kPixels];
  split_planes(t->data, planes);
  size_t total = 0;
  for (auto& plane : planes) {
    total += rle_pack_run(plane, kPixels, code + total);
    if (total >= static_cast<size_t>(tile_pack_limit)) {
      t->mode = tile_mode_refused;
      return;
    }
  }
  auto* packed = static_cast<unsigned char*>(task_mem_alloc(total));
  if (!packed) throw qv_bad_alloc();
  std::memcpy(packed, code, total);
  tile_block_free(t->data);
  t->data = packed;
  t->size = static_cast<int>(total);
  t->mode = tile_mode_packed;
}

}  // namespace paint
