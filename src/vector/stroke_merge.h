#pragma once
// Joining two pen strokes: their raw points are merged, one at a time, into a work list that
// pulls near points together instead of doubling them, and the list is then smoothed, more
// strongly where points of the two strokes meet.

#include "document/pen_points.h"
#include "foundation/geometry.h"
#include "foundation/ptrvector.h"

namespace paint {

// The work list; owns its points.
class c_points {
 public:
  // A raw pen point with the stroke it came from in place of the pen point's file value.
  struct c_point {
    double x = 0, y = 0;
    double pressure = 0;
    double time = 0;
    c_pen_points* source = nullptr;  // not owned
  };

  c_points() = default;
  virtual ~c_points();
  c_points(const c_points&) = delete;
  c_points& operator=(const c_points&) = delete;

  ptrvector<c_point> points;  // owned
};

// Merges every raw point of the stroke into the target, in order. Unless keep_start, the points
// before the stroke's first pressure peak take the peak's pressure (nothing when the pressure
// rises to the very last point); unless keep_end, the points from its last peak on take that
// peak's pressure (nothing when the pressure falls from the very first point). The stroke's own
// points are not changed. zoom is the view's, for the closeness test in merge_point.
void merge_stroke_points(c_points& target, c_pen_points* stroke, unsigned char keep_start, unsigned char keep_end,
                         double zoom);
// Pulls the point of the target that starts the segment v merges into toward v, pressure toward
// the stroke's peak; with no such segment appends a copy of v, except that a second point closer
// than 2 window pixels to a lone first one is dropped.
void merge_point(c_points& target, const c_points::c_point& v, double peak, double zoom);
// The index of the first point of the segment v merges into; -1 for an empty list or when no
// segment qualifies.
int merge_nearest_segment(const c_points& target, const c_points::c_point& v);
// 30 passes of three-point smoothing of positions and pressures; the end points stay.
void smooth_merged_points(c_points& target);

}  // namespace paint

namespace vec {

double point_distance(const paint::Pos2d& p, const paint::c_points::c_point& q);

}  // namespace vec
