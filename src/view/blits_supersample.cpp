// The supersampled blits: n x n bilinear samples over each destination pixel's footprint, taken
// from a finer image of the same picture (g times the source's size), averaged. Each pixel's sums
// live in registers, so any destination width works.

#include <algorithm>
#include <bit>
#include <cstring>

#include "view/blit_kernels.h"
#include "view/view_blits.h"

namespace paint {

using namespace blit;

namespace {

struct supersampling {
  int n;      // samples per side
  int shift;  // log2(n * n)
  int g;      // finer pixels per source pixel (a power of two); 0 to tell from the widths
  int g_shift = 0;  // log2(g)
};

// One destination pixel whose first sub-sample lies at (u, v): the mean of the n x n samples, a
// sample outside the finer image counting as border grey, tinted by the mask under the last one.
template <bool tinted>
void supersample_pixel(unsigned char* out, const source_rows& fine, int64_t u, int64_t v, const steps& sub,
                       const uint32_t* weights, const weight_vectors& wv, const mask_reader& masks, int64_t f,
                       const supersampling& ss, const tint_colour& colour) {
  const uint64_t max_i = static_cast<uint64_t>(fine.width) - 2, max_j = static_cast<uint64_t>(fine.height) - 2;
  const bool too_small = fine.width < 2 || fine.height < 2;
  sample_sums sums(wv);
  int m = 0;
  for (int l = 0; l < ss.n; ++l) {
    int64_t su = u + l * sub.rx, sv = v + l * sub.ry;
    for (int k = 0; k < ss.n; ++k, su += sub.cx, sv += sub.cy) {
      const int64_t i = su >> 16, j = sv >> 16;
      if (too_small || static_cast<uint64_t>(i) > max_i || static_cast<uint64_t>(j) > max_j) {
        sums.add_grey();
        continue;
      }
      const unsigned ix = static_cast<unsigned>((su >> 8) & 255), iy = static_cast<unsigned>((sv >> 8) & 255);
      sums.add(fine.pixel(i, j), fine.stride, j == 0, ix, iy);
      if constexpr (tinted)
        if (l == ss.n - 1 && k == ss.n - 1)
          m = mask_bilinear_pow2(masks, i, j, f, ss.g_shift, quad_weights(weights[ix], weights[iy]));
    }
  }
  sums.store(out, ss.shift);
  if constexpr (tinted) tint_bilinear(out, colour, m);
}

// Whether every sample of the pixel whose first sub-sample lies at (u, v) falls outside the finer
// image, as supersample_pixel tells it. The samples lie on a grid, so their columns and rows run
// between those of the corner ones: all of them past one side when the corners are.
inline bool all_outside(const source_rows& fine, int64_t u, int64_t v, const steps& sub, int64_t last) {
  if (fine.width < 2 || fine.height < 2) return true;
  const int64_t ua = u >> 16, ub = sat_add(u, last * sub.cx) >> 16, uc = sat_add(u, last * sub.rx) >> 16,
                ud = sat_add(sat_add(u, last * sub.cx), last * sub.rx) >> 16;
  const int64_t va = v >> 16, vb = sat_add(v, last * sub.cy) >> 16, vc = sat_add(v, last * sub.ry) >> 16,
                vd = sat_add(sat_add(v, last * sub.cy), last * sub.ry) >> 16;
  return std::max({ua, ub, uc, ud}) < 0 || std::min({ua, ub, uc, ud}) > fine.width - 2 ||
         std::max({va, vb, vc, vd}) < 0 || std::min({va, vb, vc, vd}) > fine.height - 2;
}

// The tint of count pixels drawn whole, by the mask under their last samples, the first at (u, v)
// and the others a pixel step apart: the mask at ((i - 1) f, (j - 1) f) and f further right and
// down for the sample at finer pixel (i, j), f the mask pixels per finer pixel, as the per-pixel
// form reads it when the picture's factor is f times the finer image's. False, doing nothing,
// when the mask's bitmap does not hold every value the vector form reads (four bytes from each
// left-hand value on).
bool tint_drawn(unsigned char* out, int64_t u, int64_t v, const steps& pixel, int count, const uint32_t* weights,
                const mask_reader& masks, int64_t f, const tint_lanes& lanes) {
  const int64_t i_a = u >> 16, i_b = (u + (count - 1) * pixel.cx) >> 16;
  const int64_t j_a = v >> 16, j_b = (v + (count - 1) * pixel.cy) >> 16;
  if (!masks.covers((std::min(i_a, i_b) - 1) * f, (std::min(j_a, j_b) - 1) * f, std::max(i_a, i_b) * f + 3,
                    std::max(j_a, j_b) * f))
    return false;
  tint_run_avx2(out, u, v, pixel, count, weights, masks.origin(), masks.stride(), f, lanes);
  return true;
}

// Asks the caches for the finer image's rows under count pixels from (u, v) on: at the column of a
// pixel's first sample, its row and the row under the opposite corner's. A rotated walk moves
// on by about a row from pixel to pixel, so the rows in between were asked for by the pixels
// before. Addresses are formed as integers and a prefetch never faults, so positions outside
// the image do no harm.
void prefetch_pixels(const source_rows& fine, int64_t u, int64_t v, const steps& sub, const steps& pixel, int count,
                     int n) {
  const uintptr_t top = reinterpret_cast<uintptr_t>(fine.top), stride = static_cast<uintptr_t>(fine.stride);
  const int64_t across = (n - 1) * (sub.ry + sub.cy);
  for (int k = 0; k < count; ++k, u += pixel.cx, v += pixel.cy) {
    const uintptr_t column = top + static_cast<uintptr_t>((u >> 16) * 3);
    prefetch_line(column - static_cast<uintptr_t>(v >> 16) * stride);
    prefetch_line(column - static_cast<uintptr_t>(((v + across) >> 16) + 1) * stride);
  }
}

// The rectangle in strips of 32 columns, each top to bottom, which keeps the source rows under a
// strip few and cached; the rows a few pixel rows ahead are fetched ahead, as the processor cannot
// guess a slanted walk.
template <bool tinted>
void supersample_rows(c_dib24& target, const source_rows& fine, const clip& c, const steps& sub,
                      const steps& pixel, int64_t u, int64_t v, const uint32_t* weights,
                      const mask_reader& masks, int64_t f, const supersampling& ss) {
  constexpr int strip = 32;
  const tint_colour colour = current_tint();
  const weight_vectors& wv = vectors_for(weights);
  const bool wide = avx2_chosen();
  // The tint of runs drawn whole goes sixteen pixels at a time where the mask steps by whole
  // pixels from finer pixel to finer pixel (the picture's factor at least the finer image's), the
  // weights are bytes and the positions and mask offsets fit the vector lanes.
  const int64_t tint_step = f >> ss.g_shift;
  const bool vector_tint = tinted && wide && wv.small && tint_step << ss.g_shift == f && tint_step >= 1 &&
                           fine.width < 32768 && fine.height < 32768 && masks.offsets_fit_int(tint_step);
  const tint_lanes lanes(colour);
  constexpr int lead = 8;
  const bool rotated = pixel.cy != 0 || pixel.rx != 0;
  const int64_t last = ss.n - 1;
  const int n = c.columns();
  // A pixel whose samples all lie outside is the mean of n x n border greys, made as there.
  unsigned char grey[3];
  {
    sample_sums sums(wv);
    for (int s = 0; s < ss.n * ss.n; ++s) sums.add_grey();
    sums.store(grey, ss.shift);
  }
  for (int x = 0; x < n; x += strip) {
    const int count = std::min(strip, n - x);
    const uint32_t all = count >= 32 ? ~0u : (1u << count) - 1;
    int64_t ru = sat_add(u, sat_mul(x, pixel.cx)), rv = sat_add(v, sat_mul(x, pixel.cy));
    for (int row = c.y0; row < c.y1; ++row, ru = sat_add(ru, pixel.rx), rv = sat_add(rv, pixel.ry)) {
      unsigned char* out = target.pixel_address(c.x0 + x, row);
      if (rotated && row + lead < c.y1)
        prefetch_pixels(fine, ru + lead * pixel.rx, rv + lead * pixel.ry, sub, pixel, count, ss.n);
      // The vector form draws the pixels whose samples all lie well inside; the rest go one by one.
      const uint32_t undone = wide ? supersample_run_avx2(out, fine, ru, rv, sub, pixel, count, ss.n, ss.shift, wv) : all;
      if (!tinted && undone == 0) continue;
      if (tinted && undone == 0 && vector_tint &&
          tint_drawn(out, ru + last * (sub.rx + sub.cx), rv + last * (sub.ry + sub.cy), pixel, count, weights, masks,
                     tint_step, lanes))
        continue;
      int64_t pu = ru, pv = rv;
      for (int k = 0; k < count; ++k, pu = sat_add(pu, pixel.cx), pv = sat_add(pv, pixel.cy)) {
        if (undone >> k & 1) {
          if (all_outside(fine, pu, pv, sub, last)) {
            // Every sample border grey, and no mask read: the tint's amount stays nought.
            std::memcpy(out + k * 3, grey, 3);
            if constexpr (tinted) tint_bilinear(out + k * 3, colour, 0);
          } else {
            supersample_pixel<tinted>(out + k * 3, fine, pu, pv, sub, weights, wv, masks, f, ss, colour);
          }
        } else if constexpr (tinted) {
          // Tinted by the mask under the last sample, which lies inside.
          const int64_t su = pu + last * sub.rx + last * sub.cx, sv = pv + last * sub.ry + last * sub.cy;
          const quad_weights q(weights[(su >> 8) & 255], weights[(sv >> 8) & 255]);
          tint_bilinear(out + k * 3, colour, mask_bilinear_pow2(masks, su >> 16, sv >> 16, f, ss.g_shift, q));
        }
      }
    }
  }
}

// The supersampled blits' common part; without a finer image they draw as the plain bilinear one.
void supersample(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                 const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                 unsigned char h_mirror, unsigned char v_mirror, uint32_t factor, unsigned char tint,
                 c_dib24* finer, supersampling ss) {
  if (!target || !weights) return;
  if (!finer || finer->is_null()) {
    blt_dib_aa(target, source, mask, angle, step, weights, x, y, sx, sy, w, h, h_mirror, v_mirror, factor, tint);
    return;
  }
  if (ss.g == 0) ss.g = source && finer->width == source->width ? 1 : 2;
  ss.g_shift = std::countr_zero(static_cast<unsigned>(ss.g));
  report_tall(*target);
  const clip c = clip_to(*target, sx, sy, w, h);
  if (c.empty()) return;
  // Sub-samples lie one sub-step apart, n of them per destination pixel, centred on the pixel.
  const steps sub = steps_for(angle, step * ss.g / ss.n, h_mirror, v_mirror);
  const steps pixel{sub.cx * ss.n, sub.cy * ss.n, sub.rx * ss.n, sub.ry * ss.n};
  const double centre = (ss.n - 1) / 2.0 / 65536.0;
  int64_t u = fixed(ss.g * x + 0.5 - centre * static_cast<double>(sub.cx + sub.rx));
  int64_t v = fixed(ss.g * y + 0.5 - centre * static_cast<double>(sub.cy + sub.ry));
  advance(u, v, pixel, c);
  const source_rows fine(*finer);
  const int64_t f = mask_factor(factor);
  if (tint)
    supersample_rows<true>(*target, fine, c, sub, pixel, u, v, weights, mask_reader(mask), f, ss);
  else
    supersample_rows<false>(*target, fine, c, sub, pixel, u, v, weights, mask_reader(nullptr), f, ss);
}

}  // namespace

void blt_dib_aa_2(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                  const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                  unsigned char h_mirror, unsigned char v_mirror, uint32_t factor,
                  unsigned char tint, c_dib24* finer) {
  // The finer image is twice the source's size, or the source itself (told by equal widths).
  supersample(target, source, mask, angle, step, weights, x, y, sx, sy, w, h, h_mirror, v_mirror, factor, tint, finer,
              {2, 2, 0});
}

void blt_dib_aa_4(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                  const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                  unsigned char h_mirror, unsigned char v_mirror, uint32_t factor,
                  unsigned char tint, c_dib24* finer) {
  supersample(target, source, mask, angle, step, weights, x, y, sx, sy, w, h, h_mirror, v_mirror, factor, tint, finer,
              {4, 4, 4});
}

void blt_dib_aa_8(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                  const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                  unsigned char h_mirror, unsigned char v_mirror, uint32_t factor,
                  unsigned char tint, c_dib24* finer) {
  supersample(target, source, mask, angle, step, weights, x, y, sx, sy, w, h, h_mirror, v_mirror, factor, tint, finer,
              tint ? supersampling{4, 4, 8} : supersampling{8, 6, 8});
}

}  // namespace paint
