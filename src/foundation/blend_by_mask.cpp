#include "foundation/blend_by_mask.h"

#include <emmintrin.h>

#include <cstdint>

bool has_sse2() {
  static const bool probed = [] {
    __builtin_cpu_init();  // may run before the runtime's own initialisers
    return __builtin_cpu_supports("sse2") != 0;
  }();
  return probed;
}

int g_simd_level = has_sse2() ? 4 : 0;

namespace {

inline unsigned char sse2_form(int d, int s, int m) {
  int v = (257 * (d * (255 - m) + s * m) + 256) >> 16;
  return static_cast<unsigned char>(v > 255 ? 255 : v);
}

inline bool use_sse2() { return has_sse2() && g_simd_level >= 4; }

template <bool Aligned>
void sse2_loop(unsigned char* dst, const unsigned char* src, const unsigned char* mask, size_t step, size_t groups) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour_only = _mm_set1_epi32(0x00FFFFFF);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i round = _mm_set1_epi16(256);
  for (size_t g = 0; g < groups; ++g) {
    uint32_t m4 = static_cast<uint32_t>(mask[0]) | static_cast<uint32_t>(mask[step]) << 8 |
                  static_cast<uint32_t>(mask[2 * step]) << 16 | static_cast<uint32_t>(mask[3 * step]) << 24;
    mask += 4 * step;
    __m128i m = _mm_cvtsi32_si128(static_cast<int>(m4));
    m = _mm_unpacklo_epi8(m, m);
    m = _mm_unpacklo_epi16(m, m);
    m = _mm_and_si128(m, colour_only);  // the alpha byte is blended with mask 0: it keeps its value
    __m128i d = Aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(dst))
                        : _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    __m128i s = Aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(src))
                        : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
      __m128i dh = h ? _mm_unpackhi_epi8(d, zero) : _mm_unpacklo_epi8(d, zero);
      __m128i sh = h ? _mm_unpackhi_epi8(s, zero) : _mm_unpacklo_epi8(s, zero);
      __m128i mh = h ? _mm_unpackhi_epi8(m, zero) : _mm_unpacklo_epi8(m, zero);
      // x = d (255 - m) + s m stays below 65536, so 16-bit lanes hold it exactly; then
      // (257 x + 256) >> 16 == (x + ((x + 256) >> 8)) >> 8.
      __m128i x = _mm_add_epi16(_mm_mullo_epi16(dh, _mm_sub_epi16(full, mh)), _mm_mullo_epi16(sh, mh));
      __m128i r = _mm_srli_epi16(_mm_add_epi16(x, round), 8);
      half[h] = _mm_srli_epi16(_mm_add_epi16(x, r), 8);
    }
    __m128i out = _mm_packus_epi16(half[0], half[1]);
    if (Aligned)
      _mm_store_si128(reinterpret_cast<__m128i*>(dst), out);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), out);
    dst += 16;
    src += 16;
  }
}

}  // namespace

void blend_by_mask_scalar(unsigned char* dst, const unsigned char* src, const unsigned char* mask, int mask_step,
                          int n) {
  for (int i = 0; i < n; ++i, dst += 4, src += 4, mask += mask_step) {
    int m = *mask;
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<unsigned char>(dst[c] + (((src[c] - dst[c]) * 257 * m + 256) >> 16));
  }
}

void blend_by_mask_sse2(unsigned char* dst, const unsigned char* src, const unsigned char* mask, int mask_step, int n,
                        bool aligned) {
  if (n <= 0) return;
  size_t groups = static_cast<size_t>(n) / 4;
  size_t step = static_cast<size_t>(mask_step);
  if (aligned)
    sse2_loop<true>(dst, src, mask, step, groups);
  else
    sse2_loop<false>(dst, src, mask, step, groups);
  for (size_t i = groups * 4; i < static_cast<size_t>(n); ++i) {
    int m = mask[i * step];
    for (size_t c = 0; c < 3; ++c) dst[i * 4 + c] = sse2_form(dst[i * 4 + c], src[i * 4 + c], m);
  }
}

void blend_by_mask_unaligned(unsigned char* dst, const unsigned char* src, const unsigned char* mask, int mask_step,
                             int n) {
  if (use_sse2())
    blend_by_mask_sse2(dst, src, mask, mask_step, n, false);
  else
    blend_by_mask_scalar(dst, src, mask, mask_step, n);
}

void blend_by_mask(unsigned char* dst, const unsigned char* src, const unsigned char* mask, int mask_step, int n) {
  bool aligned = ((reinterpret_cast<uintptr_t>(dst) | reinterpret_cast<uintptr_t>(src)) & 15) == 0;
  if (!aligned) {
    blend_by_mask_unaligned(dst, src, mask, mask_step, n);
    return;
  }
  if (use_sse2())
    blend_by_mask_sse2(dst, src, mask, mask_step, n, true);
  else
    blend_by_mask_scalar(dst, src, mask, mask_step, n);
}
