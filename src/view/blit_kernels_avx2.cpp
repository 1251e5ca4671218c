// The runs with AVX2: nearest eight pixels at a time through gathered loads, bilinear two pixels
// at a time in the two halves of 256-bit registers with the SSE2 form's lane layout. Both give the
// same bytes as the plain forms.

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "view/blit_kernels.h"

namespace paint::blit {

#if defined(__x86_64__) || defined(__i386__)

namespace {

#define QV_AVX2 __attribute__((target("avx2")))

QV_AVX2 inline __m256i both(__m128i a, __m128i b) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

QV_AVX2 inline __m128i eight_bytes(const unsigned char* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

QV_AVX2 inline void put3(unsigned char* out, uint32_t bytes) {
  out[0] = static_cast<unsigned char>(bytes), out[1] = static_cast<unsigned char>(bytes >> 8);
  out[2] = static_cast<unsigned char>(bytes >> 16);
}

// Two bilinear samples side by side, one per 128-bit lane: the weighted sums of their four pixels
// in 16-bit words (the high halves of the 32-bit products, rounded down), not yet packed.
QV_AVX2 inline __m256i bilinear_pair(const unsigned char* pa, const unsigned char* pb, int64_t stride,
                                     const weight_vectors& wv, unsigned xa, unsigned ya, unsigned xb,
                                     unsigned yb) {
  const __m256i zero = _mm256_setzero_si256(), bias = _mm256_set1_epi16(static_cast<short>(0x8000));
  const __m256i upper = _mm256_unpacklo_epi8(both(eight_bytes(pa), eight_bytes(pb)), zero);
  const __m256i lower = _mm256_unpacklo_epi8(both(eight_bytes(pa - stride), eight_bytes(pb - stride)), zero);
  const __m256i rows = _mm256_add_epi16(_mm256_mullo_epi16(upper, both(wv.keep[ya], wv.keep[yb])),
                                        _mm256_mullo_epi16(lower, both(wv.take[ya], wv.take[yb])));
  const __m256i weights = both(wv.columns[xa], wv.columns[xb]);
  const __m256i lo = _mm256_mullo_epi16(rows, weights), hi = _mm256_mulhi_epu16(rows, weights);
  const __m256i lo_sum = _mm256_add_epi16(lo, _mm256_srli_si256(lo, 6));
  const __m256i hi_sum = _mm256_add_epi16(hi, _mm256_srli_si256(hi, 6));
  const __m256i carry = _mm256_cmpgt_epi16(_mm256_xor_si256(lo, bias), _mm256_xor_si256(lo_sum, bias));
  return _mm256_sub_epi16(hi_sum, carry);
}

// Gathers take 32-bit offsets from the top row, and positions inside the source fit 32 bits while
// the source is under 32768 pixels a side; larger sources go the narrower ways.
inline bool gatherable(const source_rows& src) {
  return src.width < 32768 && src.height < 32768 && src.stride * src.height < (int64_t{1} << 31);
}

// Eight positions along the steps from (u, v), as 32-bit lanes: they lie inside the source, so the
// lanes' wrapping arithmetic gives them exactly.
struct eight_positions {
  QV_AVX2 eight_positions(int64_t u, int64_t v, const steps& s) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i cx = _mm256_set1_epi32(static_cast<int>(s.cx)), cy = _mm256_set1_epi32(static_cast<int>(s.cy));
    uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), _mm256_mullo_epi32(lanes, cx));
    vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)), _mm256_mullo_epi32(lanes, cy));
  }
  __m256i uu, vv;
};

// Byte offsets of the eight pixels from the top row, or false when one lies on the top row, where a
// four-byte read could pass the end of the DIB.
QV_AVX2 inline bool eight_offsets(const eight_positions& at, __m256i stride, __m256i& offsets) {
  const __m256i i = _mm256_srli_epi32(at.uu, 16), j = _mm256_srli_epi32(at.vv, 16);
  if (!_mm256_testz_si256(_mm256_cmpeq_epi32(j, _mm256_setzero_si256()), _mm256_set1_epi32(-1))) return false;
  offsets = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(i, i), i), _mm256_mullo_epi32(j, stride));
  return true;
}

