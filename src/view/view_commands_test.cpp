// The view commands on a canvas view: the 15-degree steps with and without a mirror, the enabled
// table, the stale arrow key, the mirror axis at the cursor, the vanishing-point slots and the
// ruler toggle's messages.

#include "view/view_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "document/brush_engine_ref.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/tiles/pool_scope.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "platform/clock.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/view_services.h"
#include "view/zoom_steps.h"

namespace {

using paint::CanvasView;

// Drives commands by their numeric ids through a real canvas view and checks the view, picture,
// settings and engine fields they change. The engine here draws nothing; it exists so that its
// inherited ruler fields can be read back. The fixture points the global hooks for engine,
// settings, zoom steps and cursor at its own members, so a test steers the view by changing those
// members.
struct fake_engine : paint::CBrushEngine {
  void ReplayStroke(paint::Pic*, paint::PicView*, paint::c_pen_points*) override {}
  paint::c_vec_object* DrawPenStroke(paint::Pic*, paint::PicView*, paint::c_pen_points*) override { return nullptr; }
};

// Member order matters: the picture needs the pools, and each hook is declared after the object it
// returns, so it is destroyed before that object. The view is built in the constructor body, when
// all hooks are in place.
struct view_commands : ::testing::Test {
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 640, 480};
  std::unique_ptr<CanvasView> view;
  fake_engine engine;
  hook_scope<decltype(paint::get_brush_engine)> engine_scope{paint::get_brush_engine,
                                                             [this]() -> paint::CBrushEngine* { return &engine; }};
  paint::c_config_file config{700};
  hook_scope<decltype(main_config_hook)> config_scope{main_config_hook, [this] { return &config; }};
  std::unique_ptr<TStringList> steps = paint::load_zoom_steps();
  hook_scope<decltype(paint::get_zoom_steps)> zooms{paint::get_zoom_steps, [this] { return steps.get(); }};
  paint::Pos2d cursor{0, 0};
  hook_scope<decltype(paint::cursor_client_pos)> cursor_scope{paint::cursor_client_pos,
                                                              [this](TControl*) { return cursor; }};

