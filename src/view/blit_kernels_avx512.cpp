// Supersampled runs with AVX-512 (F and BW): four bilinear samples a vector, one per 128-bit lane,
// in the layout and arithmetic of the AVX2 form's sums, so the same bytes.

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "view/blit_kernels.h"

// GCC's AVX-512 headers start some results from an undefined vector, which its optimiser then
// reports as maybe used uninitialised; every lane of those is written.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace paint::blit {

#if defined(__x86_64__) || defined(__i386__)

namespace {

#define QV_AVX512 __attribute__((target("avx512f,avx512bw,avx2")))

// Eight bytes at p as a 64-bit lane.
inline long long eight(const unsigned char* p) {
  long long v;
  std::memcpy(&v, p, 8);
  return v;
}

// The four 128-bit table entries at the byte offsets a, b, c and d from base, one per lane.
QV_AVX512 inline __m512i four_entries(const char* base, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  auto at = [base](uint32_t offset) { return _mm_load_si128(reinterpret_cast<const __m128i*>(base + offset)); };
  const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(at(a)), at(b), 1);
  const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(at(c)), at(d), 1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// Four bilinear samples whose pixel pairs start at pa .. pd, the weights' places as byte offsets
// into the tables of wv (fraction index times sixteen): blue, green and red of each sample in
// 32-bit lanes 0-2 of its 128-bit lane. As in the AVX2 form: each pair's bytes go to 16-bit lanes
// left and right pixel side by side, the rows are mixed in 16 bits, and one multiply-add of the
// row pairs less 2^15 by (255 - w, w) mixes the columns, exactly.
QV_AVX512 inline __m512i bilinear_four(const unsigned char* pa, const unsigned char* pb, const unsigned char* pc,
                                       const unsigned char* pd, int64_t stride, const char* keep, const uint32_t* x,
                                       const uint32_t* y) {
  constexpr size_t take = 256 * 16, pairs = 768 * 16;
  // Within each eight bytes: left blue, right blue, left green, right green, left red, right red.
  const __m256i side_by_side = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 6, 7, 8, 11, 9, 12, 10, 13, 14, 15, 0, 3, 1, 4, 2, 5,
                                                6, 7, 8, 11, 9, 12, 10, 13, 14, 15);
  const __m256i upper_bytes = _mm256_setr_epi64x(eight(pa), eight(pb), eight(pc), eight(pd));
  const __m256i lower_bytes =
      _mm256_setr_epi64x(eight(pa - stride), eight(pb - stride), eight(pc - stride), eight(pd - stride));
  const __m512i upper = _mm512_cvtepu8_epi16(_mm256_shuffle_epi8(upper_bytes, side_by_side));
  const __m512i lower = _mm512_cvtepu8_epi16(_mm256_shuffle_epi8(lower_bytes, side_by_side));
  const __m512i down = four_entries(keep + take, y[0], y[1], y[2], y[3]);
  const __m512i stay = _mm512_sub_epi16(_mm512_set1_epi16(255), down);
  const __m512i rows = _mm512_add_epi16(_mm512_mullo_epi16(upper, stay), _mm512_mullo_epi16(lower, down));
  const __m512i signed_rows = _mm512_xor_si512(rows, _mm512_set1_epi16(static_cast<short>(0x8000)));
  const __m512i sums = _mm512_madd_epi16(signed_rows, four_entries(keep + pairs, x[0], x[1], x[2], x[3]));
  return _mm512_srli_epi32(_mm512_add_epi32(sums, _mm512_set1_epi32(32768 * 255)), 16);
}

// The sums of four pixels, one vector each, as four 128-bit lanes: lane p the sum of the lanes of
// sums[p].
QV_AVX512 inline __m512i four_lane_sums(const __m512i* sums) {
  const __m512i a = _mm512_add_epi32(_mm512_shuffle_i32x4(sums[0], sums[1], 0x44),
                                     _mm512_shuffle_i32x4(sums[0], sums[1], 0xee));
  const __m512i b = _mm512_add_epi32(_mm512_shuffle_i32x4(sums[2], sums[3], 0x44),
                                     _mm512_shuffle_i32x4(sums[2], sums[3], 0xee));
  return _mm512_add_epi32(_mm512_shuffle_i32x4(a, b, 0x88), _mm512_shuffle_i32x4(a, b, 0xdd));
}

