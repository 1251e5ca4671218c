// The view navigation tools on an 800 x 600 view with a clock that only moves when told: zoom by
// drag and by rectangle, rotation with and without quarter steps and mirrors, the pivot, the
// hand's stale events and its switch to rotating, the pen-tilt tools' quick tap and turn.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "platform/clock.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/hook.h"
#include "platform/text_list.h"
#include "tools/ctools.h"
#include "tools/rotation_centre.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/view_services.h"
#include "view/zoom_steps.h"

namespace {

using paint::Pos2d;

constexpr double pi = 3.14159265358979323846;

struct nav_tools : ::testing::Test {
  fake_clock clock{1000};
  paint::tile_pools_scope pools;
  std::unique_ptr<paint::Pic> pic;
  TBitmap bitmap;
  std::unique_ptr<paint::CanvasView> view;
  Pos2d cursor;
  hook_scope<decltype(paint::cursor_client_pos)> cursor_scope{paint::cursor_client_pos,
                                                              [this](TControl*) { return cursor; }};

  nav_tools() { make(1600, 1200); }
  ~nav_tools() override {
    drop_view();
    g_key_state = c_key_state{};
    g_multi_touch_hand = false;
  }

  // The document view owns the tablet, not the canvas view.
  void drop_view() {
    paint::c_tablet* tablet = view ? view->tablet : nullptr;
    view.reset();
    delete tablet;
  }
  void make(int w, int h) {
    drop_view();
    pic = std::make_unique<paint::Pic>(&pools.mgr, w, h);
    bitmap.SetSize(800, 600);
    view = std::make_unique<paint::CanvasView>(nullptr, bitmap.Canvas(), pic.get());
    view->Resize(800, 600);
    view->SetView(w / 2, h / 2, 1, 0);
  }
  paint::c_ctools& t() { return *view->tools; }
  // The next event arrives `late` ms after the clock moved on by `after` ms.
  void at(uint32_t after, uint32_t late = 0) {
    clock.advance(after);
    stamp_message_time(clock.now() - late);
  }
};

TEST(zoom_by_altitude, OneFactorPerUnitInvertedWhenTheAltitudeRose) {
  struct row {
    int start, current;
    double factor, expected;
  };
  const row rows[] = {
      {10, 8, 300, 16},        // q = 4, twice
      {8, 10, 300, 0.0625},    // 1/4, twice
      {5, 5, 300, 1},          // no change
      {12, 11, 20, 1.2},       // q = 1.2, once
  };
  for (const row& r : rows) EXPECT_NEAR(paint::zoom_by_altitude(1, r.start, r.current, r.factor), r.expected, 1e-12);
}

TEST(azimuth_delta, CrossingNorthIsASmallTurn) {
  struct row {
    int delta, wrapped;
  };
  const row rows[] = {{-3580, 20}, {3580, -20}, {1800, -1800}, {-1800, -1800}, {1799, 1799}, {0, 0}, {7210, 10}};
  for (const row& r : rows) EXPECT_EQ(paint::wrap_azimuth_delta(r.delta), r.wrapped) << r.delta;
}

TEST_F(nav_tools, ZoomDragDoublesTheZoomAboutTheCursor) {
  at(0);
  t().zoom_down(500, 300);  // 100 px right of the window centre (400, 300)
  cursor = Pos2d(600, 300);
  at(16);
  t().zoom_drag(600, 300);  // 200 px off
  EXPECT_DOUBLE_EQ(view->zoom, 2);
  // (600, 300) showed picture point (1000, 600) before and still does.
  const Pos2d p = view->ScreenToPic(600, 300);
  EXPECT_DOUBLE_EQ(p.x, 1000);
  EXPECT_DOUBLE_EQ(p.y, 600);
}

TEST_F(nav_tools, ZoomRectangleClickStepsAndSmallDragFitsClamped) {
  TStringList steps;
  for (const char* s : {"0.5", "1", "2", "4"}) steps.Add(s);
  hook_scope<decltype(paint::get_zoom_steps)> zooms{paint::get_zoom_steps, [&] { return &steps; }};

  // 3 px within 300 ms: a click, one preset up.
  at(0);
  t().zoom_rect_down(100, 100);
  EXPECT_EQ(view->edge_anim_suspended, 1);
  at(300);
  t().zoom_rect_drag(103, 100);
  t().zoom_rect_up(103, 100);
  EXPECT_DOUBLE_EQ(view->zoom, 2);
  EXPECT_EQ(view->edge_anim_suspended, 0);

  // 3 x 3 taking 500 ms: not a click; 600 / 3 = 200 clamps to 16, centred between the corners.
  view->SetView(800, 600, 1, 0);
  at(0);
  t().zoom_rect_down(100, 100);  // picture (500, 400)
  at(500);
  t().zoom_rect_drag(103, 103);
  t().zoom_rect_up(103, 103);  // picture (503, 403)
  EXPECT_DOUBLE_EQ(view->zoom, 16);
  EXPECT_DOUBLE_EQ(view->center_x, 501.5);
  EXPECT_DOUBLE_EQ(view->center_y, 401.5);

  // Purely horizontal: nothing.
  view->SetView(800, 600, 1, 0);
  at(0);
  t().zoom_rect_down(100, 100);
  at(500);
  t().zoom_rect_drag(200, 100);
  t().zoom_rect_up(200, 100);
  EXPECT_DOUBLE_EQ(view->zoom, 1);
  EXPECT_DOUBLE_EQ(view->center_x, 800);
}

// A point 200 px from the window centre at angle a (client y down).
Pos2d around_centre(double a) { return {400 + 200 * std::cos(a), 300 + 200 * std::sin(a)}; }

TEST_F(nav_tools, RotateDragFreeQuarterStepsAndMirror) {
  struct row {
    bool shift, mirror;
    double expected;  // after dragging from angle 0 to 0.3, then to 1.0 around the centre
  };
  const row rows[] = {
      {false, false, 2 * pi - 1.0},  // 5.28318530718
      {false, true, 1.0},
      {true, false, 3 * pi / 2},  // 0.3 stays within the quarter; 1.0 goes one quarter on
      {true, true, pi / 2},
  };
  for (const row& r : rows) {
    view->SetView(800, 600, 1, 0);
    view->SetHMirror(r.mirror);
    g_key_state.shift = r.shift;
    at(0);
    t().rotate_down(600, 300);
    EXPECT_EQ(view->moving, 1);
    Pos2d p = around_centre(0.3);
    at(16);
    t().rotate_drag(static_cast<int>(p.x), static_cast<int>(p.y));
    if (r.shift) {
      EXPECT_EQ(view->angle, 0) << "a small drag does not move";
    }
    p = around_centre(1.0);
    at(16);
    t().rotate_drag(static_cast<int>(p.x), static_cast<int>(p.y));
    if (r.shift) {
      EXPECT_NEAR(view->angle, r.expected, 1e-9) << r.mirror;
      EXPECT_NEAR(std::fmod(view->angle, pi / 2), 0, 1e-9);
    } else {
      // The drag reaches whole pixels: 1.0 rad within the rounding of (508.06, 468.29).
      EXPECT_NEAR(view->angle, r.expected, 0.005) << r.mirror;
    }
    at(16);
    t().rotate_up(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_EQ(view->moving, 0);
  }
}

TEST_F(nav_tools, RotateClickResetsTheAngle) {
  view->SetView(800, 600, 1, 1.0);
  at(0);
  t().rotate_down(600, 300);
  at(100);
  t().rotate_up(600, 300);
  EXPECT_EQ(view->angle, 0);
}

TEST_F(nav_tools, PivotDownKeepsUpTurnsHalfAndClickUnrotatesInPlace) {
  at(0);
  t().pivot_rotate_down(400, 200);
  at(200);
  t().pivot_rotate_up(400, 300);  // straight down
  EXPECT_NEAR(view->angle, 0, 1e-12);

  at(0);
  t().pivot_rotate_down(400, 300);
  at(200);
  t().pivot_rotate_up(400, 200);  // straight up
  EXPECT_NEAR(view->angle, pi, 1e-12);
  // The press point keeps its picture point (800, 600).
  Pos2d p = view->ScreenToPic(400, 300);
  EXPECT_NEAR(p.x, 800, 1e-9);
  EXPECT_NEAR(p.y, 600, 1e-9);

  // A click at (500, 400) at angle 1.0 shows (769.88, 738.18) there: (100, 100) turned by 1 rad
  // is (-30.12, 138.18).
  view->SetView(800, 600, 1, 1.0);
  at(0);
  t().pivot_rotate_down(500, 400);
  at(100);
  t().pivot_rotate_up(502, 401);
  EXPECT_EQ(view->angle, 0);
  p = view->ScreenToPic(500, 400);
  EXPECT_NEAR(p.x, 769.883, 0.001);
  EXPECT_NEAR(p.y, 738.177, 0.001);
}

TEST_F(nav_tools, HandIgnoresALateEventAndScrollsOnTime) {
  at(0);
  t().hand_down(400, 300);
  EXPECT_EQ(view->hand_scroll_active, 1);
  at(16, 150);  // delivered 150 ms late
  t().hand_drag(410, 300);
  EXPECT_DOUBLE_EQ(view->center_x, 800);
  at(16);
  t().hand_drag(420, 300);  // 20 px from the press: the skipped event left the previous point
  EXPECT_DOUBLE_EQ(view->center_x, 780);
  at(16);
  t().hand_up(420, 300);
  EXPECT_EQ(view->hand_scroll_active, 0);
  EXPECT_EQ(view->moving, 0);
}

TEST_F(nav_tools, AltDuringASpaceDragRotatesFromTheAltPointWithoutAJump) {
  g_key_state.space = true;
  at(0);
  t().hand_down(400, 300);
  at(16);
  t().hand_drag(410, 300);
  EXPECT_DOUBLE_EQ(view->center_x, 790);
  g_key_state.alt = true;
  at(16);
  t().hand_drag(420, 300);  // the switch: only the anchor
  EXPECT_DOUBLE_EQ(view->center_x, 790);
  EXPECT_EQ(view->angle, 0);
  at(16);
  t().hand_drag(430, 300);  // d = 10: 0.05 pi about (420, 300)
  EXPECT_NEAR(view->angle, 2 * pi - 0.05 * pi, 1e-9);
  const Pos2d p = view->ScreenToPic(420, 300);
  EXPECT_NEAR(p.x, 810, 1e-9);
  EXPECT_NEAR(p.y, 600, 1e-9);
}

TEST_F(nav_tools, QuickTiltZoomTapFitsThePictureIntoEightyPercent) {
  make(4000, 3000);
  view->SetView(100, 100, 2, 0);
  at(0);
  t().tilt_zoom_down(300, 300);
  at(150);
  t().tilt_zoom_up(300, 300);
  EXPECT_DOUBLE_EQ(view->zoom, 0.16);
  EXPECT_DOUBLE_EQ(view->center_x, 2000);
  EXPECT_DOUBLE_EQ(view->center_y, 1500);
  // A slow release keeps the view.
  view->SetView(100, 100, 2, 0);
  at(0);
  t().tilt_zoom_down(300, 300);
  at(220);
  t().tilt_zoom_up(300, 300);
  EXPECT_DOUBLE_EQ(view->zoom, 2);
}

TEST_F(nav_tools, FullPressureTiltAcrossNorthTurnsByASmallAngle) {
  paint::c_tablet* tab = view->GetTablet();
  tab->pressure = 4096;
  tab->azimuth = 3590;
  at(0);
  t().tilt_rotate_down(400, 300);
  at(16);
  t().tilt_rotate_drag(400, 300);  // the first drag only notes the azimuth
  EXPECT_EQ(view->angle, 0);
  tab->azimuth = 10;
  at(16);
  t().tilt_rotate_drag(400, 300);
  // 20 tenths x 2 pi x 300 / 750 / 300 = 0.16755 rad, the view turning clockwise.
  EXPECT_NEAR(view->angle, 2 * pi - 0.16755, 1e-4);
  at(300);
  t().tilt_rotate_up(400, 300);
  EXPECT_EQ(view->moving, 0);
}

TEST_F(nav_tools, CentreRotationWithAltZoomsAndTurnsAboutTheKeptCentre) {
  paint::c_rotation_centre& rc = paint::rotation_centre();
  rc.x = 400;
  rc.y = 300;
  g_key_state.alt = true;
  at(0);
  t().center_rotate_down(500, 300);
  EXPECT_TRUE(rc.drag_running);
  at(16);
  t().center_rotate_drag(400, 100);  // twice as far, a quarter turn counter-clockwise on screen
  EXPECT_NEAR(view->zoom, 2, 1e-12);
  EXPECT_NEAR(view->angle, pi / 2, 1e-12);
  const Pos2d c = view->ScreenToPic(400, 300);  // the centre keeps its picture point
  EXPECT_NEAR(c.x, 800, 1e-9);
  EXPECT_NEAR(c.y, 600, 1e-9);
  at(16);
  t().center_rotate_up(400, 100);
  EXPECT_FALSE(rc.drag_running);
  EXPECT_EQ(rc.x, 400);
  EXPECT_EQ(rc.y, 100);
  rc.x = rc.y = 1000000;
}

}  // namespace
