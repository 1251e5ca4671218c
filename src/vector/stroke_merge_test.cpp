#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vector/stroke_merge.h"

using namespace paint;

namespace {

void add(c_points& list, double x, double y, double pressure = 0, c_pen_points* source = nullptr) {
  list.points.push_back(new c_points::c_point{x, y, pressure, 0, source});
}

c_points::c_point at(double x, double y, double pressure = 0) { return {x, y, pressure, 0, nullptr}; }

std::vector<double> pressures(const c_points& list) {
  std::vector<double> out;
  for (const c_points::c_point* p : list.points) out.push_back(p->pressure);
  return out;
}

}  // namespace

TEST(StrokeMerge, NearestSegmentFollowsTheLensRule) {
  c_points list;
  EXPECT_EQ(merge_nearest_segment(list, at(1, 1)), -1);
  add(list, 0, 0);
  add(list, 10, 0);
  add(list, 20, 0);
  add(list, 60, 0);
  struct lens_case {
    c_points::c_point v;
    int want;
  };
  const lens_case cases[] = {
      // Inside the lens of (0,0)-(10,0): 5.10 + 5.10 beats the 55.01 to the last point.
      {at(5, 1), 0},
      // Outside every lens, but nearer to both ends of the first segment (13, 13) than to the
      // last point (56.29), with the smallest sum.
      {at(5, 12), 0},
      // Inside the lens of (10,0)-(20,0): 5.10 + 5.10 beats the first segment's 15.03 + 5.10.
      {at(15, 1), 1},
      // Beyond the last point: 0.5 to it; no sum is smaller.
      {at(60.5, 0), -1},
  };
  for (const lens_case& c : cases) EXPECT_EQ(merge_nearest_segment(list, c.v), c.want) << c.v.x << "," << c.v.y;
}

TEST(StrokeMerge, MergingPullsTheSegmentStartOrAppends) {
  c_points list;
  merge_point(list, at(0, 0, 100), 1000, 1);  // into an empty list: appended
  merge_point(list, at(1.5, 0), 1000, 1);     // 1.5 window pixels from a lone point: dropped
  ASSERT_EQ(list.points.size(), 1);
  merge_point(list, at(1.5, 0, 100), 1000, 2);  // at zoom 2 it is 3 window pixels away
  ASSERT_EQ(list.points.size(), 2);
  merge_point(list, at(20, 0, 100), 1000, 1);
  merge_point(list, at(20.4, 0), 1000, 1);  // qualifies for no segment: appended however close
  ASSERT_EQ(list.points.size(), 4);

  // (5, 1) lies outside the lens of (0,0)-(1.5,0) but nearer to both its ends (5.10, 3.64) than
  // to the last point (15.43), with the smallest sum (8.74; the next segment gives 18.67). The
  // segment's start moves 0.8 of the way to it, its pressure to
  // 0.4 * 100 + 0.6 * (0.8 * 1000 + 0.2 * 50) = 526.
  merge_point(list, at(5, 1, 50), 1000, 1);
  ASSERT_EQ(list.points.size(), 4);
  EXPECT_NEAR(list.points[0]->x, 4, 1e-12);
  EXPECT_NEAR(list.points[0]->y, 0.8, 1e-12);
  EXPECT_NEAR(list.points[0]->pressure, 526, 1e-9);
  EXPECT_EQ(list.points[1]->x, 1.5);
}

TEST(StrokeMerge, StrokeEndsTakeTheirPeakPressure) {
  struct taper_case {
    std::vector<double> in;
    unsigned char keep_start, keep_end;
    std::vector<double> want;
  };
  const taper_case cases[] = {
      {{100, 200, 300, 250, 150}, 0, 1, {300, 300, 300, 250, 150}},
      {{100, 200, 300, 250, 150}, 1, 0, {100, 200, 300, 300, 300}},
      {{100, 200, 300, 250, 150}, 0, 0, {300, 300, 300, 300, 300}},
      {{100, 200, 300, 250, 150}, 1, 1, {100, 200, 300, 250, 150}},
      {{100, 200, 300}, 0, 0, {100, 200, 300}},  // rises to the very end: no start peak
      {{300, 200, 100}, 0, 0, {300, 200, 100}},  // falls from the very start: no end peak
      {{50, 400, 400, 60}, 0, 0, {400, 400, 400, 400}},
  };
  for (const taper_case& c : cases) {
    c_pen_points stroke;
    for (size_t i = 0; i < c.in.size(); ++i) stroke.add_point(100.0 * i, 0, c.in[i], 0);
    c_points list;
    merge_stroke_points(list, &stroke, c.keep_start, c.keep_end, 1);
    EXPECT_EQ(pressures(list), c.want);
    for (size_t i = 0; i < c.in.size(); ++i) {
      EXPECT_EQ(stroke.raw_points[i]->pressure, c.in[i]);  // the stroke itself keeps its pressures
      EXPECT_EQ(list.points[i]->source, &stroke);
    }
  }
  c_points list;
  merge_stroke_points(list, nullptr, 0, 0, 1);
  EXPECT_EQ(list.points.size(), 0);
}

