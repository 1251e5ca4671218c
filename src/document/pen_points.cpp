#include "document/pen_points.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/brush_ref.h"
#include "document/layer.h"
#include "document/vec_path.h"

namespace paint {

namespace {

struct pt {
  double x, y;
};

pt mid(pt a, pt b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Past this many halvings a segment is emitted as it stands. Any curve whose control polygon is
// shorter than 3 x 2^16 pixels (far beyond the largest canvas) is split exactly as before; the
// bound only stops hostile coordinates from multiplying points without end.
constexpr int max_subdivision_depth = 16;

double distance(pt a, pt b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The most points the subdivision can give a segment whose control polygon is `length` pixels
// long. A piece is split only while its end points lie 3 or more apart, and the pieces of one
// depth are disjoint parts of a curve no longer than its control polygon, so a depth splits at
// most min(2^depth, length / 3) pieces; a segment gives one point per piece it does not split.
long long segment_point_bound(double length) {
  const double splittable = std::isfinite(length) ? std::floor(length / 3) : 1e18;
  long long bound = 1;
  for (int depth = 0; depth < max_subdivision_depth; ++depth)
    bound += static_cast<long long>(std::min(std::ldexp(1.0, depth), splittable));
  return bound;
}

// Halves the curve until its pieces are short, giving at most `budget` points (the segment's
// bound, which an honest curve never reaches; floating point only could make it try).
void subdivide(c_pen_points& s, pt p0, pt p1, pt p2, pt p3, double pr0, double pr3, int depth, long long& budget) {
  if ((std::fabs(p3.y - p0.y) < 3 && std::fabs(p3.x - p0.x) < 3) || depth >= max_subdivision_depth || budget <= 1) {
    s.add_point(p0.x, p0.y, pr0, 0);
    --budget;
    return;
  }
  pt a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
  pt ab = mid(a, b), bc = mid(b, c);
  pt m = mid(ab, bc);
  double pm = (pr0 + pr3) / 2;
  subdivide(s, p0, a, ab, m, pr0, pm, depth + 1, budget);
  subdivide(s, m, bc, c, p3, pm, pr3, depth + 1, budget);
}

bool finite(const paint::Pos2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool item_is_finite(const vec::c_path_item* item) {
  return finite(item->in_handle) && finite(item->out_handle) && finite(item->anchor) &&
         std::isfinite(item->pressure);
}

pt to_pt(const paint::Pos2d& p) { return {p.x, p.y}; }

std::vector<pen_stroke_watcher*>& watchers() {
  static std::vector<pen_stroke_watcher*> list;
  return list;
}

}  // namespace

pen_stroke_watcher::pen_stroke_watcher() { watchers().push_back(this); }

pen_stroke_watcher::~pen_stroke_watcher() {
  std::vector<pen_stroke_watcher*>& list = watchers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void notify_pen_stroke_gone(c_pen_points* stroke) {
  if (!stroke) return;
  // A watcher may go while it is told (a view closing over a deleted layer): walk a copy.
  const std::vector<pen_stroke_watcher*> list = watchers();
  for (pen_stroke_watcher* w : list)
    if (std::find(watchers().begin(), watchers().end(), w) != watchers().end()) w->pen_stroke_gone(stroke);
}

c_pen_points::~c_pen_points() {
  notify_pen_stroke_gone(this);
  clear_points();
  delete_brush(brush);
  brush = nullptr;
  delete path;
  path = nullptr;
}

void c_pen_points::clear_points() {
  delete_all(raw_points);
  delete_all(working_points);
}

void c_pen_points::update_bounds() {
  for (const c_pen_point* p : raw_points) {
    left = std::min(left, p->x);
    top = std::min(top, p->y);
    right = std::max(right, p->x);
    bottom = std::max(bottom, p->y);
  }
}

void c_pen_points::add_point(double x, double y, double pressure, double time) {
  raw_points.push_back(new c_pen_point(x, y, pressure, time));
  working_points.push_back(new c_pen_point(x, y, pressure, time));
}

void c_pen_points::flatten() {
  if (!path) return;
  const ptrvector<vec::c_path_item>& items = path->items;
  for (const vec::c_path_item* item : items)
    if (!item_is_finite(item)) throw "error";
  const int n = items.size();
  std::vector<long long> budgets;
  long long total = n >= 2 ? 1 : 0;
  for (int i = 0; i + 1 < n; ++i) {
    const vec::c_path_item* a = items[i];
    const vec::c_path_item* b = items[i + 1];
    const double length = distance(to_pt(a->anchor), to_pt(a->out_handle)) +
                          distance(to_pt(a->out_handle), to_pt(b->in_handle)) +
                          distance(to_pt(b->in_handle), to_pt(b->anchor));
    budgets.push_back(segment_point_bound(length));
    total += budgets.back();
    if (total > max_flattened_points) throw "error";
  }
  clear_points();
  for (int i = 0; i + 1 < n; ++i) {
    const vec::c_path_item* a = items[i];
    const vec::c_path_item* b = items[i + 1];
    subdivide(*this, to_pt(a->anchor), to_pt(a->out_handle), to_pt(b->in_handle), to_pt(b->anchor),
              a->pressure, b->pressure, 0, budgets[static_cast<size_t>(i)]);
  }
  if (n >= 2) {
    const vec::c_path_item* last = items[n - 1];
    add_point(last->anchor.x, last->anchor.y, last->pressure, 0);
  }
}

int c_pen_points::nearest_point_index(double x, double y) const {
  int best = -1;
  double best_distance = 0;
  for (int i = 0; i < raw_points.size(); ++i) {
    const c_pen_point* p = raw_points[static_cast<unsigned>(i)];
    const double d = std::hypot(p->x - x, p->y - y);
    if (best < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

c_pen_point* c_pen_points::nearest_point(double x, double y) const {
  const int i = nearest_point_index(x, y);
  return i < 0 ? nullptr : raw_points[static_cast<unsigned>(i)];
}

double c_pen_points::distance_to(double x, double y) const {
  double best = 1e7;
  if (!std::isfinite(x) || !std::isfinite(y)) return best;
  for (const c_pen_point* p : working_points) {
    if (!std::isfinite(p->x) || !std::isfinite(p->y)) continue;
    best = std::min(best, std::hypot(p->x - x, p->y - y));
  }
  return best;
}

void find_nearer_stroke(const ptrvector<c_pen_points>& strokes, double x, double y, c_pen_points*& best,
                        double& best_distance) {
  for (c_pen_points* s : strokes) {
    double d = s->distance_to(x, y);
    if (!best || d < best_distance) {
      best = s;
      best_distance = d;
    }
  }
}

c_pen_points* find_nearest_stroke(Layer* layer, double x, double y) {
  if (!layer) return nullptr;
  c_pen_points* best = nullptr;
  double best_distance = 0;
  find_nearer_stroke(layer->pen_strokes, x, y, best, best_distance);
  return best;
}

double stroke_to_stroke_distance(const c_pen_points* s, const c_pen_points* t) {
  if (!s || !t) return -1;
  double best = 1e11;
  for (const c_pen_point* p : t->raw_points) best = std::min(best, s->distance_to(p->x, p->y));
  return best;
}

}  // namespace paint
