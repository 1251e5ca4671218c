/*
 * Checks snapping to straight and path rulers through BrushEngine::SnapToRuler, and the Bezier
 * search beneath it on its own. The fixture opens a paint session on a picture with its ruler
 * shown, because the engine leaves points unchanged without either; the tests then set the ruler
 * and compare a point before and after. The search is held against a slow, independent sampling of
 * the same curves, with tolerances that follow from the 0.05 pixel size at which it stops halving.
 */
#include "brush/ruler/ruler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "brush/engine/engine_test_fixture.h"
#include "document/path.h"

namespace {

using paint::Pos2d;

constexpr int paint_pen = 2;

struct ruler : enginetest::fixture {
  void SetUp() override {
    make(64, 64);
    engine->BeginPaint(pic.get(), nullptr, paint_pen);
    pic->ruler_shown = 1;
  }
  void TearDown() override { engine->EndPaint(); }
  void line(int kind, double x1, double y1, double x2, double y2) {
    engine->ruler_kind = kind;
    engine->ruler_x1 = x1;
    engine->ruler_y1 = y1;
    engine->ruler_x2 = x2;
    engine->ruler_y2 = y2;
  }
  Pos2d snap(double x, double y) {
    engine->SnapToRuler(x, y);
    return {x, y};
  }
  // A straight segment as a path item pair, its handles on its anchors.
  void path_ruler(std::initializer_list<Pos2d> anchors) {
    pic->NewRulerSubPath();
    // With both handles on its anchor, the cubic between two items runs along the straight line
    // joining them.
    for (const Pos2d& a : anchors) pic->ruler_sub_path->AddItem(a, a, a, 1.0, 2.0);
    engine->ruler_kind = 4;
  }
};

TEST_F(ruler, straight_rulers_map_a_point_to_the_foot_of_its_perpendicular) {
  struct row {
    int kind;
    double x1, y1, x2, y2, px, py, ex, ey;
  };
  // In the last row t = (0 x 4 + 5 x 2) / (16 + 4) = 0.5, and half of (4, 2) gives (2, 1).
  const row rows[] = {
      {1, 0, 0, 10, 10, 10, 0, 5, 5},  // diagonal
      {2, 3, 0, 3, 10, 7, 9, 3, 9},    // vertical at x = 3
      {3, 0, 4, 10, 4, 7, 9, 7, 4},    // horizontal at y = 4
      {1, 0, 0, 4, 2, 0, 5, 2, 1},     // slope 1/2
  };
  for (const row& r : rows) {
    line(r.kind, r.x1, r.y1, r.x2, r.y2);
    const Pos2d p = snap(r.px, r.py);
    EXPECT_DOUBLE_EQ(p.x, r.ex) << r.kind;
    EXPECT_DOUBLE_EQ(p.y, r.ey) << r.kind;
  }
}

TEST_F(ruler, a_nearly_vertical_line_keeps_its_digits) {
  // A ten-trillionth of a pixel off vertical: slope and intercept put the foot two pixels low.
  for (int kind : {1, 3}) {
    // The offset is small but not zero in a double near 50, so this takes the general branch and
    // not the vertical one.
    line(kind, 50, 0, 50 + 1e-13, 100);
    const Pos2d p = snap(0, 50);
    EXPECT_NEAR(p.x, 50, 1e-9) << kind;
    EXPECT_NEAR(p.y, 50, 1e-9) << kind;
  }
}

TEST_F(ruler, a_line_of_no_length_leaves_the_point_as_drawn) {
  // What an empty vanishing-point slot or a focus hover on the focus point hands over.
  for (int kind : {1, 2, 3}) {
    for (double at : {0.0, 12.5}) {
      // Without the zero-length check the vertical branch would set x to at.
      line(kind, at, at, at, at);
      const Pos2d p = snap(30, 7);
      EXPECT_EQ(p.x, 30) << kind;
      EXPECT_EQ(p.y, 7) << kind;
    }
  }
}

TEST_F(ruler, other_kinds_a_hidden_ruler_and_no_picture_leave_points_alone) {
  for (int kind : {0, 7, 8, -1}) {
    line(kind, 0, 0, 10, 10);
    const Pos2d p = snap(10, 0);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 0);
  }
  line(1, 0, 0, 10, 10);
  pic->ruler_shown = 0;
  EXPECT_EQ(snap(10, 0).x, 10);
  pic->ruler_shown = 1;
  engine->EndPaint();
  EXPECT_EQ(snap(10, 0).x, 10);
  // Snapping needs the picture back for the last check, and TearDown ends a session once more.
  engine->BeginPaint(pic.get(), nullptr, paint_pen);
  EXPECT_EQ(snap(10, 0).x, 5);
}

TEST_F(ruler, a_path_ruler_maps_to_the_nearest_point_of_its_sub_path) {
  path_ruler({{0, 0}});
  Pos2d p = snap(30, 7);
  EXPECT_EQ(p.x, 30);  // one item: no segment
  EXPECT_EQ(p.y, 7);

  pic->ResetRulerPath();
  path_ruler({{0, 0}, {100, 0}, {100, 50}});
  p = snap(30, 7);
  EXPECT_NEAR(p.x, 30, 0.06);
  EXPECT_NEAR(p.y, 0, 1e-9);
  // The first segment comes no nearer than (100, 0), about 21.5 away; the second is 8 away and has
  // to replace it.
  p = snap(108, 20);
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 20, 0.06);

  pic->ResetRulerPath();  // no current sub-path
  p = snap(30, 7);
  EXPECT_EQ(p.x, 30);
}

