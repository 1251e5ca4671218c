#include "document/compose/alpha_scale.h"

#include <cstring>

#include "document/compose/blend_simd.h"

namespace {

// Entry [o][i] is i x o / 255, the table a layer of opacity o has.
struct opacity_tables {
  opacity_tables() {
    for (int o = 0; o < 256; ++o)
      for (int i = 0; i < 256; ++i) entries[o][i] = static_cast<uint8_t>(i * o / 255);
  }
  uint8_t entries[256][256];
};

}  // namespace

int table_opacity(const uint8_t* table) {
  // Compared whole against the table of its last entry's opacity, since it runs for every kernel
  // call.
  static const opacity_tables tables;
  const int o = table[255];
  return std::memcmp(table, tables.entries[o], 256) == 0 ? o : -1;
}

namespace {

// Alphas read every fourth byte through an opacity table, sixteen at a time: the table entry
// x o / 255 is computed in 16-bit lanes (floor(y / 255) = (y x 0x8081) >> 23 for any 16-bit y).
// The loads start at the first alpha itself, so nothing before the array is read whether it is a
// pixel run's alpha bytes or a plain array with a step of 4; each load takes 64 bytes from an
// alpha on, which passes the last alpha by 3, so the last group is left to the caller's loop.
size_t scale_alpha_step4(int opacity, uint8_t* output, const uint8_t* alpha, size_t count) {
  const __m128i o = _mm_set1_epi16(static_cast<short>(opacity));
  const __m128i magic = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const size_t groups = count > 16 ? (count - 1) / 16 : 0;
  for (size_t g = 0; g < groups; ++g) {
    const auto* p = reinterpret_cast<const __m128i*>(alpha + g * 64);
    _mm_prefetch(reinterpret_cast<const char*>(alpha + g * 64 + g_prefetch_bytes), _MM_HINT_T0);
    const __m128i a0 = _mm_and_si128(_mm_loadu_si128(p), low_byte);
    const __m128i a1 = _mm_and_si128(_mm_loadu_si128(p + 1), low_byte);
    const __m128i a2 = _mm_and_si128(_mm_loadu_si128(p + 2), low_byte);
    const __m128i a3 = _mm_and_si128(_mm_loadu_si128(p + 3), low_byte);
    const __m128i lo = _mm_packs_epi32(a0, a1), hi = _mm_packs_epi32(a2, a3);
    const __m128i slo = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(lo, o), magic), 7);
    const __m128i shi = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(hi, o), magic), 7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + g * 16), _mm_packus_epi16(slo, shi));
  }
  return groups * 16;
}

}  // namespace

void scale_alpha(const uint8_t* table, uint8_t* output, const uint8_t* alpha, int step,
                 size_t count) {
  const size_t st = static_cast<size_t>(step);
  size_t done = 0;
  if (step == 4 && g_blend_kernel_level >= 1) {
    const int opacity = table_opacity(table);
    if (opacity >= 0) done = scale_alpha_step4(opacity, output, alpha, count);
  }
  for (size_t i = done; i < count; ++i) output[i] = table[alpha[i * st]];
}

void scale_alpha_strided(const uint8_t* table, uint8_t* output, const uint8_t* alpha, int step,
                         size_t count) {
  const size_t st = static_cast<size_t>(step);
  for (size_t i = 0; i < count; ++i) output[i * st] = table[alpha[i * st]];
}

void layer_scale_alpha(const paint::layer_blend& layer, uint8_t* output, const uint8_t* alpha,
                       int step, size_t count) {
  scale_alpha(layer.opacity_table, output, alpha, step, count);
}

void mask_pixels(uint8_t* output, const uint8_t* pixels, const uint8_t* mask, size_t count) {
  std::memcpy(output, pixels, count * 4);
  for (size_t i = 0; i < count; ++i)
    output[i * 4 + 3] =
        static_cast<uint8_t>(static_cast<uint16_t>(pixels[i * 4 + 3] * mask[i] + 127) / 255);
}

const uint8_t* apply_layer_mask(const uint8_t* tile, const uint8_t* mask_tile,
                                uint8_t* temporary) {
  if (!tile || !mask_tile) return tile;
  mask_pixels(temporary, tile, mask_tile, tile_pixel_count);
  return temporary;
}
