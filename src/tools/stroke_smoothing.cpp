#include "tools/stroke_smoothing.h"

#include <cmath>

#include "foundation/geometry.h"

namespace paint {

// Each step's newest value is carried in a register rather than read back from the array it was
// just stored to (the compiler must assume that x and y overlap, so it cannot forward the value itself): the sweeps are one
// dependent chain, and a store followed by a load of the same word lengthens every link. The
// expressions and their order of evaluation are those of the plain statement
//   v[i + 1] = keep * v[i + 1] + w * v[i] + w * v[i + 2].
void kernel_sweep_pair(double* v, int first, int last, double w) {
  if (last < first) return;
  const double keep = 1 - 2 * w;
  double next = v[last + 2];
  for (int i = last; i >= first; --i) next = v[i + 1] = keep * v[i + 1] + w * v[i] + w * next;
  double prev = v[first];
  for (int i = first; i <= last; ++i) prev = v[i + 1] = keep * v[i + 1] + w * prev + w * v[i + 2];
}

void kernel_sweep_pair(double* x, double* y, int first, int last, double w) {
  // Two independent chains side by side: the same steps as one sweep on each.
  if (last < first) return;
  const double keep = 1 - 2 * w;
  double next_x = x[last + 2], next_y = y[last + 2];
  for (int i = last; i >= first; --i) {
    next_x = x[i + 1] = keep * x[i + 1] + w * x[i] + w * next_x;
    next_y = y[i + 1] = keep * y[i + 1] + w * y[i] + w * next_y;
  }
  double prev_x = x[first], prev_y = y[first];
  for (int i = first; i <= last; ++i) {
    prev_x = x[i + 1] = keep * x[i + 1] + w * prev_x + w * x[i + 2];
    prev_y = y[i + 1] = keep * y[i + 1] + w * prev_y + w * y[i + 2];
  }
}

namespace {

// The angle of angle_between, taken through acos, is off by at most about 2e-8 where a direction
// lies along the x axis; a decision this far from its limit cannot differ from it.
constexpr double decision_margin = 1e-6;
// Below this sine of the angle between the directions, the sign of their cross product may be
// rounding noise.
constexpr double min_cross_sine = 1e-9;

// cos(limit) for the two limits the arc pull uses, computed once.
struct limit_cosines {
  double corner = std::cos(arc_corner_limit);
  double bend = std::cos(arc_corner_limit / 8);
};
const limit_cosines cosines;

// |angle_between(A, B, C)| > limit for 0 < limit < pi, with cos_limit = cos(limit).
//
// angle_between subtracts direction angles taken in [0, 2 pi). Up to its rounding that is the
// signed angle psi from CA to CB (|psi| <= pi), or psi -/+ 2 pi when the turn from CA to CB
// passes the positive x axis, which happens only between a direction below the axis (y < 0) and
// one on or above it. So the answer is |psi| > limit, or true after such a wrap, and both are read
// from dot and cross products. Only next to a decision's edge (|psi| within the margin of the
// limit, or directions too close to parallel for the cross product's sign to tell the side of a
// wrap) is the angle computed the way angle_between does.
inline bool angle_exceeds_cos(double ax, double ay, double bx, double by, double cx, double cy, double limit,
                              double cos_limit) {
  const double ux = ax - cx, uy = ay - cy;
  const double vx = bx - cx, vy = by - cy;
  const double lengths = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
  if (lengths > 0 && std::isfinite(lengths)) {
    const double dot = ux * vx + uy * vy;
    if (dot < (cos_limit - decision_margin) * lengths) return true;  // |psi| above the limit
    if (dot > (cos_limit + decision_margin) * lengths) {
      if ((uy < 0) == (vy < 0)) return false;  // no wrap between directions on one side
      const double cross = ux * vy - uy * vx;
      if (cross > min_cross_sine * lengths) return uy < 0;   // turning left from below
      if (cross < -min_cross_sine * lengths) return uy >= 0;  // turning right from above
    }
  }
  return std::fabs(angle_between(ax, ay, bx, by, cx, cy)) > limit;
}

// Below this sine of the turn at B the circle through A, B and C is too large to be told from
// rounding: the run counts as straight.
constexpr double min_turn_sine = 1e-6;

// Squared lengths in this range keep their products and the dot products of their vectors clear
// of overflow and of the inexact subnormals, and their roots clear of underflow.
constexpr double min_square = 1e-150, max_square = 1e150;
inline bool in_square_range(double v) { return v >= min_square && v <= max_square; }

// The squared cosine bound of the corner test: cos(limit) minus the margin, squared.
const double corner_bound_squared = (cosines.corner - decision_margin) * (cosines.corner - decision_margin);

// The bend test at M (from B to C), as angle_exceeds_cos decides it. An angle of more than a right
// angle between the two directions exceeds the limit (well under a right angle) whichever way
// angle_between takes it: that needs no root.
inline bool bend_at_m(double bx, double by, double cx, double cy, double mx, double my) {
  const double ux = bx - mx, uy = by - my;
  const double vx = cx - mx, vy = cy - my;
  if (ux * vx + uy * vy < 0 && in_square_range(ux * ux + uy * uy) && in_square_range(vx * vx + vy * vy)) return true;
  return angle_exceeds_cos(bx, by, cx, cy, mx, my, arc_corner_limit / 8, cosines.bend);
}

// The corner test at B (from A to M), as angle_exceeds_cos decides it. Past the limit (beyond a
// right angle) by the margin means dot < (cos(limit) - margin) |u| |v| with both sides negative,
// compared squared: no root.
inline bool no_corner_at_b(double ax, double ay, double mx, double my, double bx, double by) {
  const double ux = ax - bx, uy = ay - by;
  const double vx = mx - bx, vy = my - by;
  const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
  const double dot = ux * vx + uy * vy;
  if (dot < 0 && in_square_range(uu) && in_square_range(vv) && dot * dot > corner_bound_squared * (uu * vv))
    return true;
  return angle_exceeds_cos(ax, ay, mx, my, bx, by, arc_corner_limit, cosines.corner);
}

inline void pull(double ax, double ay, double bx, double by, double& mx, double& my, double cx, double cy, double w) {
  // A gentle bend at M (from B to C) and no corner at B (from A to M).
  if (!bend_at_m(bx, by, cx, cy, mx, my)) return;
  if (!no_corner_at_b(ax, ay, mx, my, bx, by)) return;

  // The centre O of the circle through A, B and C, relative to A.
  const double px = bx - ax, py = by - ay;
  const double qx = cx - ax, qy = cy - ay;
  const double cross = px * qy - py * qx;  // twice the triangle's area: |AB| |BC| sin(turn at B)
  const double p2 = px * px + py * py, q2 = qx * qx + qy * qy;
  const double bc2 = (cx - bx) * (cx - bx) + (cy - by) * (cy - by);
  if (!(cross * cross > min_turn_sine * min_turn_sine * p2 * bc2)) return;
  const double ox = (qy * p2 - py * q2) / (2 * cross), oy = (px * q2 - qx * p2) / (2 * cross);
  const double r = std::sqrt(ox * ox + oy * oy);
  const double dx = mx - ax - ox, dy = my - ay - oy;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (!(d > 0 && r > 0)) return;
  const double ratio = r / d;
  if (!(ratio > 2.0 / 3 && ratio < 1.5)) return;
  // T: M moved along the radius onto the circle.
  const double tx = ax + ox + dx * ratio, ty = ay + oy + dy * ratio;
  mx = (1 - w) * mx + w * tx;
  my = (1 - w) * my + w * ty;
}

}  // namespace

bool angle_exceeds(double ax, double ay, double bx, double by, double cx, double cy, double limit) {
  return angle_exceeds_cos(ax, ay, bx, by, cx, cy, limit, std::cos(limit));
}

void arc_pull(double ax, double ay, double bx, double by, double& mx, double& my, double cx, double cy, double w) {
  pull(ax, ay, bx, by, mx, my, cx, cy, w);
}

// Each pull's C is the M the step before moved; it is carried in registers, as in the kernel
// sweeps, instead of being read back from the arrays.
void arc_pull_sweep_pair(double* x, double* y, int n, double w) {
  if (n < 4) return;
  double cx = x[n - 1], cy = y[n - 1];
  for (int i = n - 4; i >= 0; --i) {
    double mx = x[i + 2], my = y[i + 2];
    pull(x[i], y[i], x[i + 1], y[i + 1], mx, my, cx, cy, w);
    x[i + 2] = cx = mx;
    y[i + 2] = cy = my;
  }
  cx = x[0];
  cy = y[0];
  for (int i = 0; i <= n - 4; ++i) {
    double mx = x[i + 1], my = y[i + 1];
    pull(x[i + 3], y[i + 3], x[i + 2], y[i + 2], mx, my, cx, cy, w);
    x[i + 1] = cx = mx;
    y[i + 1] = cy = my;
  }
}

}  // namespace paint
