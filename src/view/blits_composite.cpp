// The plain blits from the composite image or a display cache: one for one, nearest and bilinear.

#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "view/blit_kernels.h"
#include "view/view_blits.h"

namespace paint {

using namespace blit;

void blt_dib_1to1(c_dib24* target, c_dib24* source, mask_window* mask, double x, double y, int sx,
                  int sy, int w, int h, unsigned char h_mirror, unsigned char v_mirror,
                  uint32_t factor, unsigned char tint) {
  if (!target || !source || source->is_null()) return;
  const clip c = clip_to(*target, sx, sy, w, h);
  if (c.empty()) return;
  const source_rows src(*source);
  const int64_t di = h_mirror ? -1 : 1, dj = v_mirror ? -1 : 1;
  const int64_t i0 = sat_add(sat_add(trunc_to_int64(std::floor(x)), 1), sat_mul(c.skip_cols, di));
  const int64_t j0 = sat_add(sat_add(trunc_to_int64(std::floor(y)), 1), sat_mul(c.skip_rows, dj));
  const mask_reader masks(tint ? mask : nullptr);
  const tint_colour colour = current_tint();
  const int64_t f = mask_factor(factor);
  const int n = c.columns();
  for (int row = c.y0; row < c.y1; ++row) {
    unsigned char* out = target->pixel_address(c.x0, row);
    const int64_t j = j0 + (row - c.y0) * dj;
    if (j < 0 || j >= src.height) {
      fill_grey(out, n);
      continue;
    }
    // Columns whose source index lies in [0, width - 1].
    int64_t a = 0, b = n;
    narrow(i0, di, 0, src.width - 1, a, b);
    int k0, k1;
    settle_run(a, b, n, k0, k1);
    fill_grey(out, k0);
    const unsigned char* in = src.pixel(i0 + k0 * di, j);
    if (di > 0) {
      std::memcpy(out + k0 * 3, in, static_cast<size_t>(k1 - k0) * 3);
    } else {
      unsigned char* o = out + k0 * 3;
      for (int k = k0; k < k1; ++k, o += 3, in -= 3) o[0] = in[0], o[1] = in[1], o[2] = in[2];
    }
    fill_grey(out + k1 * 3, n - k1);
    if (!tint) continue;
    for (int k = k0; k < k1; ++k) {
      const int64_t i = i0 + k * di;
      tint_nearest(out + k * 3, colour, masks.at((i - 1) * f, (j - 1) * f));
    }
  }
}

void blt_dib_nn(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                double x, double y, int sx, int sy, int w, int h, unsigned char h_mirror,
                unsigned char v_mirror, uint32_t factor, unsigned char tint) {
  walk g;
  if (!target || !source || source->is_null() ||
      !begin_walk(*target, angle, step, x, y, 1, sx, sy, w, h, h_mirror, v_mirror, g))
    return;
  const steps& s = g.s;
  const source_rows src(*source);
  const mask_reader masks(tint ? mask : nullptr);
  const tint_colour colour = current_tint();
  const int64_t f = mask_factor(factor);
  for_each_run(*target, g.c, s, g.u, g.v, src.width - 1, src.height - 1, {&src, false},
               [&](unsigned char* out, int64_t uu, int64_t vv, int count) {
                 nearest_run(out, src, uu, vv, s, count);
                 if (!tint) return;
                 for (int k = 0; k < count; ++k, uu += s.cx, vv += s.cy)
                   tint_nearest(out + k * 3, colour, masks.at(((uu >> 16) - 1) * f, ((vv >> 16) - 1) * f));
               });
}

namespace {

// Moves count pixels toward the tint, pixel k by m[k] / 256 of the difference (m[k] below 256):
// t m + p (256 - m) is at most 255 x 256, so sixteen-bit lanes hold it, and the quotient by 256
// is the tint_bilinear one, the sum never being negative. Sixteen pixels at a time with SSE2.
void tint_by(unsigned char* out, const int* m, int count, const tint_colour& colour) {
  int k = 0;
#if defined(__SSE2__)
  // Three vectors of sixteen bytes hold sixteen pixels; the tint's bytes repeat every three.
  alignas(16) uint16_t pattern[3][16];
  for (int v = 0; v < 3; ++v)
    for (int b = 0; b < 16; ++b) pattern[v][b] = static_cast<uint16_t>(colour.t[(v * 16 + b) % 3]);
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  for (; k + 16 <= count; k += 16) {
    alignas(16) unsigned char spread[48];
    for (int i = 0; i < 16; ++i)
      spread[3 * i] = spread[3 * i + 1] = spread[3 * i + 2] = static_cast<unsigned char>(m[k + i]);
    for (int v = 0; v < 3; ++v) {
      unsigned char* o = out + 3 * k + 16 * v;
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
      const __m128i mm = _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 16 * v));
      __m128i halves[2];
      for (int hh = 0; hh < 2; ++hh) {
        const __m128i p16 = hh ? _mm_unpackhi_epi8(px, zero) : _mm_unpacklo_epi8(px, zero);
        const __m128i m16 = hh ? _mm_unpackhi_epi8(mm, zero) : _mm_unpacklo_epi8(mm, zero);
        const __m128i t16 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern[v] + 8 * hh));
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(t16, m16), _mm_mullo_epi16(p16, _mm_sub_epi16(full, m16)));
        halves[hh] = _mm_srli_epi16(sum, 8);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(halves[0], halves[1]));
    }
  }
