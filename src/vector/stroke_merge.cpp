#include "vector/stroke_merge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace paint {

namespace {

double dist(const c_points::c_point& a, const c_points::c_point& b) { return distance(a.x, a.y, b.x, b.y); }

}  // namespace

c_points::~c_points() { delete_all(points); }

int merge_nearest_segment(const c_points& target, const c_points::c_point& v) {
  const ptrvector<c_points::c_point>& pts = target.points;
  if (pts.empty()) return -1;
  const double a = dist(v, *pts.back());
  double best = a;
  int found = -1;
  // A segment qualifies only when dr + ds < best. A distance is never below its difference along
  // one axis, so a point that far from v along x or y rules out both segments it ends without a
  // square root; best only falls, so the test stays sound for the rest of the walk. The distance
  // of v to a segment's end is carried over as the next segment's start.
  auto within = [&v, &best](const c_points::c_point& q) {
    return std::fabs(q.x - v.x) < best && std::fabs(q.y - v.y) < best;
  };
  const int n = pts.size();
  int carried = -1;  // the index whose distance to v is in carried_d
  double carried_d = 0;
  for (int j = 0; j + 1 < n; ++j) {
    const c_points::c_point& r = *pts[j];
    const c_points::c_point& s = *pts[j + 1];
    if (!within(s)) {
      ++j;  // s also starts the next segment
      continue;
    }
    if (!within(r)) continue;
    const double dr = carried == j ? carried_d : dist(v, r);
    const double ds = dist(v, s);
    carried = j + 1;
    carried_d = ds;
    const double len = dist(r, s);
    const double sum = dr + ds;
    // Outside the lens of the segment, v only merges into it while it is nearer to both ends
    // than to the list's last point.
    const bool outside = ds >= len && dr >= len;
    const bool qualifies = outside ? (dr < a && ds < a && sum < best) : sum < best;
    if (qualifies) {
      best = sum;
      found = j;
    }
  }
  return found;
}

void merge_point(c_points& target, const c_points::c_point& v, double peak, double zoom) {
  int c = merge_nearest_segment(target, v);
  if (c >= 0) {
    c_points::c_point& p = *target.points[c];
    p.x = (1 - 0.8) * p.x + 0.8 * v.x;
    p.y = (1 - 0.8) * p.y + 0.8 * v.y;
    p.pressure = (1 - 0.6) * p.pressure + 0.6 * (0.8 * peak + 0.2 * v.pressure);
    return;
  }
  if (target.points.size() == 1 && dist(v, *target.points[0]) * zoom < 2) return;
  auto copy = std::make_unique<c_points::c_point>(v);
  target.points.push_back(copy.get());
  copy.release();
}

void merge_stroke_points(c_points& target, c_pen_points* stroke, unsigned char keep_start, unsigned char keep_end,
                         double zoom) {
  if (!stroke) return;
  const ptrvector<c_pen_point>& raw = stroke->raw_points;
  const int n = raw.size();
  if (n == 0) return;
  std::vector<double> pressure(n);
  double peak = 0;
  for (int i = 0; i < n; ++i) {
    pressure[i] = raw[i]->pressure;
    if (pressure[i] > peak) peak = pressure[i];
  }
  if (!keep_start) {
    int s = 0;
    while (s + 1 < n && pressure[s + 1] > pressure[s]) ++s;
    if (s + 1 < n)
      for (int i = 0; i < s; ++i) pressure[i] = pressure[s];
  }
  if (!keep_end) {
    int e = n - 1;
    while (e > 0 && pressure[e - 1] > pressure[e]) --e;
    if (e > 0)
      for (int i = e + 1; i < n; ++i) pressure[i] = pressure[e];
  }
  for (int i = 0; i < n; ++i) {
    const c_pen_point& p = *raw[i];
    c_points::c_point v{p.x, p.y, pressure[i], p.time, stroke};
    merge_point(target, v, peak, zoom);
  }
}

void smooth_merged_points(c_points& target) {
  ptrvector<c_points::c_point>& pts = target.points;
  const int n = pts.size();
  double w = 0.05, p = 0.02;
  auto smooth = [&](int j, bool forward) {
    c_points::c_point& q = *pts[j];
    c_points::c_point& r = *pts[j + 1];
    c_points::c_point& s = *pts[j + 2];
    if (q.source == r.source && r.source == s.source) {
      w = std::max(0.03, 0.9 * w);
      p = 0.9 * p;
    } else {
      w = 0.2;
      p = forward ? 0.1 : 0.05;
    }
    r.x = w * q.x + (1 - 2 * w) * r.x + w * s.x;
    r.y = w * q.y + (1 - 2 * w) * r.y + w * s.y;
    r.pressure = p * q.pressure + (1 - 2 * p) * r.pressure + p * s.pressure;
  };
  for (int pass = 0; pass < 30; ++pass) {
    for (int j = 0; j <= n - 3; ++j) smooth(j, true);
    for (int j = n - 3; j >= 0; --j) smooth(j, false);
  }
}

}  // namespace paint

namespace vec {

double point_distance(const paint::Pos2d& p, const paint::c_points::c_point& q) { return distance(p.x, p.y, q.x, q.y); }

}  // namespace vec
