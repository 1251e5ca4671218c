#pragma once
// One pen stroke of a vector layer: the points as recorded (or flattened from its path), the
// brush and colour it was drawn with, and the image object that holds its pixels.
// Ownership: the stroke owns both point lists, its path and its brush; it does not own its image
// object (the layer image owns that while it is attached). The layer owns its strokes; a stroke
// taken off its layer belongs to whoever took it.

#include <cstdint>

#include "foundation/ptrvector.h"

namespace vec {
class Path;
}

namespace paint {

// The most points a flattened path may have (with two copies of each, about 350 MB).
constexpr long long max_flattened_points = 1 << 21;

class c_vec_object;
class c_brush;
class Layer;

// Three 16-bit words; a pen stroke keeps its blue, green and red in them, in that order.
struct short3 {
  short3() = default;
  short3(uint16_t a, uint16_t b, uint16_t c) : first(a), second(b), third(c) {}
  uint16_t first = 0, second = 0, third = 0;
};

// One recorded pen sample.
struct c_pen_point {
  c_pen_point() = default;
  c_pen_point(double px, double py, double prs, double t) : x(px), y(py), pressure(prs), time(t) {}
  double x = 0, y = 0;
  double pressure = 0;  // 0 to 4096
  double time = 0;      // as the brush engine gave it; 0 for points made from a path
  int32_t value = 0;    // kept for the pen-stroke file
};

// Owns both point lists, its path and its brush; not its image object.
class c_pen_points {
 public:
  c_pen_points() = default;
  virtual ~c_pen_points();
  c_pen_points(const c_pen_points&) = delete;
  c_pen_points& operator=(const c_pen_points&) = delete;

  // Widens the box by every raw point; the box is not reset first.
  virtual void update_bounds();

  // Rebuilds both point lists from the path; nothing without a path. Each segment gives at most
  // a number of points set by its control polygon's length in pixels (about that length, times
  // the few halvings it can take), and a path whose segments could give more than
  // max_flattened_points in all is refused. A refused path (that, or a non-finite coordinate or
  // pressure) throws "error" and leaves the points as they were.
  void flatten();
  // Smallest distance from (x, y) to the working points, at most 1e7 (the answer without points
  // and for a non-finite query). Working points with non-finite coordinates are not counted.
  double distance_to(double x, double y) const;

  // Appends a point to both lists (two equal copies).
  void add_point(double x, double y, double pressure, double time);
  // The raw point nearest to (x, y); an earlier point wins a tie; null without points.
  c_pen_point* nearest_point(double x, double y) const;
  // Its index in the raw list; -1 without points.
  int nearest_point_index(double x, double y) const;

  c_vec_object* image_object = nullptr;  // not owned
  vec::Path* path = nullptr;             // owned
  double left = 1e12, top = 1e10, right = -1e7, bottom = -1e7;
  c_brush* brush = nullptr;  // owned
  short3 color;              // blue, green, red, each an 8-bit value times 256
  ptrvector<c_pen_point> raw_points;      // owned
  ptrvector<c_pen_point> working_points;  // owned

 private:
  void clear_points();
};

// Whoever keeps plain pointers to strokes (the views' picked and candidate strokes, the pressure
// editor) is told when a stroke leaves its layer or is deleted, and drops the pointer. Watchers
// register for their lifetime; main thread only.
class pen_stroke_watcher {
 public:
  pen_stroke_watcher();
  virtual ~pen_stroke_watcher();
  pen_stroke_watcher(const pen_stroke_watcher&) = delete;
  pen_stroke_watcher& operator=(const pen_stroke_watcher&) = delete;
  virtual void pen_stroke_gone(c_pen_points* stroke) = 0;
};
// Tells every watcher that the stroke is gone.
void notify_pen_stroke_gone(c_pen_points* stroke);

// Replaces best by the first of the strokes strictly nearer to (x, y) than best_distance (any
// stroke when best is null), keeping the running nearest over several lists.
void find_nearer_stroke(const ptrvector<c_pen_points>& strokes, double x, double y, c_pen_points*& best,
                        double& best_distance);
// The layer's stroke nearest to (x, y); an earlier stroke wins a tie; null without strokes.
c_pen_points* find_nearest_stroke(Layer* layer, double x, double y);
// Smallest distance from s to each raw point of t, starting from 1e11; -1 when either is null.
double stroke_to_stroke_distance(const c_pen_points* s, const c_pen_points* t);

}  // namespace paint
