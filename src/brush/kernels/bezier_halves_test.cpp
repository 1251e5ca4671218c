#include "brush/kernels/bezier_halves.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using paint::bezier4;
using paint::Pos2d;

void expect_segment(const bezier4& got, const bezier4& want) {
  const Pos2d g[4] = {got.p0, got.p1, got.p2, got.p3};
  const Pos2d w[4] = {want.p0, want.p1, want.p2, want.p3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(g[i].x, w[i].x) << "point " << i;
    EXPECT_DOUBLE_EQ(g[i].y, w[i].y) << "point " << i;
  }
}

// An arch: P01 (0, 4), P12 (4, 8), P23 (8, 4), P012 (2, 6), P123 (6, 6), midpoint (4, 6).
const bezier4 arch{{0, 0}, {0, 8}, {8, 8}, {8, 0}};

struct drawn {
  bezier4 segment;
  double pressure0, pressure3, time0, time3;
};

TEST(BezierHalves, SplitAtTheMiddle) {
  bezier4 left, right;
  paint::split_bezier_half(arch, left, right);
  expect_segment(left, {{0, 0}, {0, 4}, {2, 6}, {4, 6}});
  expect_segment(right, {{4, 6}, {6, 6}, {8, 4}, {8, 0}});
}

TEST(BezierHalves, SplitDrawsTwoHalvesWithTheMiddlePressure) {
  std::vector<drawn> calls;
  paint::draw_bezier_split(arch, 100, 2000, 4096, [&](const bezier4& s, double p0, double p3, double t0, double t3) {
    calls.push_back({s, p0, p3, t0, t3});
  });
  ASSERT_EQ(calls.size(), 2u);
  expect_segment(calls[0].segment, {{0, 0}, {0, 4}, {2, 6}, {4, 6}});
  expect_segment(calls[1].segment, {{4, 6}, {6, 6}, {8, 4}, {8, 0}});
  EXPECT_EQ(calls[0].pressure0, 100);
  EXPECT_EQ(calls[0].pressure3, 2000);
  EXPECT_EQ(calls[1].pressure0, 2000);
  EXPECT_EQ(calls[1].pressure3, 4096);
  for (const drawn& d : calls) {
    EXPECT_EQ(d.time0, 0.0);
    EXPECT_EQ(d.time3, 1.0);
  }
}

TEST(BezierHalves, QuartersRunThroughFivePressures) {
  std::vector<drawn> calls;
  paint::draw_bezier_quarters(arch, 10, 20, 30, 40, 50, [&](const bezier4& s, double p0, double p3, double t0, double t3) {
    calls.push_back({s, p0, p3, t0, t3});
  });
  ASSERT_EQ(calls.size(), 4u);
  // The first quarter halves the left half: (0, 0), (0, 2), (0.5, 3.5), and the curve's point
  // at t = 0.25, (1.25, 4.5).
  expect_segment(calls[0].segment, {{0, 0}, {0, 2}, {0.5, 3.5}, {1.25, 4.5}});
  expect_segment(calls[1].segment, {{1.25, 4.5}, {2, 5.5}, {3, 6}, {4, 6}});
  expect_segment(calls[3].segment, {{6.75, 4.5}, {7.5, 3.5}, {8, 2}, {8, 0}});
  const double ends[4][2] = {{10, 20}, {20, 30}, {30, 40}, {40, 50}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].pressure0, ends[i][0]) << i;
    EXPECT_EQ(calls[i].pressure3, ends[i][1]) << i;
    EXPECT_EQ(calls[i].time0, 0.0);
    EXPECT_EQ(calls[i].time3, 1.0);
  }
}

}  // namespace
