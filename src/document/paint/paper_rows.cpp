#include "document/paint/paper_rows.h"

#include "document/compose/blend_simd.h"

namespace paint {

namespace {

// The high bytes of blue, green, red and alpha (bytes 3, 5, 7, 1 of a pixel) of the pixel that
// starts at byte `at` of a 16-byte lane, to bytes 4 slot .. 4 slot + 3 of the lane; the other
// bytes 0.
struct byte_picks {
  alignas(32) uint8_t at[4][32] = {};
};

constexpr byte_picks make_picks() {
  byte_picks t;
  constexpr int from[4] = {3, 5, 7, 1};
  // Slot 0 and 2: the pixel at byte 0 of its load, slot 1 and 3: at byte 4 (loads start 8 bytes
  // ahead of those pixels, so that all 12 bytes lie in the lane).
  for (int slot = 0; slot < 4; ++slot)
    for (int lane = 0; lane < 2; ++lane)
      for (int j = 0; j < 16; ++j) {
        const int byte = j - 4 * slot;
        t.at[slot][16 * lane + j] =
            static_cast<uint8_t>(byte >= 0 && byte < 4 ? from[byte] + (slot & 1) * 4 : 0x80);
      }
  return t;
}

constexpr byte_picks picks = make_picks();

// The 16 bytes at lo in the low lane and those at hi in the high one, through the picks of slot.
QV_AVX2 inline __m256i pick(const unsigned char* lo, const unsigned char* hi, int slot) {
  const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(hi), reinterpret_cast<const __m128i*>(lo));
  return _mm256_shuffle_epi8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(picks.at[slot])));
}

// Eight pixels (96 bytes at s) into 32 tile bytes: pixels 0 .. 3 in the low lane, 4 .. 7 in the
// high one. Pixel 2j + k of a lane's four (k 0 or 1, pair j) starts at byte 24 j + 12 k.
QV_AVX2 inline __m256i eight_pixels(const unsigned char* s) {
  const __m256i p0 = pick(s, s + 48, 0), p1 = pick(s + 8, s + 56, 1);
  const __m256i p2 = pick(s + 24, s + 72, 2), p3 = pick(s + 32, s + 80, 3);
  return _mm256_or_si256(_mm256_or_si256(p0, p1), _mm256_or_si256(p2, p3));
}

QV_AVX2 int store_colour_avx2(const paper_pixel* p, unsigned char* d, const unsigned char* kept, int n) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const __m256i colour_bytes = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i v = eight_pixels(s + static_cast<size_t>(i) * sizeof(paper_pixel));
    auto* out = reinterpret_cast<__m256i*>(d + static_cast<size_t>(i) * 4);
    if (kept) {
      const __m256i alpha = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kept + i)));
      const __m256i cleared = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
      v = _mm256_blendv_epi8(v, _mm256_loadu_si256(out), cleared);
      v = _mm256_or_si256(_mm256_and_si256(v, colour_bytes), _mm256_slli_epi32(alpha, 24));
    }
    _mm256_storeu_si256(out, v);
  }
  return i;
}

// Sixteen pixels (192 bytes, three 512-bit loads) into 64 tile bytes with two byte permutes: output
// byte j is byte {3, 5, 7, 1}[j % 4] of pixel j / 4, which for pixels 0 .. 10 lies in the first two
// loads and for pixels 11 .. 15 (bytes 44 .. 63) in the third.
struct vbmi_picks {
  alignas(64) uint8_t low[64] = {};
  alignas(64) uint8_t high[64] = {};
};

constexpr vbmi_picks make_vbmi_picks() {
  vbmi_picks t;
  constexpr int from[4] = {3, 5, 7, 1};
  for (int j = 0; j < 64; ++j) {
    const int at = 12 * (j / 4) + from[j % 4];
    if (j < 44)
      t.low[j] = static_cast<uint8_t>(at);
    else
      t.high[j] = static_cast<uint8_t>(at - 128);
  }
  return t;
}

constexpr vbmi_picks vbmi = make_vbmi_picks();
constexpr uint64_t third_load_bytes = 0xFFFFF00000000000ull;  // output bytes 44 .. 63

#define QV_VBMI __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512vbmi")))

QV_VBMI int store_colour_vbmi(const paper_pixel* p, unsigned char* d, int n) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const __m512i low = _mm512_load_si512(vbmi.low), high = _mm512_load_si512(vbmi.high);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const unsigned char* q = s + static_cast<size_t>(i) * sizeof(paper_pixel);
    const __m512i z0 = _mm512_loadu_si512(q), z1 = _mm512_loadu_si512(q + 64), z2 = _mm512_loadu_si512(q + 128);
    _mm512_storeu_si512(d + static_cast<size_t>(i) * 4,
                        _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(z0, low, z1), third_load_bytes, high, z2));
  }
  return i;
}

bool has_vbmi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512vbmi");
}
const bool vbmi_present = has_vbmi();

