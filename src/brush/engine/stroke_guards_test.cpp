// Strokes against what can go wrong around them: the tip the engine paints with, dabs larger than
// the dab buffers, values set from scripts, strokes ended while tentative and points far away.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "brush/brush_test_support.h"
#include "brush/engine/engine_test_fixture.h"
#include "brush/library/brush_mgr.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/types/brush_type.h"
#include "document/paint/paper.h"
#include "document/pic_test_fixture.h"
#include "foundation/config_globals.h"
#include "test_support.h"

namespace {

using paint::c_brush;

// The rectangle of work-surface pixels with any alpha.
struct box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool empty() const { return left > right; }
};

struct stroke_guards : enginetest::fixture {
  void SetUp() override {
    brushtest::clean_data_root();
    g_max_brush_size = 400;  // dab capacity 600
    brush->slots[paint::bp_opacity].set(256);
    brush->slots[paint::bp_curve_interp].set(0);
    brush->prs_bits = 0;
    colors.set_drawing_color(0x0000ff);
  }
  void TearDown() override {
    if (pic && pic->paint_kind) engine->EndPaint();
    brushtest::clean_data_root();
  }

  // The layer's alpha at a pixel, once painting has ended.
  int alpha(int x, int y) { return pictest::layer_pixel(layer, x, y)[3]; }

  box painted() {
    box b;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x)
        if (alpha(x, y)) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }

  void line(double x0, double y0, double x1, double y1, double p = 4096) {
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(x0, y0, p, 0);
    engine->StrokeMove(x1, y1, p, 10);
    engine->StrokeEnd(x1, y1, p, 20);
    engine->EndPaint();
  }

  // One dab of the current brush's type, with the full opacity of a stroke.
  void one_dab(double x, double y, double r) {
    engine->BeginPaint(pic.get(), nullptr, 2);
    paint::c_brush_type* type = engine->brush_type();
    ASSERT_NE(type, nullptr);
    type->dab_opacity = 256;
    type->dab(pic->GetPaper(), x, y, r, color_to_rgb16(0x0000ff), nullptr);
  }

  paint::BrushBitmapSource* add_tip(const char* name, int side) {
    // A black disc on white: full coverage inside, none outside.
    const AnsiString path = brushtest::root_path(std::string("brush_bitmap/") + name + ".png");
    const double c = side / 2.0;
    brushtest::write_grey_image(path, side, side, [c](int x, int y) { return std::hypot(x - c, y - c) < c ? 0 : 255; });
    mgr.add_tip_source(name, path, "/");
    return mgr.tip_sources.back();
  }
};

// Building a tip's thumbnail (no cache file yet) must not free the tip the engine is painting
// with: a large dab resamples from it.
TEST_F(stroke_guards, AThumbnailBuildKeepsTheTipTheEnginePaintsWith) {
  make(500, 500);
  paint::BrushBitmapSource* source = add_tip("disc", 64);
  brush->set_bitmap("disc", "/", false);
  ASSERT_NE(source->tip, nullptr);
  paint::BrushBitmap* painting_with = source->tip;
  EXPECT_EQ(engine->tip_source(), painting_with);
  ASSERT_NE(source->get_thumbnail(), nullptr);
  EXPECT_EQ(source->tip, painting_with);
  one_dab(250, 250, 200);  // a 400-pixel dab, resampled from the tip itself
  engine->EndPaint();
  EXPECT_GT(alpha(250, 250), 0);  // inside the disc
  EXPECT_EQ(alpha(50, 50), 0);    // outside it, in the corner of the dab's square
}

// A dab wider than the dab capacity is drawn at the capacity, centred on its point: radius 400
// on (800, 800) with the capacity 600 covers 500 .. 1099 on both axes.
TEST_F(stroke_guards, ADabLargerThanTheBuffersStaysCentred) {
  make(1200, 1200);
  one_dab(800, 800, 400);
  engine->EndPaint();
  box b = painted();
  EXPECT_EQ(b.left, 500);
  EXPECT_EQ(b.top, 500);
  EXPECT_EQ(b.right, 1099);
  EXPECT_EQ(b.bottom, 1099);

  // Rotated, the square that fits is smaller still; it too stays on its point.
  make(1200, 1200);
  brush->slots[paint::bp_rot_mode].set(3);
  brush->slots[paint::bp_rot].set(45);
  one_dab(800, 800, 400);
  engine->EndPaint();
  b = painted();
  ASSERT_FALSE(b.empty());
  EXPECT_NEAR((b.left + b.right) / 2.0, 800, 1.5);
  EXPECT_NEAR((b.top + b.bottom) / 2.0, 800, 1.5);
  EXPECT_LE(b.right - b.left + 1, 600);
}

