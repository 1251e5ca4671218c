#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "vector/stroke_fit.h"

using namespace vec;

namespace {

// Every test starts from the values the conversions share at start-up.
struct StrokeFit : ::testing::Test {
  StrokeFit() { reset_stroke_fit_state(); }
  ~StrokeFit() override { reset_stroke_fit_state(); }
};

// The index of the stroke point at exactly that position; -1 for none.
int index_at(const ptrvector<c_stroke_point>& points, const Pos2d& p) {
  for (int i = 0; i < points.size(); ++i)
    if (points[i]->x == p.x && points[i]->y == p.y) return i;
  return -1;
}

// Each segment's first and one-past-last stroke point, as [start, end).
std::vector<std::pair<int, int>> runs_of(const ptrvector<m_bezier>& segments, const ptrvector<c_stroke_point>& points) {
  std::vector<std::pair<int, int>> runs;
  for (const m_bezier* s : segments) runs.emplace_back(index_at(points, s->p0), index_at(points, s->p3) + 1);
  return runs;
}

void add_point(ptrvector<c_stroke_point>& list, double x, double y, double pressure) {
  auto* p = new c_stroke_point;
  p->x = x;
  p->y = y;
  p->x256 = static_cast<int>(x * 256);
  p->y256 = static_cast<int>(y * 256);
  p->pressure = pressure;
  list.push_back(p);
}

// n stroke points 2 px apart along a gentle wave.
struct point_list {
  explicit point_list(int n) {
    for (int i = 0; i < n; ++i) add_point(points, 2.0 * i, 10 * std::sin(i / 10.0), 1000 + i);
  }
  ~point_list() {
    delete_stroke_points(points);
    delete_beziers(segments);
  }
  stroke_points all() { return stroke_points(points.begin(), points.end()); }
  ptrvector<c_stroke_point> points;
  ptrvector<m_bezier> segments;
};

// Raw points (0, 0), (8, 0), (16, 0) at pressures 1000, 2000, 3000, then (24, 0) to Finish.
void feed_straight_stroke(c_stroke& stroke) {
  stroke.AddPoint(0, 0, 1000);
  stroke.AddPoint(8, 0, 2000);
  stroke.AddPoint(16, 0, 3000);
  stroke.Finish();
}

}  // namespace

TEST_F(StrokeFit, ThreeRawPointsGiveNoOutline) {
  c_stroke stroke;
  stroke.AddPoint(0, 0, 1000);
  stroke.AddPoint(8, 0, 2000);
  stroke.Finish();
  EXPECT_EQ(stroke.points.size(), 0);
  EXPECT_EQ(stroke.BuildPath(), nullptr);
}

TEST_F(StrokeFit, FourRawPointsMakeSeventeenStrokePoints) {
  c_stroke stroke;
  feed_straight_stroke(stroke);
  ASSERT_EQ(stroke.points.size(), 17);
  EXPECT_EQ(stroke.window_count, 0);
  // The first raw step carries the pressures of raw points 1 and 3, the second those of raw
  // point 3 and the ending's 1.0; eight points per step, each at the start of its eighth.
  const double want_pressure[17] = {1000,     1250,    1500,     1750,    2000,    2250,     2500,    2750,   3000,
                                    2625.125, 2250.25, 1875.375, 1500.5,  1125.625, 750.75,  375.875, 1};
  for (int i = 0; i < 17; ++i) EXPECT_DOUBLE_EQ(stroke.points[i]->pressure, want_pressure[i]) << i;
  // Raw points and the middles of the steps; the end lies one spacing beyond the third raw point.
  const std::pair<int, double> want_x[] = {{0, 0}, {4, 4}, {8, 8}, {12, 12}, {16, 24}};
  for (auto [i, x] : want_x) {
    EXPECT_NEAR(stroke.points[i]->x, x, 1e-9) << i;
    EXPECT_EQ(stroke.points[i]->y, 0) << i;
  }
  EXPECT_EQ(stroke.points[8]->x256, 2048);
  EXPECT_EQ(stroke.points[16]->x256, 6144);
}

