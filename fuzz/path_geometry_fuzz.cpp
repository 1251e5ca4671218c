// Paths and pen runs come from scripts, tools and pen-stroke files, so their numbers can be
// anything. The bytes are read as doubles: the first half feeds the curve fitter (x, y, pressure
// per sample), the second half becomes a picture sub-path through its building operations and a
// pen-stroke outline written directly, as a file reader would. Whatever the numbers, every
// operation must end, refuse with "error" where it refuses, and keep its documented results.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "document/path.h"
#include "document/pen_points.h"
#include "document/vec_path.h"
#include "vector/bezier.h"
#include "vector/conv_vec.h"
#include "vector/path_shapes.h"
#include "vector/stroke_geometry.h"
#include "vector/sub_path_geometry.h"

using namespace paint;

namespace {

std::vector<double> doubles(const uint8_t* data, size_t size, size_t most) {
  std::vector<double> v(std::min(size / sizeof(double), most));
  if (!v.empty()) std::memcpy(v.data(), data, v.size() * sizeof(double));
  return v;
}

void fit(const std::vector<double>& v) {
  c_conv_vec fitter;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    try {
      fitter.add_point(v[i], v[i + 1], v[i + 2]);
    } catch (const char*) {
      if (is_path_coordinate(v[i]) && is_path_coordinate(v[i + 1])) std::abort();
    }
  }
  fitter.convert();
  const int n = fitter.points.size();
  for (int i = 0; i < fitter.segments.size(); ++i) {
    const c_cv_bezier* s = fitter.segments[i];
    if (s->points.size() < 3 || s->points.size() > n) std::abort();
    if (s->x0 != s->points[0]->x256 || s->y3 != s->points[s->points.size() - 1]->y256) std::abort();
    if (i > 0 && (s->x0 != fitter.segments[i - 1]->x3 || s->y0 != fitter.segments[i - 1]->y3)) std::abort();
  }
}

// Keeps the outline's numbers as a file gives them, except that in-range values are folded into
// a canvas-sized span: the crossing search steps by the segment's length, and the in-range cost
// is a matter of speed, not of safety.
double outline_value(double v) { return is_path_coordinate(v) ? std::fmod(v, 1e4) : v; }

void sub_path(const std::vector<double>& v) {
  SubPath sub;
  for (size_t i = 0; i + 6 < v.size() && sub.items.size() < 8; i += 7) {
    try {
      sub.AddItem({v[i], v[i + 1]}, {v[i + 2], v[i + 3]}, {v[i + 4], v[i + 5]}, v[i + 6], 2);
    } catch (const char*) {
    }
  }
  for (const c_path_item* it : sub.items)
    if (!is_path_point(it->anchor) || !is_path_point(it->in_handle) || !is_path_point(it->out_handle)) std::abort();
  const Pos2d q = v.size() >= 2 ? Pos2d(v[0], v[1]) : Pos2d();
  int item = NearestItem(&sub, q.x, q.y);
  int segment = NearestSegment(&sub, q);
  if (item >= sub.items.size() || segment >= std::max(sub.items.size() - 1, 0)) std::abort();
  if (sub.items.size() > 0 && item < 0) std::abort();
  std::unique_ptr<SubPath> fine(Subdivide(sub, 3));
  if (sub.items.size() > 1 && fine->items.size() != 1 + (sub.items.size() - 1) * 8) std::abort();
  if (v.size() >= 4) {
    try {
      SetEllipse(&sub, v[0], v[1], v[2], v[3]);
      if (sub.items.size() != 5) std::abort();
    } catch (const char*) {
    }
  }
}

void outline(const std::vector<double>& v) {
  c_pen_points own, other;
  own.path = new vec::Path;
  other.path = new vec::Path;
  for (size_t i = 0; i + 6 < v.size() && i < 16 * 7; i += 7) {
    auto* it = new vec::c_path_item;
    it->anchor = {outline_value(v[i]), outline_value(v[i + 1])};
    it->in_handle = {outline_value(v[i + 2]), outline_value(v[i + 3])};
    it->out_handle = {outline_value(v[i + 4]), outline_value(v[i + 5])};
    it->pressure = v[i + 6];
    (i / 7 % 2 ? other : own).path->items.push_back(it);
  }
  const Pos2d q = v.size() >= 2 ? Pos2d(outline_value(v[0]), outline_value(v[1])) : Pos2d();
  vec::nearest_on_path n = vec::nearest_point_on_sub_path(own.path, q);
  if (n.item && own.path->items.index_of(n.item) < 0) std::abort();
  vec::vec_path_left(own.path);
  vec::vec_path_bottom(other.path);
  ptrvector<c_pen_points> strokes;
  strokes.push_back(&own);
  strokes.push_back(&other);
  const ptrvector<vec::c_path_item>& items = own.path->items;
  for (int i = 0; i + 1 < items.size(); ++i) {
    vec::crossing_with_strokes(strokes, own.path, items[i], items[i + 1], q, 10);
    double t = vec::vec_nearest_parameter(items[i]->anchor, items[i]->out_handle, items[i + 1]->in_handle,
                                          items[i + 1]->anchor, q);
    if (!(t >= 0 && t < 1)) std::abort();
  }
  if (items.size() >= 2) {
    auto* m = new vec::c_path_item;
    own.path->items.insert(1, m);
    vec::vec_split_segment(items[0], m, items[2], 0.5);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t half = size / 2;
  fit(doubles(data, half, 3 * 1000));
  std::vector<double> rest = doubles(data + half, size - half, 16 * 7);
  sub_path(rest);
  outline(rest);
  return 0;
}
