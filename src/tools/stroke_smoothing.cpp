#include "tools/stroke_smoothing.h"

#include <cmath>
#include <numbers>

#include "foundation/geometry.h"

namespace paint {

void kernel_sweep_pair(double* v, int first, int last, double w) {
  const double keep = 1 - 2 * w;
  for (int i = last; i >= first; --i) v[i + 1] = keep * v[i + 1] + w * v[i] + w * v[i + 2];
  for (int i = first; i <= last; ++i) v[i + 1] = keep * v[i + 1] + w * v[i] + w * v[i + 2];
}

double acos_fast(double t) {
  const bool negative = t < 0;
  const double a = negative ? -t : t;
  double p = -0.0012624911;
  p = p * a + 0.0066700901;
  p = p * a - 0.0170881256;
  p = p * a + 0.0308918810;
  p = p * a - 0.0501743046;
  p = p * a + 0.0889789874;
  p = p * a - 0.2145988016;
  p = p * a + 1.5707963050;
  const double r = std::sqrt(1 - a) * p;
  return negative ? std::numbers::pi - r : r;
}

namespace {

// Well above the polynomial's error on a difference of two angles, far below any angle a pen
// stroke resolves.
constexpr double decision_margin = 1e-6;

// Below this sine of the turn at B the circle through A, B and C is too large to compute: the
// bisectors are parallel, or nearly so, and their crossing is noise.
constexpr double min_turn_sine = 1e-6;

}  // namespace

bool angle_exceeds(double ax, double ay, double bx, double by, double cx, double cy, double limit) {
  const double ux = ax - cx, uy = ay - cy;
  const double vx = bx - cx, vy = by - cy;
  const double lu = std::sqrt(ux * ux + uy * uy);
  const double lv = std::sqrt(vx * vx + vy * vy);
  if (lu == 0 || lv == 0) return 0 > limit;
  const double tu = ux / lu, tv = vx / lv;
  if (std::fabs(tu) <= 1 && std::fabs(tv) <= 1) {
    constexpr double two_pi = 2 * std::numbers::pi;
    const double au = acos_fast(tu), av = acos_fast(tv);
    const double angle = std::fabs((vy >= 0 ? av : two_pi - av) - (uy >= 0 ? au : two_pi - au));
    if (angle > limit + decision_margin) return true;
    if (angle < limit - decision_margin) return false;
  }
  return std::fabs(angle_between(ax, ay, bx, by, cx, cy)) > limit;
}

void arc_pull(double ax, double ay, double bx, double by, double& mx, double& my, double cx, double cy, double w) {
  // A gentle bend at M (from B to C) and no corner at B (from A to M).
  if (!angle_exceeds(bx, by, cx, cy, mx, my, arc_corner_limit / 8)) return;
  if (!angle_exceeds(ax, ay, mx, my, bx, by, arc_corner_limit)) return;

  const double ux = bx - ax, uy = by - ay;
  const double vx = cx - bx, vy = cy - by;
  const double cross = ux * vy - uy * vx;
  if (!(cross * cross > min_turn_sine * min_turn_sine * (ux * ux + uy * uy) * (vx * vx + vy * vy))) return;

  const Line2d bisector_ab =
      line_perpendicular_through(line_through_points(ax, ay, bx, by), (ax + bx) / 2, (ay + by) / 2);
  const Line2d bisector_bc =
      line_perpendicular_through(line_through_points(bx, by, cx, cy), (bx + cx) / 2, (by + cy) / 2);
  const Pos2d o = line_intersection(bisector_ab, bisector_bc);
  const double r = std::sqrt((ax - o.x) * (ax - o.x) + (ay - o.y) * (ay - o.y));
  const double d = std::sqrt((mx - o.x) * (mx - o.x) + (my - o.y) * (my - o.y));
  if (!(d > 0 && r > 0)) return;
  const double q = r / d;
  if (!(q > 2.0 / 3 && q < 1.5)) return;
  const double tx = o.x + (mx - o.x) * q, ty = o.y + (my - o.y) * q;
  mx = (1 - w) * mx + w * tx;
  my = (1 - w) * my + w * ty;
}

void arc_pull_sweep_pair(double* x, double* y, int n, double w) {
  for (int i = n - 4; i >= 0; --i)
    arc_pull(x[i], y[i], x[i + 1], y[i + 1], x[i + 2], y[i + 2], x[i + 3], y[i + 3], w);
  for (int i = 0; i <= n - 4; ++i)
    arc_pull(x[i + 3], y[i + 3], x[i + 2], y[i + 2], x[i + 1], y[i + 1], x[i], y[i], w);
}

}  // namespace paint