#endif
  for (; k < count; ++k)
    if (m[k]) tint_bilinear_fast(out + 3 * k, colour, m[k]);
}

// Moves count pixels toward the tint by m / 256 of the difference, m below 256: tint_by with one
// amount for every pixel.
void tint_evenly(unsigned char* out, int m, int count, const tint_lanes& lanes) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), keep = _mm_set1_epi16(static_cast<short>(256 - m));
  const __m128i amount = _mm_set1_epi16(static_cast<short>(m));
  __m128i tinted[3][2];
  for (int v = 0; v < 3; ++v)
    for (int hh = 0; hh < 2; ++hh)
      tinted[v][hh] = _mm_mullo_epi16(
          amount, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.channel[v] + 8 * hh)));
  for (; k + 16 <= count; k += 16)
    for (int v = 0; v < 3; ++v) {
      unsigned char* o = out + 3 * k + 16 * v;
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
      const __m128i lo = _mm_add_epi16(tinted[v][0], _mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), keep));
      const __m128i hi = _mm_add_epi16(tinted[v][1], _mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), keep));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
#endif
  for (; k < count; ++k) tint_bilinear_fast(out + 3 * k, lanes.colour, m);
}

// Whether the count bytes from p all equal value.
bool all_equal(const unsigned char* p, int64_t count, unsigned char value) {
  int64_t k = 0;
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi8(static_cast<char>(value));
  for (; k + 16 <= count; k += 16)
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), want)) != 0xffff)
      return false;
#endif
  for (; k < count; ++k)
    if (p[k] != value) return false;
  return true;
}

// A selection often covers a cell of the view whole, or none of it. When every mask value that
// the samples of the walk inside the source may read is the same value m (read within the
// bitmap), each sample's amount is (m / 2) 255^2 >> 16 whatever its weights, as long as they
// are at most 255 and so sum to 255^2: that amount is returned (0 also without a mask), -1 when
// the values differ or finding out would read more than a few bytes per pixel.
int even_amount(const mask_reader& masks, const walk& g, const source_rows& src, int64_t f) {
  if (!masks.origin()) return 0;  // no mask: nothing selected
  const int64_t n = g.c.columns() - 1, rows = g.c.y1 - g.c.y0 - 1;
  int64_t i_lo = INT64_MAX, i_hi = INT64_MIN, j_lo = INT64_MAX, j_hi = INT64_MIN;
  for (const int64_t k : {int64_t{0}, n})
    for (const int64_t r : {int64_t{0}, rows}) {
      const int64_t u = sat_add(sat_add(g.u, sat_mul(k, g.s.cx)), sat_mul(r, g.s.rx));
      const int64_t v = sat_add(sat_add(g.v, sat_mul(k, g.s.cy)), sat_mul(r, g.s.ry));
      i_lo = std::min(i_lo, u >> 16), i_hi = std::max(i_hi, u >> 16);
      j_lo = std::min(j_lo, v >> 16), j_hi = std::max(j_hi, v >> 16);
    }
  // Samples outside the source are not tinted.
  i_lo = std::max<int64_t>(i_lo, 0), i_hi = std::min<int64_t>(i_hi, src.width - 2);
  j_lo = std::max<int64_t>(j_lo, 0), j_hi = std::min<int64_t>(j_hi, src.height - 2);
  if (i_lo > i_hi || j_lo > j_hi) return 0;  // nothing to tint
  const int64_t x0 = (i_lo - 1) * f, x1 = i_hi * f, y0 = (j_lo - 1) * f, y1 = j_hi * f;
  if (!masks.covers(x0, y0, x1, y1)) return -1;
  const int64_t read_rows = j_hi - j_lo + 2, width = x1 - x0 + 1;
  if (read_rows > (int64_t{1} << 20) / width || read_rows * width > 16 * (n + 1) * (rows + 1)) return -1;
  const unsigned char* row = masks.origin() + y0 * masks.stride() + x0;
  const unsigned char value = *row;
  for (int64_t r = 0; r < read_rows; ++r, row += f * masks.stride())
    if (!all_equal(row, width, value)) return -1;
  return static_cast<int>((uint32_t{value} >> 1) * 65025 >> 16);
}

