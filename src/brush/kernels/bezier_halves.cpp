#include "brush/kernels/bezier_halves.h"

namespace paint {

namespace {

Pos2d mid(const Pos2d& a, const Pos2d& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

void split_bezier_half(const bezier4& b, bezier4& left, bezier4& right) {
  const Pos2d p01 = mid(b.p0, b.p1), p12 = mid(b.p1, b.p2), p23 = mid(b.p2, b.p3);
  const Pos2d p012 = mid(p01, p12), p123 = mid(p12, p23);
  const Pos2d m = mid(p012, p123);
  left = {b.p0, p01, p012, m};
  right = {m, p123, p23, b.p3};
}

}  // namespace paint
