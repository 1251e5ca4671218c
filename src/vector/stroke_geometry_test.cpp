#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "vector/stroke_geometry.h"

using namespace vec;
using paint::c_pen_points;

namespace {

c_path_item* add(Path& path, Pos2d in, Pos2d anchor, Pos2d out) {
  auto* it = new c_path_item;
  it->in_handle = in;
  it->anchor = anchor;
  it->out_handle = out;
  path.items.push_back(it);
  return it;
}

// A straight segment from a to b with its handles at the thirds: it runs at constant speed.
void add_straight(Path& path, Pos2d a, Pos2d b) {
  Pos2d third((b.x - a.x) / 3, (b.y - a.y) / 3);
  if (path.items.empty()) add(path, a, a, a);
  path.items.back()->out_handle = Pos2d(a.x + third.x, a.y + third.y);
  add(path, Pos2d(b.x - third.x, b.y - third.y), b, b);
}

}  // namespace

TEST(StrokeGeometry, BoundsSkipTheOuterHandles) {
  Path path;
  EXPECT_EQ(vec_path_left(&path), 0.0);
  EXPECT_EQ(vec_path_bottom(nullptr), 0.0);
  add(path, {-50, -50}, {10, 10}, {20, 0});
  EXPECT_EQ(vec_path_left(&path), 10);  // one item: its anchor alone
  EXPECT_EQ(vec_path_top(&path), 10);
  add(path, {30, 40}, {40, 30}, {100, 100});
  EXPECT_EQ(vec_path_left(&path), 10);
  EXPECT_EQ(vec_path_top(&path), 0);
  EXPECT_EQ(vec_path_right(&path), 40);
  EXPECT_EQ(vec_path_bottom(&path), 40);
}

TEST(StrokeGeometry, NearestPointOnTheOutline) {
  // (0,0) to (24,0) then to (24,24): each halved into 32 pieces of 0.75 pixel (1.5 is not under
  // 1); the candidates are the pieces' start points.
  Path path;
  add_straight(path, {0, 0}, {24, 0});
  add_straight(path, {24, 0}, {24, 24});
  struct nearest_case {
    Pos2d q;
    int item;
    Pos2d want;
  };
  const nearest_case cases[] = {
      {{3.5, 2}, 0, {3.75, 0}},
      {{3.375, 0}, 0, {3, 0}},  // 3 and 3.75 equally near: the first found stays
      {{24, 1}, 1, {24, 0.75}},
      {{30, 30}, 1, {24, 23.25}},  // the last anchor is never a candidate
      {{-4, -3}, 0, {0, 0}},
  };
  for (const nearest_case& c : cases) {
    nearest_on_path n = nearest_point_on_sub_path(&path, c.q);
    EXPECT_EQ(n.item, path.items[c.item]) << c.q.x << "," << c.q.y;
    EXPECT_EQ(n.point.x, c.want.x) << c.q.x << "," << c.q.y;
    EXPECT_EQ(n.point.y, c.want.y) << c.q.x << "," << c.q.y;
  }
  Path one;
  add(one, {}, {5, 5}, {});
  EXPECT_EQ(nearest_point_on_sub_path(&one, {5, 5}).item, nullptr);
  EXPECT_EQ(nearest_point_on_sub_path(nullptr, {5, 5}).item, nullptr);
}

TEST(StrokeGeometry, NearestPointPassesOverUnusableSegments) {
  Path path;
  add_straight(path, {0, 0}, {24, 0});
  add_straight(path, {24, 0}, {48, 0});
  path.items[1]->out_handle.x = std::numeric_limits<double>::quiet_NaN();
  nearest_on_path n = nearest_point_on_sub_path(&path, {40, 0});
  EXPECT_EQ(n.item, path.items[0]);
  EXPECT_EQ(n.point.x, 23.25);
  // Beyond the path range, or asked about a non-finite point: nothing.
  Path huge;
  add_straight(huge, {-1e300, 0}, {1e300, 0});
  EXPECT_EQ(nearest_point_on_sub_path(&huge, {0, 1}).item, nullptr);
  EXPECT_EQ(nearest_point_on_sub_path(&path, {std::numeric_limits<double>::quiet_NaN(), 0}).item, nullptr);
}

namespace {

struct two_strokes : ::testing::Test {
  c_pen_points own, other, bare;
  ptrvector<c_pen_points> strokes;
  void SetUp() override {
    own.path = new Path;
    add_straight(*own.path, {0, 0}, {90, 0});
    other.path = new Path;
    add_straight(*other.path, {45, -45}, {45, 45});
    strokes.push_back(&bare);  // no outline
    strokes.push_back(&own);
    strokes.push_back(&other);
  }
  Pos2d cross(Pos2d q, double tolerance) {
    return crossing_with_strokes(strokes, own.path, own.path->items[0], own.path->items[1], q, tolerance);
  }
};

}  // namespace

TEST_F(two_strokes, CrossingIsFoundNearThePointer) {
  // Where the two sampled points are under 5 pixels apart both steps are half a pixel, so the
  // result lies within half a pixel of the true crossing (45, 0).
  Pos2d c = cross({45, 3}, 10);
  EXPECT_LE(std::hypot(c.x - 45, c.y), 0.5);
  EXPECT_EQ(c.y, 0);
}

TEST_F(two_strokes, NoCrossingGivesTheOrigin) {
  Pos2d far = cross({80, 30}, 10);  // the other stroke does not pass within 10 of the pointer
  EXPECT_EQ(far.x, 0);
  EXPECT_EQ(far.y, 0);
  strokes.remove(&other);
  Pos2d none = cross({45, 3}, 10);  // only the own outline is left, and it is skipped
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}

TEST_F(two_strokes, SegmentsOutsideThePathRangeAreSkipped) {
  for (double v : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300}) {
    other.path->items[1]->anchor.y = v;
    Pos2d c = cross({45, 3}, 10);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
  }
}

TEST(StrokeGeometry, RawPointBoxIsTruncatedTowardZero) {
  c_pen_points s;
  EXPECT_EQ(pen_points_left(&s), 0);
  EXPECT_EQ(pen_points_bottom(&s), 0);
  EXPECT_EQ(pen_points_left(nullptr), 0);
  EXPECT_EQ(pen_points_top(nullptr), 0);
  s.add_point(1.7, -2.5, 100, 0);
  s.add_point(-3.9, 8.2, 100, 0);
  EXPECT_EQ(pen_points_left(&s), -3);
  EXPECT_EQ(pen_points_top(&s), -2);
  EXPECT_EQ(pen_points_right(&s), 1);
  EXPECT_EQ(pen_points_bottom(&s), 8);
  s.add_point(1e12, -1e12, 0, 0);
  EXPECT_EQ(pen_points_right(&s), INT_MAX);
  EXPECT_EQ(pen_points_top(&s), INT_MIN);
  EXPECT_EQ(point_distance({0, 0}, *s.raw_points[0]), std::hypot(1.7, -2.5));
}
