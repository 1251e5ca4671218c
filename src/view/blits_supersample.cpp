// The supersampled blits: n x n bilinear samples over each destination pixel's footprint, taken
// from a finer image of the same picture (g times the source's size), averaged. Each pixel's sums
// live in registers, so any destination width works.

#include "view/blit_kernels.h"
#include "view/view_blits.h"

namespace paint {

using namespace blit;

namespace {

struct supersampling {
  int n;      // samples per side
  int shift;  // log2(n * n)
  int g;      // finer pixels per source pixel; 0 to tell from the widths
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
          m = mask_bilinear(masks, i, j, f, ss.g, quad_weights(weights[ix], weights[iy]));
    }
  }
  sums.store(out, ss.shift);
  if constexpr (tinted) tint_bilinear(out, colour, m);
}

// The rectangle in strips of 32 columns, each top to bottom, which keeps the source rows under a
// strip few and cached.
template <bool tinted>
void supersample_rows(c_dib24& target, const source_rows& fine, const clip& c, const steps& sub,
                      const steps& pixel, int64_t u, int64_t v, const uint32_t* weights,
                      const mask_reader& masks, int64_t f, const supersampling& ss) {
  constexpr int strip = 32;
  const tint_colour colour = current_tint();
  const weight_vectors& wv = vectors_for(weights);
  const int n = c.columns();
  for (int x = 0; x < n; x += strip) {
    const int count = std::min(strip, n - x);
    int64_t ru = sat_add(u, sat_mul(x, pixel.cx)), rv = sat_add(v, sat_mul(x, pixel.cy));
    for (int row = c.y0; row < c.y1; ++row, ru = sat_add(ru, pixel.rx), rv = sat_add(rv, pixel.ry)) {
      unsigned char* out = target.pixel_address(c.x0 + x, row);
      int64_t pu = ru, pv = rv;
      for (int k = 0; k < count; ++k, pu = sat_add(pu, pixel.cx), pv = sat_add(pv, pixel.cy))
        supersample_pixel<tinted>(out + k * 3, fine, pu, pv, sub, weights, wv, masks, f, ss, colour);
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