TEST_F(StrokeFit, FourRawPointsAreFittedInFiveRuns) {
  c_stroke stroke;
  feed_straight_stroke(stroke);
  std::unique_ptr<Path> path = stroke.BuildPath();
  ASSERT_NE(path, nullptr);
  const std::vector<std::pair<int, int>> want = {{0, 3}, {2, 7}, {6, 11}, {10, 15}, {14, 17}};
  EXPECT_EQ(runs_of(stroke.beziers, stroke.points), want);

  ASSERT_EQ(path->items.size(), 6);
  const int anchor_points[6] = {0, 2, 6, 10, 14, 16};
  for (int i = 0; i < 6; ++i) {
    const c_path_item& item = *path->items[i];
    EXPECT_EQ(item.anchor.x, stroke.points[anchor_points[i]]->x) << i;
    EXPECT_EQ(item.anchor.y, 0) << i;
  }
  EXPECT_EQ(path->items[0]->pressure, 1000);
  EXPECT_NEAR(path->items[1]->pressure, 1500, 0.01);
  EXPECT_EQ(path->items[5]->pressure, 1);
  EXPECT_EQ(path->items[5]->anchor.x, 24);
  // Handles come from the segments; the outer ones stay at the origin.
  EXPECT_EQ(path->items[0]->in_handle.x, 0);
  EXPECT_EQ(path->items[5]->out_handle.x, 0);
  EXPECT_EQ(path->items[0]->out_handle.x, stroke.beziers[0]->p1.x);
  EXPECT_EQ(path->items[1]->in_handle.x, stroke.beziers[0]->p2.x);
  // Quarter pressures come from the nearest stroke points, at least 0.02; the last item's stay.
  for (int i = 0; i < 5; ++i) {
    const c_path_item& item = *path->items[i];
    for (double q : {item.pressure_q1, item.pressure_q2, item.pressure_q3}) EXPECT_GE(q, 0.02) << i;
  }
  EXPECT_EQ(path->items[5]->pressure_q1, 1.0);
}

TEST_F(StrokeFit, HundredStrokePointsAreFittedInFourRuns) {
  point_list list(100);
  fit_runs(list.segments, list.all());
  const std::vector<std::pair<int, int>> want = {{0, 20}, {19, 52}, {51, 84}, {83, 100}};
  EXPECT_EQ(runs_of(list.segments, list.points), want);
  EXPECT_EQ(list.segments[0]->pressure0, 1000);
  EXPECT_EQ(list.segments[0]->pressure1, 1019);
}

// The run limits leave a list of under nine points runs of one point; every run now reaches at
// least one point further, so the fit ends with a chain of segments from the first point to the
// last.
TEST_F(StrokeFit, ShortPointListsEnd) {
  for (int n = 2; n <= 8; ++n) {
    point_list list(n);
    fit_runs(list.segments, list.all());
    ASSERT_FALSE(list.segments.empty()) << n;
    int at = 0;
    for (const m_bezier* s : list.segments) {
      EXPECT_EQ(index_at(list.points, s->p0), at) << n;
      at = index_at(list.points, s->p3);
      EXPECT_GT(at, index_at(list.points, s->p0)) << n;
    }
    EXPECT_EQ(at, n - 1) << n;
  }
  point_list two(2);
  fit_runs(two.segments, two.all());
  ASSERT_EQ(two.segments.size(), 1);
  const m_bezier& s = *two.segments[0];
  EXPECT_EQ(s.p1.x, s.p0.x);  // the straight segment of a two-point run
  EXPECT_EQ(s.p2.x, s.p3.x);
}

