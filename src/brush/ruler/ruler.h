#pragma once
// Nearest points on cubic Bezier curves, for snapping strokes to a path ruler.

#include "foundation/geometry.h"

namespace paint {

class SubPath;

// The point of the sub-path's curves nearest to (x, y), written back into x and y; unchanged for
// a null sub-path, one with fewer than two items, or when no curve comes within 1e5 pixels.
void nearest_point_on_subpath(const SubPath* sub, double& x, double& y);

// Searches the cubic p0, p1, p2, p3 for a point nearer to target than best_d2 (a squared
// distance); on success best and best_d2 become that point and its squared distance. Halves the
// curve until a piece's control points lie within 0.05 pixels, skipping every piece whose control
// box is not nearer than the best distance so far: the result is within about 0.05 pixels of the
// true nearest point. Non-finite input finds nothing.
void nearest_point_on_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3,
                             const Pos2d& target, Pos2d& best, double& best_d2);

}  // namespace paint