// Stores the blue, green and red bytes of eight four-byte pixels as 24 bytes.
QV_AVX2 inline void store_eight(unsigned char* out, __m256i pixels) {
  const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                           9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i packed =
      _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, squeeze), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
}

}  // namespace

QV_AVX2 void bilinear_run_avx2(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s,
                               int count, const weight_vectors& wv) {
  // Locals, so that the stores through out do not make the compiler read these again.
  const unsigned char* const top = src.top;
  const int64_t stride = src.stride, cx = s.cx, cy = s.cy;
  const __m256i zero = _mm256_setzero_si256();
  int k = 0;
  for (; k + 2 <= count; k += 2, u += 2 * cx, v += 2 * cy, out += 6) {
    const int64_t u1 = u + cx, v1 = v + cy;
    const int64_t ja = v >> 16, jb = v1 >> 16;
    const unsigned xa = static_cast<unsigned>((u >> 8) & 255), ya = static_cast<unsigned>((v >> 8) & 255);
    const unsigned xb = static_cast<unsigned>((u1 >> 8) & 255), yb = static_cast<unsigned>((v1 >> 8) & 255);
    const unsigned char* pa = top - ja * stride + (u >> 16) * 3;
    const unsigned char* pb = top - jb * stride + (u1 >> 16) * 3;
    if (ja == 0 || jb == 0) {
      // The top row of the DIB is last in memory: no eight-byte reads there.
      bilinear_plain(out, pa, stride, wv.table[xa], wv.table[ya]);
      bilinear_plain(out + 3, pb, stride, wv.table[xb], wv.table[yb]);
      continue;
    }
    const __m256i packed = _mm256_packus_epi16(bilinear_pair(pa, pb, stride, wv, xa, ya, xb, yb), zero);
    const uint32_t a = static_cast<uint32_t>(_mm256_cvtsi256_si32(packed));
    const uint32_t b = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(packed, 1)));
    std::memcpy(out, &a, 4);  // the fourth byte is overwritten by the second pixel
    if (k + 2 < count)
      std::memcpy(out + 3, &b, 4);  // and that one's by the next pair
    else
      put3(out + 3, b);
  }
  if (k < count)
    bilinear_plain(out, src.pixel(u >> 16, v >> 16), stride, wv.table[(u >> 8) & 255], wv.table[(v >> 8) & 255]);
}

QV_AVX2 void nearest_run_avx2(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s,
                              int count) {
  int k = 0;
  if (gatherable(src)) {
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(src.stride));
    const int* top = reinterpret_cast<const int*>(src.top);
    for (; k + 8 <= count; k += 8, out += 24) {
      const eight_positions at(u + k * s.cx, v + k * s.cy, s);
      __m256i offsets;
      if (!eight_offsets(at, stride, offsets)) break;
      store_eight(out, _mm256_i32gather_epi32(top, offsets, 1));
    }
  }
  if (k < count) nearest_run_plain(out, src, u + k * s.cx, v + k * s.cy, s, count - k);
}