// The run four pixels at a time; see supersample_inside_avx512. The samples lie on a grid, so the
// corners of the run's first and last pixels bound them all; inside, positions fit 31 bits and
// the lanes' wrapping arithmetic gives them exactly. Lane s of the four pixels' samples is sample
// s mod n^2 of pixel s / n^2; addresses and weight places are worked out sixteen at a time.
template <int n>
QV_AVX512 bool inside_n(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                        const steps& pixel, int count, int shift, const weight_vectors& wv) {
  constexpr int per_pixel = n * n, lanes = 4 * per_pixel, vectors = lanes / 16;
  // Positions inside the image fit 31 bits, and so do offsets from its top row.
  if (fine.width >= 32768 || fine.height >= 32768 || fine.stride * fine.height >= (int64_t{1} << 31)) return false;
  // The lanes' offsets and how far a pixel's samples reach from its first, kept per thread for the
  // last steps, as a blit asks for them run after run.
  struct grid {
    int64_t key[6];
    int64_t u_lo, u_hi, v_lo, v_hi;
    alignas(64) int32_t du[lanes], dv[lanes];
  };
  thread_local grid kept{{INT64_MIN, 0, 0, 0, 0, 0}, 0, 0, 0, 0, {}, {}};
  const int64_t key[6] = {sub.cx, sub.cy, sub.rx, sub.ry, pixel.cx, pixel.cy};
  if (!std::equal(key, key + 6, kept.key)) {
    std::copy(key, key + 6, kept.key);
    const int64_t last = n - 1;
    kept.u_lo = kept.v_lo = INT64_MAX, kept.u_hi = kept.v_hi = INT64_MIN;
    for (const int64_t l : {int64_t{0}, last})
      for (const int64_t t : {int64_t{0}, last}) {
        const int64_t du = l * sub.rx + t * sub.cx, dv = l * sub.ry + t * sub.cy;
        kept.u_lo = std::min(kept.u_lo, du), kept.u_hi = std::max(kept.u_hi, du);
        kept.v_lo = std::min(kept.v_lo, dv), kept.v_hi = std::max(kept.v_hi, dv);
      }
    for (int s = 0; s < lanes; ++s) {
      const int64_t p = s / per_pixel, l = s % per_pixel / n, t = s % n;
      kept.du[s] = static_cast<int32_t>(p * pixel.cx + l * sub.rx + t * sub.cx);
      kept.dv[s] = static_cast<int32_t>(p * pixel.cy + l * sub.ry + t * sub.cy);
    }
  }
  const int64_t u_end = u + (count - 1) * pixel.cx, v_end = v + (count - 1) * pixel.cy;
  const int64_t i_lo = (std::min(u, u_end) + kept.u_lo) >> 16, i_hi = (std::max(u, u_end) + kept.u_hi) >> 16;
  const int64_t j_lo = (std::min(v, v_end) + kept.v_lo) >> 16, j_hi = (std::max(v, v_end) + kept.v_hi) >> 16;
  if (i_lo < 0 || i_hi > fine.width - 2 || j_lo < 1 || j_hi > fine.height - 2) return false;
  const int32_t* const du = kept.du;
  const int32_t* const dv = kept.dv;
  const unsigned char* const top = fine.top;
  const int64_t stride = fine.stride;
  const char* const keep = reinterpret_cast<const char*>(wv.keep);
  const __m512i rows = _mm512_set1_epi32(static_cast<int>(stride)), places = _mm512_set1_epi32(0xff0);
  const __m128i mean_shift = _mm_cvtsi32_si128(shift);
  const __m128i three_of_four = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  for (int k = 0; k < count; k += 4) {
    const int here = std::min(4, count - k);
    const __m512i uk = _mm512_set1_epi32(static_cast<int>(u + k * pixel.cx));
    const __m512i vk = _mm512_set1_epi32(static_cast<int>(v + k * pixel.cy));
    alignas(64) int32_t offset[lanes];
    alignas(64) uint32_t fx[lanes], fy[lanes];
    for (int g = 0; g < vectors; ++g) {
      const __m512i uu = _mm512_add_epi32(uk, _mm512_load_si512(du + 16 * g));
      const __m512i vv = _mm512_add_epi32(vk, _mm512_load_si512(dv + 16 * g));
      const __m512i i = _mm512_srli_epi32(uu, 16), j = _mm512_srli_epi32(vv, 16);
      _mm512_store_si512(offset + 16 * g,
                         _mm512_sub_epi32(_mm512_add_epi32(_mm512_add_epi32(i, i), i), _mm512_mullo_epi32(j, rows)));
      _mm512_store_si512(fx + 16 * g, _mm512_and_si512(_mm512_srli_epi32(uu, 4), places));
      _mm512_store_si512(fy + 16 * g, _mm512_and_si512(_mm512_srli_epi32(vv, 4), places));
    }
    // Pixels past the run's end keep sums of nought; their positions are never read.
    __m512i sums[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                       _mm512_setzero_si512()};
    for (int p = 0; p < here; ++p) {
      const int first = p * per_pixel;
#pragma GCC unroll 16
      for (int s = 0; s < per_pixel; s += 4) {
        const int a = first + s;
        sums[p] = _mm512_add_epi32(sums[p], bilinear_four(top + offset[a], top + offset[a + 1], top + offset[a + 2],
                                                          top + offset[a + 3], stride, keep, fx + a, fy + a));
      }
    }
    // The means, a byte each (at most 255), blue, green and red of each pixel in a row.
    const __m512i means = _mm512_srl_epi32(four_lane_sums(sums), mean_shift);
    const __m128i bytes = _mm_shuffle_epi8(_mm512_cvtepi32_epi8(means), three_of_four);
    unsigned char* o = out + 3 * k;
    if (here == 4) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), bytes);
      const uint32_t rest = static_cast<uint32_t>(_mm_extract_epi32(bytes, 2));
      std::memcpy(o + 8, &rest, 4);
    } else {
      alignas(16) unsigned char some[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(some), bytes);
      std::memcpy(o, some, static_cast<size_t>(3 * here));
    }
  }
  return true;
}

}  // namespace

bool supersample_inside_avx512(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                               const steps& pixel, int count, int n, int shift, const weight_vectors& wv) {
  switch (n) {
    case 2: return inside_n<2>(out, fine, u, v, sub, pixel, count, shift, wv);
    case 4: return inside_n<4>(out, fine, u, v, sub, pixel, count, shift, wv);
    case 8: return inside_n<8>(out, fine, u, v, sub, pixel, count, shift, wv);
    default: return false;
  }
}

bool avx512_usable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx2");
}

#else

bool supersample_inside_avx512(unsigned char*, const source_rows&, int64_t, int64_t, const steps&, const steps&, int,
                               int, int, const weight_vectors&) {
  return false;
}

bool avx512_usable() { return false; }

#endif

}  // namespace paint::blit
