#include "view/overlay_draw.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "view/view_numbers.h"

#include "view/blit_support.h"

namespace paint {

namespace {

struct bgr {
  explicit bgr(uint32_t colour)
      : b(static_cast<unsigned char>(colour >> 16)), g(static_cast<unsigned char>(colour >> 8)),
        r(static_cast<unsigned char>(colour)) {}
  unsigned char b, g, r;
};

inline void put(const c_dib24_base& dib, int x, int y, const bgr& c) {
  unsigned char* p = dib.pixel_address(x, y);
  p[0] = c.b, p[1] = c.g, p[2] = c.r;
}

// Halving shrinks a piece's anchors toward each other by about half per level, so no curve whose
// coordinates a view can produce comes near this depth; it only bounds the stack for values at
// the ends of the double range.
constexpr int max_bezier_depth = 64;

void bezier(const c_dib24_base& dib, double w, double h, const Pos2d* p, const bgr& c, int depth) {
  if ((p[0].x < 0 && p[1].x < 0 && p[2].x < 0 && p[3].x < 0) ||
      (p[0].y < 0 && p[1].y < 0 && p[2].y < 0 && p[3].y < 0) ||
      (p[0].x > w && p[1].x > w && p[2].x > w && p[3].x > w) ||
      (p[0].y > h && p[1].y > h && p[2].y > h && p[3].y > h))
    return;
  if (std::fabs(p[3].x - p[0].x) < 1 && std::fabs(p[3].y - p[0].y) < 1) {
    if (p[0].x >= 0 && p[0].x < w && p[0].y >= 0 && p[0].y < h)
      put(dib, static_cast<int>(p[0].x), static_cast<int>(p[0].y), c);
    return;
  }
  if (depth >= max_bezier_depth) return;
  // De Casteljau at t = 0.5; halves are summed as halves so that no sum can overflow.
  auto mid = [](const Pos2d& a, const Pos2d& b) { return Pos2d(a.x * 0.5 + b.x * 0.5, a.y * 0.5 + b.y * 0.5); };
  const Pos2d p01 = mid(p[0], p[1]), p12 = mid(p[1], p[2]), p23 = mid(p[2], p[3]);
  const Pos2d p012 = mid(p01, p12), p123 = mid(p12, p23);
  const Pos2d m = mid(p012, p123);
  const Pos2d left[4] = {p[0], p01, p012, m}, right[4] = {m, p123, p23, p[3]};
  bezier(dib, w, h, left, c, depth + 1);
  bezier(dib, w, h, right, c, depth + 1);
}

}  // namespace

void draw_dib_bezier(c_dib24_base* dib, const Pos2d p[4], uint32_t colour) {
  if (!dib || dib->is_null()) return;
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return;
  bezier(*dib, dib->width, std::abs(dib->height), p, bgr(colour), 0);
}

void draw_dib_line(c_dib24_base* dib, double x0, double y0, double x1, double y1, uint32_t colour, int step) {
  if (!dib || dib->is_null()) return;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  step = std::max(step, 1);
  // Walk along the major axis a; b is the minor one.
  const bool x_major = std::fabs(y1 - y0) < std::fabs(x1 - x0);
  double a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
  double a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  if (a0 == a1) return;
  const int a_size = x_major ? dib->width : std::abs(dib->height);
  const int b_size = x_major ? std::abs(dib->height) : dib->width;
  const int64_t end = std::min<int64_t>(a_size, trunc_to_int(a1));
  const double slope = (b1 - b0) / (a1 - a0);
  if (a0 < 0) {
    b0 += -a0 * slope;
    a0 = 0;
  }
  const bgr c(colour);
  double b = b0;
  const double b_step = step * slope;
  for (int64_t a = trunc_to_int(a0); a < end; a += step, b += b_step) {
    if (!(b >= 0 && b < b_size)) continue;
    const int ai = static_cast<int>(a), bi = static_cast<int>(b);
    if (x_major)
      put(*dib, ai, bi, c);
    else
      put(*dib, bi, ai, c);
  }
}

void blt_select_edge(c_dib24_base* dest, const c_dib24_base* composite, const mask_window* mask, double angle,
                     double px, double py, int sx, int sy, int w, int h, unsigned char h_mirror,
                     unsigned char v_mirror, double zoom, int phase) {
  using namespace blit;
  if (!dest || dest->is_null() || !composite || composite->is_null()) return;
  if (!(zoom > 0) || !std::isfinite(zoom) || !std::isfinite(angle) || !std::isfinite(px) || !std::isfinite(py))
    return;
  const clip c = clip_to(*dest, sx, sy, w, h);
  if (c.empty()) return;
  const mask_reader selection(mask);
  constexpr double quarter_turn = 1.5707963267948966;
  steps s{trunc_to_int(std::cos(angle) * 65536.0 / zoom), trunc_to_int(std::sin(angle) * 65536.0 / zoom),
          trunc_to_int(std::cos(angle + quarter_turn) * 65536.0 / zoom),
          trunc_to_int(std::sin(angle + quarter_turn) * 65536.0 / zoom)};
  if (h_mirror) s.cx = -s.cx, s.cy = -s.cy;
  if (v_mirror) s.rx = -s.rx, s.ry = -s.ry;
  int64_t u = fixed(px + 1), v = fixed(py + 1);
  advance(u, v, s, c);
  // The map of selected samples covers the rectangle and a ring of one pixel around it, so that
  // the pixels on the rectangle's border see their outer neighbours.
  u = sat_add(sat_add(u, -s.cx), -s.rx);
  v = sat_add(sat_add(v, -s.cy), -s.ry);
  const int cols = c.columns() + 2, rows = (c.y1 - c.y0) + 2;
  // One map reused from call to call: the animation asks for a slice every idle pass.
  thread_local std::vector<unsigned char> map;
  map.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
  const int64_t max_i = int64_t{composite->width} - 2, max_j = int64_t{std::abs(composite->height)} - 2;
  for (int r = 0; r < rows; ++r, u = sat_add(u, s.rx), v = sat_add(v, s.ry)) {
    int k0, k1;
    inside_run(u, v, s, cols, max_i, max_j, k0, k1);
    unsigned char* out = &map[static_cast<size_t>(r) * static_cast<size_t>(cols)];
    int64_t uu = u + k0 * s.cx, vv = v + k0 * s.cy;
    for (int k = k0; k < k1; ++k, uu += s.cx, vv += s.cy)
      out[k] = selection.at((uu >> 16) - 1, (vv >> 16) - 1) >= 64;
  }
  const bgr white(overlay_rgb(255, 255, 255)), black(overlay_rgb(0, 0, 0));
  for (int y = c.y0; y < c.y1; ++y) {
    const size_t r = static_cast<size_t>(y - c.y0 + 1);
    const unsigned char* above = &map[(r - 1) * static_cast<size_t>(cols)];
    const unsigned char* here = above + cols;
    const unsigned char* below = here + cols;
    for (int k = 1; k < cols - 1; ++k) {
      if (!here[k] || (here[k - 1] && here[k + 1] && above[k] && below[k])) continue;
      const int x = c.x0 + k - 1;
      const uint32_t sum = static_cast<uint32_t>(x) + static_cast<uint32_t>(y) + static_cast<uint32_t>(phase);
      put(*dest, x, y, sum & 4 ? white : black);
    }
  }
}

}  // namespace paint