  view_commands() {
    view = std::make_unique<CanvasView>(nullptr, nullptr, &pic);
    // A 200 x 100 client area puts its centre at (100, 50), and (320, 240) is the middle of the
    // picture, so the view starts in its reset state.
    view->Resize(200, 100);
    view->SetView(320, 240, 1, 0);
  }
  ~view_commands() override {
    // The pointer is fetched while the view still exists, and the tablet is deleted only after the
    // view is gone, so the view's destructor never runs with a freed tablet.
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
  bool enabled(int id) { return paint::is_view_command_enabled(view.get(), id); }
};

TEST_F(view_commands, RotationStepsTurnToTheNext15DegreeMultipleOnScreen) {
  struct row {
    int id, from;
    unsigned char h_mirror, v_mirror;
    int to;
  };
  // Ids 0x8B38 and 0x8B39 are the clockwise and counter-clockwise steps. The rows rely on the view
  // keeping -3600 and 3600 as stored, without folding them to 0.
  const row rows[] = {
      {0x8B38, 3500, 0, 0, 3450},   // clockwise: the stored angle falls
      {0x8B38, -3600, 0, 0, 3450},  // -3600 counts as 3600
      {0x8B38, 3500, 1, 0, -3600},  // one mirror turns the stored sense round
      {0x8B38, 3500, 1, 1, 3450},   // two mirrors cancel
      {0x8B38, 0, 0, 0, -150},
      {0x8B39, 0, 0, 0, 150},
      {0x8B39, 3450, 0, 0, -3600},
      {0x8B39, 3600, 0, 0, -3450},  // 3600 counts as -3600
      {0x8B39, 100, 0, 1, 0},
  };
  for (const row& r : rows) {
    view->h_mirror = r.h_mirror;
    view->v_mirror = r.v_mirror;
    view->SetAngleTenths(r.from);
    view->ExecViewCommand(r.id);
    EXPECT_EQ(view->GetAngleTenths(), r.to) << std::hex << r.id << std::dec << " from " << r.from;
  }
}

TEST_F(view_commands, EnabledStatesFollowTheView) {
  // Reset values: zoom 1, angle 0, centre (320, 240); a mirror does not count.
  view->h_mirror = 1;
  EXPECT_FALSE(enabled(0x8B11));
  EXPECT_FALSE(enabled(0x8B14));
  EXPECT_FALSE(enabled(0x8B17));
  // One pixel off centre is enough to make a reset available.
  view->SetView(321, 240, 1, 0);
  EXPECT_TRUE(enabled(0x8B11));
  view->SetView(320, 240, 1, std::numbers::pi / 2);
  EXPECT_TRUE(enabled(0x8B11));
  EXPECT_TRUE(enabled(0x8B17));
  // 8 and 0.125 are powers of two and exact in a double, so the strict comparisons at both ends of
  // the zoom steps are not blurred by rounding.
  view->SetView(320, 240, 8, 0);
  EXPECT_TRUE(enabled(0x8B11));
  EXPECT_TRUE(enabled(0x8B14));
  EXPECT_FALSE(enabled(0x8B12));  // the largest step
  EXPECT_FALSE(enabled(0x8B18));
  EXPECT_TRUE(enabled(0x8B13));
  view->SetView(320, 240, 0.125, 0);
  EXPECT_FALSE(enabled(0x8B13));  // the smallest step
  EXPECT_FALSE(enabled(0x8B19));
  EXPECT_TRUE(enabled(0x8B12));
  // Fitting: 640 x 480 in 200 x 100 is zoom 100 / 480.
  view->FitWholeRot0();
  // At angle 0 the rotated and unrotated fits coincide, so one fit switches both commands off.
  EXPECT_FALSE(enabled(0x8B16));
  EXPECT_FALSE(enabled(0x8B15));
  view->SetView(320, 240, 1, 0);
  EXPECT_TRUE(enabled(0x8B16));
  // The ruler's axis only while it is shown.
  EXPECT_TRUE(enabled(0x8B24));
  EXPECT_FALSE(enabled(0x8B25));
  pic.ruler_shown = 1;
  EXPECT_TRUE(enabled(0x8B25));
  pic.ruler_shown = 0;
  // No application: a single view and no window with a tab bar.
  EXPECT_FALSE(enabled(0x8B23));
  EXPECT_FALSE(enabled(0x8B03));
  for (int id : {0x8B01, 0x8B02, 0x8B20, 0x8B21, 0x8B22, 0x8B26, 0x8B27, 0x8B28, 0x8B29, 0x8B30, 0x8B33, 0x8B38,
                 0x8B39, 0x8B40, 0x8B48, 0x8B50, 0x8B51, 0x8B52, 0x8B53, 0x8B61, 0x8B66, 0x8B71, 0x8B76})
    EXPECT_TRUE(enabled(id)) << std::hex << id;
  // Mostly ids beside valid ones, such as 0x8B60 and 0x8B67 around the load slots, to catch a
  // range that is one too wide.
  for (int id : {0x8B00, 0x8B04, 0x8B10, 0x8B34, 0x8B37, 0x8B49, 0x8B54, 0x8B60, 0x8B67, 0x8B70, 0x8B77, 0x8BFF})
    EXPECT_FALSE(enabled(id)) << std::hex << id;
}

TEST_F(view_commands, WithoutAViewOnlyTheVanishingPointSlotsAreEnabled) {
  std::vector<int> on;
  // Sweeps the whole block in ascending order, so the comparison also catches an unexpected id
  // that answers true.
  for (int id = 0x8B00; id <= 0x8BFF; ++id)
    if (paint::is_view_command_enabled(nullptr, id)) on.push_back(id);
  const std::vector<int> slots = {0x8B61, 0x8B62, 0x8B63, 0x8B64, 0x8B65, 0x8B66,
                                  0x8B71, 0x8B72, 0x8B73, 0x8B74, 0x8B75, 0x8B76};
  EXPECT_EQ(on, slots);
  paint::exec_view_command(nullptr, 0x8B12);  // nothing to run on
}

TEST_F(view_commands, AnArrowKeyMessage100MsOldDoesNotScroll) {
  fake_clock clock(5000);
  stamp_message_time(5000);
  // The message stays stamped at 5000 while the clock moves: an age of 100 exceeds the limit of 99
  // and is dropped, an age of 99 still scrolls.
  clock.set(5100);
  view->ExecViewCommand(0x8B30);
  EXPECT_EQ(view->center_x, 320);
  clock.set(5099);
  view->ExecViewCommand(0x8B30);  // the picture moves right: the centre 100 picture pixels left
  EXPECT_EQ(view->center_x, 220);
  // Scrolling down moves the picture up, so the centre goes from 240 to 340.
  view->ExecViewCommand(0x8B33);
  EXPECT_EQ(view->center_y, 340);
  // Stale or not, the other commands run.
  clock.set(6000);
  view->ExecViewCommand(0x8B12);
  EXPECT_GT(view->zoom, 1);
}

TEST_F(view_commands, TheMirrorAxisAtTheCursorStandsVerticalOnScreen) {
  view->SetView(320, 240, 1, std::numbers::pi / 6);
  // The client centre shows the view's centre at any angle, so the expected point is (320, 240)
  // without working out the rotation.
  cursor = paint::Pos2d(100, 50);  // the client centre
  view->ExecViewCommand(0x8B53);
  EXPECT_DOUBLE_EQ(view->mirror_mode.angle, -std::numbers::pi / 6);
  EXPECT_NEAR(view->mirror_mode.axis.x, 320, 1e-9);
  EXPECT_NEAR(view->mirror_mode.axis.y, 240, 1e-9);
  view->ExecViewCommand(0x8B52);
  EXPECT_NEAR(view->rot_symmetry_center.x, 320, 1e-9);
  view->ExecViewCommand(0x8B51);
  EXPECT_EQ(view->ui_mode, &view->mirror_mode);
}

TEST_F(view_commands, VanishingPointSlotsKeepTheRulerPointsInTheSettings) {
  view->ruler_a = paint::Pos2d(12.5, -3);
  view->ruler_b = paint::Pos2d(400, 250.25);
  view->ExecViewCommand(0x8B72);
  EXPECT_DOUBLE_EQ(config.get_double("vp2_p1.x", 0), 12.5);
  EXPECT_DOUBLE_EQ(config.get_double("vp2_p2.y", 0), 250.25);
  // An arbitrary marker that must survive the load below.
  engine.ruler_kind = 7;
  // Overwrites both points so that the checks can pass only if the load brings the saved values
  // back.
  view->ruler_a = view->ruler_b = paint::Pos2d(1, 1);
  view->ExecViewCommand(0x8B62);
  EXPECT_EQ(view->ruler_a.x, 12.5);
  EXPECT_EQ(view->ruler_a.y, -3);
  EXPECT_EQ(view->ruler_b.x, 400);
  EXPECT_EQ(view->ruler_b.y, 250.25);
  EXPECT_EQ(engine.ruler_x1, 12.5);
  EXPECT_EQ(engine.ruler_y2, 250.25);
  EXPECT_EQ(engine.ruler_kind, 7);  // loading sets the line only
  // A slot never saved: both points at the origin.
  view->ExecViewCommand(0x8B66);
  EXPECT_EQ(view->ruler_a.x, 0);
  EXPECT_EQ(view->ruler_b.y, 0);
  EXPECT_EQ(engine.ruler_x1, 0);
  EXPECT_EQ(engine.ruler_y2, 0);
}

struct message_log : paint::PicListener {
  message_log() : PicListener("log") {}
  // Copies the characters into a std::string, since the by-value text and its buffer end with the
  // call.
  void OnPicMessage(AnsiString text) override { texts.push_back(text.c_str()); }
  std::vector<std::string> texts;
};

TEST_F(view_commands, TheRulerToggleTellsTheListenersAndSetsTheEngineKind) {
  message_log log;
  pic.AddListener(&log);
  // The setting is global, so it is put back at the end; the EXPECT checks do not leave the test
  // on failure, so that line is still reached.
  const int saved = g_setting_30501;
  g_setting_30501 = 9;
  view->ExecViewCommand(0x8B24);
  EXPECT_EQ(pic.ruler_shown, 1);
  EXPECT_EQ(engine.ruler_kind, 9);
  // Changed between the toggles to show that switching the ruler off also copies the current
  // setting to the engine.
  g_setting_30501 = 2;
  view->ExecViewCommand(0x8B24);
  EXPECT_EQ(pic.ruler_shown, 0);
  EXPECT_EQ(engine.ruler_kind, 2);
  EXPECT_EQ(log.texts, (std::vector<std::string>{"ruler_on", "ruler_off"}));
  g_setting_30501 = saved;
  // The log is a local and dies before the fixture's picture, so it must be taken off the listener
  // list first.
  pic.RemoveListener(&log);
}

}  // namespace