// Tints a run of bilinear samples starting at (u, v) by the mask under each. Where the whole run's
// mask reads lie inside the mask's bitmap they are made straight from its rows, a step of factor
// mask pixels per source pixel; four equal values need no weights, as the weights always sum to
// 255 x 255. The amounts of up to 32 pixels are gathered first and then applied together.
void tint_bilinear_run(unsigned char* out, int64_t u, int64_t v, const steps& s, int count, const uint32_t* weights,
                       const mask_reader& masks, int64_t f, const tint_lanes& lanes, bool wide) {
  const tint_colour& colour = lanes.colour;
  const int64_t i_a = u >> 16, i_b = (u + (count - 1) * s.cx) >> 16;
  const int64_t j_a = v >> 16, j_b = (v + (count - 1) * s.cy) >> 16;
  // The vector form reads four mask bytes from each sample's left-hand values on.
  if (wide && masks.covers((std::min(i_a, i_b) - 1) * f, (std::min(j_a, j_b) - 1) * f, std::max(i_a, i_b) * f + 3,
                           std::max(j_a, j_b) * f)) {
    tint_run_avx2(out, u, v, s, count, weights, masks.origin(), masks.stride(), f, lanes);
    return;
  }
  if (!masks.covers((std::min(i_a, i_b) - 1) * f, (std::min(j_a, j_b) - 1) * f, std::max(i_a, i_b) * f,
                    std::max(j_a, j_b) * f)) {
    for (int k = 0; k < count; ++k, u += s.cx, v += s.cy) {
      const quad_weights q(weights[(u >> 8) & 255], weights[(v >> 8) & 255]);
      tint_bilinear(out + k * 3, colour, mask_bilinear(masks, u >> 16, v >> 16, f, 1, q));
    }
    return;
  }
  const unsigned char* const base = masks.origin();
  const int64_t down = f * masks.stride();
  constexpr int chunk = 32;
  int amounts[chunk];
  for (int start = 0; start < count; start += chunk, out += 3 * chunk) {
    const int n = std::min(chunk, count - start);
    uint32_t any = 0;
    for (int k = 0; k < n; ++k, u += s.cx, v += s.cy) {
      const unsigned char* m0 = base + ((v >> 16) - 1) * down + ((u >> 16) - 1) * f;
      const uint32_t a = m0[0] >> 1, b = m0[f] >> 1, c = m0[down] >> 1, d = m0[down + f] >> 1;
      uint32_t m;
      if (a == b && b == c && c == d) {
        m = a * 65025;
      } else {
        const quad_weights q(weights[(u >> 8) & 255], weights[(v >> 8) & 255]);
        m = a * q.w00 + b * q.w10 + c * q.w01 + d * q.w11;
      }
      amounts[k] = static_cast<int>(m >> 16);
      any |= m;
    }
    if (any >> 24) {
      // A weight table with weights above 255: amounts beyond what the vector form takes.
      for (int k = 0; k < n; ++k) tint_bilinear(out + 3 * k, colour, amounts[k]);
    } else if (any >> 16) {
      tint_by(out, amounts, n, colour);
    }
  }
}

template <bool tinted>
void bilinear_rows(c_dib24& target, const source_rows& src, const walk& g, const uint32_t* weights,
                   const mask_reader& masks, int64_t f) {
  const steps& s = g.s;
  const tint_lanes lanes(current_tint());
  const weight_vectors& wv = vectors_for(weights);
  // The vector tint works in 32-bit lanes: positions inside the source, and mask offsets.
  const bool wide = tinted && avx2_chosen() && wv.small && src.width < 32768 && src.height < 32768 &&
                    masks.offsets_fit_int(f);
  const int even = tinted && wv.small ? even_amount(masks, g, src, f) : -1;
  fetch_ahead ahead{&src, true};
  if (tinted && even < 0 && masks.origin())
    ahead.mask = masks.origin(), ahead.mask_step = f, ahead.mask_down = f * masks.stride();
  for_each_run(target, g.c, s, g.u, g.v, src.width - 2, src.height - 2, ahead,
               [&](unsigned char* out, int64_t uu, int64_t vv, int count) {
                 bilinear_run(out, src, uu, vv, s, count, wv);
                 if constexpr (tinted) {
                   if (even > 0)
                     tint_evenly(out, even, count, lanes);
                   else if (even < 0)
                     tint_bilinear_run(out, uu, vv, s, count, weights, masks, f, lanes, wide);
                 }
               });
}

}  // namespace

void blt_dib_aa(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                unsigned char h_mirror, unsigned char v_mirror, uint32_t factor, unsigned char tint) {
  if (!target || !source || source->is_null() || !weights) return;
  report_tall(*target);
  walk g;
  if (!begin_walk(*target, angle, step, x, y, 0.5 * step + 0.5, sx, sy, w, h, h_mirror, v_mirror, g)) return;
  const source_rows src(*source);
  if (tint)
    bilinear_rows<true>(*target, src, g, weights, mask_reader(mask), mask_factor(factor));
  else
    bilinear_rows<false>(*target, src, g, weights, mask_reader(nullptr), 1);
}

}  // namespace paint
