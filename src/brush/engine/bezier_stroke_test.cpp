// Curve strokes: the engine's Bezier entry points flatten the cubic into the brush type's segments.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_test_fixture.h"
#include "brush/types/brush_type.h"

namespace {

using paint::Pos2d;

// A brush type that only notes the segments it is asked to draw: x0, y0, p0, x1, y1, p1.
struct segment_probe : paint::c_brush_type {
  std::vector<std::array<double, 6>> segments;
  bool draw_segment(double x0, double y0, double p0, double x1, double y1, double p1, double, double) override {
    segments.push_back({x0, y0, p0, x1, y1, p1});
    return true;
  }
};

constexpr int probe_id = 78;
constexpr int paint_pen = 2;

struct bezier_stroke : enginetest::fixture {
  segment_probe* probe = nullptr;
  void SetUp() override {
    make(100, 100);
    probe = new segment_probe;
    probe->type_id = probe_id;
    probe->engine = engine.get();
    engine->registry.push_back(probe);
    brush->slots[paint::bp_type].set(probe_id);
    brush->set_size(4, false);
    engine->BeginPaint(pic.get(), nullptr, paint_pen);
  }
  void TearDown() override { engine->EndPaint(); }
};

TEST_F(bezier_stroke, a_curve_is_drawn_as_a_chain_of_short_segments_along_it) {
  // A symmetric arch: y(t) = 60 (1 - t)^3 + 60 t^3, whose top B(1/2) is (50, 15).
  engine->DrawBezier({10, 60}, {10, 0}, {90, 0}, {90, 60}, 1000, 3000, 0, 0);
  const auto& s = probe->segments;
  ASSERT_GT(s.size(), 100u);
  EXPECT_EQ(s.front()[0], 10);
  EXPECT_EQ(s.front()[1], 60);
  EXPECT_EQ(s.front()[2], 1000);
  EXPECT_EQ(s.back()[3], 90);
  EXPECT_EQ(s.back()[4], 60);
  EXPECT_EQ(s.back()[5], 3000);
  bool passes_the_top = false;
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_LT(std::fabs(s[i][3] - s[i][0]), 0.5);
    EXPECT_LT(std::fabs(s[i][4] - s[i][1]), 0.5);
    if (i > 0) {
      EXPECT_EQ(s[i][0], s[i - 1][3]);  // each segment starts where the last ended
      EXPECT_EQ(s[i][1], s[i - 1][4]);
      EXPECT_EQ(s[i][2], s[i - 1][5]);
    }
    // The curve never rises above its top.
    EXPECT_GE(s[i][1], 15 - 1e-9);
    if (s[i][0] == 50 && s[i][1] == 15) {
      passes_the_top = true;
      EXPECT_EQ(s[i][2], 2000);  // halfway in the parameter, halfway in pressure
    }
  }
  EXPECT_TRUE(passes_the_top);
}

TEST_F(bezier_stroke, pieces_wholly_off_the_picture_are_culled) {
  // Entirely left of the picture by more than the brush size.
  engine->DrawBezier({-50, 10}, {-40, 40}, {-30, 40}, {-20, 10}, 4096, 4096, 0, 0);
  EXPECT_TRUE(probe->segments.empty());
  // Entering from the left: nothing is drawn left of -4 (the brush size).
  engine->DrawBezier({-60, 50}, {-20, 50}, {20, 50}, {60, 50}, 4096, 4096, 0, 0);
  ASSERT_FALSE(probe->segments.empty());
  for (const auto& seg : probe->segments) EXPECT_GE(std::max(seg[0], seg[3]), -4);
  EXPECT_EQ(probe->segments.back()[3], 60);
}

TEST_F(bezier_stroke, the_c_entry_point_draws_with_time_zero_and_ignores_a_null_engine) {
  paint::brush_engine_draw_bezier(nullptr, {0, 0}, {1, 1}, {2, 2}, {30, 30}, 4096, 4096);
  EXPECT_TRUE(probe->segments.empty());
  paint::brush_engine_draw_bezier(engine.get(), {0, 0}, {10, 10}, {20, 20}, {30, 30}, 4096, 0);
  ASSERT_FALSE(probe->segments.empty());
  EXPECT_EQ(probe->segments.back()[3], 30);
  EXPECT_EQ(probe->segments.back()[5], 0);
  // Non-finite control points draw nothing.
  probe->segments.clear();
  engine->DrawBezier({0, 0}, {NAN, 0}, {20, 20}, {30, 30}, 4096, 4096, 0, 0);
  EXPECT_TRUE(probe->segments.empty());
}

}  // namespace
