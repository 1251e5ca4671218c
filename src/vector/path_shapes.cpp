#include "vector/path_shapes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace paint {

SubPath* new_line_sub_path(const Pos2d& a, const Pos2d& b, double width) {
  auto sub = std::make_unique<SubPath>();
  sub->AddItem(a, a, a, shape_item_pressure, width);
  sub->AddItem(b, b, b, shape_item_pressure, width);
  return sub.release();
}

void SetEllipse(SubPath* sub, double x1, double y1, double x2, double y2) {
  if (!sub) return;
  check_path_point(Pos2d(x1, y1));
  check_path_point(Pos2d(x2, y2));
  double left = std::min(x1, x2), right = std::max(x1, x2);
  double top = std::min(y1, y2), bottom = std::max(y1, y2);
  double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double k = 2 * (std::sqrt(2.0) - 1) / 3;
  double hx = (right - left) * k, hy = (bottom - top) * k;

  // Built aside and swapped in, so that running out of memory keeps the old outline.
  SubPath ellipse;
  auto add = [&](Pos2d in, Pos2d anchor, Pos2d out) { ellipse.AddItem(in, anchor, out, shape_item_pressure, 2.0); };
  add({cx + hx, top}, {cx, top}, {cx - hx, top});
  add({left, cy - hy}, {left, cy}, {left, cy + hy});
  add({cx - hx, bottom}, {cx, bottom}, {cx + hx, bottom});
  add({right, cy + hy}, {right, cy}, {right, cy - hy});
  add({cx + hx, top}, {cx, top}, {cx - hx, top});
  sub->DeleteItems();
  sub->items.swap(ellipse.items);
}

}  // namespace paint
