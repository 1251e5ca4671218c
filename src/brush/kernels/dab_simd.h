#pragma once
// The vector steps of the dab kernels on top of the blend kernels' own (blend_simd.h): 32-bit
// products, runs of four 16-bit words per pixel (work pixels, carried paint) moved in and out of
// 32-bit lanes, and exact integer quotients by way of doubles. Overloaded for 128-bit registers
// (four pixels) and 256-bit AVX2 registers (eight pixels); both compute exactly the same
// integers as the plain statements of the kernels, which stay the reference. The 512-bit forms
// (sixteen pixels) are written out in kernels_avx512.cpp.

#include <cstddef>
#include <cstdint>

#include "document/compose/blend_simd.h"

// Which vector form the dab kernels use: 0 the plain statements, 1 SSE2, 2 AVX2, 3 AVX-512 (where
// a kernel has no form of that width, its AVX2 one). Defaults to the widest the processor runs;
// tests lower it to compare the forms.
extern int g_dab_kernel_level;

#define QV_AVX512 __attribute__((target("avx2,fma,bmi2,avx512f,avx512vl,avx512bw,avx512dq")))

namespace paint::dab_simd {

// The widest dab kernel level this processor runs.
int best_dab_kernel_level();

using namespace blend_simd;

// ---- 128 bits: four pixels.

// The low 32 bits of each lane's product.
inline __m128i mullo32(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
inline __m128i pick(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
inline __m128i zero(__m128i) { return _mm_setzero_si128(); }
// The group's 16-bit words, one a lane.
inline __m128i load_words(const uint16_t* p, __m128i) {
  return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
// The low 16 bits of every lane of a, then of b.
inline __m128i narrow32(__m128i a, __m128i b) {
  return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}
inline __m128i unpacklo16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
inline __m128i unpackhi16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }

// The four words at p and at p + step.
inline __m128i load_pair(const uint16_t* p, size_t step) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + step)));
}
inline void store_pair(uint16_t* p, size_t step, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p + step), _mm_unpackhi_epi64(v, v));
}
// Pixels 0, 1 of the group in x and 2, 3 in y (each 128-bit half of a wider register holds its
// own four pixels the same way).
template <size_t Step>
inline void load_halves(const uint16_t* p, __m128i& x, __m128i& y) {
  x = load_pair(p, Step);
  y = load_pair(p + 2 * Step, Step);
}
template <size_t Step>
inline void store_halves(uint16_t* p, __m128i x, __m128i y) {
  store_pair(p, Step, x);
  store_pair(p + 2 * Step, Step, y);
}

// floor(n / q) for unsigned 32-bit n and q from 2 to 2^31 - 1, as trunc((n + 1/2) x (1 / q)) in
// doubles: (n + 1/2) / q lies at least 1 / 2q from every integer, while the rounding of the
// reciprocal and of the product moves it by less than 2^-52 of a value below 2^32 / q.
// The reciprocals of the lanes q, lanes 0, 1 and 2, 3.
struct reciprocals128 {
  __m128d lo, hi;
};
inline reciprocals128 reciprocals(__m128i q) {
  const __m128d one = _mm_set1_pd(1.0);
  return {_mm_div_pd(one, _mm_cvtepi32_pd(q)), _mm_div_pd(one, _mm_cvtepi32_pd(_mm_unpackhi_epi64(q, q)))};
}
// The quotients of the lanes n by the lanes whose reciprocals r holds. n is unsigned: flipping
// its top bit makes a signed value 2^31 below it, which the bias adds back with the half.
inline __m128i quotient(__m128i n, const reciprocals128& r) {
  const __m128i flipped = _mm_xor_si128(n, _mm_set1_epi32(INT32_MIN));
  const __m128d bias = _mm_set1_pd(2147483648.5);
  const __m128i lo = _mm_cvttpd_epi32(_mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(flipped), bias), r.lo));
  const __m128i hi =
      _mm_cvttpd_epi32(_mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(flipped, flipped)), bias), r.hi));
  return _mm_unpacklo_epi64(lo, hi);
}