TEST(StrokeMerge, SmoothingKeepsTheEndsAndPullsWhereStrokesMeet) {
  c_pen_points a, b;
  c_points list;
  add(list, 0, 0, 0, &a);
  add(list, 10, 10, 100, &b);
  add(list, 20, 0, 0, &a);
  smooth_merged_points(list);
  // Three points of two strokes: every forward sweep keeps 0.6 of the middle point's height and
  // 0.8 of its pressure, every backward sweep 0.6 and 0.9; the ends stay.
  EXPECT_EQ(list.points[0]->y, 0);
  EXPECT_EQ(list.points[2]->x, 20);
  EXPECT_NEAR(list.points[1]->x, 10, 1e-12);
  EXPECT_NEAR(list.points[1]->y, 10 * 4.887367798068915e-14, 1e-20);  // 10 * 0.6^60
  EXPECT_NEAR(list.points[1]->pressure, 0.0052477712140573856, 1e-12);  // 100 * 0.72^30

  c_points two;
  add(two, 0, 0, 5, &a);
  add(two, 3, 3, 7, &a);
  smooth_merged_points(two);
  EXPECT_EQ(two.points[1]->x, 3);
  EXPECT_EQ(two.points[1]->pressure, 7);
}

namespace {

// The segment search as a plain walk that measures every segment, the form the quick search must
// agree with bit for bit.
int plain_nearest_segment(const c_points& target, const c_points::c_point& v) {
  const auto& pts = target.points;
  if (pts.empty()) return -1;
  auto d = [](const c_points::c_point& a, const c_points::c_point& b) { return std::hypot(b.x - a.x, b.y - a.y); };
  const double a = d(v, *pts.back());
  double best = a;
  int found = -1;
  for (int j = 0; j + 1 < pts.size(); ++j) {
    const double dr = d(v, *pts[j]), ds = d(v, *pts[j + 1]), len = d(*pts[j], *pts[j + 1]);
    const double sum = dr + ds;
    const bool outside = ds >= len && dr >= len;
    if (outside ? (dr < a && ds < a && sum < best) : sum < best) {
      best = sum;
      found = j;
    }
  }
  return found;
}

}  // namespace

TEST(StrokeMerge, SegmentSearchAgreesWithThePlainWalk) {
  // Random wandering strokes that cross and retrace themselves, with exact repeats, points on
  // the list's last point and far jumps: every search of the merge must pick the same segment
  // as the plain walk, so the joined list comes out bit for bit the same.
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> step(-6, 6), jump(0, 1);
  int searches = 0, merged = 0;
  for (int round = 0; round < 40; ++round) {
    c_points list;
    double x = 100, y = 100;
    for (int i = 0; i < 400; ++i) {
      const double r = jump(rng);
      if (r < 0.02) {
        x += 300 * step(rng), y += 300 * step(rng);  // a far jump
      } else if (r < 0.06 && !list.points.empty()) {
        const c_points::c_point* q = list.points[static_cast<unsigned>(rng() % list.points.size())];
        x = q->x, y = q->y;  // onto a point already in the list
      } else if (r < 0.08 && !list.points.empty()) {
        x = list.points.back()->x, y = list.points.back()->y;  // onto the last point
      } else {
        x += step(rng), y += step(rng);
      }
      if (round % 4 == 0) x = std::round(x), y = std::round(y);  // whole pixels: many ties
      const c_points::c_point v = at(x, y, 1000 + 10 * i);
      const int want = plain_nearest_segment(list, v);
      ASSERT_EQ(merge_nearest_segment(list, v), want) << "round " << round << " point " << i;
      ++searches;
      merged += want >= 0;
      merge_point(list, v, 3000, 1);
    }
  }
  EXPECT_GT(merged, searches / 10);  // the merge branch is well exercised, not only appends
}

TEST(StrokeMerge, PointDistance) {
  c_points::c_point p = at(3, 4);
  EXPECT_EQ(vec::point_distance(Pos2d(0, 0), p), 5);
}