namespace {

// The run for n samples a side, known when compiled, so that the sample loops unroll.
template <int n>
QV_AVX2 uint32_t supersample_run_n(unsigned char* out, const source_rows& fine, int64_t u, int64_t v,
                                   const steps& sub, const steps& pixel, int count, int shift,
                                   const weight_vectors& wv) {
  const unsigned char* const top = fine.top;
  const int64_t stride = fine.stride, cx = sub.cx, cy = sub.cy, rx = sub.rx, ry = sub.ry;
  const int64_t max_i = fine.width - 2, max_j = fine.height - 2;
  const int64_t last = n - 1;
  const __m256i zero = _mm256_setzero_si256();
  const __m128i mean_shift = _mm_cvtsi32_si128(shift);
  uint32_t undone = 0;
  for (int k = 0; k < count; ++k, u += pixel.cx, v += pixel.cy, out += 3) {
    // The samples lie on a grid, so the corner ones bound them all.
    const int64_t ua = u >> 16, ub = (u + last * cx) >> 16, uc = (u + last * rx) >> 16,
                  ud = (u + last * (cx + rx)) >> 16;
    const int64_t va = v >> 16, vb = (v + last * cy) >> 16, vc = (v + last * ry) >> 16,
                  vd = (v + last * (cy + ry)) >> 16;
    if (std::min({ua, ub, uc, ud}) < 0 || std::max({ua, ub, uc, ud}) > max_i || std::min({va, vb, vc, vd}) < 1 ||
        std::max({va, vb, vc, vd}) > max_j) {
      undone |= 1u << k;
      continue;
    }
    __m256i sums = zero;
    for (int l = 0; l < n; ++l) {
      int64_t su = u + l * rx, sv = v + l * ry;
      for (int t = 0; t < n; t += 2, su += 2 * cx, sv += 2 * cy) {
        const int64_t su1 = su + cx, sv1 = sv + cy;
        const unsigned xa = static_cast<unsigned>((su >> 8) & 255), ya = static_cast<unsigned>((sv >> 8) & 255);
        const unsigned xb = static_cast<unsigned>((su1 >> 8) & 255), yb = static_cast<unsigned>((sv1 >> 8) & 255);
        const unsigned char* pa = top - (sv >> 16) * stride + (su >> 16) * 3;
        const unsigned char* pb = top - (sv1 >> 16) * stride + (su1 >> 16) * 3;
        sums = _mm256_add_epi16(sums, bilinear_pair(pa, pb, stride, wv, xa, ya, xb, yb));
      }
    }
    const __m128i total = _mm_add_epi16(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    const __m128i mean = _mm_srl_epi16(total, mean_shift);
    const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mean, mean)));
    if (k + 1 < count)
      std::memcpy(out, &bytes, 4);  // the fourth byte belongs to the next pixel, written after
    else
      put3(out, bytes);
  }
  return undone;
}

// Two bilinear samples as bilinear_pair makes them, for tables whose weights are at most 255, the
// weights' places given as byte offsets into the tables of wv (the fraction index times sixteen),
// as the vector lanes work them out. The result is blue, green and red of each sample in 32-bit
// lanes 0-2 of its half. The pixel pair's bytes go to 16-bit lanes left and right pixel side by
// side, channel by channel; the rows are mixed as there, and each row mix r (at most 255 x 255)
// less 2^15 fits a signed 16-bit lane, so one multiply-add of the pairs (r_left, r_right) by
// (255 - w, w) gives the columns' sum less 2^15 x 255, exactly.
QV_AVX2 inline __m256i bilinear_pair_sums(const unsigned char* pa, const unsigned char* pb, int64_t stride,
                                          const char* keep, uint32_t xa, uint32_t ya, uint32_t xb, uint32_t yb) {
  constexpr size_t take = 256 * 16, pairs = 768 * 16;
  auto at = [keep](size_t offset) { return _mm_load_si128(reinterpret_cast<const __m128i*>(keep + offset)); };
  const __m256i side_by_side = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1, 0, -1, 3, -1,
                                                1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
  const __m256i upper = _mm256_shuffle_epi8(both(eight_bytes(pa), eight_bytes(pb)), side_by_side);
  const __m256i lower = _mm256_shuffle_epi8(both(eight_bytes(pa - stride), eight_bytes(pb - stride)), side_by_side);
  const __m256i down = both(at(take + ya), at(take + yb));
  const __m256i stay = _mm256_sub_epi16(_mm256_set1_epi16(255), down);
  const __m256i rows = _mm256_add_epi16(_mm256_mullo_epi16(upper, stay), _mm256_mullo_epi16(lower, down));
  const __m256i signed_rows = _mm256_xor_si256(rows, _mm256_set1_epi16(static_cast<short>(0x8000)));
  const __m256i sums = _mm256_madd_epi16(signed_rows, both(at(pairs + xa), at(pairs + xb)));
  return _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(32768 * 255)), 16);
}

