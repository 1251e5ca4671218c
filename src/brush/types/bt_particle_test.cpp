#include "brush/types/bt_particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/types/bt_chain.h"
#include "brush/types/types_test_fixture.h"
#include "document/pic_test_fixture.h"

namespace {

using typestest::placed_dab;
using words = std::array<uint16_t, 3>;

using typestest::grey;

struct particle_brush : typestest::fixture {
  // The dabs placed since the last call.
  template <typename T>
  std::vector<placed_dab> take(typestest::probe<T>* type) {
    std::vector<placed_dab> out;
    out.swap(type->dabs);
    return out;
  }
};

TEST_F(particle_brush, P1PutsSixBristlesAcrossAStraightStroke) {
  auto* type = install<paint::c_bt_p1>();
  line(20, 40, 100, 40);  // dabs at x = 28, 36, ... 92, radius 16
  ASSERT_EQ(type->dabs.size(), 9u * 6u);
  const double across[6] = {0, 0, 16, -16, 32, -32};
  for (size_t i = 0; i < type->dabs.size(); ++i) {
    const placed_dab& d = type->dabs[i];
    EXPECT_NEAR(d.x, 28 + 8 * static_cast<double>(i / 6), 1e-9) << i;
    EXPECT_NEAR(d.y, 40 + across[i % 6], 1e-9) << i;
    EXPECT_EQ(d.r, 16);
  }
  EXPECT_EQ(type->particles.size(), 6u);
}

TEST_F(particle_brush, P1BristlesKeepThePaintTheyPickedUpIntoTheNextStroke) {
  auto* type = install<paint::c_bt_p1>();
  for (int y = 0; y < 2; ++y) pictest::fill_grid_tile(*layer->image->image, 0, y, 0, 0, 250, 255);  // blue
  brush->set_size(8, false);
  brush->slots[paint::bp_mix].set(128);
  brush->slots[paint::bp_mix_s].set(128);
  line(10, 40, 40, 40);
  take(type);
  type->dist_acc = 0;
  line(80, 100, 120, 100);  // over nothing
  const std::vector<placed_dab> dabs = take(type);
  ASSERT_GE(dabs.size(), 6u);
  // The stroke colour was refilled, the bristles were not: each starts bluer than the refill.
  EXPECT_EQ(engine->stroke_color[0], 0x2000);
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(dabs[static_cast<size_t>(i)].words[0], 0x2000) << i;
    EXPECT_LT(dabs[static_cast<size_t>(i)].words[2], 0x8000) << i;
  }
}

TEST_F(particle_brush, P1bDrawsThreeBristlesTheMiddleOneDarker) {
  auto* type = install<paint::c_bt_p1b>();
  colors.set_drawing_color(0x808080);
  brush->set_size(8, false);                    // radius 4: bristles at -6, 0 and +6
  brush->slots[paint::bp_supplement].set(256);  // every dab refills completely
  line(20, 40, 100, 40);
  ASSERT_EQ(type->dabs.size() % 3, 0u);
  ASSERT_GT(type->dabs.size(), 0u);
  for (size_t i = 0; i < type->dabs.size(); ++i) EXPECT_NEAR(type->dabs[i].y, 40 + (i % 3 == 0 ? 0 : i % 3 == 1 ? 6 : -6), 1e-9);
  // Rows 38 .. 41 belong to the middle bristle alone: grey with its value 5 lower.
  for (int y = 38; y <= 41; ++y) EXPECT_EQ(pictest::layer_pixel(layer, 60, y), (std::array<int, 4>{123, 123, 123, 255}));
  EXPECT_EQ(pictest::layer_pixel(layer, 60, 44), (std::array<int, 4>{128, 128, 128, 255}));
  EXPECT_EQ(pictest::layer_pixel(layer, 60, 35), (std::array<int, 4>{128, 128, 128, 255}));
}

