#pragma once
// The vector operations the blend kernels are written in, overloaded for 128-bit SSE2 registers
// and 256-bit AVX2 registers. The kernels' vector bodies (the *_simd.inc files) are compiled once
// for each width; the AVX2 forms run only where the processor has AVX2 and the kernel level
// allows it. Both widths compute exactly the same integers.

#include <immintrin.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Which vector form the blend kernels use: 0 the plain statements, 1 SSE2, 2 AVX2, 3 AVX2 with
// AVX-512's encodings (merge down), 4 also merge down's 512-bit lines. Defaults to the widest the
// processor runs; tests lower it to compare the forms.
extern int g_blend_kernel_level;

#define QV_AVX2 __attribute__((target("avx2")))
#define QV_AVX512VL __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))
// For the steps of a kernel's loop that must not become calls (which pass whole registers
// through memory).
#define QV_ALWAYS_INLINE inline __attribute__((always_inline))

// How far ahead of their reading the kernels ask for a layer's bytes: a tile's block spans four
// pages, at whose starts the processor's own fetching ahead stops.
inline constexpr int g_prefetch_bytes = 2048;



namespace blend_simd {

// The kernel families the vector bodies are written for: onto the opaque composite, and between
// two transparent layers (multiply_float is merge down's multiply, in double precision).
enum class comp_op { multiply, screen, overlay, add, normal };
enum class layer_op { normal, normal_256, multiply, screen, add, multiply_float };

// The multipliers of normal's division-free form for the alpha pair (a, b), 1 <= a, 1 <= b <= 254
// (see layer_kernels_simd.inc): with u = 255 b, w = 255 a - a b and k = u + w, the 16-bit m for
// u / k in bits 0-15 and the one for w / k in bits 16-31 (floor(t m / 2^16) = floor(t r / k) for
// t = 0..255); bit 32 marks an entry as made; bits 40-47 hold normal's alpha of the pair. Each
// pair's are made on first use and kept for the whole program, for every thread (threads that
// make one at once store the same value).
extern std::atomic<uint64_t> g_pair_multipliers[65536];
uint64_t make_pair_multipliers(uint32_t a, uint32_t b);
QV_ALWAYS_INLINE uint64_t pair_multipliers(uint32_t a, uint32_t b) {
  const uint64_t m = g_pair_multipliers[a << 8 | b].load(std::memory_order_relaxed);
  return m ? m : make_pair_multipliers(a, b);
}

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
// A byte mask (bytes 0 or 0xFF) widened to 16-bit lanes as widen_lo and widen_hi place the bytes.
inline __m128i widen_mask_lo(__m128i m) { return _mm_unpacklo_epi8(m, m); }
inline __m128i widen_mask_hi(__m128i m) { return _mm_unpackhi_epi8(m, m); }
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
// Double precision, half a register of 32-bit lanes at a time: lanes 0-1 (lo) and 2-3 (hi).
inline __m128d to_double_lo(__m128i a) { return _mm_cvtepi32_pd(a); }
inline __m128d to_double_hi(__m128i a) { return _mm_cvtepi32_pd(_mm_shuffle_epi32(a, 0xEE)); }
inline __m128i trunc_ints(__m128d lo, __m128d hi) {
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
}
inline __m128d setd(double x, __m128i) { return _mm_set1_pd(x); }
inline __m128d addd(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128d subd(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m128d muld(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
inline __m128d divd(__m128d a, __m128d b) { return _mm_div_pd(a, b); }
inline int lane0(__m128i a) { return _mm_cvtsi128_si32(a); }
inline __m128i max8(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
inline __m128i min8(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
inline __m128i sub8(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
inline __m128i cmpeq8(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
inline __m128i add8(__m128i a, __m128i b) { return _mm_add_epi8(a, b); }
// Bytes of yes where the mask byte is 0xFF, of no where it is 0.
inline __m128i select8(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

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
QV_AVX2 inline __m256i widen_mask_lo(__m256i m) { return _mm256_unpacklo_epi8(m, m); }
QV_AVX2 inline __m256i widen_mask_hi(__m256i m) { return _mm256_unpackhi_epi8(m, m); }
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
// Double precision, half a register of 32-bit lanes at a time: lanes 0-3 (lo) and 4-7 (hi).
QV_AVX2 inline __m256d to_double_lo(__m256i a) { return _mm256_cvtepi32_pd(_mm256_castsi256_si128(a)); }
QV_AVX2 inline __m256d to_double_hi(__m256i a) { return _mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1)); }
QV_AVX2 inline __m256i trunc_ints(__m256d lo, __m256d hi) {
  return _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo));
}
QV_AVX2 inline __m256d setd(double x, __m256i) { return _mm256_set1_pd(x); }
QV_AVX2 inline __m256d addd(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
QV_AVX2 inline __m256d subd(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
QV_AVX2 inline __m256d muld(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
QV_AVX2 inline __m256d divd(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
QV_AVX2 inline int lane0(__m256i a) { return _mm256_cvtsi256_si32(a); }
QV_AVX2 inline __m256i max8(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
QV_AVX2 inline __m256i min8(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
QV_AVX2 inline __m256i sub8(__m256i a, __m256i b) { return _mm256_sub_epi8(a, b); }
QV_AVX2 inline __m256i cmpeq8(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
QV_AVX2 inline __m256i add8(__m256i a, __m256i b) { return _mm256_add_epi8(a, b); }
QV_AVX2 inline __m256i select8(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }

// The kernel level to start with: the widest form the processor runs.
int best_kernel_level();

}  // namespace blend_simd
