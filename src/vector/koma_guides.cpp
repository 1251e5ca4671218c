#include "vector/koma_guides.h"

#include <memory>

namespace paint {

bool koma_crossing(const ck_line& a, const ck_line& b, Pos2d& at) {
  const bool a_vertical = a.start.x == a.end.x, a_horizontal = a.start.y == a.end.y;
  const bool b_vertical = b.start.x == b.end.x, b_horizontal = b.start.y == b.end.y;
  if ((a_vertical && b_vertical) || (a_horizontal && b_horizontal)) return false;
  if (a_vertical && b_horizontal) {
    at = Pos2d(a.start.x, b.start.y);
    return true;
  }
  if (a_horizontal && b_vertical) {
    at = Pos2d(b.start.x, a.start.y);
    return true;
  }
  const Line2d la = line_through_points(a.start.x, a.start.y, a.end.x, a.end.y);
  const Line2d lb = line_through_points(b.start.x, b.start.y, b.end.x, b.end.y);
  if (!la.vertical && !lb.vertical && la.slope == lb.slope) return false;
  const Pos2d p = line_intersection(la, lb);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  at = p;
  return true;
}

void koma_recompute_crossings(const ptrvector<ck_line>& lines, ptrvector<Pos2d>& crossings) {
  for (Pos2d* c : crossings) delete c;
  crossings.clear();
  const int n = lines.size();
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      Pos2d at;
      if (!koma_crossing(*lines[i], *lines[j], at)) continue;
      auto point = std::make_unique<Pos2d>(at);
      crossings.push_back(point.get());
      point.release();
    }
}

}  // namespace paint