// Loading four tile pixels (16 bytes) into four work pixels (48 bytes, three vectors): for each
// output byte of vector k, the tile byte it takes (its word's high byte), the alpha-is-zero flag
// that whitens it (the colour words) and whether the old byte stays (tag and spare).
struct load_tables {
  alignas(16) uint8_t take[3][16] = {};
  alignas(16) uint8_t white[3][16] = {};
  alignas(16) uint8_t keep[3][16] = {};
  alignas(16) uint8_t blank[3][16] = {};
};

constexpr load_tables make_load_tables() {
  load_tables t;
  for (int k = 0; k < 3; ++k)
    for (int m = 0; m < 16; ++m) {
      const int q = 16 * k + m, j = q / 12, f = q % 12;
      // Words a, b, g, r at bytes 0, 2, 4, 6 of the pixel; their high bytes from tile bytes 3, 0, 1, 2.
      const int from = f == 1 ? 3 : f == 3 ? 0 : f == 5 ? 1 : f == 7 ? 2 : -1;
      t.take[k][m] = static_cast<uint8_t>(from >= 0 ? 4 * j + from : 0x80);
      const bool colour = f >= 2 && f <= 7;
      t.white[k][m] = static_cast<uint8_t>(colour ? 4 * j + 3 : 0x80);
      t.blank[k][m] = colour ? 0xFF : 0;
      t.keep[k][m] = f >= 10 ? 0xFF : 0;
    }
  return t;
}

constexpr load_tables load_picks = make_load_tables();

QV_AVX2 int load_colour_avx2(const unsigned char* s, paper_pixel* p, int n) {
  auto* d = reinterpret_cast<unsigned char*>(p);
  auto table = [](const uint8_t* t) { return _mm_load_si128(reinterpret_cast<const __m128i*>(t)); };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    auto* out = reinterpret_cast<__m128i*>(d + static_cast<size_t>(i) * sizeof(paper_pixel));
    if (!s) {
      for (int k = 0; k < 3; ++k) {
        const __m128i kept = _mm_and_si128(_mm_loadu_si128(out + k), table(load_picks.keep[k]));
        _mm_storeu_si128(out + k, _mm_or_si128(kept, table(load_picks.blank[k])));
      }
      continue;
    }
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + static_cast<size_t>(i) * 4));
    const __m128i zero = _mm_cmpeq_epi8(src, _mm_setzero_si128());
    for (int k = 0; k < 3; ++k) {
      const __m128i kept = _mm_and_si128(_mm_loadu_si128(out + k), table(load_picks.keep[k]));
      const __m128i words = _mm_shuffle_epi8(src, table(load_picks.take[k]));
      const __m128i white = _mm_shuffle_epi8(zero, table(load_picks.white[k]));
      _mm_storeu_si128(out + k, _mm_or_si128(_mm_or_si128(words, white), kept));
    }
  }
  return i;
}

}  // namespace

void load_colour_row(const unsigned char* s, paper_pixel* p, int n) {
  const int done = g_blend_kernel_level >= 2 ? load_colour_avx2(s, p, n) : 0;
  load_colour_row_plain(s ? s + static_cast<size_t>(done) * 4 : nullptr, p + done, n - done);
}

void load_colour_row_plain(const unsigned char* s, paper_pixel* p, int n) {
  for (int i = 0; i < n; ++i) {
    if (!s || !s[4 * i + 3]) {
      p[i].a = 0;
      p[i].b = p[i].g = p[i].r = 0xFFFF;
    } else {
      p[i].a = static_cast<uint16_t>(s[4 * i + 3] << 8);
      p[i].b = static_cast<uint16_t>(s[4 * i] << 8);
      p[i].g = static_cast<uint16_t>(s[4 * i + 1] << 8);
      p[i].r = static_cast<uint16_t>(s[4 * i + 2] << 8);
    }
    p[i].acc0 = p[i].acc1 = 0;
  }
}

void store_colour_row(const paper_pixel* p, unsigned char* d, const unsigned char* kept, int n) {
  int done = !kept && g_blend_kernel_level >= 4 && vbmi_present ? store_colour_vbmi(p, d, n) : 0;
  if (g_blend_kernel_level >= 2)
    done += store_colour_avx2(p + done, d + static_cast<size_t>(done) * 4, kept ? kept + done : nullptr, n - done);
  store_colour_row_plain(p + done, d + static_cast<size_t>(done) * 4, kept ? kept + done : nullptr, n - done);
}

void store_colour_row_plain(const paper_pixel* p, unsigned char* d, const unsigned char* kept, int n) {
  for (int i = 0; i < n; ++i, d += 4) {
    if (kept && !kept[i]) {
      d[3] = 0;
      continue;
    }
    d[0] = static_cast<unsigned char>(p[i].b >> 8);
    d[1] = static_cast<unsigned char>(p[i].g >> 8);
    d[2] = static_cast<unsigned char>(p[i].r >> 8);
    d[3] = kept ? kept[i] : static_cast<unsigned char>(p[i].a >> 8);
  }
}

}  // namespace paint
