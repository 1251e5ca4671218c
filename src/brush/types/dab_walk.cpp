#include "brush/types/dab_walk.h"

#include "brush/dab/dab_forms.h"

namespace paint {

bool walk_area::span(double x0, double y0, double dx, double dy, double length, double& w_in,
                     double& w_out) const {
  if (unbounded) {
    w_in = 0;
    w_out = length;
    return true;
  }
  // A segment wholly inside the rectangle (no discs): every bound below keeps the whole of it,
  // t from 0 to 1, which is what the clipping works out step by step (with q >= p > 0 the
  // quotient q / p is at least 1 after rounding too).
  if (g_dab_forms.stroke_pieces && discs == 0) {
    const double q0 = x0 - left, q1 = right - x0, q2 = y0 - top, q3 = bottom - y0;
    if (q0 >= 0 && q1 >= 0 && q2 >= 0 && q3 >= 0 && q1 >= dx && q0 >= -dx && q3 >= dy && q2 >= -dy) {
      w_in = 0.0 * length;
      w_out = 1.0 * length;
      return true;
    }
  }
  double lo = 1, hi = 0;  // the hull of the parameter ranges, t in [0, 1]
  auto add = [&](double a, double b) {
    a = std::max(a, 0.0);
    b = std::min(b, 1.0);
    if (a > b) return;
    lo = std::min(lo, a);
    hi = std::max(hi, b);
  };
  // The rectangle (Liang-Barsky).
  {
    double a = 0, b = 1;
    bool inside = true;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4 && inside; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) inside = false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0)
        a = std::max(a, t);
      else
        b = std::min(b, t);
    }
    if (inside) add(a, b);
  }
  for (int i = 0; i < discs; ++i) {
    const double fx = x0 - cx[i], fy = y0 - cy[i];
    const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - radius[i] * radius[i];
    const double disc = qb * qb - 4 * qa * qc;
    if (!(qa > 0) || disc < 0) continue;
    const double root = std::sqrt(disc);
    add((-qb - root) / (2 * qa), (-qb + root) / (2 * qa));
  }
  if (lo > hi) return false;
  // A little slack, so that rounding never leaves out a dab on the border.
  const double slack = 2.0 / length;
  w_in = std::max(0.0, lo - slack) * length;
  w_out = std::min(1.0, hi + slack) * length;
  return true;
}

}  // namespace paint
