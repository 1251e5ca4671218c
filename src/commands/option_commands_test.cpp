#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/color_mgr.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "commands/command_dispatch.h"
#include "commands/command_test_fixture.h"
#include "document/pic.h"
#include "foundation/blend_by_mask.h"
#include "foundation/config_globals.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/global_memory.h"
#include "platform/clock.h"
#include "platform/gui/draw/bitmap.h"
#include "view/canvas_view.h"

using namespace paint;

namespace {

// A failed assertion here leaves only this helper, and the calling test goes on with whatever the
// clipboard held.
void put_clipboard_text(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(0, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// Returns an empty string both when the clipboard cannot be opened and when it holds no text. The
// text is copied into the string before the clipboard is closed.
std::string clipboard_text() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HGLOBAL block = GetClipboardData(CF_TEXT)) text = static_cast<const char*>(GlobalLock(block));
  CloseClipboard();
  return text;
}

// The brush pointer comes from the manager and must not be used once the manager is reset. The
// division is captured when the fixture is constructed, before a test can change it.
struct OptionCommands : cmdtest::state_fixture {
  std::unique_ptr<c_brush_mgr> mgr;
  c_brush* brush = nullptr;
  int division_before = g_canvas_division;

  void SetUp() override {
    mgr = std::make_unique<c_brush_mgr>();
    mgr->load();
    brush = mgr->current;
    // A fatal failure in SetUp keeps the test body from running, so tests use the brush without
    // checking it.
    ASSERT_NE(brush, nullptr);
  }
  void TearDown() override {
    // The base teardown runs while the brush manager still exists; the manager goes after it.
    state_fixture::TearDown();
    mgr.reset();
    g_canvas_division = division_before;
  }
  double param(int id) { return mgr->get_param(brush, id); }
};

// One row of the table: the division is set first, then the command's state is compared in six
// situations, one character each. "011101" means disabled without a picture and on a pen-stroke
// layer, and enabled in the other four.
struct enabled_case {
  int id;
  int division;
  // Enabled with no picture, a picture, a selection, a hidden current layer, a pen-stroke layer,
  // the left button held.
  const char* enabled;
};

TEST_F(OptionCommands, EnabledTable) {
  const enabled_case cases[] = {
      {0x9011, 0, "111111"},  // size steps stay open on a pen-stroke layer
      {0x905A, 0, "111111"},
      {0x9021, 0, "111101"}, {0x9035, 0, "111101"}, {0x9040, 0, "111101"},
      {0x9068, 0, "011101"}, {0x9019, 0, "011101"}, {0x9029, 0, "011101"},
      {0x9060, 2, "011101"}, {0x9060, 0, "000000"},
      {0x9071, 0, "000000"},  // stroke correction is off
      {0x9052, 0, "000000"},  // no colour manager, nothing linked
      {0x8000, 0, "000000"}, {0x90FF, 0, "000000"}, {0x82FF, 0, "000000"}, {0x9099, 0, "000000"},
      {0x8901, 0, "111101"}, {0x9085, 0, "011101"},
  };
  // Turned off explicitly, so the all-zero row for 0x9071 does not depend on the loaded brush.
  mgr->set_param(brush, 34, 0);
  for (const enabled_case& c : cases) {
    // Set for each row, since 0x9060 is listed twice and differs only by the division: 2 enables
    // it, 0 disables it.
    g_canvas_division = c.division;
    EXPECT_EQ(enabled_row([&] { return is_command_enabled(c.id); }), c.enabled) << std::hex << c.id;
  }
}

TEST_F(OptionCommands, OpacitySteps) {
  // The tenths of 255 are truncated, not rounded: 25.5 becomes 25, 127.5 becomes 127 and 229.5
  // becomes 229.
  const std::pair<int, double> steps[] = {{0x9031, 25}, {0x9035, 127}, {0x9039, 229}, {0x9040, 255}};
  for (auto [id, opacity] : steps) {
    exec_command(id);
    EXPECT_EQ(param(2), opacity) << std::hex << id;
  }
}

TEST_F(OptionCommands, SizeStepsWithoutTheSizeListKeepTheSize) {
  // No application object exists in this test, so there is no size list to step through, and both
  // directions must return the size they were given.
  brush->set_size(12, false);
  exec_command(0x9011);
  EXPECT_EQ(brush->size, 12);
  exec_command(0x9012);
  EXPECT_EQ(brush->size, 12);
}

TEST_F(OptionCommands, SizeStepsWalkTheApplicationsSizeList) {
  c_paint_app application;
  application.brush_sizes = std::make_unique<TStringList>();
  for (const char* size : {"1.0", "5.0", "10.0"}) application.brush_sizes->Add(size);
  brush->set_size(10, false);
  exec_command(0x9011);
  EXPECT_EQ(brush->size, 10) << "the largest listed size stays";
  exec_command(0x9012);
  EXPECT_EQ(brush->size, 5);
  // A size between two entries moves to the next listed one, so 7 goes to 10.
  brush->set_size(7, false);
  exec_command(0x9011);
  EXPECT_EQ(brush->size, 10);
  // Stepping down from below the list must not raise the size to the smallest entry, 1.0.
  brush->set_size(0.5, false);
  exec_command(0x9012);
  EXPECT_EQ(brush->size, 0.5) << "below the smallest listed size";
}

// The size steps show the new size as a circle in the middle of the current canvas view for a
// moment: a 1 to 5 step on a 128 x 64 picture in a 128 x 64 client at 100 % is a radius of 2.5
// around (64, 32), stamped with the step's time.
TEST_F(OptionCommands, SizeStepsFlashTheCircleOnTheCurrentCanvasView) {
  c_paint_app application;
  application.brush_sizes = std::make_unique<TStringList>();
  for (const char* size : {"1.0", "5.0", "10.0"}) application.brush_sizes->Add(size);
  // The application installs its own services; the stand-in answers with the view.
  hook_scope<hook<c_command_services*()>> stand_in{command_services_hook, [this] { return &app; }};
  make(128, 64);
  TBitmap window;
  window.SetSize(128, 64);
  CanvasView view(nullptr, window.Canvas(), pic.get());
  view.Resize(128, 64);
  view.SetView(64, 32, 1, 0);
  app.pic = pic.get();
  app.view = &view;
  fake_clock clock(7000);
  brush->set_size(1, false);
  exec_command(0x9011);
  EXPECT_EQ(brush->size, 5);
  EXPECT_EQ(view.size_circle.flash_time, 7000u);
  EXPECT_EQ(view.size_circle.shown, 1);
  EXPECT_EQ(view.size_circle.last_radius, 2.5);
  EXPECT_EQ(view.size_circle.centre.x, 64);
  EXPECT_EQ(view.size_circle.centre.y, 32);
  // A later time shows that the second step stamps the circle anew instead of keeping the first
  // stamp.
  clock.set(7100);
  exec_command(0x9012);
  EXPECT_EQ(brush->size, 1);
  EXPECT_EQ(view.size_circle.flash_time, 7100u);
  EXPECT_EQ(view.size_circle.last_radius, 0.5);
  view.ShowBrushSizeCircle(1, false);
  app.view = nullptr;
  view.SetPic(nullptr);
}

TEST_F(OptionCommands, DivisionCrop) {
  make(1000, 600);
  app.pic = pic.get();
  // Mode 2 cuts 3 * 125 from the left and right and 2 * 75 from the top and bottom, which leaves
  // 250 x 300.
  exec_command(0x9063);  // 4x4
  EXPECT_EQ(g_canvas_division, 2);
  ASSERT_TRUE(is_command_enabled(0x9060));
  exec_command(0x9060);
  EXPECT_EQ(pic->width, 250);
  EXPECT_EQ(pic->height, 300);
  exec_command(0x9061);
  EXPECT_EQ(g_canvas_division, 0);
  EXPECT_FALSE(is_command_enabled(0x9060));

  // A quarter and two eighths per side come to the same margins here, 250 and 150, so both modes
  // leave 500 x 300.
  const std::pair<int, std::pair<int, int>> modes[] = {{0x9062, {500, 300}}, {0x9064, {500, 300}}};
  for (auto [id, size] : modes) {
    // A crop changes the picture, so each mode starts from a new one.
    make(1000, 600);
    app.pic = pic.get();
    exec_command(id);
    exec_command(0x9060);
    EXPECT_EQ(pic->width, size.first) << std::hex << id;
    EXPECT_EQ(pic->height, size.second) << std::hex << id;
  }
}

TEST_F(OptionCommands, PastedTextSetsTheNamedParametersAndDefaultsTheRest) {
  c_custom_brush fresh;
  // 99 is a value the default must differ from; the last check proves that, or the comparison with
  // the fresh brush would show nothing.
  mgr->set_param(brush, 2, 99);
  // The trailing line break checks that a text copied with its line end still gives the size 30.
  put_clipboard_text("b.n1=30\r\n");
  ASSERT_TRUE(is_command_enabled(0x9092));
  exec_command(0x9092);
  EXPECT_EQ(brush->size, 30);
  EXPECT_EQ(param(2), mgr->get_param(&fresh, 2));
  EXPECT_NE(param(2), 99);
}

TEST_F(OptionCommands, CopyThenPasteLeavesTheBrush) {
  mgr->set_param(brush, 2, 77);
  mgr->set_param(brush, 16, 5);
  brush->set_size(21.5, false);
  exec_command(0x9093);
  const std::string copied = clipboard_text();
  EXPECT_NE(copied.find("b.n1=21.5"), std::string::npos) << copied;
  // Both parameters and the size are moved away from the copied values, so only a working paste
  // can bring them back.
  mgr->set_param(brush, 2, 10);
  mgr->set_param(brush, 16, 1);
  brush->set_size(3, false);
  exec_command(0x9092);
  EXPECT_EQ(param(2), 77);
  EXPECT_EQ(param(16), 5);
  EXPECT_EQ(brush->size, 21.5);
}

TEST_F(OptionCommands, SampleBrushPresets) {
  exec_command(0x8901);
  // Parameters 16 and 45 are where the two samples differ; parameter 2 is the same in both.
  EXPECT_EQ(param(16), 3);
  EXPECT_EQ(param(45), 2);
  EXPECT_EQ(param(2), 133);
  exec_command(0x8902);
  EXPECT_EQ(param(16), 8);
  EXPECT_EQ(param(45), 7);
}

TEST_F(OptionCommands, QualityNeedsStrokeCorrection) {
  mgr->set_param(brush, 34, 0);
  for (int id : {0x9071, 0x9075, 0x907A}) EXPECT_FALSE(is_command_enabled(id));
  mgr->set_param(brush, 34, 1);
  const std::pair<int, double> rows[] = {{0x9071, 1}, {0x9075, 5}, {0x907A, 10}};
  for (auto [id, quality] : rows) {
    ASSERT_TRUE(is_command_enabled(id));
    exec_command(id);
    EXPECT_EQ(param(44), quality);
  }
}

TEST_F(OptionCommands, PressureSwitchesFlip) {
  // Each switch starts from 0 and runs twice, so both directions of the flip are covered.
  for (auto [id, p] : {std::pair{0x90A0, 39}, {0x90A1, 40}, {0x90A2, 41}, {0x90A3, 42}, {0x90B0, 46}}) {
    mgr->set_param(brush, p, 0);
    exec_command(id);
    EXPECT_EQ(param(p), 1) << std::hex << id;
    exec_command(id);
    EXPECT_EQ(param(p), 0) << std::hex << id;
  }
}

TEST_F(OptionCommands, SwitchesAndIntervals) {
  // The fixture restores only the division, so these three globals are saved here and put back at
  // the end.
  const bool eraser = g_line_eraser, touch = g_multi_touch_hand;
  const int minutes = g_auto_save_minutes;
  exec_command(0x9082);
  EXPECT_EQ(g_line_eraser, !eraser);
  exec_command(0x9055);
  EXPECT_EQ(g_multi_touch_hand, !touch);
  exec_command(0x90C2);
  EXPECT_EQ(g_auto_save_minutes, 10);
  exec_command(0x90C4);
  EXPECT_EQ(g_auto_save_minutes, 20);
  g_line_eraser = eraser;
  g_multi_touch_hand = touch;
  g_auto_save_minutes = minutes;
}

TEST_F(OptionCommands, HsvStyleNeedsTheColourManager) {
  const int style = g_hsv_control_style;
  g_hsv_control_style = 1;
  exec_command(0x9013);
  EXPECT_EQ(g_hsv_control_style, 1) << "no colour manager";
  {
    // The colour manager lives only in this block. While it exists the command flips the style
    // from 1 to 0 and back; before it, the same command left the style alone.
    ColorMgr colors;
    exec_command(0x9013);
    EXPECT_EQ(g_hsv_control_style, 0);
    exec_command(0x9013);
    EXPECT_EQ(g_hsv_control_style, 1);
  }
  g_hsv_control_style = style;
}

#if defined(__SSE2__)
// Built only where the compiler targets SSE2, so the processor running it can be expected to have
// it and the second command must be enabled.
TEST_F(OptionCommands, SimdModes) {
  const int level = g_simd_level;
  exec_command(0x90E0);
  EXPECT_EQ(g_simd_level, 0);
  ASSERT_TRUE(is_command_enabled(0x90E4));
  exec_command(0x90E4);
  EXPECT_EQ(g_simd_level, 4);
  g_simd_level = level;
}
#endif

TEST_F(OptionCommands, LinkedChannelsNeedTheLink) {
  ColorMgr colors;
  for (int id : {0x9052, 0x9053, 0x9054}) EXPECT_FALSE(is_command_enabled(id));
  // Turns the main link on, which is what enables the three channel commands.
  exec_command(0x9051);
  ASSERT_TRUE(colors.linked);
  const bool hue = colors.hue_link;
  ASSERT_TRUE(is_command_enabled(0x9052));
  exec_command(0x9052);
  EXPECT_EQ(colors.hue_link, !hue);
}

TEST_F(OptionCommands, LayerEyedroppersNeedAView) {
  enter(cmdtest::plain);
  exec_command(0x9029);
  exec_command(0x9019);
  // With the view gone the third command must add nothing, so the list below holds two calls.
  app.view = nullptr;
  exec_command(0x9029);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"layer_eyedropper", "layer_eyedropper back"}));
}

