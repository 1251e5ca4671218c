// The plain blits from the composite image or a display cache: one for one, nearest and bilinear.

#include <cstring>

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

template <bool tinted>
void bilinear_rows(c_dib24& target, const source_rows& src, const walk& g, const uint32_t* weights,
                   const mask_reader& masks, int64_t f) {
  const steps& s = g.s;
  const tint_colour colour = current_tint();
  const weight_vectors& wv = vectors_for(weights);
  for_each_run(target, g.c, s, g.u, g.v, src.width - 2, src.height - 2, {&src, true},
               [&](unsigned char* out, int64_t uu, int64_t vv, int count) {
                 bilinear_run(out, src, uu, vv, s, count, wv);
                 if constexpr (tinted)
                   for (int k = 0; k < count; ++k, uu += s.cx, vv += s.cy) {
                     const quad_weights q(weights[(uu >> 8) & 255], weights[(vv >> 8) & 255]);
                     tint_bilinear(out + k * 3, colour, mask_bilinear(masks, uu >> 16, vv >> 16, f, 1, q));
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
