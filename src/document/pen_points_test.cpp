/*
 * Exercises a pen stroke's box, its flattening from a path into points, its distance searches and
 * the release of its brush. The flattening cases build a stroke with stroke_with_path, call
 * flatten() and read raw_points and working_points, and the failing ones also check that earlier
 * points survive. The distance cases add points by hand and compare against fixed results such as
 * 1e7, 1e11 and -1 as well as real distances. The nearest-stroke case needs layers, so it runs on
 * the fixture's picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/brush_ref.h"
#include "document/pen_points.h"
#include "document/pic_test_fixture.h"
#include "document/vec_path.h"

using namespace paint;

namespace {

// Both handles sit on the anchor, so the segment between two such items is a straight line. The
// item is a plain allocation that the path it is added to takes over.
vec::c_path_item* item(double x, double y, double pressure) {
  auto* it = new vec::c_path_item;
  it->anchor = it->in_handle = it->out_handle = Pos2d(x, y);
  it->pressure = pressure;
  return it;
}

struct stroke_with_path {
  c_pen_points s;
  stroke_with_path() { s.path = new vec::Path; }
  void add(double x, double y, double pressure) { s.path->items.push_back(item(x, y, pressure)); }
};

}  // namespace

TEST(PenPoints, NewStrokeHasTheGivenBoxAndNoPoints) {
  c_pen_points s;
  // The box starts inverted, left and top far beyond right and bottom, so taking the minimum and
  // maximum over ordinary points replaces all four edges. The points (5, -3) and (-2, 8) below
  // then give -2, -3, 5, 8.
  EXPECT_EQ(s.left, 1e12);
  EXPECT_EQ(s.top, 1e10);
  EXPECT_EQ(s.right, -1e7);
  EXPECT_EQ(s.bottom, -1e7);
  // A stroke without points answers with the large distance 1e7, not with an error.
  EXPECT_EQ(s.distance_to(0, 0), 1e7);
  s.add_point(5, -3, 100, 0);
  s.add_point(-2, 8, 100, 0);
  s.update_bounds();
  EXPECT_EQ(s.left, -2);
  EXPECT_EQ(s.top, -3);
  EXPECT_EQ(s.right, 5);
  EXPECT_EQ(s.bottom, 8);
}

TEST(PenPoints, FlattenShortSegmentGivesItsTwoAnchors) {
  stroke_with_path t;
  t.add(0, 0, 100);
  t.add(2, 0, 300);
  t.s.flatten();
  ASSERT_EQ(t.s.raw_points.size(), 2);
  ASSERT_EQ(t.s.working_points.size(), 2);
  EXPECT_EQ(t.s.raw_points[0]->x, 0);
  EXPECT_EQ(t.s.raw_points[0]->pressure, 100);
  EXPECT_EQ(t.s.raw_points[1]->x, 2);
  EXPECT_EQ(t.s.raw_points[1]->pressure, 300);
  // The two lists hold separate point objects with equal values, so changing a working point
  // leaves the raw one alone.
  EXPECT_NE(t.s.raw_points[0], t.s.working_points[0]);
  EXPECT_EQ(t.s.working_points[1]->x, 2);
}

TEST(PenPoints, FlattenSplitsUntilEveryPieceIsUnderThreePixels) {
  stroke_with_path t;
  t.add(0, 0, 0);
  t.add(100, 40, 1000);
  t.add(100, 40, 1000);  // a zero-length segment adds its start once
  t.s.flatten();
  const auto& pts = t.s.raw_points;
  // The segment spans 100 in x and a piece may span less than 3, so at least 34 pieces are needed;
  // 30 is a loose lower limit.
  ASSERT_GT(pts.size(), 30);
  for (int i = 0; i + 1 < pts.size(); ++i) {
    EXPECT_LT(std::fabs(pts[i + 1]->x - pts[i]->x), 3);
    EXPECT_LT(std::fabs(pts[i + 1]->y - pts[i]->y), 3);
    EXPECT_LE(pts[i]->pressure, pts[i + 1]->pressure);
  }
  EXPECT_EQ(pts[0]->x, 0);
  EXPECT_EQ(pts[pts.size() - 1]->x, 100);
}

TEST(PenPoints, FlattenOfOneItemOrNoPathGivesNothing) {
  stroke_with_path t;
  t.add(0, 0, 1);
  // This point must vanish: a stroke with a path has its points rebuilt from it, and a single item
  // makes no segment. The stroke without a path below keeps its point.
  t.s.add_point(9, 9, 9, 9);
  t.s.flatten();
  EXPECT_EQ(t.s.raw_points.size(), 0);
  c_pen_points bare;
  bare.add_point(1, 1, 1, 1);
  bare.flatten();
  EXPECT_EQ(bare.raw_points.size(), 1);
}

TEST(PenPoints, FlattenRejectsNonFiniteValuesAndKeepsThePoints) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double v : bad) {
    // Each value is put in turn into an anchor, both handles and the pressure, giving 12 cases,
    // each on a new stroke because the bad value stays in the path.
    for (int field = 0; field < 4; ++field) {
      stroke_with_path t;
      t.add(0, 0, 1);
      t.add(10, 10, 1);
      vec::c_path_item* it = t.s.path->items[1];
      if (field == 0) it->anchor.x = v;
      if (field == 1) it->out_handle.y = v;
      if (field == 2) it->in_handle.x = v;
      if (field == 3) it->pressure = v;
      // A point from before the call shows that the values are checked before the old points are
      // dropped: both lists must still have one entry after the throw.
      t.s.add_point(1, 2, 3, 4);
      EXPECT_THROW(t.s.flatten(), const char*);
      EXPECT_EQ(t.s.raw_points.size(), 1);
      EXPECT_EQ(t.s.working_points.size(), 1);
    }
  }
}

TEST(PenPoints, FlattenOfHugeCoordinatesEndsWithBoundedPoints) {
  stroke_with_path t;
  t.add(-1e300, 0, 1);
  t.add(1e300, 1e300, 1);
  t.s.flatten();
  // Halving a span of 2e300 down to 3 would take nearly a thousand levels, so the pieces have to
  // be capped: at most 65536 for the segment, plus its end point.
  EXPECT_LE(t.s.raw_points.size(), (1 << 16) + 1);
  EXPECT_GT(t.s.raw_points.size(), 2);
}

// A path from a file or a script whose items jump across the plane: every segment could give
// 65536 points (13 million in all, gigabytes of memory). Its bound passes the limit, so it is
// refused before a point is made, keeping the points the stroke had.
TEST(PenPoints, FlattenRefusesAPathWhoseSizeWouldPassTheLimit) {
  stroke_with_path t;
  // Items alternate between (0, 0) and (1e7, 1e7), so 200 items make 199 long segments, and 199 *
  // 65536 is about 13 million.
  for (int i = 0; i < 200; ++i) t.add(i % 2 ? 1e7 : 0, i % 2 ? 1e7 : 0, 1);
  t.s.add_point(1, 2, 3, 4);
  EXPECT_THROW(t.s.flatten(), const char*);
  EXPECT_EQ(t.s.raw_points.size(), 1);
  EXPECT_EQ(t.s.working_points.size(), 1);
  // The same jumps a few times over stay within the limit and flatten.
  stroke_with_path few;
  for (int i = 0; i < 4; ++i) few.add(i % 2 ? 1e7 : 0, i % 2 ? 1e7 : 0, 1);
  few.s.flatten();
  // Four items make three segments, hence three times the cap for one segment plus the final end
  // point.
  EXPECT_LE(few.s.raw_points.size(), 3 * 65536 + 1);
  EXPECT_GT(few.s.raw_points.size(), 3 * 1000);
}

// A straight segment 30 pixels long with its handles on its anchors (x = 0, 0, 30, 30) gives the
// 15 points it always gave; its polygon's bound (136) is never reached. The first halvings by
// hand: (0, 0, 30, 30) -> (0, 0, 7.5, 15) -> (0, 0, 1.875, 4.6875) -> (0, 0, 0.46875, 1.2890625),
// which spans under 3: the points 0 (pressure 0) and 1.2890625 (pressure 1600 / 8 = 200) start it.
TEST(PenPoints, FlattenOfAnHonestSegmentIsNotCut) {
  stroke_with_path t;
  t.add(0, 0, 0);
  t.add(30, 0, 1600);
  t.s.flatten();
  ASSERT_EQ(t.s.raw_points.size(), 15);
  EXPECT_EQ(t.s.raw_points[1]->x, 1.2890625);
  EXPECT_EQ(t.s.raw_points[1]->pressure, 200);
  EXPECT_EQ(t.s.raw_points[14]->x, 30);
}

TEST(PenPoints, DistancesIgnoreNonFiniteValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  c_pen_points s;
  s.add_point(nan, 0, 1, 0);
  s.add_point(3, 4, 1, 0);
  // The NaN point is passed over, not allowed to spoil the minimum; (3, 4) alone gives 5.
  EXPECT_DOUBLE_EQ(s.distance_to(0, 0), 5);
  EXPECT_EQ(s.distance_to(nan, 0), 1e7);
  EXPECT_EQ(s.distance_to(0, std::numeric_limits<double>::infinity()), 1e7);
  c_pen_points t;
  t.add_point(nan, nan, 1, 0);
  t.add_point(3, 0, 1, 0);
  // Only the finite points count on either side: (3, 4) against (3, 0) is 4.
  EXPECT_DOUBLE_EQ(stroke_to_stroke_distance(&s, &t), 4);
}

TEST(PenPoints, StrokeToStrokeDistance) {
  c_pen_points s, t, empty;
  s.add_point(0, 0, 1, 0);
  t.add_point(6, 8, 1, 0);
  t.add_point(30, 40, 1, 0);
  // A null stroke gives -1, while an existing stroke without points gives 1e11, so callers can
  // tell the two apart.
  EXPECT_EQ(stroke_to_stroke_distance(nullptr, &t), -1);
  EXPECT_EQ(stroke_to_stroke_distance(&s, nullptr), -1);
  EXPECT_EQ(stroke_to_stroke_distance(&s, &empty), 1e11);
  EXPECT_DOUBLE_EQ(stroke_to_stroke_distance(&s, &t), 10);
}

struct NearestStroke : pictest::fixture {};

TEST_F(NearestStroke, EarlierStrokeWinsATieAndInvisibleLayersAreSkipped) {
  make(64, 64);
  Layer* a = add_layer();
  Layer* b = add_layer();
  EXPECT_EQ(find_nearest_stroke(a, 0, 0), nullptr);
  EXPECT_EQ(find_nearest_stroke(nullptr, 0, 0), nullptr);
  EXPECT_EQ(pic->FindNearestPenStroke(0, 0), nullptr);
  auto* s1 = new c_pen_points;
  // s1 and s2 are both 10 away from the origin, so list order decides there. From x = -3 the
  // distances are 13 and 7, and s2 wins.
  s1->add_point(10, 0, 1, 0);
  auto* s2 = new c_pen_points;
  s2->add_point(-10, 0, 1, 0);
  a->pen_strokes.push_back(s1);
  a->pen_strokes.push_back(s2);
  EXPECT_EQ(find_nearest_stroke(a, 0, 0), s1);
  EXPECT_EQ(find_nearest_stroke(a, -3, 0), s2);
  auto* s3 = new c_pen_points;
  s3->add_point(1, 0, 1, 0);
  b->pen_strokes.push_back(s3);
  // s3 is at distance 1 on another layer, so the search compares strokes across layers. Hiding
  // that layer brings back s1 at distance 10.
  EXPECT_EQ(pic->FindNearestPenStroke(0, 0), s3);
  b->visible = 0;
  EXPECT_EQ(pic->FindNearestPenStroke(0, 0), s1);
  EXPECT_TRUE(layer_has_stroke(a, s2));
  EXPECT_FALSE(layer_has_stroke(b, s2));
  EXPECT_FALSE(layer_has_stroke(nullptr, s2));
}

TEST(PenPoints, DeletingAStrokeHandsItsBrushToTheBrushLibrary) {
  int deleted = 0;
  // The hook adds 1 only for a non-null brush, so a final count of 1 means exactly one real
  // hand-over.
  hook_scope del(delete_brush, [&](c_brush* b) { deleted += b != nullptr; });
  auto* s = new c_pen_points;
  s->brush = reinterpret_cast<c_brush*>(s);  // any non-null address: the hook only counts it
  s->path = new vec::Path;
  s->add_point(1, 1, 1, 1);
  delete s;
  EXPECT_EQ(deleted, 1);
}
