// Closing one of two views of a picture: the companion link and the pending multi-click path
// that pointed into the closed view leave with it, through the application's close and the idle
// pass that deletes the view.

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/quorvalin_form.h"
#include "app/window_test_support.h"
#include "document/path.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "platform/gui/dialogs/message_box.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace paint {
namespace {

class ViewClose : public ::testing::Test {
 protected:
  ViewClose() {
    g_doc_window_menu = true;
    layout_.set_int("main_form[0].start", -1);
  }
  ~ViewClose() override {
    delete_views_and_windows(app);
    g_doc_window_menu = menu_setting_;
  }

  const bool menu_setting_ = g_doc_window_menu;
  tile_pools_scope pools;
  c_paint_app app;
  c_config_file layout_{701};
  hook_scope<decltype(layout_config_hook)> layout_scope_{layout_config_hook, [this] { return &layout_; }};
  hook_scope<decltype(message_box_hook)> box_{message_box_hook,
                                              [](const AnsiString&, const AnsiString&, UINT) { return IDNO; }};
};

TEST_F(ViewClose, AClosedViewLeavesNoLinkAndNoPendingPathBehind) {
  create_main_form(0);
  Pic* pic = app.new_picture(64, 64, 72, "");
  ASSERT_NE(pic, nullptr);
  c_view* kept = get_active_view();
  app.show_picture(pic);
  c_view* closed = get_active_view();
  ASSERT_NE(closed, kept);
  // The kept view mirrors the one that will close, which has a curve pending.
  LinkMirrorView(kept->view, closed->view);
  c_ctools* tools = closed->view->tools;
  tools->curve_down(10, 10);
  tools->curve_down(40, 20);
  ASSERT_EQ(pic->command_scope, &tools->curve_command);

  app.close_view(closed);
  EXPECT_EQ(kept->view->linked_view, nullptr) << "unlinked when closed";
  bool done = true;
  app.idle(done);  // deletes the closed view
  ASSERT_TRUE(app.dead_views.empty());
  ASSERT_EQ(app.views.size(), 1);
  int budget = 1000;
  kept->idle(budget, done);

  // The path is the kept view's now, and a new line there ends it.
  EXPECT_EQ(pic->command_scope, &kept->view->tools->curve_command);
  ASSERT_NE(pic->tool_sub_path, nullptr);
  kept->view->tools->line_down(30, 30);
  EXPECT_EQ(pic->current_command, 0x8CA2);
  kept->view->tools->line_up(50, 30);
  EXPECT_EQ(pic->tool_sub_path, nullptr);
  EXPECT_EQ(pic->command_scope, nullptr);
}

}  // namespace
}  // namespace paint