TEST_F(StrokeFit, SharedValuesStartAtStartUpAndFollowTheConversions) {
  EXPECT_EQ(stroke_fit_state().depth, 9);
  EXPECT_FALSE(stroke_fit_state().early_stop);
  c_stroke stroke;
  feed_straight_stroke(stroke);
  ASSERT_NE(stroke.BuildPath(), nullptr);
  // The last run is tried at the full ratio first, which sets depth 10; the early stop is on.
  EXPECT_EQ(stroke_fit_state().depth, 10);
  EXPECT_TRUE(stroke_fit_state().early_stop);
  reset_stroke_fit_state();
  EXPECT_EQ(stroke_fit_state().depth, 9);
  EXPECT_FALSE(stroke_fit_state().early_stop);
}

TEST_F(StrokeFit, UnusableRawPointsArePassedOver) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  c_stroke stroke;
  stroke.AddPoint(0, 0, 1000);
  stroke.AddPoint(nan, 0, 1000);
  stroke.AddPoint(8, 0, 2000);
  stroke.AddPoint(8, 2e6, 2000);
  stroke.AddPoint(16, 0, 3000);
  stroke.AddPoint(16, 0, std::numeric_limits<double>::infinity());
  stroke.Finish();
  c_stroke clean;
  feed_straight_stroke(clean);
  ASSERT_EQ(stroke.points.size(), clean.points.size());
  for (int i = 0; i < clean.points.size(); ++i) {
    EXPECT_EQ(stroke.points[i]->x, clean.points[i]->x);
    EXPECT_EQ(stroke.points[i]->pressure, clean.points[i]->pressure);
  }
}

TEST_F(StrokeFit, CountingHalvesTheCurveAndCountsPointsInEveryBox) {
  // A straight curve along x from 0 to 4 px; points at 1, 2 and 3 px and one off the line.
  ptrvector<c_stroke_point> points;
  for (double x : {1.0, 2.0, 3.0}) add_point(points, x, 0, 0);
  add_point(points, 2, 1, 0);
  const m_bezier_i curve(0, 0, 256, 0, 768, 0, 1024, 0);
  const stroke_points all(points.begin(), points.end());
  EXPECT_EQ(count_inside(curve, all, 0, 4, false), 3);
  // One halving splits at x = 512 exactly (2 px): that point lies in both boxes.
  EXPECT_EQ(count_inside(curve, all, 1, 4, false), 4);
  EXPECT_EQ(count_inside(curve, stroke_points(), 3, 4, false), 0);
  delete_stroke_points(points);
}

namespace {

// The counting as a plain recursion over the points themselves, the form the quick counting must
// agree with exactly.
int plain_count(const int c[8], const std::vector<const c_stroke_point*>& pts, int depth, int expected,
                bool early_stop) {
  if (pts.empty()) return 0;
  const int left = std::min({c[0], c[2], c[4], c[6]}), right = std::max({c[0], c[2], c[4], c[6]});
  const int top = std::min({c[1], c[3], c[5], c[7]}), bottom = std::max({c[1], c[3], c[5], c[7]});
  std::vector<const c_stroke_point*> kept;
  for (const c_stroke_point* p : pts)
    if (p->x256 >= left && p->x256 <= right && p->y256 >= top && p->y256 <= bottom) kept.push_back(p);
  if (depth == 0) return static_cast<int>(kept.size());
  auto mean = [](int a, int b) { return static_cast<int>((static_cast<long long>(a) + b) / 2); };
  int a[8], b[8];
  for (int axis = 0; axis < 2; ++axis) {
    const int p0 = c[axis], p1 = c[2 + axis], p2 = c[4 + axis], p3 = c[6 + axis];
    const int q0 = mean(p0, p1), q1 = mean(p1, p2), q2 = mean(p2, p3);
    const int r0 = mean(q0, q1), r1 = mean(q1, q2), m = mean(r0, r1);
    a[axis] = p0, a[2 + axis] = q0, a[4 + axis] = r0, a[6 + axis] = m;
    b[axis] = m, b[2 + axis] = r1, b[4 + axis] = q2, b[6 + axis] = p3;
  }
  const int first = plain_count(a, kept, depth - 1, expected / 2, early_stop);
  if (early_stop && expected > 20 && expected * 0.2 > first) return first;
  return first + plain_count(b, kept, depth - 1, expected / 2, early_stop);
}

}  // namespace

