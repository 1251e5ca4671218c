// The blits from the work surface: 16-bit pixels with alpha, shown over white. The surface is
// indexed like the framed images: index (i, j) is work pixel (i - 1, j - 1), so its margin row
// and column on each side are inside the source.

#include "document/paint/paper.h"
#include "view/blit_support.h"
#include "view/view_blits.h"

namespace paint {

using namespace blit;

namespace {

const paper_pixel* work_pixel(const be_bitmap& b, int64_t i, int64_t j) {
  return b.row(static_cast<int>(j - 1)) + (i - 1);
}

// Nearest: each channel's top byte weighted by the alpha's top byte over white.
inline unsigned char over_white_nn(uint16_t c16, uint32_t a) {
  return static_cast<unsigned char>(((c16 / 256u) * a + (255 - a) * 255) >> 8);
}

// Bilinear: the full 16-bit channel over white, kept to 8 bits.
inline uint32_t over_white_aa(uint16_t c16, uint32_t a) { return (c16 * a + (255 - a) * 65280) >> 16; }

be_bitmap* surface_of(c_paper* paper) { return paper ? paper->buffer.get() : nullptr; }

}  // namespace

void blt_paper_nn(c_dib24* target, c_paper* paper, double angle, double step, double x, double y,
                  int sx, int sy, int w, int h, unsigned char h_mirror, unsigned char v_mirror) {
  const be_bitmap* surface = surface_of(paper);
  walk g;
  if (!target || !surface || !begin_walk(*target, angle, step, x, y, 1, sx, sy, w, h, h_mirror, v_mirror, g)) return;
  const steps& s = g.s;
  for_each_run(*target, g.c, s, g.u, g.v, surface->row_length - 1, surface->row_count - 1, {},
               [&](unsigned char* out, int64_t uu, int64_t vv, int count) {
                 for (int k = 0; k < count; ++k, uu += s.cx, vv += s.cy, out += 3) {
                   const paper_pixel& p = *work_pixel(*surface, uu >> 16, vv >> 16);
                   const uint32_t a = p.a >> 8;
                   out[0] = over_white_nn(p.b, a);
                   out[1] = over_white_nn(p.g, a);
                   out[2] = over_white_nn(p.r, a);
                 }
               });
}

void blt_paper_aa(c_dib24* target, c_paper* paper, double angle, double step, double x, double y,
                  int sx, int sy, int w, int h, unsigned char h_mirror, unsigned char v_mirror) {
  const be_bitmap* surface = surface_of(paper);
  if (!target || !surface) return;
  report_tall(*target);
  walk g;
  if (!begin_walk(*target, angle, step, x, y, 0.5 * step + 0.5, sx, sy, w, h, h_mirror, v_mirror, g)) return;
  const steps& s = g.s;
  for_each_run(*target, g.c, s, g.u, g.v, surface->row_length - 2, surface->row_count - 2, {},
               [&](unsigned char* out, int64_t uu, int64_t vv, int count) {
                 for (int k = 0; k < count; ++k, uu += s.cx, vv += s.cy, out += 3) {
                   const int64_t i = uu >> 16, j = vv >> 16;
                   const paper_pixel* top = work_pixel(*surface, i, j);
                   const paper_pixel* below = work_pixel(*surface, i, j + 1);
                   const paper_pixel* q[4] = {top, top + 1, below, below + 1};
                   const quad_weights wq(static_cast<uint32_t>((uu >> 8) & 255), static_cast<uint32_t>((vv >> 8) & 255));
                   const uint32_t wt[4] = {wq.w00, wq.w10, wq.w01, wq.w11};
                   uint32_t sum[3] = {0, 0, 0};
                   for (int t = 0; t < 4; ++t) {
                     const uint32_t a = q[t]->a >> 8;
                     sum[0] += over_white_aa(q[t]->b, a) * wt[t];
                     sum[1] += over_white_aa(q[t]->g, a) * wt[t];
                     sum[2] += over_white_aa(q[t]->r, a) * wt[t];
                   }
                   for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<unsigned char>(sum[ch] >> 16);
                 }
               });
}

}  // namespace paint
