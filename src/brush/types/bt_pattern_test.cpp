#include "brush/types/bt_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "brush/kernels/dab_kernels.h"
#include "brush/types/bt_airbrush.h"
#include "brush/types/types_test_fixture.h"

namespace {

using typestest::placed_dab;

using typestest::grey;

struct pattern_brush : typestest::fixture {};

TEST_F(pattern_brush, AirbrushWithAnUprightPenSpraysSpecksOnTheGridAroundThePen) {
  auto* type = install<paint::c_bt_a1>();
  engine->tablet_altitude = 900;  // upright
  paint::c_paper* paper = begin();
  std::set<std::pair<int, int>> cells;
  size_t specks = 0;
  for (int i = 0; i < 50; ++i) {
    type->render(paper, 60, 50, 12, grey);
    // n = 10 grid steps of 0.6 pixel a side: 305 grid points lie inside the disc.
    EXPECT_LE(type->dabs.size(), 305u);
    EXPECT_GT(type->dabs.size(), 0u);
    for (const placed_dab& d : type->dabs) {
      EXPECT_EQ(d.r, 1.2);
      const double gi = (d.x - 60) / 0.6, gj = (d.y - 50) / 0.6;
      EXPECT_NEAR(gi, std::round(gi), 1e-6);
      EXPECT_NEAR(gj, std::round(gj), 1e-6);
      EXPECT_LT(std::hypot(d.x - 60, d.y - 50), 6 + 1e-9);
      cells.insert({static_cast<int>(std::round(gi)), static_cast<int>(std::round(gj))});
    }
    specks += type->dabs.size();
    type->dabs.clear();
  }
  // A speck at distance d is drawn when a draw from 0 .. 23 passes 12 + d: near the pen about
  // 11 times in 24, at the rim about 5 times in 24.
  EXPECT_GT(specks, 50u * 305u * 5u / 24u);
  EXPECT_LT(specks, 50u * 305u * 11u / 24u);
  EXPECT_GT(cells.size(), 250u);
  type->render(paper, 60, 50, 1, grey);
  EXPECT_TRUE(type->dabs.empty());  // radius 1 or less sprays nothing
}

TEST_F(pattern_brush, AirbrushWithoutATabletSpraysTenRadiiBelowThePen) {
  auto* type = install<paint::c_bt_a1>();
  paint::c_paper* paper = begin();
  // Radius 2: one grid point, the centre 20 pixels below; drawn when a draw from 0 .. 23 is 23.
  for (int i = 0; i < 240; ++i) type->render(paper, 40, 30, 2, grey);
  ASSERT_GT(type->dabs.size(), 0u);
  EXPECT_LT(type->dabs.size(), 30u);
  for (const placed_dab& d : type->dabs) {
    EXPECT_NEAR(d.x, 40, 1e-9);
    EXPECT_NEAR(d.y, 50, 1e-9);
  }
}

// The specks take the drawing colour, not the colour the stroke mixed for the point (here the
// background colour, through a supplement-back curve at full).
TEST_F(pattern_brush, AirbrushSpecksTakeTheDrawingColour) {
  auto* type = install<paint::c_bt_a1>();
  engine->tablet_altitude = 900;
  colors.set_background_color(0x00ff00);
  brush->set_text_param(paint::bp_curve_supplement_back, "0 4096 4096 4096");
  brush->slots[paint::bp_supplement].set(256);  // each dab refills the carried colour from its own
  brush->set_size(24, false);
  brush->slots[paint::bp_spacing].set(20);
  line(30, 60, 90, 60);
  ASSERT_GT(type->dabs.size(), 0u);
  for (const placed_dab& d : type->dabs) ASSERT_EQ(d.r, 1.2);
  int painted = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const std::array<int, 4> p = pictest::layer_pixel(layer, x, y);
      if (!p[3]) continue;
      ++painted;
      ASSERT_EQ(p[1], 0x40) << x << "," << y;  // green of the drawing colour 0x204080
      ASSERT_EQ(p[0], 0x80) << x << "," << y;
    }
  EXPECT_GT(painted, 0);
}

TEST_F(pattern_brush, AirbrushOfAHugeRadiusSpraysACoarserGridOverTheSameDisc) {
  auto* type = install<paint::c_bt_a1>();
  engine->tablet_altitude = 900;
  paint::c_paper* paper = begin();
  // Radius 200 would be 166 grid steps a side; capped at 64, specks grow by 166 / 64 and the
  // grid step by the same, so the disc keeps its radius of 166 x 0.6.
  type->render(paper, 64, 64, 200, grey);
  ASSERT_GT(type->dabs.size(), 0u);
  EXPECT_LE(type->dabs.size(), 128u * 128u);
  double farthest = 0;
  for (const placed_dab& d : type->dabs) {
    EXPECT_NEAR(d.r, 3.1125, 1e-12);
    farthest = std::max(farthest, std::hypot(d.x - 64, d.y - 64));
  }
  EXPECT_LT(farthest, 99.6);
  EXPECT_GT(farthest, 95);
}

