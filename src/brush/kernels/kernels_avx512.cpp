// Sixteen work pixels are 96 words, three registers, loaded and stored whole; double-word permutes
// take each pixel's two pairs of channels (alpha and blue, green and red) into registers of 32-bit
// lanes, where they are split, and put the paired results back. The last
// pixels of a span run through the same steps under masks, so nothing past the span is touched
// (a masked-off element is neither read nor written, whatever memory lies behind it). Every lane
// follows the plain statements of normal_over, wrapping where they wrap. The serial stamp writes
// the tag bytes of a group's covered pixels with three masked byte stores, on its own or right
// after the normal kernel's stores while the group's pixels are at hand, or (the current form) inside
// those stores, the tag bytes joining the colour words in each store's byte mask.

#include "brush/kernels/kernels_avx512.h"

// g++ 12's 512-bit shift and widening intrinsics start from an undefined register, which its
// flow analysis reports as used uninitialized wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "brush/dab/dab_forms.h"
#include "brush/kernels/dab_simd.h"

namespace paint {

namespace {

constexpr int group = 16;

struct permutes {
  // Paint word c of pixel i (word 4i + c of the group's 64) into word 2i.
  alignas(64) uint16_t paint[3][32] = {};
  // By double words (pixel i's channels 0 and 1 are double word 3i of the group, 2 and 3 double
  // word 3i + 1): both pairs of pixel i into double word i, for pixels 0 .. 10 from the first two
  // registers, for 11 .. 15 from the last (the low four bits of the same index).
  alignas(64) uint32_t pairs[2][16] = {};
  // Double word j of pixel register r from the two packed registers: channels 0 and 1 of pixel i
  // are double word i of the first, channels 2 and 3 double word i of the second.
  alignas(64) uint32_t pack_pairs[3][16] = {};
  uint32_t colour_words[3] = {};  // words of register r that hold channel 0 .. 3 of a pixel
};

constexpr permutes make_permutes() {
  permutes t;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < group; ++i) t.paint[c][2 * i] = static_cast<uint16_t>(4 * i + c);
  for (int r = 0; r < 3; ++r)
    for (int j = 0; j < 32; ++j)
      if ((32 * r + j) % 6 < 4) t.colour_words[r] |= 1u << j;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < group; ++i) t.pairs[c][i] = static_cast<uint32_t>(3 * i + c - (i <= 10 ? 0 : 32));
  for (int r = 0; r < 3; ++r)
    for (int j = 0; j < group; ++j) {
      const int d = group * r + j, i = d / 3, c = d % 3;
      t.pack_pairs[r][j] = static_cast<uint32_t>(c == 0 ? i : c == 1 ? group + i : 0);
    }
  return t;
}

constexpr permutes table = make_permutes();
constexpr __mmask32 even_words = 0x55555555u, odd_words = 0xAAAAAAAAu;

// The first n of 32 elements (none for n <= 0).
inline uint32_t first_of_32(int n) { return n >= 32 ? 0xFFFFFFFFu : n <= 0 ? 0u : (1u << n) - 1u; }

QV_AVX512 inline __m512i c32(int x) { return _mm512_set1_epi32(x); }
QV_AVX512 inline __m512i index(const uint16_t* words) { return _mm512_load_si512(words); }
QV_AVX512 inline __m512i index(const uint32_t* dwords) { return _mm512_load_si512(dwords); }
constexpr __mmask16 last_five = 0xF800;  // pixels 11 .. 15
QV_AVX512 inline __m512i k8v(__m512i v) {
  return _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(v, 8), v), c32(127)), 16);
}

