// The navigator view: a 200 x 150 navigator on a 4000 x 3000 picture (zoom 0.05) and a main view
// of 800 x 600 at zoom 1 centred, whose frame then runs from (80, 60) to (120, 90) in the
// navigator. Hit parts, the drags, the frame's pixels and its erasure, refitting on resize.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/hook.h"
#include "view/canvas_view.h"
#include "view/navi_view.h"
#include "view/view_window.h"

namespace {

using paint::NaviView;
using paint::Pos2d;

struct settings_scope {
  bool scale = g_setting_30570, rotate = g_setting_30571;
  ~settings_scope() {
    g_setting_30570 = scale;
    g_setting_30571 = rotate;
  }
};

struct navigator : ::testing::Test {
  settings_scope settings;
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 4000, 3000};
  TBitmap main_bitmap, navi_bitmap;
  std::unique_ptr<paint::CanvasView> main;
  std::unique_ptr<NaviView> navi;

  navigator() {
    g_setting_30570 = true;
    g_setting_30571 = false;
    main_bitmap.SetSize(800, 600);
    navi_bitmap.SetSize(200, 150);
    main = std::make_unique<paint::CanvasView>(nullptr, main_bitmap.Canvas(), &pic);
    main->Resize(800, 600);
    main->SetView(2000, 1500, 1, 0);
    navi = std::make_unique<NaviView>(nullptr, navi_bitmap.Canvas(), &pic);
    navi->Resize(200, 150);
    navi->main_view = main.get();
  }
  ~navigator() override {
    navi.reset();
    main.reset();
  }
  uint32_t navi_pixel(int x, int y) { return navi_bitmap.image().pixel(x, y) & 0xFFFFFFu; }
};

TEST_F(navigator, FitsThePictureAndHitsByFramePart) {
  EXPECT_DOUBLE_EQ(navi->zoom, 0.05);
  EXPECT_TRUE(navi->IsNaviView());
  struct row {
    int x, y;
    bool rotate_setting;
    int part;
  };
  const row rows[] = {
      {82, 62, false, NaviView::drag_scale},   // main (40, 40): a corner zone, 1.5 x 120 wide
      {100, 62, false, NaviView::drag_move},   // main (400, 40): inside
      {100, 58, false, NaviView::drag_jump},   // main (400, -40): just outside
      {100, 58, true, NaviView::drag_rotate},  // within the 120-pixel edge band
      {100, 50, true, NaviView::drag_jump},    // main (400, -200): beyond the band
      {76, 58, false, NaviView::drag_scale},   // main (-80, -40): the corner reaches outside
      {76, 58, true, NaviView::drag_scale},    // corners come before the band
  };
  for (const row& r : rows) {
    g_setting_30571 = r.rotate_setting;
    EXPECT_EQ(navi->HitTest(r.x, r.y), r.part) << r.x << "," << r.y << " rotate " << r.rotate_setting;
  }
  navi->main_view = nullptr;
  EXPECT_EQ(navi->HitTest(100, 62), NaviView::drag_none);
}

TEST_F(navigator, CornerDragToTwiceTheDistanceHalvesTheZoom) {
  navi->MouseDown(82, 62);
  EXPECT_EQ(navi->drag_mode, NaviView::drag_scale);
  EXPECT_EQ(main->moving, 1);
  navi->MouseDrag(64, 49);  // picture (1280, 980): twice (1640, 1240)'s distance from the centre
  EXPECT_NEAR(main->zoom, 0.5, 1e-12);
  navi->MouseUp(64, 49);
  EXPECT_EQ(main->moving, 0);
  EXPECT_EQ(navi->drag_mode, NaviView::drag_none);
}

TEST_F(navigator, PressOutsideJumpsAndMoveFollowsThePointer) {
  navi->MouseDown(100, 50);  // picture (2000, 1000)
  EXPECT_DOUBLE_EQ(main->center_x, 2000);
  EXPECT_DOUBLE_EQ(main->center_y, 1000);
  navi->MouseUp(100, 50);

  navi->MouseDown(100, 62);
  ASSERT_EQ(navi->drag_mode, NaviView::drag_move);
  navi->MouseDrag(110, 62);  // 10 navigator pixels: 200 picture pixels
  EXPECT_DOUBLE_EQ(main->center_x, 2200);
  EXPECT_DOUBLE_EQ(main->center_y, 1000);
  navi->MouseUp(110, 62);
}

TEST_F(navigator, MovePressAndReleaseRedrawTheMainViewInFull) {
  main->Paint();
  ASSERT_TRUE(main->AllCellsClean());
  int64_t area = 0;
  hook_scope<decltype(paint::view_window_blit)> blits{
      paint::view_window_blit, [&](paint::c_pic_view* v, const c_dib24*, int, int, int w, int h, HDC) {
        if (v == main.get()) area += int64_t{w} * h;
      }};
  navi->MouseDown(100, 62);
  navi->MouseUp(100, 62);
  EXPECT_GE(area, 800 * 600);
  EXPECT_TRUE(main->AllCellsClean());
}

