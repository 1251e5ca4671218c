#pragma once
// Cubic Bezier segments: evaluation, halving, the nearest sampled parameter, and splitting a pen
// stroke's segment with its pressures.

#include "brush/kernels/bezier_halves.h"
#include "document/vec_path.h"
#include "foundation/geometry.h"

namespace vec {

using paint::Pos2d;

// The four control points of one segment; split_bezier_half halves it.
using cubic = paint::bezier4;

// Euclidean distance from q to the box of the four control points (0 inside). The box holds the
// whole curve, so no point of it, nor of any piece cut from it, is nearer to q than this.
double control_box_distance(const cubic& c, const Pos2d& q);
// Every control point within the path coordinate range (finite, at most path_coordinate_limit
// either way). The halving queries pass over other segments: they would not end in useful time.
bool in_path_range(const cubic& c);

// B(t) by nested linear interpolation; t = 0 gives p0.
Pos2d bezier_point(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double t);
// The same cubic at 1 - s; s = 0 gives p3.
Pos2d bezier_point_rev(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double s);

// The parameter of the sample nearest to point, sampling t = 0, 0.001, ... while t <= 1 with t
// accumulated in doubles: 1000 samples, the last just below 1, so 1.0 itself never comes back.
// The first of equally near samples wins.
double vec_nearest_parameter(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3,
                             const Pos2d& point);

// Splits segment a-b at t: a keeps the first piece, m (already inserted between a and b by the
// caller) takes the split point and its handles, b the end of the second piece. The segment's
// five pressures are resampled onto the two pieces the same way whatever t is. t must be finite
// and within 0..1; anything else throws "error" and changes nothing.
void vec_split_segment(c_path_item* a, c_path_item* m, c_path_item* b, double t);

}  // namespace vec