// floor(n / q) in every lane, from r = 1 / q: trunc(n x r + r / 2) in one rounding is
// trunc((n + 1/2) / q) (the quotient lies at least 1 / 2q from every integer, the roundings
// move it by less than 2^-52 of a value below 2^32 / q).
struct reciprocals512 {
  __m512d lo, hi, half_lo, half_hi;
};
QV_AVX512 inline reciprocals512 reciprocals(__m512i q) {
  const __m512d one = _mm512_set1_pd(1.0), half = _mm512_set1_pd(0.5);
  const __m512d lo = _mm512_div_pd(one, _mm512_cvtepu32_pd(_mm512_castsi512_si256(q)));
  const __m512d hi = _mm512_div_pd(one, _mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(q, 1)));
  return {lo, hi, _mm512_mul_pd(lo, half), _mm512_mul_pd(hi, half)};
}
QV_AVX512 inline __m512i quotient(__m512i n, const reciprocals512& r) {
  const __m256i lo =
      _mm512_cvttpd_epu32(_mm512_fmadd_pd(_mm512_cvtepu32_pd(_mm512_castsi512_si256(n)), r.lo, r.half_lo));
  const __m256i hi =
      _mm512_cvttpd_epu32(_mm512_fmadd_pd(_mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(n, 1)), r.hi, r.half_hi));
  return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// The same quotient in single precision, 16 lanes a step and no division per lane, for q from 4096
// to 2^17 (a group takes it when every divided lane's q is that large, which leaves out only pixels
// whose alpha and coverage are both nearly nothing). n / q is below 2^20; the conversion of n, the
// reciprocal and the fused multiply-subtract round by at most 2^-24 of their values each, so
// n x r - 1/2 comes within 0.19 of n / q - 1/2 and truncates to floor(n / q) or one less. The
// remainder n - t q, exact in 32 bits because it lies in [0, 2q), tells which.
struct float_divisor {
  __m512i q;
  __m512 r;
};
constexpr int float_divisor_min = 4096;
QV_AVX512 inline float_divisor divisor_of(__m512i q) {
  return {q, _mm512_div_ps(_mm512_set1_ps(1.0f), _mm512_cvtepu32_ps(q))};
}
QV_AVX512 inline __m512i quotient(__m512i n, const float_divisor& d) {
  const __m512i t = _mm512_cvttps_epi32(_mm512_fmsub_ps(_mm512_cvtepu32_ps(n), d.r, _mm512_set1_ps(0.5f)));
  const __m512i rem = _mm512_sub_epi32(n, _mm512_mullo_epi32(t, d.q));
  return _mm512_mask_add_epi32(t, _mm512_cmpge_epu32_mask(rem, d.q), t, c32(1));
}

// The normal kernel's quotients need no more than single precision whatever q: where fd does not
// wrap, n is at most 65535 q + 65534 (q being 256 k + fd), so n / q lies below 2^16 and the
// same roundings come within 0.02 of it; fd wraps only for k 256 (m passes 256 ka there alone),
// where q is 65536 - ka, at least 65280.
//
// The quotients of the lanes in divided for any n: in single precision where every divided q
// allows it, else in double. Lanes outside divided get some quotient by 2.
template <class F>
QV_AVX512 inline void with_divisor(__m512i q, __mmask16 divided, F&& f) {
  if (_mm512_mask_cmplt_epu32_mask(divided, q, c32(float_divisor_min)) == 0)
    f(divisor_of(_mm512_mask_mov_epi32(c32(2), divided, q)));
  else
    f(reciprocals(_mm512_mask_mov_epi32(c32(2), divided, q)));
}

// The tag bytes of the pixels of a group that lie in each of its three 64-byte thirds: pixels
// 0 .. 4, 5 .. 9 and 10 .. 15.
static_assert(offsetof(paper_pixel, tag) == 10 && sizeof(paper_pixel) == 12, "tag byte of a 12-byte pixel");
constexpr uint64_t tag_bytes(int first, int last, int base) {
  uint64_t bits = 0;
  for (int i = first; i <= last; ++i) bits |= uint64_t{1} << (12 * i + 10 - base);
  return bits;
}
constexpr uint64_t tags_0 = tag_bytes(0, 4, 0), tags_1 = tag_bytes(5, 9, 64), tags_2 = tag_bytes(10, 15, 128);