TEST_F(OptionCommands, DeletingTheGuidesGoesToTheCurrentView) {
  // Without a picture the command must not reach the services at all.
  exec_command(0x9085);
  EXPECT_TRUE(app.calls.empty());
  enter(cmdtest::plain);
  exec_command(0x9085);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"clear_koma_guides"}));
}

TEST_F(OptionCommands, BrushFileSaveThatFailsSaysSo) {
  // The folder does not exist, so opening the file for writing fails after the dialog has
  // answered.
  app.brush_file = "/nonexistent-folder/x/brush.qvb";
  exec_command(0x9090);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"choose_brush_file save", "save_failed_message"}));
}

TEST_F(OptionCommands, BrushFileRoundTrip) {
  // The environment variable must be set to a writable folder before the tests run.
  const std::string path = std::string(std::getenv("QUORVALIN_HOME")) + "/one.qvb";
  app.brush_file = path;
  mgr->set_param(brush, 2, 61);
  exec_command(0x9090);
  mgr->set_param(brush, 2, 200);
  exec_command(0x9091);
  EXPECT_EQ(param(2), 61);
  // No failure message among the calls shows that both the save and the load went through.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"choose_brush_file save", "choose_brush_file open"}));
  // A cancelled dialog changes nothing.
  app.brush_file = "";
  mgr->set_param(brush, 2, 200);
  exec_command(0x9091);
  EXPECT_EQ(param(2), 200);
}

}  // namespace