// The run when every sample of every pixel lies well inside (false, doing nothing, when one does
// not): the samples' addresses and weight places are worked out eight at a time in vector lanes,
// which the pairs then read. The samples lie on a grid, so the corners of the run's first and
// last pixels bound them all; inside, positions fit 31 bits and the lanes' wrapping arithmetic
// gives them exactly.
template <int n>
QV_AVX2 bool supersample_inside(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                                const steps& pixel, int count, int shift, const weight_vectors& wv) {
  constexpr int per_pixel = n * n;
  constexpr int pixels_per_group = per_pixel < 8 ? 8 / per_pixel : 1;
  constexpr int vectors = per_pixel < 8 ? 1 : per_pixel / 8;
  if (!gatherable(fine)) return false;
  const int64_t last = n - 1;
  int64_t i_lo = INT64_MAX, i_hi = INT64_MIN, j_lo = INT64_MAX, j_hi = INT64_MIN;
  for (const int64_t k : {int64_t{0}, int64_t{count - 1}})
    for (const int64_t l : {int64_t{0}, last})
      for (const int64_t t : {int64_t{0}, last}) {
        const int64_t i = (u + k * pixel.cx + l * sub.rx + t * sub.cx) >> 16;
        const int64_t j = (v + k * pixel.cy + l * sub.ry + t * sub.cy) >> 16;
        i_lo = std::min(i_lo, i), i_hi = std::max(i_hi, i), j_lo = std::min(j_lo, j), j_hi = std::max(j_hi, j);
      }
  if (i_lo < 0 || i_hi > fine.width - 2 || j_lo < 1 || j_hi > fine.height - 2) return false;
  // Lane s of a group: sample s mod n^2 of pixel s / n^2, its offset from the group's first pixel.
  alignas(32) int32_t du[8 * vectors], dv[8 * vectors];
  for (int s = 0; s < 8 * vectors; ++s) {
    const int64_t p = s / per_pixel, l = s % per_pixel / n, t = s % n;
    du[s] = static_cast<int32_t>(p * pixel.cx + l * sub.rx + t * sub.cx);
    dv[s] = static_cast<int32_t>(p * pixel.cy + l * sub.ry + t * sub.cy);
  }
  const unsigned char* const top = fine.top;
  const int64_t stride = fine.stride;
  const char* const keep = reinterpret_cast<const char*>(wv.keep);
  const __m256i rows = _mm256_set1_epi32(static_cast<int>(stride)), places = _mm256_set1_epi32(0xff0);
  const __m128i mean_shift = _mm_cvtsi32_si128(shift);
  for (int k = 0; k < count; k += pixels_per_group) {
    const __m256i uk = _mm256_set1_epi32(static_cast<int>(u + k * pixel.cx));
    const __m256i vk = _mm256_set1_epi32(static_cast<int>(v + k * pixel.cy));
    alignas(32) int32_t offset[8 * vectors];
    alignas(32) uint32_t fx[8 * vectors], fy[8 * vectors];
    for (int g = 0; g < vectors; ++g) {
      const __m256i uu = _mm256_add_epi32(uk, _mm256_load_si256(reinterpret_cast<const __m256i*>(du + 8 * g)));
      const __m256i vv = _mm256_add_epi32(vk, _mm256_load_si256(reinterpret_cast<const __m256i*>(dv + 8 * g)));
      const __m256i i = _mm256_srli_epi32(uu, 16), j = _mm256_srli_epi32(vv, 16);
      const __m256i at = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(i, i), i), _mm256_mullo_epi32(j, rows));
      _mm256_store_si256(reinterpret_cast<__m256i*>(offset + 8 * g), at);
      _mm256_store_si256(reinterpret_cast<__m256i*>(fx + 8 * g), _mm256_and_si256(_mm256_srli_epi32(uu, 4), places));
      _mm256_store_si256(reinterpret_cast<__m256i*>(fy + 8 * g), _mm256_and_si256(_mm256_srli_epi32(vv, 4), places));
    }
    for (int p = 0; p < pixels_per_group && k + p < count; ++p) {
      // Two sums, so that the pairs do not wait on one another.
      __m256i sums = _mm256_setzero_si256(), more = _mm256_setzero_si256();
      const int first = p * per_pixel;
#pragma GCC unroll 32
      for (int s = 0; s < per_pixel; s += 4) {
        const int a = first + s;
        sums = _mm256_add_epi32(sums, bilinear_pair_sums(top + offset[a], top + offset[a + 1], stride, keep, fx[a],
                                                         fy[a], fx[a + 1], fy[a + 1]));
        more = _mm256_add_epi32(more, bilinear_pair_sums(top + offset[a + 2], top + offset[a + 3], stride, keep,
                                                         fx[a + 2], fy[a + 2], fx[a + 3], fy[a + 3]));
      }
      sums = _mm256_add_epi32(sums, more);
      const __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
      const __m128i mean = _mm_packus_epi32(_mm_srl_epi32(total, mean_shift), _mm_setzero_si128());
      const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mean, mean)));
      unsigned char* o = out + 3 * (k + p);
      if (k + p + 1 < count)
        std::memcpy(o, &bytes, 4);  // the fourth byte belongs to the next pixel, written after
      else
        put3(o, bytes);
    }
  }
  return true;
}

}  // namespace

