#pragma once
// Queries on pen strokes and their outlines: bounds, the nearest point on an outline, the point
// where one stroke crosses the others, and the box of a stroke's raw points.

#include "document/pen_points.h"
#include "document/vec_path.h"
#include "foundation/geometry.h"

namespace vec {

using paint::Pos2d;

// Smallest x, smallest y, largest y and largest x over every anchor, every in-handle but the
// first item's and every out-handle but the last item's; 0.0 for a null or empty path.
double vec_path_left(const Path* path);
double vec_path_top(const Path* path);
double vec_path_bottom(const Path* path);
double vec_path_right(const Path* path);

struct nearest_on_path {
  c_path_item* item = nullptr;  // the start item of the segment holding the point; null for none
  Pos2d point;
};

// The nearest start point among the pieces of every segment halved until it is under 1 pixel in
// both directions (the path's last anchor is never a candidate), with the start item of its
// segment. Among equally near points the first found stays. A null item for a path of fewer
// than two items, or for a non-finite point. Segments with a control point outside the path
// coordinate range are passed over.
nearest_on_path nearest_point_on_sub_path(const Path* path, const Pos2d& point);

// The point of segment a-b that lies nearest to the parts of the other strokes' outlines passing
// within tolerance of q: where the strokes cross, when they do. (0, 0) when no outline passes
// there. Strokes without an outline and the one whose outline is own are skipped, as is any
// segment with a point outside the path coordinate range.
Pos2d crossing_with_strokes(const ptrvector<paint::c_pen_points>& strokes, const Path* own, const c_path_item* a,
                            const c_path_item* b, const Pos2d& q, double tolerance);

// Smallest x, smallest y, largest x and largest y of the stroke's raw points, each truncated
// toward zero (and held to the int range); 0 for a null stroke or one without points.
int pen_points_left(const paint::c_pen_points* stroke);
int pen_points_top(const paint::c_pen_points* stroke);
int pen_points_right(const paint::c_pen_points* stroke);
int pen_points_bottom(const paint::c_pen_points* stroke);

double point_distance(const Pos2d& p, const paint::c_pen_point& q);

}  // namespace vec