// The bytes of the colour words of each 64-byte third (both bytes of every word that
// table.colour_words names).
constexpr uint64_t bytes_of_words(uint32_t words) {
  uint64_t bits = 0;
  for (int j = 0; j < 32; ++j)
    if (words & (1u << j)) bits |= uint64_t{3} << (2 * j);
  return bits;
}
constexpr uint64_t colour_bytes[3] = {bytes_of_words(table.colour_words[0]), bytes_of_words(table.colour_words[1]),
                                      bytes_of_words(table.colour_words[2])};

// The first n of 64 bytes (none for n <= 0).
inline uint64_t first_of_64(int n) { return n >= 64 ? ~uint64_t{0} : n <= 0 ? 0 : (uint64_t{1} << n) - 1; }

// The serial into the tag byte of the group's pixels in stamped (pixels at p).
QV_AVX512 inline void stamp_group(uint16_t* p, uint64_t stamped, __m512i serial) {
  if (stamped == 0) return;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(p);
  _mm512_mask_storeu_epi8(bytes, _pdep_u64(stamped, tags_0), serial);
  _mm512_mask_storeu_epi8(bytes + 64, _pdep_u64(stamped >> 5, tags_1), serial);
  _mm512_mask_storeu_epi8(bytes + 128, _pdep_u64(stamped >> 10, tags_2), serial);
}

