#pragma once
// Lines and ellipses as sub-paths, for overlays, rulers and guides. Their items carry the pressure
// value 4095 as it stands, not a fraction: these sub-paths are shown, never stroked.

#include "document/path.h"
#include "foundation/geometry.h"

namespace paint {

// What the shape builders put in each item's pressure field.
constexpr double shape_item_pressure = 4095;

// A new sub-path of two items with all three points at a, then at b: one straight segment.
// A point outside the path range throws "error".
SubPath* new_line_sub_path(const Pos2d& a, const Pos2d& b, double width);

// Replaces the items by an ellipse inscribed in the box with corners (x1, y1) and (x2, y2), in
// either order: five items from the top through the left, bottom and right back to the top, the
// fifth repeating the first. Nothing for a null sub-path; a corner outside the path range throws
// "error" and leaves the items as they were.
void SetEllipse(SubPath* sub, double x1, double y1, double x2, double y2);
inline void SetEllipse2(SubPath* sub, double x1, double y1, double x2, double y2) { SetEllipse(sub, x1, y1, x2, y2); }

}  // namespace paint