TEST_F(StrokeFit, CountingAgreesWithThePlainRecursion) {
  // Random wavy runs and random curves through and beside them, at every depth the fit uses,
  // with and without the early stop, including negative and far coordinates.
  std::mt19937 rng(1215);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int round = 0; round < 60; ++round) {
    ptrvector<c_stroke_point> points;
    const int n = 5 + static_cast<int>(rng() % 300);
    double x = 200 * u(rng), y = 200 * u(rng);
    for (int i = 0; i < n; ++i) {
      x += 3 * u(rng) + 1, y += 3 * u(rng);
      add_point(points, x, y, 0);
    }
    const std::vector<const c_stroke_point*> plain(points.begin(), points.end());
    const stroke_points all(points.begin(), points.end());
    for (int k = 0; k < 8; ++k) {
      const c_stroke_point& s = *points[rng() % n];
      const c_stroke_point& e = *points[rng() % n];
      const int c[8] = {s.x256,
                        s.y256,
                        s.x256 + static_cast<int>(30000 * u(rng)),
                        s.y256 + static_cast<int>(30000 * u(rng)),
                        e.x256 + static_cast<int>(30000 * u(rng)),
                        e.y256 + static_cast<int>(30000 * u(rng)),
                        e.x256,
                        e.y256};
      const m_bezier_i curve(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
      for (bool early : {false, true}) {
        for (int depth : {0, 1, 6, 10})
          ASSERT_EQ(count_inside(curve, all, depth, n, early), plain_count(c, plain, depth, n, early))
              << "round " << round << " depth " << depth << " early " << early;
        // All depths in one walk give what a walk of each depth gives.
        int counts[11];
        count_inside_depths(curve, all, 10, n, early, counts);
        for (int depth = 0; depth <= 10; ++depth)
          ASSERT_EQ(counts[depth], plain_count(c, plain, depth, n, early))
              << "round " << round << " all depths, depth " << depth << " early " << early;
      }
    }
    delete_stroke_points(points);
  }
}

TEST_F(StrokeFit, SmoothingAgreesWithSweepsOverThePointsThemselves) {
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> u(-1, 1);
  c_stroke stroke;
  stroke.smooth_weight = 0.03;  // strong enough that every pass moves the points
  stroke.smooth_weight_pressure = 0.01;
  std::vector<c_stroke_point> copy;
  for (int i = 0; i < 500; ++i) {
    add_point(stroke.points, i + u(rng), 20 * u(rng), 2000 + 2000 * u(rng));
    copy.push_back(*stroke.points.back());
  }
  // The sweeps written out on the copies: forward then backward, 100 passes.
  const double w = 0.03, wp = 0.01;
  auto at = [&](int j) {
    c_stroke_point& p = copy[j];
    const c_stroke_point& a = copy[j - 1];
    const c_stroke_point& b = copy[j + 1];
    p.x = w * a.x + (1 - 2 * w) * p.x + w * b.x;
    p.y = w * a.y + (1 - 2 * w) * p.y + w * b.y;
    p.pressure = wp * a.pressure + (1 - 2 * wp) * p.pressure + wp * b.pressure;
  };
  for (int pass = 0; pass < 100; ++pass) {
    for (int j = 1; j <= 498; ++j) at(j);
    for (int j = 498; j >= 1; --j) at(j);
  }
  stroke.Smooth();
  for (int j = 0; j < 500; ++j) {
    ASSERT_EQ(stroke.points[j]->x, copy[j].x) << j;
    ASSERT_EQ(stroke.points[j]->y, copy[j].y) << j;
    ASSERT_EQ(stroke.points[j]->pressure, copy[j].pressure) << j;
    if (j > 0 && j < 499) {
      EXPECT_EQ(stroke.points[j]->x256, static_cast<int>(std::trunc(copy[j].x * 256))) << j;
      EXPECT_EQ(stroke.points[j]->y256, static_cast<int>(std::trunc(copy[j].y * 256))) << j;
    }
  }
}