// The normal kernel on pixels 0 .. n - 1 (n from 1 to 16) of a group: coverage, the words of the
// first pixel, the paint (carried: four words a pixel at paint; else the constant colour). Whole
// groups (n 16) get their masks as constants: working them out took a good part of the time. With
// Stamp the serial stamp follows in the same pass.
template <bool Whole, bool Stamp, bool Merged>
QV_AVX512 inline __attribute__((always_inline)) void normal_group(const uint16_t* coverage, uint16_t* p,
                                                                  const uint16_t* paint, const __m512i* constant,
                                                                  __m512i serial, int n, bool settled) {
  if (Whole) n = group;
  const __m512i c = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(static_cast<__mmask16>(first_of_32(n)), coverage));
  const __m512i k = k8v(c);
  const __mmask16 covered = _mm512_test_epi32_mask(k, k);
  // Stamped: coverage above 0, a wider set than covered (k above 0).
  const uint64_t stamped = Stamp ? _mm512_test_epi32_mask(c, c) : 0;
  if (covered == 0) {
    if (Stamp) stamp_group(p, stamped, serial);
    return;
  }

  const __mmask32 m0 = first_of_32(6 * n), m1 = first_of_32(6 * n - 32), m2 = first_of_32(6 * n - 64);
  const __m512i z0 = _mm512_maskz_loadu_epi16(m0, p), z1 = _mm512_maskz_loadu_epi16(m1, p + 32),
                z2 = _mm512_maskz_loadu_epi16(m2, p + 64);
  // Channels 0, 1 and 2, 3 of each pixel in one double word, then apart.
  auto pair = [&](int c) QV_AVX512 {
    const __m512i at = index(table.pairs[c]);
    return _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(z0, at, z1), last_five, at, z2);
  };
  const __m512i low16 = c32(0xFFFF);
  const __m512i ab = pair(0), gr = pair(1);
  const __m512i a = _mm512_and_si512(ab, low16), d1 = _mm512_srli_epi32(ab, 16);
  const __m512i d2 = _mm512_and_si512(gr, low16), d3 = _mm512_srli_epi32(gr, 16);
  // The paint's words and the same times 256 (its weight in the numerator below).
  __m512i s0 = constant[0], s1 = constant[1], s2 = constant[2], w0 = constant[3], w1 = constant[4], w2 = constant[5];
  if (paint) {
    const __m512i p0 = _mm512_maskz_loadu_epi16(first_of_32(4 * n), paint);
    const __m512i p1 = _mm512_maskz_loadu_epi16(first_of_32(4 * n - 32), paint + 32);
    s0 = _mm512_maskz_permutex2var_epi16(even_words, p0, index(table.paint[0]), p1);
    s1 = _mm512_maskz_permutex2var_epi16(even_words, p0, index(table.paint[1]), p1);
    s2 = _mm512_maskz_permutex2var_epi16(even_words, p0, index(table.paint[2]), p1);
    w0 = _mm512_slli_epi32(s0, 8);
    w1 = _mm512_slli_epi32(s1, 8);
    w2 = _mm512_slli_epi32(s2, 8);
  }

  // (k x 256 s + fd x d + 65534) / q in the lanes of divided, wrapping as the plain statement does.
  __m512i o1 = d1, o2 = d2, o3 = d3, o0;
  auto over_all = [&](__mmask16 divided, __m512i fd, const auto& r) QV_AVX512 {
    auto over = [&](__m512i w, __m512i d) QV_AVX512 {
      const __m512i num =
          _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(k, w), _mm512_mullo_epi32(fd, d)), c32(65534));
      return _mm512_mask_mov_epi32(d, divided, quotient(num, r));
    };
    o1 = over(w0, d1);
    o2 = over(w1, d2);
    o3 = over(w2, d3);
  };
  // Most groups of a stroke have every covered pixel either empty (alpha 0, ahead of the stroke)
  // or all but opaque (alpha above 65280, inside it, where ka is 256). An empty pixel takes the
  // paint; for the others m is 257 k, q 65536 - k (single precision always) and fd 65536 - 257 k:
  // the plain statements' values, without the steps that work them out from alpha. (The old form,
  // settled false, works every group out in full.)
  const __m512i alpha =
      _mm512_srli_epi32(_mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(a, c), 16), _mm512_mullo_epi32(a, c)), 16);
  const __mmask16 full = _mm512_mask_cmpgt_epu32_mask(covered, a, c32(65280));
  const __mmask16 empty = _mm512_mask_testn_epi32_mask(covered, a, a);
  if (settled && (full | empty) == covered) {
    if (full != 0) {
      const __m512i k257 = _mm512_add_epi32(_mm512_slli_epi32(k, 8), k);
      over_all(full, _mm512_sub_epi32(c32(65536), k257), divisor_of(_mm512_sub_epi32(c32(65536), k)));
    }
    o1 = _mm512_mask_mov_epi32(o1, empty, s0);
    o2 = _mm512_mask_mov_epi32(o2, empty, s1);
    o3 = _mm512_mask_mov_epi32(o3, empty, s2);
  } else {
    const __m512i ka = k8v(a);
    const __mmask16 ka_zero = _mm512_testn_epi32_mask(ka, ka);
    const __m512i kk = _mm512_mullo_epi32(ka, k);
    if (settled) {
      // The same terms in fewer steps: m is kk + (kk + 128) / 256 (257 kk + 128 has 256 kk in
      // whole units of 256), q is fd + 256 k. A covered pixel's alpha is at least its coverage,
      // and q is at least 256 (or 65280 where fd wraps): every covered pixel with ka above 0 is
      // divided.
      const __m512i m = _mm512_add_epi32(kk, _mm512_srli_epi32(_mm512_add_epi32(kk, c32(128)), 8));
      const __m512i fd = _mm512_sub_epi32(_mm512_slli_epi32(ka, 8), m);
      const __mmask16 divided = covered & static_cast<__mmask16>(~ka_zero);
      if (divided != 0) {
        const __m512i q = _mm512_add_epi32(fd, _mm512_slli_epi32(k, 8));
        over_all(divided, fd, divisor_of(_mm512_mask_mov_epi32(c32(2), divided, q)));
      }
    } else {
      const __m512i m =
          _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(kk, 8), kk), c32(128)), 8);
      const __m512i q = _mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(ka, k), 8), m);
      const __mmask16 divided = covered & static_cast<__mmask16>(~ka_zero) & _mm512_test_epi32_mask(alpha, alpha) &
                                _mm512_test_epi32_mask(q, q);
      if (divided != 0) {
        const __m512i fd = _mm512_sub_epi32(_mm512_slli_epi32(ka, 8), m);
        with_divisor(q, divided, [&](const auto& r) QV_AVX512 { over_all(divided, fd, r); });
      }
    }
    const __mmask16 painted = covered & ka_zero;
    o1 = _mm512_mask_mov_epi32(o1, painted, s0);
    o2 = _mm512_mask_mov_epi32(o2, painted, s1);
    o3 = _mm512_mask_mov_epi32(o3, painted, s2);
  }
  o0 = _mm512_mask_mov_epi32(a, covered, alpha);

  // Low words of channels 0, 1 and of 2, 3 paired in each lane, then spread over the pixels.
  const __m512i pair01 = _mm512_mask_blend_epi16(odd_words, o0, _mm512_slli_epi32(o1, 16));
  const __m512i pair23 = _mm512_mask_blend_epi16(odd_words, o2, _mm512_slli_epi32(o3, 16));
  if (Stamp && Merged) {
    // The serial goes into the tag bytes of the words stored, and the stamped pixels' tag bytes
    // join the colour words in each store's byte mask: three stores instead of six.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(p);
    const uint64_t in0 = Whole ? ~uint64_t{0} : first_of_64(12 * n);
    const uint64_t in1 = Whole ? ~uint64_t{0} : first_of_64(12 * n - 64);
    const uint64_t in2 = Whole ? ~uint64_t{0} : first_of_64(12 * n - 128);
    _mm512_mask_storeu_epi8(
        bytes, (in0 & colour_bytes[0]) | _pdep_u64(stamped, tags_0),
        _mm512_mask_mov_epi8(_mm512_permutex2var_epi32(pair01, index(table.pack_pairs[0]), pair23), tags_0, serial));
    _mm512_mask_storeu_epi8(
        bytes + 64, (in1 & colour_bytes[1]) | _pdep_u64(stamped >> 5, tags_1),
        _mm512_mask_mov_epi8(_mm512_permutex2var_epi32(pair01, index(table.pack_pairs[1]), pair23), tags_1, serial));
    _mm512_mask_storeu_epi8(
        bytes + 128, (in2 & colour_bytes[2]) | _pdep_u64(stamped >> 10, tags_2),
        _mm512_mask_mov_epi8(_mm512_permutex2var_epi32(pair01, index(table.pack_pairs[2]), pair23), tags_2, serial));
    return;
  }
  _mm512_mask_storeu_epi16(p, m0 & table.colour_words[0],
                           _mm512_permutex2var_epi32(pair01, index(table.pack_pairs[0]), pair23));
  _mm512_mask_storeu_epi16(p + 32, m1 & table.colour_words[1],
                           _mm512_permutex2var_epi32(pair01, index(table.pack_pairs[1]), pair23));
  _mm512_mask_storeu_epi16(p + 64, m2 & table.colour_words[2],
                           _mm512_permutex2var_epi32(pair01, index(table.pack_pairs[2]), pair23));
  if (Stamp) stamp_group(p, stamped, serial);
}

