#pragma once
// The vector operations the blend kernels are written in, overloaded for 128-bit SSE2 registers
// and 256-bit AVX2 registers. The kernels' vector bodies (the *_simd.inc files) are compiled once
// for each width; the AVX2 forms run only where the processor has AVX2 and the kernel level
// allows it. Both widths compute exactly the same integers.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Which vector form the blend kernels use: 0 the plain statements, 1 SSE2, 2 AVX2. Defaults to
// the widest the processor runs; tests lower it to compare the forms.
extern int g_blend_kernel_level;

#define QV_AVX2 __attribute__((target("avx2")))

// How far ahead of their reading the kernels ask for a layer's bytes: a tile's block spans four
// pages, at whose starts the processor's own fetching ahead stops.
inline constexpr int g_prefetch_bytes = 2048;



namespace blend_simd {

// ---- 128 bits: four pixels.
inline __m128i loadu(const void* p, __m128i) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void storeu(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i set16(int x, __m128i) { return _mm_set1_epi16(static_cast<short>(x)); }
inline __m128i set32(int x, __m128i) { return _mm_set1_epi32(x); }
inline __m128i add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i sub16(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
inline __m128i mullo16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
inline __m128i mulhi16(__m128i a, __m128i b) { return _mm_mulhi_epu16(a, b); }
inline __m128i cmpgt16(__m128i a, __m128i b) { return _mm_cmpgt_epi16(a, b); }
inline __m128i add32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
inline __m128i sub32(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
inline __m128i cmpeq32(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
inline __m128i and_(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
inline __m128i or_(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
inline __m128i xor_(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
inline __m128i andnot_(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }
inline bool all_zero(__m128i a) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF;
}
template <int N> inline __m128i srl16(__m128i a) { return _mm_srli_epi16(a, N); }
template <int N> inline __m128i srl32(__m128i a) { return _mm_srli_epi32(a, N); }
template <int N> inline __m128i sll32(__m128i a) { return _mm_slli_epi32(a, N); }
inline __m128i widen_lo(__m128i a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
inline __m128i widen_hi(__m128i a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
inline __m128i narrow(__m128i lo, __m128i hi) { return _mm_packus_epi16(lo, hi); }
// Bytes m, m, m, 0 for each of the four coverage bytes.
inline __m128i spread(const uint8_t* m, size_t step, __m128i) {
  uint32_t m4;
  if (step == 1)
    std::memcpy(&m4, m, 4);
  else
    m4 = uint32_t{m[0]} | uint32_t{m[step]} << 8 | uint32_t{m[2 * step]} << 16 | uint32_t{m[3 * step]} << 24;
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(m4));
  v = _mm_unpacklo_epi8(v, v);
  v = _mm_unpacklo_epi16(v, v);
  return _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF));
}
inline __m128i ints(const int* v, __m128i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); }
inline __m128 to_float(__m128i a) { return _mm_cvtepi32_ps(a); }
inline __m128i trunc_int(__m128 a) { return _mm_cvttps_epi32(a); }
inline __m128 setf(float x, __m128i) { return _mm_set1_ps(x); }
inline __m128 addf(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 subf(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128 mulf(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128 divf(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
inline __m128 minf(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128 maxf(__m128 a, __m128 b) { return _mm_max_ps(a, b); }

// ---- 256 bits: eight pixels. Byte widening and narrowing stay within each 128-bit half, so
// they undo each other.
QV_AVX2 inline __m256i loadu(const void* p, __m256i) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
QV_AVX2 inline void storeu(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
QV_AVX2 inline __m256i set16(int x, __m256i) { return _mm256_set1_epi16(static_cast<short>(x)); }
QV_AVX2 inline __m256i set32(int x, __m256i) { return _mm256_set1_epi32(x); }
QV_AVX2 inline __m256i add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
QV_AVX2 inline __m256i sub16(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
QV_AVX2 inline __m256i mullo16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
QV_AVX2 inline __m256i mulhi16(__m256i a, __m256i b) { return _mm256_mulhi_epu16(a, b); }
QV_AVX2 inline __m256i cmpgt16(__m256i a, __m256i b) { return _mm256_cmpgt_epi16(a, b); }
QV_AVX2 inline __m256i add32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
QV_AVX2 inline __m256i sub32(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
QV_AVX2 inline __m256i cmpeq32(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
QV_AVX2 inline __m256i and_(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
QV_AVX2 inline __m256i or_(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
QV_AVX2 inline __m256i xor_(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
QV_AVX2 inline __m256i andnot_(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
QV_AVX2 inline bool all_zero(__m256i a) { return _mm256_testz_si256(a, a) != 0; }
template <int N> QV_AVX2 inline __m256i srl16(__m256i a) { return _mm256_srli_epi16(a, N); }
template <int N> QV_AVX2 inline __m256i srl32(__m256i a) { return _mm256_srli_epi32(a, N); }
template <int N> QV_AVX2 inline __m256i sll32(__m256i a) { return _mm256_slli_epi32(a, N); }
QV_AVX2 inline __m256i widen_lo(__m256i a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
QV_AVX2 inline __m256i widen_hi(__m256i a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
QV_AVX2 inline __m256i narrow(__m256i lo, __m256i hi) { return _mm256_packus_epi16(lo, hi); }
QV_AVX2 inline __m256i spread(const uint8_t* m, size_t step, __m256i) {
  uint64_t m8 = 0;
  if (step == 1)
    std::memcpy(&m8, m, 8);
  else
    for (size_t i = 0; i < 8; ++i) m8 |= uint64_t{m[i * step]} << (8 * i);
  __m128i v = _mm_cvtsi64_si128(static_cast<long long>(m8));
  v = _mm_unpacklo_epi8(v, v);
  const __m256i both = _mm256_set_m128i(_mm_unpackhi_epi16(v, v), _mm_unpacklo_epi16(v, v));
  return _mm256_and_si256(both, _mm256_set1_epi32(0x00FFFFFF));
}
QV_AVX2 inline __m256i ints(const int* v, __m256i) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)); }
QV_AVX2 inline __m256 to_float(__m256i a) { return _mm256_cvtepi32_ps(a); }
QV_AVX2 inline __m256i trunc_int(__m256 a) { return _mm256_cvttps_epi32(a); }
QV_AVX2 inline __m256 setf(float x, __m256i) { return _mm256_set1_ps(x); }
QV_AVX2 inline __m256 addf(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
QV_AVX2 inline __m256 subf(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
QV_AVX2 inline __m256 mulf(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
QV_AVX2 inline __m256 divf(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
QV_AVX2 inline __m256 minf(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
QV_AVX2 inline __m256 maxf(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }

// The kernel level to start with: the widest form the processor runs.
int best_kernel_level();

}  // namespace blend_simd