QV_AVX2 uint32_t supersample_run_avx2(unsigned char* out, const source_rows& fine, int64_t u, int64_t v,
                                      const steps& sub, const steps& pixel, int count, int n, int shift,
                                      const weight_vectors& wv) {
  const uint32_t all = count >= 32 ? ~0u : (1u << count) - 1;
  if (fine.width < 2 || fine.height < 2) return all;
  // The sums' forms take weights up to 255; the widest form that takes the run draws it.
  if (wv.small) {
    if (vbmi_chosen() && supersample_window_vbmi(out, fine, u, v, sub, pixel, count, n, shift, wv)) return 0;
    const bool inside = avx512_chosen() ? supersample_inside_avx512(out, fine, u, v, sub, pixel, count, n, shift, wv)
                        : n == 2        ? supersample_inside<2>(out, fine, u, v, sub, pixel, count, shift, wv)
                        : n == 4        ? supersample_inside<4>(out, fine, u, v, sub, pixel, count, shift, wv)
                        : n == 8 && supersample_inside<8>(out, fine, u, v, sub, pixel, count, shift, wv);
    if (inside) return 0;
  }
  switch (n) {
    case 2: return supersample_run_n<2>(out, fine, u, v, sub, pixel, count, shift, wv);
    case 4: return supersample_run_n<4>(out, fine, u, v, sub, pixel, count, shift, wv);
    case 8: return supersample_run_n<8>(out, fine, u, v, sub, pixel, count, shift, wv);
    default: return all;
  }
}