TEST_F(StrokeFit, PickBestPrefersCountThenHandlesThenOrder) {
  ptrvector<m_bezier> list;
  auto add = [&](double handle, int inside) {
    auto* b = new m_bezier(Pos2d(0, 0), Pos2d(handle, 0), Pos2d(10 - handle, 0), Pos2d(10, 0), 0, 0);
    b->inside = inside;
    list.push_back(b);
    return b;
  };
  EXPECT_EQ(pick_best(list), nullptr);
  add(1, 5);
  m_bezier* longer = add(3, 7);
  add(3, 7);
  add(2, 7);
  EXPECT_EQ(pick_best(list), longer);
  delete_beziers(list);
}

TEST_F(StrokeFit, TrimRemovesTinyEndSegmentsButKeepsThree) {
  auto make = [](std::initializer_list<double> xs) {
    auto path = std::make_unique<Path>();
    for (double x : xs) {
      auto* item = new c_path_item;
      item->anchor = Pos2d(x, 0);
      path->items.push_back(item);
    }
    return path;
  };
  auto anchors = [](const Path& path) {
    std::vector<double> out;
    for (const c_path_item* item : path.items) out.push_back(item->anchor.x);
    return out;
  };
  auto path = make({0, 1, 2, 20, 40, 43, 44});
  trim_path_ends(path.get(), 1);
  EXPECT_EQ(anchors(*path), (std::vector<double>{2, 20, 40}));
  // At zoom 2 the 3 px step shows as 6 window pixels and stays.
  path = make({0, 1, 2, 20, 40, 43});
  trim_path_ends(path.get(), 2);
  EXPECT_EQ(anchors(*path), (std::vector<double>{2, 20, 40, 43}));
  path = make({0, 1, 2});
  trim_path_ends(path.get(), 1);
  EXPECT_EQ(path->items.size(), 3);
  trim_path_ends(nullptr, 1);
}

TEST_F(StrokeFit, RemovingAnItemRefitsItsNeighbours) {
  auto path = std::make_unique<Path>();
  auto add = [&](Pos2d in, Pos2d anchor, Pos2d out, double pressure) {
    auto* item = new c_path_item;
    item->in_handle = in;
    item->anchor = anchor;
    item->out_handle = out;
    item->pressure = pressure;
    path->items.push_back(item);
    return item;
  };
  c_path_item* a = add({-5, 0}, {0, 0}, {3, 0}, 100);
  c_path_item* b = add({7, 0}, {10, 0}, {13, 0}, 200);
  c_path_item* c = add({17, 0}, {20, 0}, {25, 0}, 300);
  remove_item_and_refit(path->items, b);
  ASSERT_EQ(path->items.size(), 2);
  EXPECT_EQ(path->items[0], a);
  EXPECT_EQ(path->items[1], c);
  // The new handles run along the line, at 40..230 steps of 1/480 of the chord from their ends.
  EXPECT_EQ(a->out_handle.y, 0);
  EXPECT_EQ(c->in_handle.y, 0);
  EXPECT_GT(a->out_handle.x, 20 * 40 / 480.0 - 1e-9);
  EXPECT_LT(a->out_handle.x, 20 * 230 / 480.0 + 1e-9);
  EXPECT_GT(c->in_handle.x, 20 - 20 * 230 / 480.0 - 1e-9);
  EXPECT_LT(c->in_handle.x, 20 - 20 * 40 / 480.0 + 1e-9);
  // The outer handles and the pressures stay.
  EXPECT_EQ(a->in_handle.x, -5);
  EXPECT_EQ(c->out_handle.x, 25);
  EXPECT_EQ(a->pressure, 100);
  EXPECT_EQ(c->pressure, 300);

  // The first and the last item only go.
  remove_item_and_refit(path->items, a);
  ASSERT_EQ(path->items.size(), 1);
  EXPECT_EQ(c->in_handle.y, 0);
  c_path_item stranger;
  remove_item_and_refit(path->items, &stranger);
  EXPECT_EQ(path->items.size(), 1);
}
