#pragma once
// Drawing a cubic Bezier in halves and quarters, so that pressures given at the halving points
// run along the curve: each piece is drawn from its start pressure to its end pressure. The
// drawing itself is the caller's (the engine's single-segment Bezier draw).

#include "foundation/geometry.h"

namespace paint {

struct bezier4 {
  Pos2d p0, p1, p2, p3;
};

// Splits at t = 0.5 (de Casteljau): left runs p0 to the midpoint, right from it to p3.
void split_bezier_half(const bezier4& b, bezier4& left, bezier4& right);

// draw(segment, pressure at start, pressure at end, time at start, time at end).
// Two halves: p0 to p1, then p1 to p2; each with times 0 and 1.
template <class Draw>
void draw_bezier_split(const bezier4& b, double p0, double p1, double p2, Draw&& draw) {
  bezier4 left, right;
  split_bezier_half(b, left, right);
  draw(left, p0, p1, 0.0, 1.0);
  draw(right, p1, p2, 0.0, 1.0);
}

// Four quarters with pressures q0 to q4 at their ends.
template <class Draw>
void draw_bezier_quarters(const bezier4& b, double q0, double q1, double q2, double q3, double q4,
                          Draw&& draw) {
  bezier4 left, right;
  split_bezier_half(b, left, right);
  draw_bezier_split(left, q0, q1, q2, draw);
  draw_bezier_split(right, q2, q3, q4, draw);
}

}  // namespace paint