TEST_F(particle_brush, P2ThrowsUpToTwentySpecksThatRestartPastEightRadii) {
  auto* type = install<paint::c_bt_p2>();
  paint::c_paper* paper = begin();
  const double r = 3;
  std::vector<size_t> per_render;
  for (int i = 0; i < 25; ++i) {
    const double x = 30 + i, y = 60;
    type->render(paper, x, y, r, grey);
    const std::vector<placed_dab> dabs = take(type);
    per_render.push_back(dabs.size());
    if (i == 0) {
      EXPECT_EQ(dabs[0].x, 30);  // the first dab after set-up starts every speck at the pen
      EXPECT_EQ(dabs[0].y, 60);
    }
    for (const placed_dab& d : dabs) EXPECT_LE(std::hypot(d.x - x, d.y - y), 8 * r + 1e-9);
  }
  for (size_t i = 0; i < per_render.size(); ++i) EXPECT_EQ(per_render[i], std::min<size_t>(i + 1, 20)) << i;
  EXPECT_EQ(type->particles.size(), 20u);
  // A speck that stays within reach moves on by exactly one radius.
  const paint::c_particle before = *type->particles[5];
  type->render(paper, 54, 60, r, grey);
  const paint::c_particle& after = *type->particles[5];
  if (std::hypot(after.x - 54, after.y - 60) > 0) {
    EXPECT_NEAR(std::hypot(after.x - before.x, after.y - before.y), r, 1e-9);
  }
  engine->EndPaint();

  // The next stroke starts every speck at the pen again.
  paper = begin();
  take(type);
  type->render(paper, 90, 20, r, grey);
  const std::vector<placed_dab> dabs = take(type);
  ASSERT_EQ(dabs.size(), 20u);
  for (const placed_dab& d : dabs) {
    EXPECT_EQ(d.x, 90);
    EXPECT_EQ(d.y, 20);
  }
}

TEST_F(particle_brush, P3BristlesJumpToThePenThenFanOutUpToAWall) {
  auto* type = install<paint::c_bt_p3>();
  g_line_eraser = false;  // the bristles' own dabs would stamp their serial over the marks
  paint::c_paper* paper = begin();
  // A marked row at y = 45; with radius 1 a bristle probes the pixel it steps onto.
  for (int x = 0; x < 128; ++x) work_pixel(x, 45).tag = 200;
  type->direction = 0;
  type->render(paper, 30, 40, 1, grey);
  std::vector<placed_dab> dabs = take(type);
  ASSERT_EQ(dabs.size(), 20u);
  for (const placed_dab& d : dabs) {
    EXPECT_EQ(d.x, 30);
    EXPECT_EQ(d.y, 40);
  }
  type->render(paper, 30, 40, 1, grey);
  dabs = take(type);
  ASSERT_EQ(dabs.size(), 20u);
  for (int i = 0; i < 10; ++i)
    for (int sign : {1, -1}) {
      const placed_dab& d = dabs[static_cast<size_t>(2 * i + (sign < 0))];
      const double target = 40 + sign * i;
      // Going down, the quarter-pixel steps stop at 44.75: the next would probe row 45.
      const double expected = target >= 45 ? 44.75 : target;
      EXPECT_NEAR(d.x, 30, 1e-9);
      EXPECT_NEAR(d.y, expected, 1e-9) << sign * i;
    }
  engine->EndPaint();

  // Every set-up sends the bristles back to the pen.
  paper = begin();
  type->render(paper, 70, 90, 1, grey);
  for (const placed_dab& d : take(type)) {
    EXPECT_EQ(d.x, 70);
    EXPECT_EQ(d.y, 90);
  }
}

TEST_F(particle_brush, P4LaysFiftyFiveLinksAtTheFirstDabAndRedrawsThem) {
  auto* type = install<paint::c_bt_p4>();
  paint::c_paper* paper = begin();
  type->render(paper, 20, 10, 2, grey);
  type->render(paper, 60, 70, 5, grey);
  ASSERT_EQ(type->dabs.size(), 110u);
  for (size_t n = 0; n < 110; ++n) {
    const size_t i = (n % 55) / 11, k = n % 11;
    EXPECT_EQ(type->dabs[n].x, 20 + 10.0 * static_cast<double>(i * k)) << n;
    EXPECT_EQ(type->dabs[n].y, 10 + 10.0 * static_cast<double>(k)) << n;
    EXPECT_EQ(type->dabs[n].r, 2);
  }
  engine->EndPaint();
  paper = begin();
  take(type);
  type->render(paper, 5, 6, 1, grey);
  ASSERT_EQ(type->dabs.size(), 55u);
  EXPECT_EQ(type->dabs[54].x, 5 + 10 * 4 * 10);
  EXPECT_EQ(type->dabs[54].y, 6 + 10 * 10);
}

TEST_F(particle_brush, EveryParticleTypeIsRegisteredUnderItsId) {
  EXPECT_NE(dynamic_cast<paint::c_bt_p1*>(engine->FindBrushType(10)), nullptr);
  EXPECT_NE(dynamic_cast<paint::c_bt_p1b*>(engine->FindBrushType(100)), nullptr);
  EXPECT_NE(dynamic_cast<paint::c_bt_p2*>(engine->FindBrushType(11)), nullptr);
  EXPECT_NE(dynamic_cast<paint::c_bt_p3*>(engine->FindBrushType(12)), nullptr);
  EXPECT_NE(dynamic_cast<paint::c_bt_p4*>(engine->FindBrushType(13)), nullptr);
}

}  // namespace