namespace {

// The mask amounts of eight bilinear samples from (u, v) on (see tint_run_avx2): the four mask
// values under each, halved, mixed with the sample's weights, the sum's top bits. Four equal
// values need no weights, as the weights sum to 255 x 255.
QV_AVX2 inline __m256i eight_amounts(int64_t u, int64_t v, const steps& s, const uint32_t* weights,
                                     const unsigned char* origin, __m256i down, __m256i factor, int64_t f,
                                     int down_bytes) {
  const eight_positions at(u, v, s);
  const __m256i one = _mm256_set1_epi32(1), seven_bits = _mm256_set1_epi32(0x7f);
  const __m256i i = _mm256_sub_epi32(_mm256_srli_epi32(at.uu, 16), one);
  const __m256i j = _mm256_sub_epi32(_mm256_srli_epi32(at.vv, 16), one);
  const __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(j, down), _mm256_mullo_epi32(i, factor));
  const int* upper = reinterpret_cast<const int*>(origin);
  const int* lower = reinterpret_cast<const int*>(origin + down_bytes);
  const __m256i g0 = _mm256_i32gather_epi32(upper, offsets, 1), g1 = _mm256_i32gather_epi32(lower, offsets, 1);
  const __m256i a = _mm256_and_si256(_mm256_srli_epi32(g0, 1), seven_bits);
  const __m256i c = _mm256_and_si256(_mm256_srli_epi32(g1, 1), seven_bits);
  __m256i b, d;
  if (f <= 3) {
    // The right-hand values lie in the same four bytes.
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(8 * f + 1));
    b = _mm256_and_si256(_mm256_srl_epi32(g0, shift), seven_bits);
    d = _mm256_and_si256(_mm256_srl_epi32(g1, shift), seven_bits);
  } else {
    const int* right = reinterpret_cast<const int*>(origin + f);
    const int* lower_right = reinterpret_cast<const int*>(origin + down_bytes + f);
    b = _mm256_and_si256(_mm256_srli_epi32(_mm256_i32gather_epi32(right, offsets, 1), 1), seven_bits);
    d = _mm256_and_si256(_mm256_srli_epi32(_mm256_i32gather_epi32(lower_right, offsets, 1), 1), seven_bits);
  }
  const __m256i equal =
      _mm256_and_si256(_mm256_cmpeq_epi32(a, b), _mm256_and_si256(_mm256_cmpeq_epi32(a, c), _mm256_cmpeq_epi32(a, d)));
  __m256i m;
  if (_mm256_movemask_epi8(equal) == -1) {
    m = _mm256_mullo_epi32(a, _mm256_set1_epi32(65025));
  } else {
    const __m256i byte = _mm256_set1_epi32(255);
    const int* table = reinterpret_cast<const int*>(weights);
    const __m256i fx = _mm256_i32gather_epi32(table, _mm256_and_si256(_mm256_srli_epi32(at.uu, 8), byte), 4);
    const __m256i fy = _mm256_i32gather_epi32(table, _mm256_and_si256(_mm256_srli_epi32(at.vv, 8), byte), 4);
    const __m256i kx = _mm256_sub_epi32(byte, fx), ky = _mm256_sub_epi32(byte, fy);
    const __m256i upper_row = _mm256_add_epi32(_mm256_mullo_epi32(a, kx), _mm256_mullo_epi32(b, fx));
    const __m256i lower_row = _mm256_add_epi32(_mm256_mullo_epi32(c, kx), _mm256_mullo_epi32(d, fx));
    m = _mm256_add_epi32(_mm256_mullo_epi32(upper_row, ky), _mm256_mullo_epi32(lower_row, fy));
  }
  return _mm256_srli_epi32(m, 16);
}

}  // namespace

