#include "document/composite_kernels.h"

#include <cstring>

#include "foundation/blend_by_mask.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum class comp_op { multiply, screen, overlay, add };

// The plain per-channel statements. They blend the tail of a run that is no whole group of four
// pixels, and whole runs where there is no SSE2.
template <comp_op Op>
inline uint8_t blend_channel(uint32_t d, uint32_t s, uint32_t m) {
  if constexpr (Op == comp_op::multiply) {
    return static_cast<uint8_t>(((m * d * s / 255 + (255 - m) * d) * 257 + 255) >> 16);
  } else if constexpr (Op == comp_op::screen) {
    const uint32_t id = 255 - d;
    return static_cast<uint8_t>(
        255 - (((m * id * (255 - s) / 255 + (255 - m) * id) * 257 + 255) >> 16));
  } else if constexpr (Op == comp_op::overlay) {
    const uint32_t o = d >= 128 ? 255 - (2 * (255 - d) * (255 - s)) / 255 : (2 * d * s) / 255;
    return static_cast<uint8_t>((((255 - m) * d + m * o) * 257 + 255) >> 16);
  } else {
    const uint32_t v = d + ((s * m * 257 + 255) >> 16);
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

template <comp_op Op>
void composite_plain(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, size_t step,
                     size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t m = alpha[i * step];
    for (size_t c = 0; c < 3; ++c) dst[i * 4 + c] = blend_channel<Op>(dst[i * 4 + c], src[i * 4 + c], m);
  }
}

#if defined(__SSE2__)

// 16-bit lane forms of the statements. Every value is a channel 0..255 widened to 16 bits; each
// helper agrees with its 32-bit statement over the range noted (the reference tests run every
// (d, s, m) triple through the kernels).

// floor(y / 255) for any 16-bit y.
inline __m128i div255(__m128i y) {
  return _mm_srli_epi16(_mm_mulhi_epu16(y, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
// (x x 257 + 255) >> 16 for x <= 65025: that is (x + 1) x 257 >> 16, since (x + 1) x 257 never
// leaves a remainder of 0 or 1 modulo 65536 in that range.
inline __m128i scale257(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

// Multiply: m d s / 255 does not fit 16 bits, so d s = 255 a + b splits it into m a + m b / 255,
// where m b stays below 65152.
inline __m128i multiply16(__m128i d, __m128i s, __m128i m) {
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i p = _mm_mullo_epi16(d, s);
  const __m128i a = div255(p);
  const __m128i b = _mm_sub_epi16(p, _mm_mullo_epi16(a, c255));
  const __m128i q = _mm_add_epi16(_mm_mullo_epi16(m, a), div255(_mm_mullo_epi16(m, b)));
  return scale257(_mm_add_epi16(q, _mm_mullo_epi16(_mm_sub_epi16(c255, m), d)));
}

template <comp_op Op>
inline __m128i blend16(__m128i d, __m128i s, __m128i m) {
  const __m128i c255 = _mm_set1_epi16(255);
  if constexpr (Op == comp_op::multiply) {
    return multiply16(d, s, m);
  } else if constexpr (Op == comp_op::screen) {
    // Screen is multiply of the inverted channels, inverted.
    return _mm_xor_si128(multiply16(_mm_xor_si128(d, c255), _mm_xor_si128(s, c255), m), c255);
  } else if constexpr (Op == comp_op::overlay) {
    // The light half is the dark half of the inverted channels, inverted; 2 y / 255 with
    // y = 255 q + r is 2 q, plus 1 when r reaches 128.
    const __m128i flip = _mm_and_si128(_mm_cmpgt_epi16(d, _mm_set1_epi16(127)), c255);
    const __m128i y = _mm_mullo_epi16(_mm_xor_si128(d, flip), _mm_xor_si128(s, flip));
    const __m128i q = div255(y);
    const __m128i r = _mm_sub_epi16(y, _mm_mullo_epi16(q, c255));
    const __m128i t = _mm_sub_epi16(_mm_add_epi16(q, q), _mm_cmpgt_epi16(r, _mm_set1_epi16(127)));
    const __m128i o = _mm_xor_si128(t, flip);
    return scale257(
        _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, m), d), _mm_mullo_epi16(m, o)));
  } else {
    // The pack to bytes saturates the sum at 255.
    return _mm_add_epi16(d, scale257(_mm_mullo_epi16(s, m)));
  }
}

// The coverage of four pixels as bytes m, m, m, 0 each: the alpha byte is blended with m = 0,
// which every kernel maps to d, so the destination alpha stays.
inline __m128i spread4(uint32_t m4) {
  __m128i m = _mm_cvtsi32_si128(static_cast<int>(m4));
  m = _mm_unpacklo_epi8(m, m);
  m = _mm_unpacklo_epi16(m, m);
  return _mm_and_si128(m, _mm_set1_epi32(0x00FFFFFF));
}

inline __m128i coverage4(const uint8_t* alpha, size_t step) {
  if (step == 4) {
    __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha - 3)), 24);
    return _mm_or_si128(_mm_or_si128(a, _mm_slli_epi32(a, 8)), _mm_slli_epi32(a, 16));
  }
  uint32_t m4;
  if (step == 1) {
    std::memcpy(&m4, alpha, 4);
  } else {
    m4 = static_cast<uint32_t>(alpha[0]) | static_cast<uint32_t>(alpha[step]) << 8 |
         static_cast<uint32_t>(alpha[2 * step]) << 16 | static_cast<uint32_t>(alpha[3 * step]) << 24;
  }
  return spread4(m4);
}

template <comp_op Op>
void composite(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
               size_t count) {
  const size_t step = static_cast<size_t>(alpha_step);
  const __m128i zero = _mm_setzero_si128();
  const size_t groups = count / 4;
  for (size_t g = 0; g < groups; ++g) {
    const __m128i m = coverage4(alpha + g * 4 * step, step);
    __m128i* dp = reinterpret_cast<__m128i*>(dst + g * 16);
    const __m128i d = _mm_loadu_si128(dp);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + g * 16));
    const __m128i lo = blend16<Op>(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero),
                                   _mm_unpacklo_epi8(m, zero));
    const __m128i hi = blend16<Op>(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero),
                                   _mm_unpackhi_epi8(m, zero));
    _mm_storeu_si128(dp, _mm_packus_epi16(lo, hi));
  }
  const size_t done = groups * 4;
  composite_plain<Op>(dst + done * 4, src + done * 4, alpha + done * step, step, count - done);
}

#else

template <comp_op Op>
void composite(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
               size_t count) {
  composite_plain<Op>(dst, src, alpha, static_cast<size_t>(alpha_step), count);
}

#endif

}  // namespace

void composite_multiply(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                        size_t count) {
  composite<comp_op::multiply>(dst, src, alpha, alpha_step, count);
}

void composite_screen(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                      size_t count) {
  composite<comp_op::screen>(dst, src, alpha, alpha_step, count);
}

void composite_overlay(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                       size_t count) {
  composite<comp_op::overlay>(dst, src, alpha, alpha_step, count);
}

void composite_add(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                   size_t count) {
  composite<comp_op::add>(dst, src, alpha, alpha_step, count);
}

void composite_normal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_step,
                      size_t count) {
  // blend_by_mask takes an int count; runs longer than that go in slices.
  constexpr size_t slice = size_t{1} << 30;
  const size_t step = static_cast<size_t>(alpha_step);
  for (size_t done = 0; done < count; done += slice) {
    const size_t n = count - done < slice ? count - done : slice;
    blend_by_mask(dst + done * 4, src + done * 4, alpha + done * step, alpha_step,
                  static_cast<int>(n));
  }
}
