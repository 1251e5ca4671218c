#pragma once
// Fitting a recorded pen stroke into its outline. The raw points go through a three-point window
// that emits eight resampled stroke points per raw step, along a cubic whose handles follow the
// neighbouring points. BuildPath smooths the stroke points, cuts them into runs (each starting at
// the last point of the one before), fits one cubic per run and builds the outline with the run
// ends' pressures at the anchors and the nearest stroke points' pressures at the quarter points.
//
// A run's cubic is searched over handle lengths along the end tangents; a candidate scores the
// run points that fall inside the control boxes of its pieces when it is halved again and again
// (in 24.8 fixed point, the coordinate times 256 truncated toward zero). The halving depth and
// whether a count may stop early are shared by every conversion of the run of the program: see
// stroke_fit_shared.
//
// Coordinates are picture pixels, pressures the pen scale 0..4096. Everything here runs on the
// main thread.

#include <memory>
#include <span>

#include "document/vec_path.h"
#include "foundation/geometry.h"
#include "foundation/ptrvector.h"

namespace vec {

using paint::Pos2d;

// What the conversions hand on to each other: the halving depth of the counting (set by every
// run that fit_runs fits, read also by remove_item_and_refit) and the early stop of the counting
// (on from the first BuildPath). Start-up values as below.
struct stroke_fit_shared {
  int depth = 9;
  bool early_stop = false;
};
stroke_fit_shared& stroke_fit_state();
// Puts the shared values back to their start-up values, for a test that must not depend on the
// conversions run before it.
void reset_stroke_fit_state();

struct c_stroke_point {
  int x256 = 0, y256 = 0;  // x and y times 256, truncated toward zero
  double x = 0, y = 0;
  double pressure = 0;
  Vec2d tangent;  // unit vector, or (0, 0) where none was set or the neighbours coincide
};

// A cubic in 24.8 fixed point, for the box tests of the counting.
class m_bezier_i {
 public:
  // Each coordinate times 256 by the caller, truncated here (and held to the int range).
  m_bezier_i(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);

  int x0, y0, x1, y1, x2, y2, x3, y3;
  int count = 0;
};

// One fitted segment or a candidate for one. Owns its fixed-point copy.
class m_bezier {
 public:
  m_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double pressure0, double pressure1);
  virtual ~m_bezier() = default;
  m_bezier(const m_bezier&) = delete;
  m_bezier& operator=(const m_bezier&) = delete;

  Pos2d p0, p1, p2, p3;
  double pressure0, pressure1;  // of the run's first and last point
  std::unique_ptr<m_bezier_i> box_curve;
  int inside = 0;  // run points counted in the boxes of the pieces
  int handle1_step = 0, handle2_step = 0;
};

// One conversion: feed the raw points, finish, build. Owns its stroke points and segments.
class c_stroke {
 public:
  c_stroke() = default;
  virtual ~c_stroke();
  c_stroke(const c_stroke&) = delete;
  c_stroke& operator=(const c_stroke&) = delete;

  // Feeds one raw point. A point with a coordinate or pressure that is not finite, or a
  // coordinate beyond the path coordinate limit, is passed over.
  void AddPoint(double x, double y, double pressure);
  // Ends the stroke at a point extrapolated one step beyond the last raw point, with pressure
  // 1.0. Nothing unless three raw points have been fed.
  void Finish();
  // Smooths, fits and builds the outline; null when nothing could be fitted (fewer than four raw
  // points). Replaces the segments of an earlier call.
  std::unique_ptr<Path> BuildPath();

  // 100 passes of three-point smoothing, forward then backward; the end points stay.
  void Smooth();
  // Appends the stroke points of one cubic: halved levels times, one point at the start of each
  // piece, pressure running from start to end (2^levels points, never the end point).
  void EmitSegment(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d, double start_pressure,
                   double end_pressure, int levels);

  ptrvector<c_stroke_point> points;  // owned
  ptrvector<m_bezier> beziers;       // owned
  int window_count = 0;
  Pos2d p0, p1, p2;  // the window: before-previous, previous and last raw point
  double last_pressure = 0;
  double smooth_weight = 0.0001;
  double smooth_weight_pressure = 0.00001;

 private:
  void take_point(const Pos2d& n, double pressure);
};

using stroke_points = std::span<c_stroke_point* const>;

// Tangents of three or more points: the first and last along their chord, the inner ones along
// the sum of the unit vectors from and to the neighbours. Fewer points keep theirs.
void stroke_tangents(stroke_points points);

// The run points inside the boxes of the curve's pieces, halved depth times with truncated
// fixed-point means; a point in several boxes counts several times. With early_stop, a count
// whose first half holds under a fifth of its expected share (expected over 20) ends there.
int count_inside(const m_bezier_i& curve, stroke_points points, int depth, int expected, bool early_stop);
// count_inside at every depth 0..max_depth (at most 31) at once, into counts[0..max_depth].
void count_inside_depths(const m_bezier_i& curve, stroke_points points, int max_depth, int expected, bool early_stop,
                         int* counts);

// The best of the candidates (most points inside, then longer handles, then the earlier); null
// for none.
m_bezier* pick_best(const ptrvector<m_bezier>& candidates);

// One cubic for a run: the straight segment for one or two points, else the best candidate
// whose count passes points x ratio, or null. Counts at the shared depth.
std::unique_ptr<m_bezier> fit_cubic(stroke_points points, double ratio);

// Sets the tangents and appends one segment per run to segments.
void fit_runs(ptrvector<m_bezier>& segments, stroke_points points);

// While the path has more than 3 items and its first two anchors lie closer than 5 window
// pixels at the zoom, the first item goes; then the same at the end. Nothing for a null path.
void trim_path_ends(Path* path, double zoom);

// Removes the item from the outline's items and deletes it. An inner item's neighbours get new
// handles so that their segment follows the two old ones; their pressures stay. Nothing for an
// item that is not in the list.
void remove_item_and_refit(ptrvector<c_path_item>& items, c_path_item* item);

void delete_stroke_points(ptrvector<c_stroke_point>& list);
void delete_beziers(ptrvector<m_bezier>& list);

}  // namespace vec