// A script's opacity of a million is held to 256, so pressure-to-opacity stays within its ints.
TEST_F(stroke_guards, AScriptOpacityIsHeldToItsRange) {
  make(100, 100);
  brush->prs_bits = 2;
  mgr.set_param(brush, paint::bp_opacity, 1e6);
  EXPECT_EQ(mgr.get_param(brush, paint::bp_opacity), 256);
  brush->size = 10;
  line(20, 50, 80, 50, 3000);
  EXPECT_GT(alpha(50, 50), 0);
}

// A brush without a tip source paints with the tip the engine has, also after a brush whose tip
// could not be read.
TEST_F(stroke_guards, ATiplessBrushPaintsAfterAnUnreadableTip) {
  make(100, 100);
  qvtest::write_file(brushtest::root_path("brush_bitmap/broken.png"), "not an image");
  mgr.add_tip_source("broken", brushtest::root_path("brush_bitmap/broken.png"), "/");
  brush->set_bitmap("broken", "/", false);
  ASSERT_TRUE(engine->tip_unreadable);
  brush->size = 10;
  line(20, 30, 80, 30);
  EXPECT_EQ(alpha(50, 30), 0);  // the unreadable tip draws nothing

  auto* tipless = new c_brush;
  mgr.tool_brushes.push_back(tipless);
  tipless->slots[paint::bp_opacity].set(256);
  tipless->slots[paint::bp_curve_interp].set(0);
  tipless->size = 10;
  mgr.select_brush(tipless, false);
  line(20, 60, 80, 60);
  EXPECT_GT(alpha(50, 60), 0);
}

// A stroke ended while tentative keeps its pixels: the next stroke's revert puts back only what
// that stroke painted tentatively.
TEST_F(stroke_guards, TentativeStateEndsWithItsStroke) {
  make(128, 128);
  brush->size = 8;
  engine->BeginPaint(pic.get(), nullptr, 2);
  engine->StrokeBegin(10, 20, 4096, 0);
  engine->SaveStrokeState();
  engine->StrokeMove(100, 20, 4096, 1);
  engine->EndPaint();  // ended tentative, as when painting failed half-way
  EXPECT_EQ(engine->brush_type()->tentative, 0);

  engine->BeginPaint(pic.get(), nullptr, 2);
  EXPECT_EQ(engine->brush_type()->tentative, 0);
  engine->StrokeBegin(10, 100, 4096, 0);
  engine->SaveStrokeState();
  engine->StrokeMove(100, 100, 4096, 1);
  engine->RevertTentative();
  pic->PrepareRect(0, 0, 128, 128);
  EXPECT_GT(work_pixel(50, 20).a, 0);   // the first stroke stands
  EXPECT_EQ(work_pixel(50, 100).a, 0);  // the tentative part of the second is gone
  engine->RestoreStrokeState();
  engine->EndPaint();
}

// Points beyond 1e6 pixels are refused at every entry point; a stroke up to the limit draws.
TEST_F(stroke_guards, PointsBeyondTheCoordinateLimitAreRefused) {
  make(64, 64);
  brush->size = 6;
  engine->BeginPaint(pic.get(), nullptr, 2);
  EXPECT_FALSE(engine->StrokeBegin(1e19, 10, 4096, 0));
  EXPECT_TRUE(engine->StrokeBegin(10, 10, 4096, 0));
  EXPECT_FALSE(engine->StrokeMove(-1e19, 10, 4096, 1));
  EXPECT_FALSE(engine->StrokeMove(10, 1000001, 4096, 2));
  EXPECT_FALSE(engine->StrokeEnd(9e18, 9e18, 4096, 3));
  EXPECT_FALSE(engine->DrawStraightLine(10, 10, 4, 1e19, 10, 4));
  engine->DrawBezier({10, 40}, {1e19, 40}, {20, 40}, {30, 40}, 4096, 4096, 0, 0);
  engine->EndPaint();
  EXPECT_TRUE(painted().empty());

  line(-1e6, 30, 1e6, 30);
  EXPECT_GT(alpha(30, 30), 0);
}

// Pressures past full are held to 4096: with pressure on the lattice, a pressure of 1e30 snaps
// like full pressure.
TEST_F(stroke_guards, PressuresAreHeldToFull) {
  make(64, 64);
  brush->size = 6;
  brush->slots[paint::bp_lattice].set(20);
  brush->slots[paint::bp_prs_lattice].set(1);
  line(10, 30, 50, 30, 1e30);
  const box held = painted();
  make(64, 64);
  line(10, 30, 50, 30, 4096);
  const box full = painted();
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(held.left, full.left);
  EXPECT_EQ(held.right, full.right);
  EXPECT_EQ(held.top, full.top);
}

}  // namespace
