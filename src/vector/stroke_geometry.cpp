#include "vector/stroke_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "vector/bezier.h"

namespace vec {

namespace {

// Within the path coordinate limit a piece is under 1 pixel after 23 halvings.
constexpr int max_nearest_depth = 26;

cubic segment_of(const c_path_item* a, const c_path_item* b) {
  return {a->anchor, a->out_handle, b->in_handle, b->anchor};
}

enum class side { left, top, right, bottom };

double path_bound(const Path* path, side s) {
  if (!path || path->items.empty()) return 0.0;
  const bool horizontal = s == side::left || s == side::right;
  const bool smallest = s == side::left || s == side::top;
  auto coord = [horizontal](const Pos2d& p) { return horizontal ? p.x : p.y; };
  double v = coord(path->items[0]->anchor);
  auto take = [&](const Pos2d& p) { v = smallest ? std::min(v, coord(p)) : std::max(v, coord(p)); };
  int n = path->items.size();
  for (int i = 0; i < n; ++i) {
    const c_path_item* item = path->items[i];
    take(item->anchor);
    if (i > 0) take(item->in_handle);
    if (i + 1 < n) take(item->out_handle);
  }
  return v;
}

// A piece whose control box lies no nearer than best cannot hold a strictly nearer start point,
// so skipping it finds the same point.
void nearest_point_on_segment(const cubic& c, const Pos2d& q, int depth, double& best, Pos2d& found) {
  if (control_box_distance(c, q) >= best) return;
  if ((std::fabs(c.p3.x - c.p0.x) < 1 && std::fabs(c.p3.y - c.p0.y) < 1) || depth >= max_nearest_depth) {
    double d = distance(c.p0.x, c.p0.y, q.x, q.y);
    if (d < best) {
      best = d;
      found = c.p0;
    }
    return;
  }
  cubic first, second;
  paint::split_bezier_half(c, first, second);
  nearest_point_on_segment(first, q, depth + 1, best, found);
  nearest_point_on_segment(second, q, depth + 1, best, found);
}

struct box {
  double left, top, right, bottom;
};

box truncated_box(const cubic& c) {
  return {std::trunc(std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x})), std::trunc(std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y})),
          std::trunc(std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x})), std::trunc(std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y}))};
}

// The sampling steps grow with the distance between the two samples, so the far parts of the
// two segments pass quickly; the other segment is only sampled where it comes within the
// tolerance of q.
void crossing_near_point(const c_path_item* a, const c_path_item* b, const c_path_item* c, const c_path_item* d,
                         const Pos2d& q, double tolerance, double& best, Pos2d& result) {
  if (a == c) return;
  const cubic own = segment_of(a, b), other = segment_of(c, d);
  // Out of range, the step counts below would have no useful bound.
  if (!in_path_range(own) || !in_path_range(other)) return;
  const box b1 = truncated_box(own), b2 = truncated_box(other);
  if (b1.right < b2.left || b2.right < b1.left || b1.bottom < b2.top || b2.bottom < b1.top) return;
  double l1 = distance(a->anchor.x, a->anchor.y, b->anchor.x, b->anchor.y);
  double l2 = distance(c->anchor.x, c->anchor.y, d->anchor.x, d->anchor.y);
  if (l1 == 0 || l2 == 0) return;
  const double base1 = 0.5 / l1, base2 = 0.5 / l2;
  double outer_step = base2;
  for (double s = 0; s <= 1; s += outer_step) {
    Pos2d p = bezier_point_rev(other.p0, other.p1, other.p2, other.p3, s);
    if (!(std::fabs(p.x - q.x) < tolerance && std::fabs(p.y - q.y) < tolerance &&
          distance(p.x, p.y, q.x, q.y) < tolerance))
      continue;
    double inner_step = base1;
    for (double v = 0; v <= 1; v += inner_step) {
      Pos2d r = bezier_point_rev(own.p0, own.p1, own.p2, own.p3, v);
      double dx = std::fabs(r.x - p.x), dy = std::fabs(r.y - p.y);
      double f = (dx > 20 || dy > 20) ? 10 : (dx > 10 || dy > 10) ? 5 : (dx > 5 || dy > 5) ? 2 : 1;
      inner_step = base1 * f;
      outer_step = base2 * f;
      double d2 = dx * dx + dy * dy;
      if (d2 < best) {
        best = d2;
        result = r;
      }
    }
  }
}

int truncate_to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v <= INT_MIN) return INT_MIN;
  if (v >= INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

int points_bound(const paint::c_pen_points* stroke, side s) {
  if (!stroke || stroke->raw_points.empty()) return 0;
  const bool horizontal = s == side::left || s == side::right;
  const bool smallest = s == side::left || s == side::top;
  double v = horizontal ? stroke->raw_points[0]->x : stroke->raw_points[0]->y;
  for (const paint::c_pen_point* p : stroke->raw_points) {
    double c = horizontal ? p->x : p->y;
    v = smallest ? std::min(v, c) : std::max(v, c);
  }
  return truncate_to_int(v);
}

}  // namespace

double vec_path_left(const Path* path) { return path_bound(path, side::left); }
double vec_path_top(const Path* path) { return path_bound(path, side::top); }
double vec_path_bottom(const Path* path) { return path_bound(path, side::bottom); }
double vec_path_right(const Path* path) { return path_bound(path, side::right); }

nearest_on_path nearest_point_on_sub_path(const Path* path, const Pos2d& point) {
  nearest_on_path result;
  if (!path || !std::isfinite(point.x) || !std::isfinite(point.y)) return result;
  double best = 1e12;
  for (int i = 0; i + 1 < path->items.size(); ++i) {
    const cubic c = segment_of(path->items[i], path->items[i + 1]);
    if (!in_path_range(c)) continue;
    double before = best;
    Pos2d found;
    nearest_point_on_segment(c, point, 0, best, found);
    if (best < before) {
      result.item = path->items[i];
      result.point = found;
    }
  }
  return result;
}

Pos2d crossing_with_strokes(const ptrvector<paint::c_pen_points>& strokes, const Path* own, const c_path_item* a,
                            const c_path_item* b, const Pos2d& q, double tolerance) {
  double best = 1e13;
  Pos2d result(0, 0);
  if (!a || !b) return result;
  for (const paint::c_pen_points* stroke : strokes) {
    if (!stroke || !stroke->path || stroke->path == own) continue;
    const ptrvector<c_path_item>& items = stroke->path->items;
    for (int i = 0; i + 1 < items.size(); ++i) crossing_near_point(a, b, items[i], items[i + 1], q, tolerance, best, result);
  }
  return result;
}

int pen_points_left(const paint::c_pen_points* stroke) { return points_bound(stroke, side::left); }
int pen_points_top(const paint::c_pen_points* stroke) { return points_bound(stroke, side::top); }
int pen_points_right(const paint::c_pen_points* stroke) { return points_bound(stroke, side::right); }
int pen_points_bottom(const paint::c_pen_points* stroke) { return points_bound(stroke, side::bottom); }

double point_distance(const Pos2d& p, const paint::c_pen_point& q) { return distance(p.x, p.y, q.x, q.y); }

}  // namespace vec