QV_AVX2 void tint_run_avx2(unsigned char* out, int64_t u, int64_t v, const steps& s, int count,
                           const uint32_t* weights, const unsigned char* origin, int64_t stride, int64_t factor,
                           const tint_lanes& lanes) {
  const int down_bytes = static_cast<int>(factor * stride);
  const __m256i down = _mm256_set1_epi32(down_bytes), f = _mm256_set1_epi32(static_cast<int>(factor));
  // Sixteen pixels are 48 bytes, three vectors of sixteen: byte b of vector t belongs to pixel
  // (16 t + b) / 3 and channel (16 t + b) mod 3.
  const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                             _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                             _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
  __m256i tint[3];
  for (int t = 0; t < 3; ++t) tint[t] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.channel[t]));
  const tint_colour& colour = lanes.colour;
  const __m256i full = _mm256_set1_epi16(256);
  int k = 0;
  for (; k + 16 <= count; k += 16, out += 48) {
    const int64_t u0 = u + k * s.cx, v0 = v + k * s.cy;
    const __m256i low = eight_amounts(u0, v0, s, weights, origin, down, f, factor, down_bytes);
    const __m256i high = eight_amounts(u0 + 8 * s.cx, v0 + 8 * s.cy, s, weights, origin, down, f, factor, down_bytes);
    const __m256i both_amounts = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(both_amounts, both_amounts)) continue;  // nothing selected: the pixels stay
    // Amounts of at most 127 as sixteen bytes in pixel order.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xd8);
    const __m128i amounts = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    for (int t = 0; t < 3; ++t) {
      unsigned char* o = out + 16 * t;
      const __m256i p = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(o)));
      const __m256i m = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(amounts, spread[t]));
      // t m + p (256 - m) is at most 255 x 256: sixteen bits hold it.
      const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(tint[t], m), _mm256_mullo_epi16(p, _mm256_sub_epi16(full, m)));
      const __m256i mixed = _mm256_srli_epi16(sum, 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                       _mm_packus_epi16(_mm256_castsi256_si128(mixed), _mm256_extracti128_si256(mixed, 1)));
    }
  }
  // The last pixels one at a time.
  for (; k < count; ++k, out += 3) {
    const int64_t uu = u + k * s.cx, vv = v + k * s.cy;
    const unsigned char* m0 = origin + (((vv >> 16) - 1) * stride + (uu >> 16) - 1) * factor;
    const uint32_t a = m0[0] >> 1, b = m0[factor] >> 1, c = m0[down_bytes] >> 1, d = m0[down_bytes + factor] >> 1;
    const quad_weights q(weights[(uu >> 8) & 255], weights[(vv >> 8) & 255]);
    const int m = static_cast<int>((a * q.w00 + b * q.w10 + c * q.w01 + d * q.w11) >> 16);
    if (m) tint_bilinear_fast(out, colour, m);
  }
}

namespace {
std::atomic<kernel_level> widest_allowed{kernel_level::avx512_vbmi};
}

void limit_kernels(kernel_level widest) { widest_allowed.store(widest, std::memory_order_relaxed); }

bool avx2_chosen() {
  static const bool has = avx2_usable();
  return has && widest_allowed.load(std::memory_order_relaxed) >= kernel_level::avx2;
}

bool avx512_chosen() {
  static const bool has = avx512_usable();
  return has && widest_allowed.load(std::memory_order_relaxed) >= kernel_level::avx512;
}

bool vbmi_chosen() {
  static const bool has = vbmi_usable();
  return has && widest_allowed.load(std::memory_order_relaxed) >= kernel_level::avx512_vbmi;
}

bool avx2_usable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

#else

void bilinear_run_avx2(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s, int count,
                       const weight_vectors& wv) {
  bilinear_run_plain(out, src, u, v, s, count, wv.table);
}

void nearest_run_avx2(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s, int count) {
  nearest_run_plain(out, src, u, v, s, count);
}

uint32_t supersample_run_avx2(unsigned char*, const source_rows&, int64_t, int64_t, const steps&, const steps&,
                              int count, int, int, const weight_vectors&) {
  return count >= 32 ? ~0u : (1u << count) - 1;
}

void tint_run_avx2(unsigned char*, int64_t, int64_t, const steps&, int, const uint32_t*, const unsigned char*, int64_t,
                   int64_t, const tint_lanes&) {}

bool avx2_usable() { return false; }
bool avx2_chosen() { return false; }
bool avx512_chosen() { return false; }
bool vbmi_chosen() { return false; }
void limit_kernels(kernel_level) {}

#endif

}  // namespace paint::blit
