// A pending multi-click path and the brush sub-mode commands: whichever way the sub-mode
// changes, through the dispatcher (the shortcuts Shift+F, Shift+C) or set directly as the tool
// options do, the pending path is committed first, painted with the brush.

#include <gtest/gtest.h>

#include <memory>

#include "brush/engine/engine_test_fixture.h"
#include "brush/settings/brush_params.h"
#include "brush/types/brush_type.h"
#include "commands/command_dispatch.h"
#include "commands/command_test_fixture.h"
#include "document/app_services.h"
#include "document/path.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"

using namespace paint;

namespace paint {
class c_tool_data;
}

namespace subtest {
paint::c_tool_data* make_brush_tool_data(int brush_mode);
void delete_tool_data(paint::c_tool_data* data);
void set_brush_mode(paint::c_tool_data* data, int mode);
int brush_mode(const paint::c_tool_data* data);
}  // namespace subtest

namespace {

// Counts the curve pieces the commit draws; paints nothing.
struct piece_counter : c_brush_type {
  explicit piece_counter(int id) { type_id = id; }
  int pieces = 0;
  void render(c_paper*, double, double, double, dab_colour) override {}
  bool draw_segment(double, double, double, double, double, double, double, double) override {
    ++pieces;
    return true;
  }
};

// The brush tool in the polyline sub-mode on a headless view of the current picture, with the
// command services of a stand-in application.
struct SubModeCommands : enginetest::fixture {
  cmdtest::fake_app app;
  hook_scope<hook<c_command_services*()>> services{command_services_hook, [this] { return &app; }};
  piece_counter* counter = nullptr;
  c_tool_data* data = nullptr;
  std::unique_ptr<CanvasView> view;
  hook_scope<decltype(get_current_pic_view)> current{get_current_pic_view, [this] { return view.get(); }};

  SubModeCommands() {
    make(128, 128);
    counter = new piece_counter(77);
    counter->engine = engine.get();
    engine->registry.insert(0, counter);
    brush->slots[bp_type].set(77);
    data = subtest::make_brush_tool_data(3);
    view = std::make_unique<CanvasView>(nullptr, nullptr, pic.get());
    view->center_x = view->center_y = 0;
    app.pic = pic.get();
    app.view = view.get();
  }
  ~SubModeCommands() override {
    c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
    subtest::delete_tool_data(data);
  }
  c_ctools* tools() const { return view->tools; }
  void pending_polyline() {
    tools()->polyline_down(10, 10);
    tools()->polyline_down(50, 10);
    tools()->polyline_down(50, 50);
    ASSERT_EQ(pic->command_scope, &tools()->curve_command);
  }
};

TEST_F(SubModeCommands, ASubModeCommandCommitsThePendingPath) {
  // Shift+F to freehand, Shift+C to curve, and the polyline command in its own sub-mode: each
  // runs under the dispatcher's current command, which brings no pending path of its own.
  const struct {
    int id;
    int mode_after;
  } cases[] = {{0x8CA1, 1}, {0x8CA4, 4}, {0x8CA3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    subtest::set_brush_mode(data, 3);
    counter->pieces = 0;
    pending_polyline();
    exec_command(c.id);
    EXPECT_EQ(subtest::brush_mode(data), c.mode_after);
    EXPECT_GT(counter->pieces, 0) << "painted";
    EXPECT_EQ(pic->tool_sub_path, nullptr);
    EXPECT_EQ(pic->command_scope, nullptr);
    EXPECT_EQ(pic->current_command, 0);
  }
  // The next curve click starts a path of its own.
  tools()->curve_down(100, 100);
  ASSERT_NE(pic->tool_sub_path, nullptr);
  EXPECT_EQ(pic->tool_sub_path->items.size(), 1);
  EXPECT_EQ(pic->command_scope, &tools()->curve_command);
}

TEST_F(SubModeCommands, ASubModeSetWithoutACommandCommitsOnlyWhenItChanges) {
  pending_polyline();
  subtest::set_brush_mode(data, 3);  // no change: still pending
  EXPECT_EQ(counter->pieces, 0);
  EXPECT_EQ(pic->command_scope, &tools()->curve_command);
  ASSERT_NE(pic->tool_sub_path, nullptr);
  subtest::set_brush_mode(data, 4);
  EXPECT_GT(counter->pieces, 0);
  EXPECT_EQ(pic->tool_sub_path, nullptr);
  EXPECT_EQ(pic->command_scope, nullptr);
}

}  // namespace
