#include <gtest/gtest.h>

#include <limits>

#include "vector/bezier.h"

using namespace vec;

TEST(Bezier, PointsForwardAndBackward) {
  const Pos2d p0(0, 0), p1(0, 8), p2(8, 8), p3(8, 0);
  struct point_case {
    double t;
    Pos2d want;
  };
  // B(t) = 3 (1-t)^2 t P1 + 3 (1-t) t^2 P2 + t^3 P3.
  const point_case cases[] = {{0, {0, 0}}, {1, {8, 0}}, {0.5, {4, 6}}, {0.75, {6.75, 4.5}}, {0.25, {1.25, 4.5}}};
  for (const point_case& c : cases) {
    Pos2d b = bezier_point(p0, p1, p2, p3, c.t);
    EXPECT_NEAR(b.x, c.want.x, 1e-12) << c.t;
    EXPECT_NEAR(b.y, c.want.y, 1e-12) << c.t;
    Pos2d r = bezier_point_rev(p0, p1, p2, p3, 1 - c.t);
    EXPECT_NEAR(r.x, c.want.x, 1e-12) << c.t;
    EXPECT_NEAR(r.y, c.want.y, 1e-12) << c.t;
  }
}

TEST(Bezier, NearestParameterNeverReachesTheEnd) {
  // Handles at the thirds: B(t) = (1000 t, 0).
  const Pos2d p0(0, 0), p1(1000.0 / 3, 0), p2(2000.0 / 3, 0), p3(1000, 0);
  EXPECT_NEAR(vec_nearest_parameter(p0, p1, p2, p3, {250, 7}), 0.25, 1e-9);
  EXPECT_EQ(vec_nearest_parameter(p0, p1, p2, p3, {-5, 0}), 0);
  // Past the end: the last of the 1000 samples, 0.999 give or take the accumulated rounding.
  double last = vec_nearest_parameter(p0, p1, p2, p3, {2000, 0});
  EXPECT_NEAR(last, 0.999, 1e-9);
  EXPECT_LT(last, 1.0);
  // A closed loop: its start is sampled, its end (t = 1) never.
  EXPECT_EQ(vec_nearest_parameter({0, 0}, {10, 10}, {-10, 10}, {0, 0}, {0, -1}), 0);
}

TEST(Bezier, SplitKeepsTheResampledPressures) {
  for (double t : {0.5, 0.25}) {
    c_path_item a, m, b;
    a.anchor = {0, 0};
    a.out_handle = {0, 8};
    b.in_handle = {8, 8};
    b.anchor = {8, 0};
    a.pressure = 0, a.pressure_q1 = 1, a.pressure_q2 = 2, a.pressure_q3 = 3;
    b.pressure = 4;
    m.draw_segment = 1;
    vec_split_segment(&a, &m, &b, t);
    // The pressures do not depend on t.
    EXPECT_EQ(a.pressure, 0);
    EXPECT_EQ(a.pressure_q1, 0.5);
    EXPECT_EQ(a.pressure_q2, 1);
    EXPECT_EQ(a.pressure_q3, 1.5);
    EXPECT_EQ(m.pressure, 1.5);
    EXPECT_EQ(m.pressure_q1, 2);
    EXPECT_EQ(m.pressure_q2, 2.5);
    EXPECT_EQ(m.pressure_q3, 3);
    EXPECT_EQ(b.pressure, 4);
    EXPECT_EQ(m.draw_segment, 1);
    if (t == 0.5) {
      EXPECT_EQ(a.out_handle.y, 4);
      EXPECT_EQ(m.in_handle.x, 2);
      EXPECT_EQ(m.in_handle.y, 6);
      EXPECT_EQ(m.anchor.x, 4);
      EXPECT_EQ(m.anchor.y, 6);
      EXPECT_EQ(m.out_handle.x, 6);
      EXPECT_EQ(b.in_handle.x, 8);
      EXPECT_EQ(b.in_handle.y, 4);
    } else {
      EXPECT_EQ(m.anchor.x, 1.25);
      EXPECT_EQ(m.anchor.y, 4.5);
    }
  }
}

TEST(Bezier, SplitRefusesAParameterOffTheSegment) {
  for (double t : {-0.1, 1.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    c_path_item a, m, b;
    a.out_handle = {1, 1};
    a.pressure_q1 = 7;
    EXPECT_THROW(vec_split_segment(&a, &m, &b, t), const char*);
    EXPECT_EQ(a.out_handle.x, 1);
    EXPECT_EQ(a.pressure_q1, 7);
    EXPECT_EQ(m.pressure, 0);
  }
}

TEST(Bezier, OutlineItemDefaultsAndCopies) {
  c_path_item item;
  EXPECT_EQ(item.pressure, 0.0);
  EXPECT_EQ(item.pressure_q1, 1.0);
  EXPECT_EQ(item.pressure_q2, 1.0);
  EXPECT_EQ(item.pressure_q3, 1.0);
  EXPECT_EQ(item.draw_segment, 1);
  Path path;
  auto* it = new c_path_item;
  it->anchor = {3, 4};
  it->pressure_q2 = 99;
  it->draw_segment = 0;
  path.items.push_back(it);
  std::unique_ptr<Path> copy(Path::Clone(path));
  ASSERT_EQ(copy->items.size(), 1);
  EXPECT_NE(copy->items[0], it);
  EXPECT_EQ(copy->items[0]->anchor.y, 4);
  EXPECT_EQ(copy->items[0]->pressure_q2, 99);
  EXPECT_EQ(copy->items[0]->draw_segment, 0);
  std::unique_ptr<c_path_item> single(copy_vec_path_item(it));
  EXPECT_EQ(single->anchor.x, 3);
}