template <bool Stamp, bool Merged>
QV_AVX512 inline void normal_groups(c_span* span, uint8_t serial) {
  const int count = span->count;
  if (count <= 0) return;
  const bool carried = span->source_stride != 0;
  const __m512i constant[6] = {c32(span->source[0]),      c32(span->source[1]),      c32(span->source[2]),
                               c32(span->source[0] << 8), c32(span->source[1] << 8), c32(span->source[2] << 8)};
  const __m512i value = _mm512_set1_epi8(static_cast<char>(serial));
  auto paint_at = [&](int i) { return carried ? span->source + static_cast<size_t>(i) * 4 : nullptr; };
  const bool settled = g_dab_forms.settled_groups;
  const int whole = count - count % group;
  for (int i = 0; i < whole; i += group)
    normal_group<true, Stamp, Merged>(span->coverage + i, &span->dest[i].a, paint_at(i), constant, value, group, settled);
  if (whole < count)
    normal_group<false, Stamp, Merged>(span->coverage + whole, &span->dest[whole].a, paint_at(whole), constant,
                                       value, count - whole, settled);
}

// The rows of one dab: the constants once, then every row's groups. Each row keeps groups of its
// own from its first column: cutting rows to their covered stretch and packing the stretches of a
// narrow dab's rows into shared groups (a group's pieces loaded and stored row by row under masks)
// drew fewer groups but took longer, at 10 and at 50 pixels, beside the same libmypaint work.
template <bool Stamp, bool Merged>
QV_AVX512 inline void normal_dab_rows(const uint16_t* coverage, size_t coverage_stride, paper_pixel* const* rows,
                                      int column, int row_count, int count, const uint16_t* colour, uint8_t serial) {
  if (count <= 0) return;
  const __m512i constant[6] = {c32(colour[0]),      c32(colour[1]),      c32(colour[2]),
                               c32(colour[0] << 8), c32(colour[1] << 8), c32(colour[2] << 8)};
  const __m512i value = _mm512_set1_epi8(static_cast<char>(serial));
  const bool settled = g_dab_forms.settled_groups;
  const int whole = count - count % group;
  for (int r = 0; r < row_count; ++r, coverage += coverage_stride) {
    paper_pixel* dest = rows[r] + column;
    for (int i = 0; i < whole; i += group)
      normal_group<true, Stamp, Merged>(coverage + i, &dest[i].a, nullptr, constant, value, group, settled);
    if (whole < count)
      normal_group<false, Stamp, Merged>(coverage + whole, &dest[whole].a, nullptr, constant, value, count - whole,
                                         settled);
  }
}

}  // namespace