TEST_F(navigator, RotatePressOnTheMainCentreWaitsForADirection) {
  g_setting_30570 = false;
  g_setting_30571 = true;
  main->SetView(2000, 1500, 16, 0);  // a frame of 2.5 x 1.9 navigator pixels: the band covers it
  navi->MouseDown(100, 75);          // exactly the main view's centre
  ASSERT_EQ(navi->drag_mode, NaviView::drag_rotate);
  EXPECT_FALSE(navi->start_angle_known);
  navi->MouseDrag(100, 75);  // still no direction
  EXPECT_EQ(main->angle, 0);
  navi->MouseDrag(110, 75);  // a direction (0): the turn starts here
  EXPECT_EQ(main->angle, 0);
  navi->MouseDrag(100, 85);  // a quarter turn
  EXPECT_NEAR(main->angle, 3.14159265358979 / 2, 1e-12);
  navi->MouseUp(100, 85);
}

TEST_F(navigator, FrameColoursAndErasure) {
  navi->Redraw();  // the picture, then the frame
  const QImage with_frame = navi_bitmap.image().copy();
  EXPECT_EQ(navi_pixel(100, 60), 0x786464u);  // (120, 100, 100): the top edge
  EXPECT_EQ(navi_pixel(120, 75), 0xE69696u);  // (230, 150, 150): the right edge
  EXPECT_EQ(navi_pixel(100, 90), 0xE69696u);
  EXPECT_EQ(navi_pixel(80, 75), 0xE69696u);
  EXPECT_DOUBLE_EQ(navi->frame_corners[2].x, 120);
  EXPECT_DOUBLE_EQ(navi->frame_corners[2].y, 90);
  const uint32_t inside = navi_pixel(100, 75);
  navi->EraseViewFrame();
  EXPECT_EQ(navi_pixel(100, 60), inside);
  EXPECT_EQ(navi_pixel(120, 75), inside);
  // A quarter turn of the main view keeps the darker edge on the main view's top, which now runs
  // down the navigator at x 115 (114 where the turn's cosine leaves it a hair short).
  main->SetAngle(3.14159265358979 / 2, false);
  navi->DrawViewFrame();
  EXPECT_TRUE(navi_pixel(115, 75) == 0x786464u || navi_pixel(114, 75) == 0x786464u);
  EXPECT_EQ(navi_pixel(100, 60), inside);
  EXPECT_NE(navi_bitmap.image(), with_frame);
}

TEST_F(navigator, ResizingRefitsTheZoomAndKeepsTheCentre) {
  navi->SetView(1000, 800, 0.05, 0);
  navi->Resize(400, 300);
  EXPECT_DOUBLE_EQ(navi->zoom, 0.1);
  EXPECT_DOUBLE_EQ(navi->center_x, 1000);
  EXPECT_DOUBLE_EQ(navi->center_y, 800);
}

// The navigator shows the whole picture: while a picture just opened waits for its whole compose
// (Pic::defer_whole_compose) it neither composes the picture nor draws it, and its redraw after
// the compose draws it.
TEST_F(navigator, DrawsAPictureJustOpenedOnlyOnceItsWholeComposeIsMade) {
  int blits = 0;
  hook_scope<decltype(paint::view_window_blit)> spy(
      paint::view_window_blit,
      [&](paint::c_pic_view* v, const c_dib24*, int, int, int, int, HDC) { blits += v == navi.get(); });
  pic.defer_whole_compose();
  navi->Redraw();
  EXPECT_EQ(blits, 0);
  EXPECT_TRUE(pic.whole_compose_due());
  EXPECT_EQ(pic.GetTileInfo(0, 0)->dirty & 1, 1);
  EXPECT_EQ(pic.GetTileInfo(62, 46)->dirty & 1, 1);
  pic.finish_whole_compose();
  navi->Redraw();
  EXPECT_GT(blits, 0);
}

TEST_F(navigator, DetachedNavigatorDoesNothing) {
  navi->main_view = nullptr;
  navi->MouseDown(100, 62);
  navi->MouseDrag(120, 62);
  navi->MouseUp(120, 62);
  EXPECT_EQ(navi->drag_mode, NaviView::drag_none);
  EXPECT_DOUBLE_EQ(main->center_x, 2000);
  const QImage before = navi_bitmap.image().copy();
  navi->DrawViewFrame();
  EXPECT_EQ(navi_bitmap.image(), before);
}

}  // namespace
