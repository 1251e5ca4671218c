#include "vector/sub_path_geometry.h"

#include <cmath>
#include <limits>
#include <memory>

#include "document/pic.h"
#include "vector/bezier.h"

namespace paint {

namespace {

using vec::cubic;

// A piece of a segment within the path coordinate limit is under 2 pixels after 22 halvings.
constexpr int max_distance_depth = 24;

void append_item(SubPath& out, const Pos2d& in_handle, const Pos2d& anchor, const Pos2d& out_handle) {
  auto item = std::make_unique<c_path_item>();
  item->in_handle = in_handle;
  item->anchor = anchor;
  item->out_handle = out_handle;
  out.items.push_back(item.get());
  item.release();
}

void subdivide_segment(SubPath& out, const cubic& c, int levels) {
  if (levels > 0) {
    cubic first, second;
    paint::split_bezier_half(c, first, second);
    subdivide_segment(out, first, levels - 1);
    subdivide_segment(out, second, levels - 1);
    return;
  }
  out.items.back()->out_handle = c.p1;
  append_item(out, c.p2, c.p3, c.p3);
}

cubic segment_of(const SubPath& sub, int i) {
  const c_path_item* a = sub.items[i];
  const c_path_item* b = sub.items[i + 1];
  return {a->anchor, a->out_handle, b->in_handle, b->anchor};
}

// Keeps in best the smallest end distance over the pieces; a piece whose control box lies no
// nearer than best cannot hold a smaller one and is skipped, which leaves the minimum unchanged.
void piece_distance(const cubic& c, const Pos2d& q, int depth, double& best) {
  if (vec::control_box_distance(c, q) >= best) return;
  if ((std::fabs(c.p3.y - c.p0.y) < 2 && std::fabs(c.p3.x - c.p0.x) < 2) || depth >= max_distance_depth) {
    double d = std::min(distance(q.x, q.y, c.p3.x, c.p3.y), distance(c.p0.x, c.p0.y, q.x, q.y));
    if (d < best) best = d;
    return;
  }
  cubic first, second;
  paint::split_bezier_half(c, first, second);
  piece_distance(first, q, depth + 1, best);
  piece_distance(second, q, depth + 1, best);
}

}  // namespace

SubPath* Subdivide(const SubPath& sub, int levels) {
  if (levels < 0 || levels > max_subdivide_levels) throw "error";
  int n = sub.items.size();
  if (n <= 1) return sub.Clone();
  auto out = std::make_unique<SubPath>();
  const Pos2d first = sub.items[0]->anchor;
  append_item(*out, first, first, first);
  for (int i = 0; i + 1 < n; ++i) subdivide_segment(*out, segment_of(sub, i), levels);
  return out.release();
}

double segment_distance(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, const Pos2d& point) {
  const cubic c{p0, p1, p2, p3};
  double best = std::numeric_limits<double>::infinity();
  // Numbers no entry point lets in can still be written into an item directly; such a segment
  // is treated as out of reach rather than halved some 2^1000 times.
  if (!vec::in_path_range(c) || !std::isfinite(point.x) || !std::isfinite(point.y)) return best;
  piece_distance(c, point, 0, best);
  return best;
}

int NearestItem(const SubPath* sub, double x, double y) {
  if (!sub) return -1;
  int best = -1;
  double best_d = 0;
  for (int i = 0; i < sub->items.size(); ++i) {
    const Pos2d& a = sub->items[i]->anchor;
    double d = (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
    if (best < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

int NearestSegment(const SubPath* sub, const Pos2d& point) {
  if (!sub || sub->items.size() < 2) return -1;
  int best = -1;
  double best_d = 0;
  for (int i = 0; i + 1 < sub->items.size(); ++i) {
    cubic c = segment_of(*sub, i);
    double d = segment_distance(c.p0, c.p1, c.p2, c.p3, point);
    if (best < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

void ShowSubPathSegment(CPicture* pic, const SubPath* sub, int index, int mode, unsigned char flag) {
  if (!pic || !sub || index < 0 || index + 1 >= sub->items.size()) return;
  pic->ShowPathSegment(sub->items[index], sub->items[index + 1], mode, flag);
}

}  // namespace paint
