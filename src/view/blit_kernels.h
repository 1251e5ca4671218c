#pragma once
// The per-pixel work of the blits over a run of columns that all sample inside the source: the
// nearest pixel, and the bilinear mix of four. Each has a plain form and vector forms (SSE2, and
// AVX2 where the processor has it) that give the same bytes. The bilinear mix is
// (c00 w00 + c10 w10 + c01 w01 + c11 w11) >> 16 with the weights (255 - fx)(255 - fy),
// fx (255 - fy), (255 - fx) fy and fx fy, taken as the rows mixed first (each row mix fits 16 bits)
// and the two columns then, so that the vector forms need no 32-bit products.
//
// Reads never leave the source: a pixel or a pixel pair is read as four or eight bytes only where
// a row follows it in memory (every row but the top one, which is last in a bottom-up DIB); on the
// top row the plain forms read byte by byte.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "view/blit_support.h"

namespace paint::blit {

inline uint32_t load4(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Copies count source pixels along the steps into out, three bytes each, one at a time.
inline void nearest_run_plain(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s,
                              int count) {
  if (count <= 0) return;
  const unsigned char* const top = src.top;
  const int64_t stride = src.stride, cx = s.cx, cy = s.cy;
  for (int k = 0; k < count - 1; ++k, u += cx, v += cy, out += 3) {
    const int64_t j = v >> 16;
    const unsigned char* p = top - j * stride + (u >> 16) * 3;
    if (j > 0) {
      const uint32_t px = load4(p);
      std::memcpy(out, &px, 4);  // the fourth byte is overwritten by the next pixel
    } else {
      out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
  }
  const unsigned char* p = src.pixel(u >> 16, v >> 16);
  out[0] = p[0], out[1] = p[1], out[2] = p[2];
}

// The plain bilinear mix of the 2 x 2 source pixels whose top-left is p.
inline void bilinear_plain(unsigned char* out, const unsigned char* p, int64_t stride, uint32_t fx, uint32_t fy) {
  const unsigned char* q = p - stride;
  const uint32_t ax = 255 - fx, ay = 255 - fy;
  for (int c = 0; c < 3; ++c) {
    const uint32_t top = p[c] * ay + q[c] * fy, right = p[3 + c] * ay + q[3 + c] * fy;
    out[c] = static_cast<unsigned char>((top * ax + right * fx) >> 16);
  }
}

// The same with the plain mix, for comparing the two forms.
inline void bilinear_run_plain(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s,
                               int count, const uint32_t* weights) {
  for (int k = 0; k < count; ++k, u += s.cx, v += s.cy, out += 3)
    bilinear_plain(out, src.pixel(u >> 16, v >> 16), src.stride, weights[(u >> 8) & 255], weights[(v >> 8) & 255]);
}

// A weight table as vectors for the mix below, made once per table: for each fraction index, the
// row weights 255 - w and w in every lane, the column weights 255 - w in lanes 0-2 and w in lanes
// 3-5, and the column weights as pairs (255 - w, w) in every two lanes.
struct weight_vectors {
#if defined(__SSE2__)
  __m128i keep[256], take[256], columns[256], pairs[256];
#endif
  uint32_t table[256];
  alignas(64) unsigned char bytes[256];  // the table as bytes, when small
  bool small;  // every weight at most 255
};

// The vectors of a table, kept per thread for the last table asked for.
const weight_vectors& vectors_for(const uint32_t* weights);

#if defined(__SSE2__)

// The six bytes of a pixel pair as 16-bit lanes 0-5, read as eight bytes: the caller makes sure
// that a row follows in memory.
inline __m128i pair_lanes(const unsigned char* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// The mix of the 2 x 2 pixels whose top-left is p, in lanes 0-2 (blue, green, red) of the result;
// p must not lie on the top row of the DIB, which is last in memory.
inline __m128i bilinear_lanes(const unsigned char* p, int64_t stride, const weight_vectors& wv, unsigned ix,
                              unsigned iy) {
  const __m128i upper = pair_lanes(p), lower = pair_lanes(p - stride);
  // Rows mixed: at most 255 x 255, so the low 16 bits of each product are the product.
  const __m128i rows = _mm_add_epi16(_mm_mullo_epi16(upper, wv.keep[iy]), _mm_mullo_epi16(lower, wv.take[iy]));
  // Columns: 32-bit products split into high and low halves, the two summed with the carry.
  const __m128i lo = _mm_mullo_epi16(rows, wv.columns[ix]), hi = _mm_mulhi_epu16(rows, wv.columns[ix]);
  const __m128i lo_sum = _mm_add_epi16(lo, _mm_srli_si128(lo, 6));
  const __m128i hi_sum = _mm_add_epi16(hi, _mm_srli_si128(hi, 6));
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i carry = _mm_cmplt_epi16(_mm_xor_si128(lo_sum, bias), _mm_xor_si128(lo, bias));
  return _mm_sub_epi16(hi_sum, carry);
}

#endif

// The nearest run eight pixels at a time and the bilinear run two at a time with AVX2, and whether
// the processor has it (and AVX-512 F and BW). avx2_chosen() and avx512_chosen() say whether the
// blits take those forms: when the processor has them, unless limit_kernels() asked for narrower
// forms (tests do, to compare every form on the same input).
void nearest_run_avx2(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s, int count);
void bilinear_run_avx2(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s, int count,
                       const weight_vectors& wv);
bool avx2_usable();
bool avx2_chosen();
bool avx512_usable();
bool avx512_chosen();
// And AVX-512 VBMI and VNNI beside F and BW.
bool vbmi_usable();
bool vbmi_chosen();
enum class kernel_level { plain, avx2, avx512, avx512_vbmi };
void limit_kernels(kernel_level widest);

// The tint colour laid out for sixteen pixels, 48 bytes in three vectors of sixteen: lane b of
// vector t holds the tint of channel (16 t + b) mod 3. Made once per blit.
struct tint_lanes {
  explicit tint_lanes(const tint_colour& c) : colour(c) {
    for (int t = 0; t < 3; ++t)
      for (int b = 0; b < 16; ++b) channel[t][b] = static_cast<int16_t>(c.t[(16 * t + b) % 3]);
  }
  tint_colour colour;
  alignas(32) int16_t channel[3][16];
};

// The tint of a run of bilinear samples with AVX2, sixteen pixels at a time, the same bytes as
// tint_bilinear_run's plain form. The caller makes sure that every sample's four mask values and
// the three bytes after each lie inside the mask's bitmap, that positions inside the source fit 31
// bits, that mask offsets from origin fit an int, and that the table's weights are at most 255.
// The mask under sample (i, j) is read at origin + ((j - 1) stride + i - 1) factor.
void tint_run_avx2(unsigned char* out, int64_t u, int64_t v, const steps& s, int count, const uint32_t* weights,
                   const unsigned char* origin, int64_t stride, int64_t factor, const tint_lanes& tint);

// Supersampled pixels along a run with AVX2: pixel k's first sample lies at (u, v) moved on by k
// pixel steps, its n x n samples (n even, at most 8) one sub step apart, and the pixel is the mean
// of their bilinear samples, as sample_sums makes it (shift = log2(n x n)). Pixels with a sample
// outside indexes [0, width - 2] x [1, height - 2] of the finer image (outside it, or on its top
// row, where an eight-byte read could pass the end of the DIB) are left as they are and their bits
// set in the result; count is at most 32.
// supersample_run_avx2's runs whose samples all lie inside (as there), with AVX-512 four samples a
// vector, for tables whose weights are at most 255; false, doing nothing, for the other runs.
bool supersample_inside_avx512(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                               const steps& pixel, int count, int n, int shift, const weight_vectors& wv);

// The same with AVX-512 VBMI and VNNI for n of 2 and 4, where each pixel's samples fall in a
// window of at most five pixels by five rows, read once per pixel; false, doing nothing, for the
// other runs.
bool supersample_window_vbmi(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                             const steps& pixel, int count, int n, int shift, const weight_vectors& wv);

uint32_t supersample_run_avx2(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                              const steps& pixel, int count, int n, int shift, const weight_vectors& wv);

// The run one pixel at a time with SSE2 (or plainly where there is no SSE2).
inline void bilinear_run_sse2(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s,
                              int count, const weight_vectors& wv) {
#if defined(__SSE2__)
  const unsigned char* const top = src.top;
  const int64_t stride = src.stride, cx = s.cx, cy = s.cy;
  for (int k = 0; k < count; ++k, u += cx, v += cy, out += 3) {
    const int64_t j = v >> 16;
    const unsigned ix = static_cast<unsigned>((u >> 8) & 255), iy = static_cast<unsigned>((v >> 8) & 255);
    const unsigned char* p = top - j * stride + (u >> 16) * 3;
    if (j == 0) {
      bilinear_plain(out, p, stride, wv.table[ix], wv.table[iy]);
      continue;
    }
    const __m128i px = bilinear_lanes(p, stride, wv, ix, iy);
    const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(px, px)));
    if (k < count - 1) {
      std::memcpy(out, &bytes, 4);  // the fourth byte is overwritten by the next pixel
    } else {
      out[0] = static_cast<unsigned char>(bytes), out[1] = static_cast<unsigned char>(bytes >> 8);
      out[2] = static_cast<unsigned char>(bytes >> 16);
    }
  }
#else
  bilinear_run_plain(out, src, u, v, s, count, wv.table);
#endif
}

// Nearest samples along the steps in the widest form the processor runs.
inline void nearest_run(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s,
                        int count) {
  if (avx2_chosen())
    nearest_run_avx2(out, src, u, v, s, count);
  else
    nearest_run_plain(out, src, u, v, s, count);
}

// Bilinear samples along the steps, the fractions' weights through the table (as vectors_for made
// them, once per blit), in the widest form the processor runs.
inline void bilinear_run(unsigned char* out, const source_rows& src, int64_t u, int64_t v, const steps& s,
                         int count, const weight_vectors& wv) {
  if (avx2_chosen())
    bilinear_run_avx2(out, src, u, v, s, count, wv);
  else
    bilinear_run_sse2(out, src, u, v, s, count, wv);
}

// The running sums of one supersampled pixel: n x n samples of at most 255 each (n up to 8), so
// 16 bits a channel hold them.
#if defined(__SSE2__)
class sample_sums {
 public:
  explicit sample_sums(const weight_vectors& wv) : wv_(wv) {}
  void add(const unsigned char* p, int64_t stride, bool top_row, unsigned ix, unsigned iy) {
    if (top_row) {
      unsigned char px[4] = {0, 0, 0, 0};
      bilinear_plain(px, p, stride, wv_.table[ix], wv_.table[iy]);
      sums_ = _mm_add_epi16(sums_, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(load4(px))), _mm_setzero_si128()));
      return;
    }
    sums_ = _mm_add_epi16(sums_, bilinear_lanes(p, stride, wv_, ix, iy));
  }
  void add_grey() { sums_ = _mm_add_epi16(sums_, _mm_set1_epi16(border_grey)); }
  void store(unsigned char* out, int shift) const {
    const __m128i mean = _mm_srl_epi16(sums_, _mm_cvtsi32_si128(shift));
    const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mean, mean)));
    out[0] = static_cast<unsigned char>(bytes), out[1] = static_cast<unsigned char>(bytes >> 8);
    out[2] = static_cast<unsigned char>(bytes >> 16);
  }

 private:
  const weight_vectors& wv_;
  __m128i sums_ = _mm_setzero_si128();
};
#else
class sample_sums {
 public:
  explicit sample_sums(const weight_vectors& wv) : weights_(wv.table) {}
  void add(const unsigned char* p, int64_t stride, bool, unsigned ix, unsigned iy) {
    unsigned char px[3];
    bilinear_plain(px, p, stride, weights_[ix], weights_[iy]);
    for (int c = 0; c < 3; ++c) sums_[c] += px[c];
  }
  void add_grey() {
    for (uint32_t& s : sums_) s += border_grey;
  }
  void store(unsigned char* out, int shift) const {
    for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(sums_[c] >> shift);
  }

 private:
  const uint32_t* weights_;
  uint32_t sums_[3] = {0, 0, 0};
};
#endif

}  // namespace paint::blit
