#include "document/selection/mask_smooth.h"

#include <gtest/gtest.h>

#include "document/selection/mask_test_fixtures.h"

using namespace paint;
using namespace masktest;

namespace {

struct smoothing {
  smoothing(int w, int h) : source(static_cast<unsigned>(w), h), target(static_cast<unsigned>(w), h) {
    source.fill_rect(0, 0, w, h, 0);
    target.fill_rect(0, 0, w, h, 0);
  }
  void run() { smooth_edges(target, source, 0, 0, static_cast<int>(source.width), source.height); }

  mask8 source, target;
};

TEST(MaskSmooth, ASinglePixelGetsAHalfRing) {
  smoothing s(9, 9);
  s.source.at(4, 4) = 255;
  s.run();
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const int d = std::abs(x - 4) + std::abs(y - 4);
      EXPECT_EQ(s.target.at(x, y), d == 0 ? 255 : d == 1 ? 127 : 0) << x << "," << y;
    }
}

// Rows from y = 3 down are full; the rim row above runs from edge to edge and ramps up from both
// ends with c = 510 / (W - 1) per pixel, its end pixels staying 255.
TEST(MaskSmooth, AStraightEdgeRampsFromBothEnds) {
  for (int w : {101, 600}) {
    SCOPED_TRACE(w);
    smoothing s(w, 6);
    s.source.fill_rect(0, 3, w, 3, 255);
    s.run();
    const int n = w - 1, c = 510 / n;
    EXPECT_EQ(s.target.at(0, 2), 255);
    EXPECT_EQ(s.target.at(w - 1, 2), 255);
    for (int x = 1; x < w - 1; ++x) ASSERT_EQ(s.target.at(x, 2), std::min(x, n - x) * c) << x;
    const mask_plane p = plane_of(s.target);
    EXPECT_TRUE(all_equal(p, 0, 0, w, 2, 0));
    EXPECT_TRUE(all_equal(p, 0, 3, w, 6, 255));
  }
  smoothing s(101, 6);
  s.source.fill_rect(0, 3, 101, 3, 255);
  s.run();
  EXPECT_EQ(s.target.at(50, 2), 250);
}

// A rim run of five pixels (x = 3..7 on row 5) between source pixels of values l and r, held up by
// a full row below it.
TEST(MaskSmooth, RampsBetweenTheSourceValuesAtTheEnds) {
  struct ramp_case {
    int l, r;
    int expected[5];
  } cases[] = {
      {40, 220, {70, 100, 130, 160, 190}},
      {255, 0, {212, 170, 127, 85, 42}},  // truncated toward zero
      {255, 255, {170, 85, 0, 85, 170}},  // c = 510 / 6, from both ends
  };
  for (const ramp_case& rc : cases) {
    SCOPED_TRACE(rc.l * 1000 + rc.r);
    smoothing s(12, 10);
    s.source.at(2, 5) = static_cast<unsigned char>(rc.l);
    s.source.at(8, 5) = static_cast<unsigned char>(rc.r);
    s.source.fill_rect(3, 6, 5, 1, 255);
    s.run();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.target.at(3 + i, 5), rc.expected[i]) << i;
    // Every source pixel comes out 255.
    EXPECT_EQ(s.target.at(2, 5), rc.l ? 255 : 127);
    EXPECT_EQ(s.target.at(5, 6), 255);
  }
}

TEST(MaskSmooth, TheOutlineLooksNeitherSidewaysOutOfTheRectNorOutOfTheBitmap) {
  smoothing s(20, 4);
  s.source.at(4, 1) = 255;  // just left of the rectangle
  // The spare row in front of row 0 is not part of the bitmap.
  std::fill(s.source.buffer, s.source.buffer + s.source.width, 255);
  s.target.fill_rect(0, 0, 20, 4, 0);
  smooth_edges(s.target, s.source, 5, 0, 15, 4);
  EXPECT_EQ(all_bytes(s.target), bytes(20 * 4, 0));
}

}  // namespace