// Rows 0 .. 3 of a 4 x 4 block of 32-bit values turned over into rows 0 .. 3 of out.
inline void turn_block(const uint32_t* in, size_t in_stride, uint32_t* out, size_t out_stride, __m128i) {
  auto row = [&](size_t r) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r * in_stride)); };
  const __m128i r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
  const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
  auto put = [&](size_t r, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * out_stride), v); };
  put(0, _mm_unpacklo_epi64(t0, t1));
  put(1, _mm_unpackhi_epi64(t0, t1));
  put(2, _mm_unpacklo_epi64(t2, t3));
  put(3, _mm_unpackhi_epi64(t2, t3));
}
// The high 16 bits of each lane, stored as four words.
inline void store_high_words(uint16_t* p, __m128i v) {
  const __m128i high = _mm_srai_epi32(v, 16);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(high, high));
}
inline __m128i loadu32(const uint32_t* p, __m128i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void storeu32(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// ---- 256 bits: eight pixels.

QV_AVX2 inline __m256i mullo32(__m256i a, __m256i b) { return _mm256_mullo_epi32(a, b); }
QV_AVX2 inline __m256i pick(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }
QV_AVX2 inline __m256i zero(__m256i) { return _mm256_setzero_si256(); }
QV_AVX2 inline __m256i load_words(const uint16_t* p, __m256i) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
QV_AVX2 inline __m256i narrow32(__m256i a, __m256i b) {
  const __m256i low = _mm256_set1_epi32(0xFFFF);
  return _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
}
QV_AVX2 inline __m256i unpacklo16(__m256i a, __m256i b) { return _mm256_unpacklo_epi16(a, b); }
QV_AVX2 inline __m256i unpackhi16(__m256i a, __m256i b) { return _mm256_unpackhi_epi16(a, b); }

// Pixels 0, 1 | 4, 5 in x and 2, 3 | 6, 7 in y: each 128-bit half holds four pixels as above.
template <size_t Step>
QV_AVX2 inline void load_halves(const uint16_t* p, __m256i& x, __m256i& y) {
  x = _mm256_set_m128i(load_pair(p + 4 * Step, Step), load_pair(p, Step));
  y = _mm256_set_m128i(load_pair(p + 6 * Step, Step), load_pair(p + 2 * Step, Step));
}
template <size_t Step>
QV_AVX2 inline void store_halves(uint16_t* p, __m256i x, __m256i y) {
  store_pair(p, Step, _mm256_castsi256_si128(x));
  store_pair(p + 2 * Step, Step, _mm256_castsi256_si128(y));
  store_pair(p + 4 * Step, Step, _mm256_extracti128_si256(x, 1));
  store_pair(p + 6 * Step, Step, _mm256_extracti128_si256(y, 1));
}

struct reciprocals256 {
  __m256d lo, hi;
};
QV_AVX2 inline reciprocals256 reciprocals(__m256i q) {
  const __m256d one = _mm256_set1_pd(1.0);
  return {_mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_castsi256_si128(q))),
          _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_extracti128_si256(q, 1)))};
}
QV_AVX2 inline __m256i quotient(__m256i n, const reciprocals256& r) {
  const __m256i flipped = _mm256_xor_si256(n, _mm256_set1_epi32(INT32_MIN));
  const __m256d bias = _mm256_set1_pd(2147483648.5);
  const __m128i lo =
      _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(flipped)), bias), r.lo));
  const __m128i hi = _mm256_cvttpd_epi32(
      _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(flipped, 1)), bias), r.hi));
  return _mm256_set_m128i(hi, lo);
}

// Rows 0 .. 7 of an 8 x 8 block of 32-bit values turned over into rows 0 .. 7 of out.
QV_AVX2 inline void turn_block(const uint32_t* in, size_t in_stride, uint32_t* out, size_t out_stride, __m256i) {
  __m256i r[8], t[8];
  for (size_t i = 0; i < 8; ++i) r[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * in_stride));
  for (size_t i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
  }
  // t0 = a0 b0 a1 b1 | a4 b4 a5 b5, t1 = a2 b2 a3 b3 | a6 b6 a7 b7, t2, t3 the same of c, d ...
  for (size_t i = 0; i < 8; i += 4) {
    r[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    r[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    r[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    r[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  // r0 = column 0 of rows 0 .. 3 | column 4 of rows 0 .. 3; r4 the same of rows 4 .. 7.
  for (size_t i = 0; i < 4; ++i) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * out_stride), _mm256_permute2x128_si256(r[i], r[i + 4], 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (i + 4) * out_stride),
                        _mm256_permute2x128_si256(r[i], r[i + 4], 0x31));
  }
}
QV_AVX2 inline void store_high_words(uint16_t* p, __m256i v) {
  const __m256i high = _mm256_srai_epi32(v, 16);
  const __m256i packed = _mm256_packs_epi32(high, high);  // words 0 .. 3 | 4 .. 7, each twice
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                   _mm_unpacklo_epi64(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1)));
}
QV_AVX2 inline __m256i loadu32(const uint32_t* p, __m256i) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
QV_AVX2 inline void storeu32(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

}  // namespace paint::dab_simd
