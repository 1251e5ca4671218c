#include "brush/ruler/ruler.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/brush_engine.h"
#include "brush/kernels/bezier_halves.h"
#include "document/path.h"
#include "document/pic.h"

namespace paint {

namespace {

// A piece is a point once its control points lie this close together.
constexpr double leaf_extent = 0.05;
// Pieces that cannot come this much nearer than the best point so far are not searched. It must
// stay tiny: a point d pixels away that is e nearer than the best lies up to sqrt(2 d e) along
// the curve from it, so a slack of 0.01 would stop the search a third of a pixel off at 8 pixels.
constexpr double search_slack = 1e-6;
// Deeper than this a piece of any curve with path coordinates is far below a pixel.
constexpr int max_depth = 64;
// The search radius of a path ruler, as a squared distance.
constexpr double ruler_reach_d2 = 1e10;

double d2(const Pos2d& a, const Pos2d& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

struct box {
  double x0, y0, x1, y1;
};

box box_of(const bezier4& b) {
  return {std::min({b.p0.x, b.p1.x, b.p2.x, b.p3.x}), std::min({b.p0.y, b.p1.y, b.p2.y, b.p3.y}),
          std::max({b.p0.x, b.p1.x, b.p2.x, b.p3.x}), std::max({b.p0.y, b.p1.y, b.p2.y, b.p3.y})};
}

// The curve lies inside its control box, so no point of it is nearer than the box.
double box_distance(const box& b, const Pos2d& t) {
  const double dx = std::max({b.x0 - t.x, 0.0, t.x - b.x1});
  const double dy = std::max({b.y0 - t.y, 0.0, t.y - b.y1});
  return std::sqrt(dx * dx + dy * dy);
}

struct nearest_search {
  Pos2d target;
  Pos2d& best;
  double& best_d2;

  void offer(const Pos2d& p) {
    const double d = d2(p, target);
    if (d < best_d2) {
      best_d2 = d;
      best = p;
    }
  }
  bool worth(const bezier4& piece) const {
    const double reach = std::sqrt(best_d2) - search_slack;
    return reach > 0 && box_distance(box_of(piece), target) < reach;
  }
  void run(const bezier4& b, int depth) {
    const box extent = box_of(b);
    offer(b.p0);
    offer(b.p3);
    if ((extent.x1 - extent.x0 < leaf_extent && extent.y1 - extent.y0 < leaf_extent) || depth >= max_depth) return;
    bezier4 left, right;
    split_bezier_half(b, left, right);
    // The half that starts nearer goes first, so that the other is more often skipped.
    const bool left_first = d2(b.p0, target) < d2(b.p3, target);
    const bezier4& first = left_first ? left : right;
    const bezier4& second = left_first ? right : left;
    if (worth(first)) run(first, depth + 1);
    if (worth(second)) run(second, depth + 1);
  }
};

bool finite(const Pos2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void nearest_point_on_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3,
                             const Pos2d& target, Pos2d& best, double& best_d2) {
  if (!finite(p0) || !finite(p1) || !finite(p2) || !finite(p3) || !finite(target) || std::isnan(best_d2)) return;
  nearest_search search{target, best, best_d2};
  search.run(bezier4{p0, p1, p2, p3}, 0);
}

void nearest_point_on_subpath(const SubPath* sub, double& x, double& y) {
  if (!sub || sub->items.size() < 2) return;
  const Pos2d target(x, y);
  Pos2d best(x, y);
  double best_d2 = ruler_reach_d2;
  for (int i = 0; i + 1 < sub->items.size(); ++i) {
    const c_path_item& a = *sub->items[static_cast<unsigned>(i)];
    const c_path_item& b = *sub->items[static_cast<unsigned>(i + 1)];
    nearest_point_on_bezier(a.anchor, a.out_handle, b.in_handle, b.anchor, target, best, best_d2);
  }
  x = best.x;
  y = best.y;
}

void BrushEngine::SnapToRuler(double& x, double& y) {
  Pic* pic = pic_;
  if (!pic || !pic->ruler_shown) return;
  switch (ruler_kind) {
    case 1:
    case 2:
    case 3: {
      const double x1 = ruler_x1, y1 = ruler_y1, x2 = ruler_x2, y2 = ruler_y2;
      const double dx = x2 - x1, dy = y2 - y1;
      if (dx == 0 && dy == 0) break;  // a line of no length (a never-saved slot) has no direction
      if (dx == 0) {
        x = x2;
      } else if (dy == 0) {
        y = y2;
      } else {
        // The foot of the perpendicular from the point to the line, as a fraction of the line's
        // direction vector: slope and intercept would lose every digit near the vertical.
        const double t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy);
        const double fx = x1 + t * dx, fy = y1 + t * dy;
        // A line beyond the range of doubles leaves the point where it is.
        if (std::isfinite(fx) && std::isfinite(fy)) {
          x = fx;
          y = fy;
        }
      }
      break;
    }
    case 4:
    case 5:
    case 6:
      nearest_point_on_subpath(pic->ruler_sub_path, x, y);
      break;
    default:
      break;
  }
}

}  // namespace paint
