#include "vector/bezier.h"

#include <algorithm>
#include <cmath>

#include "document/path.h"

namespace vec {

namespace {

Pos2d lerp(const Pos2d& a, const Pos2d& b, double t) {
  double u = 1 - t;
  return Pos2d(a.x * u + b.x * t, a.y * u + b.y * t);
}

}  // namespace

double control_box_distance(const cubic& c, const Pos2d& q) {
  double left = std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
  double right = std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
  double top = std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
  double bottom = std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
  double dx = q.x < left ? left - q.x : q.x > right ? q.x - right : 0;
  double dy = q.y < top ? top - q.y : q.y > bottom ? q.y - bottom : 0;
  return std::sqrt(dx * dx + dy * dy);
}

bool in_path_range(const cubic& c) {
  return paint::is_path_point(c.p0) && paint::is_path_point(c.p1) && paint::is_path_point(c.p2) &&
         paint::is_path_point(c.p3);
}

Pos2d bezier_point(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double t) {
  Pos2d q0 = lerp(p0, p1, t), q1 = lerp(p1, p2, t), q2 = lerp(p2, p3, t);
  return lerp(lerp(q0, q1, t), lerp(q1, q2, t), t);
}

Pos2d bezier_point_rev(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double s) {
  return bezier_point(p0, p1, p2, p3, 1 - s);
}

double vec_nearest_parameter(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3,
                             const Pos2d& point) {
  double best = 1e12, best_t = 0;
  for (double t = 0; t <= 1; t += 0.001) {
    Pos2d b = bezier_point(p0, p1, p2, p3, t);
    double d = distance(b.x, b.y, point.x, point.y);
    if (d < best) {
      best = d;
      best_t = t;
    }
  }
  return best_t;
}

void vec_split_segment(c_path_item* a, c_path_item* m, c_path_item* b, double t) {
  if (!(t >= 0 && t <= 1)) throw "error";
  Pos2d q0 = lerp(a->anchor, a->out_handle, t), q1 = lerp(a->out_handle, b->in_handle, t);
  Pos2d q2 = lerp(b->in_handle, b->anchor, t);
  Pos2d r0 = lerp(q0, q1, t), r1 = lerp(q1, q2, t);
  a->out_handle = q0;
  m->in_handle = r0;
  m->anchor = lerp(r0, r1, t);
  m->out_handle = r1;
  b->in_handle = q2;

  m->pressure_q3 = a->pressure_q3;
  m->pressure_q2 = (a->pressure_q3 + a->pressure_q2) / 2;
  m->pressure_q1 = a->pressure_q2;
  m->pressure = (a->pressure_q2 + a->pressure_q1) / 2;
  a->pressure_q3 = (a->pressure_q2 + a->pressure_q1) / 2;
  a->pressure_q2 = a->pressure_q1;
  a->pressure_q1 = (a->pressure_q1 + a->pressure) / 2;
}

}  // namespace vec