QV_AVX512 void normal_dab_rows_avx512(const uint16_t* coverage, size_t coverage_stride, paper_pixel* const* rows,
                                      int column, int row_count, int count, const uint16_t* colour, bool stamp,
                                      uint8_t serial) {
  if (stamp && g_dab_forms.stamp_in_stores)
    normal_dab_rows<true, true>(coverage, coverage_stride, rows, column, row_count, count, colour, serial);
  else if (stamp)
    normal_dab_rows<true, false>(coverage, coverage_stride, rows, column, row_count, count, colour, serial);
  else
    normal_dab_rows<false, false>(coverage, coverage_stride, rows, column, row_count, count, colour, 0);
}

QV_AVX512 void serial_stamp_avx512(c_span* span, uint8_t serial) {
  const __m512i value = _mm512_set1_epi8(static_cast<char>(serial));
  for (int i = 0; i < span->count; i += group) {
    const __m256i c =
        _mm256_maskz_loadu_epi16(static_cast<__mmask16>(first_of_32(span->count - i)), span->coverage + i);
    stamp_group(&span->dest[i].a, _mm256_test_epi16_mask(c, c), value);
  }
}

QV_AVX512 void quotients_avx512(const uint32_t* n, const uint32_t* q, uint32_t* out) {
  const __m512i nv = _mm512_loadu_si512(n);
  with_divisor(_mm512_loadu_si512(q), 0xFFFF,
               [&](const auto& r) QV_AVX512 { _mm512_storeu_si512(out, quotient(nv, r)); });
}

QV_AVX512 void normal_groups_avx512(c_span* span) { normal_groups<false, false>(span, 0); }

QV_AVX512 void normal_stamp_groups_avx512(c_span* span, uint8_t serial) {
  if (g_dab_forms.stamp_in_stores)
    normal_groups<true, true>(span, serial);
  else
    normal_groups<true, false>(span, serial);
}

}  // namespace paint