// B(t) of a cubic.
Pos2d bezier_at(const Pos2d (&c)[4], double t) {
  const double u = 1 - t;
  const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
  Pos2d p;
  for (int i = 0; i < 4; ++i) {
    p.x += w[i] * c[i].x;
    p.y += w[i] * c[i].y;
  }
  return p;
}

// The nearest distance by dense sampling, refined around the best sample.
double brute_force_distance(const Pos2d (&c)[4], const Pos2d& t) {
  auto dist = [&](double u) { return std::hypot(bezier_at(c, u).x - t.x, bezier_at(c, u).y - t.y); };
  const int n = 4000;
  int best = 0;
  for (int i = 1; i <= n; ++i)
    if (dist(static_cast<double>(i) / n) < dist(static_cast<double>(best) / n)) best = i;
  double lo = std::max(0.0, (best - 1.0) / n), hi = std::min(1.0, (best + 1.0) / n);
  for (int i = 0; i < 100; ++i) {
    // Each round drops the third beyond the worse of the two probes; 100 rounds shrink the bracket
    // past double precision.
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    (dist(a) < dist(b) ? hi : lo) = dist(a) < dist(b) ? b : a;
  }
  return std::min({dist(lo), dist(0), dist(1)});
}

TEST(nearest_point_on_bezier, agrees_with_a_brute_force_search_on_random_curves) {
  std::mt19937 random(20240521);
  // Targets range up to 100 pixels past the square that holds the control points, so some can fall
  // outside a curve's box.
  std::uniform_real_distribution<double> coordinate(0, 300), around(-100, 400);
  for (int i = 0; i < 600; ++i) {
    Pos2d c[4];
    for (Pos2d& p : c) p = {coordinate(random), coordinate(random)};
    const Pos2d target{around(random), around(random)};
    Pos2d best;
    double best_d2 = 1e10;
    paint::nearest_point_on_bezier(c[0], c[1], c[2], c[3], target, best, best_d2);
    const double expected = brute_force_distance(c, target);
    ASSERT_NEAR(std::sqrt(best_d2), expected, 0.06) << "curve " << i;
    ASSERT_NEAR(std::hypot(best.x - target.x, best.y - target.y), std::sqrt(best_d2), 1e-9);
  }
}

TEST(nearest_point_on_bezier, a_closed_loop_is_searched_whole) {
  // Both ends at the origin; the loop's far point B(1/2) is (0, 75).
  const Pos2d c[4] = {{0, 0}, {100, 100}, {-100, 100}, {0, 0}};
  Pos2d best;
  double best_d2 = 1e10;
  // Both ends coincide, so a stopping test on the ends alone would quit at once; the control box,
  // 200 by 100, keeps the search going.
  paint::nearest_point_on_bezier(c[0], c[1], c[2], c[3], {0, 80}, best, best_d2);
  EXPECT_NEAR(best.x, 0, 0.05);
  EXPECT_NEAR(best.y, 75, 0.05);
  // An error of 0.05 in a distance of 5 changes its square by about 2 x 5 x 0.05 = 0.5.
  EXPECT_NEAR(best_d2, 25, 0.5);
}

TEST(nearest_point_on_bezier, keeps_a_nearer_best_and_ignores_non_finite_input) {
  const Pos2d c[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  Pos2d best{5, 5};
  double best_d2 = 1;  // nearer than anything on the curve from (5, 6)
  paint::nearest_point_on_bezier(c[0], c[1], c[2], c[3], {5, 6}, best, best_d2);
  EXPECT_EQ(best.x, 5);
  EXPECT_EQ(best_d2, 1);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The limit is wide again, so the next call would take an end of the curve if it did not refuse
  // the NaN handle.
  best_d2 = 1e10;
  paint::nearest_point_on_bezier(c[0], {nan, 0}, c[2], c[3], {5, 6}, best, best_d2);
  paint::nearest_point_on_bezier(c[0], c[1], c[2], c[3], {nan, 6}, best, best_d2);
  EXPECT_EQ(best_d2, 1e10);

  // Past the ruler's reach (1e5 pixels) nothing is found.
  paint::SubPath sub;
  sub.AddItem(c[0], c[0], c[0], 1, 2);
  sub.AddItem(c[3], c[3], c[3], 1, 2);
  // The nearest end, (30, 0), is 199970 away, past the 1e5 the search starts from.
  double x = 200000, y = 0;
  paint::nearest_point_on_subpath(&sub, x, y);
  EXPECT_EQ(x, 200000);
  x = 15;
  y = 3;
  paint::nearest_point_on_subpath(&sub, x, y);
  EXPECT_NEAR(x, 15, 0.06);
  EXPECT_EQ(y, 0);
}

}  // namespace