TEST_F(pattern_brush, T1ErasesAtRandomMoreOftenTheLighterThePressure) {
  auto* type = install<paint::c_bt_t1>();
  paint::c_paper* paper = begin();
  struct row {
    double pressure;
    int erased_min, erased_max;  // of 1000 dabs
  } rows[] = {{4096, 0, 0}, {999, 0, 0}, {500, 440, 560}, {0, 990, 1000}};
  for (const row& r : rows) {
    type->pressure = r.pressure;
    int erased = 0;
    for (int i = 0; i < 1000; ++i) {
      type->render(paper, 40, 40, 3, grey);
      const placed_dab& d = type->dabs.back();
      if (d.kernel == paint::kernel_erase) {
        ++erased;
        EXPECT_EQ(d.opacity_factor, (4096 - r.pressure) / 4096);
      } else {
        EXPECT_EQ(d.kernel, paint::kernel_normal);
        EXPECT_EQ(d.opacity_factor, 1.0);
      }
    }
    EXPECT_GE(erased, r.erased_min) << r.pressure;
    EXPECT_LE(erased, r.erased_max) << r.pressure;
  }
}

TEST_F(pattern_brush, T3RepeatsTheStrokeSixTimesSideBySideWhenItEnds) {
  auto* type = install<paint::c_bt_t3>();
  line(20, 40, 100, 40);  // nine dabs, x = 28 .. 92
  ASSERT_EQ(type->dabs.size(), 9u * 7u);
  // Copies 0.7 x 32 = 22.4 pixels apart across the line from the first dab to the last.
  const int order[6] = {-3, -2, -1, 1, 2, 3};
  for (size_t n = 9; n < type->dabs.size(); ++n) {
    const size_t copy = n / 9 - 1, k = n % 9;
    EXPECT_NEAR(type->dabs[n].x, 28 + 8 * static_cast<double>(k), 1e-9) << n;
    EXPECT_NEAR(type->dabs[n].y, 40 + order[copy] * 22.4, 1e-9) << n;
  }
  EXPECT_TRUE(type->points.empty());

  // A stroke that ends where it began draws no copies.
  type->dabs.clear();
  paint::c_paper* paper = begin();
  type->render(paper, 30, 30, 4, grey);
  type->render(paper, 50, 30, 4, grey);
  type->render(paper, 30, 30, 4, grey);
  engine->EndPaint();
  EXPECT_EQ(type->dabs.size(), 3u);
}

TEST_F(pattern_brush, T4DrawsAFlatNibAcrossTheStrokeAfterItsFirstDab) {
  auto* type = install<paint::c_bt_t4>();
  paint::c_paper* paper = begin();
  type->render(paper, 28, 40, 10, grey);
  EXPECT_TRUE(type->dabs.empty());
  type->render(paper, 36, 40, 10, grey);
  ASSERT_EQ(type->dabs.size(), 26u);
  // Along x the nib stands upright: 13 positions 4 pixels apart, there and back.
  for (int n = 0; n < 26; ++n) {
    const int k = n < 13 ? n - 6 : 6 - (n - 13);
    EXPECT_NEAR(type->dabs[static_cast<size_t>(n)].x, 36, 1e-9) << n;
    EXPECT_NEAR(type->dabs[static_cast<size_t>(n)].y, 40 - 4 * k, 1e-9) << n;
    EXPECT_EQ(type->dabs[static_cast<size_t>(n)].r, 10);
  }
  type->dabs.clear();
  type->render(paper, 36, 40, 10, grey);  // the pen has not moved
  EXPECT_TRUE(type->dabs.empty());
  engine->EndPaint();
  begin();
  type->render(paper, 60, 60, 10, grey);  // the first dab of the next stroke
  EXPECT_TRUE(type->dabs.empty());
}

TEST_F(pattern_brush, T5DrawsARingAroundThePenEvenWhenItStandsStill) {
  auto* type = install<paint::c_bt_t5>();
  brush->set_size(10, false);
  paint::c_paper* paper = begin();
  type->render(paper, 60, 60, 5, grey);
  EXPECT_TRUE(type->dabs.empty());
  for (int stroke = 0; stroke < 2; ++stroke) {
    type->dabs.clear();
    type->render(paper, 60, 60, 5, grey);
    ASSERT_EQ(type->dabs.size(), 13u);
    for (size_t k = 0; k < 13; ++k) {
      const double a = static_cast<double>(k) * 3 * M_PI / 18;
      EXPECT_NEAR(type->dabs[k].x, 60 + 10 * std::cos(a), 1e-9);
      EXPECT_NEAR(type->dabs[k].y, 60 + 10 * std::sin(a), 1e-9);
      EXPECT_EQ(type->dabs[k].r, 10);
    }
  }
}

TEST_F(pattern_brush, T6SeeksTheLeastCoveredSpotNearThePen) {
  auto* type = install<paint::c_bt_t6>();
  paint::c_paper* paper = begin();
  type->render(paper, 40.5, 40.5, 10, grey);  // over nothing: on the pen's pixel
  ASSERT_EQ(type->dabs.size(), 1u);
  EXPECT_EQ(type->dabs[0].x, 40);
  EXPECT_EQ(type->dabs[0].y, 40);
  EXPECT_EQ(type->dabs[0].r, 2);  // (2 x 10) / 10
  for (int y = 20; y < 60; ++y)
    for (int x = 20; x < 60; ++x) work_pixel(x, y).a = 65535;
  work_pixel(43, 38).a = 0;
  type->dabs.clear();
  type->render(paper, 40.5, 40.5, 10, grey);
  ASSERT_EQ(type->dabs.size(), 1u);
  EXPECT_EQ(type->dabs[0].x, 43);
  EXPECT_EQ(type->dabs[0].y, 38);
}

}  // namespace
