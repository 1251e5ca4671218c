// What the application installs for its views: the cursor mapped into a control, the view-change
// notice, and the held left button of the active view that holds commands back.

#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "commands/command_dispatch.h"
#include "commands/command_services.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "document/app_services.h"
#include "platform/gui/controls.h"
#include "platform/gui/forms.h"
#include "platform/input_state.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "view/view_services.h"
#include "view/zoom_steps.h"

namespace paint {
namespace {

struct AppViewHooks : ::testing::Test {
  TileMgr pool;
  hook_scope<decltype(get_tile_mgr)> pool_scope{get_tile_mgr, [this] { return &pool; }};
};

TEST_F(AppViewHooks, CursorIsMappedIntoTheControl) {
  EXPECT_EQ(cursor_client_pos(nullptr).x, 0);
  c_paint_app app;
  hook_scope<decltype(cursor_pos_hook)> cursor{cursor_pos_hook, [] { return POINT{500, 400}; }};
  TForm* form = create_object<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  auto* control = new TCustomControl(form);
  control->SetParent(form);
  control->SetBounds(0, 0, 100, 100);
  const TPoint origin = control->ClientToScreen(TPoint(0, 0));
  const Pos2d p = cursor_client_pos(control);
  EXPECT_EQ(p.x, 500 - origin.x);
  EXPECT_EQ(p.y, 400 - origin.y);
  EXPECT_EQ(cursor_client_pos(nullptr).x, 0);
  form->Free();
}

TEST_F(AppViewHooks, EachZoomStepTellsTheApplicationOnce) {
  c_paint_app app;
  std::unique_ptr<TStringList> steps = load_zoom_steps();
  hook_scope<decltype(get_zoom_steps)> zooms{get_zoom_steps, [&] { return steps.get(); }};
  Pic pic(&pool, 64, 64);
  c_pic_view view(nullptr, nullptr, &pic);
  view.Resize(64, 64);
  const int before = app.view_change_count;
  view.ZoomIn();
  EXPECT_EQ(app.view_change_count, before + 1);
  view.ZoomOut();
  EXPECT_EQ(app.view_change_count, before + 2);
  view.SetPic(nullptr);
}

TEST_F(AppViewHooks, CommandsWaitWhileTheActiveViewHoldsTheLeftButton) {
  c_paint_app app;
  EXPECT_FALSE(command_services().is_active_view_left_down());
  Pic pic(&pool, 64, 64);
  auto view = std::make_unique<c_view>(&pic);
  app.set_active_view(view.get());
  EXPECT_EQ(view_picture(view.get()), &pic);
  EXPECT_EQ(view_canvas(view.get()), view->view);
  EXPECT_FALSE(command_services().is_active_view_left_down());
  EXPECT_TRUE(is_command_enabled(0x8501));
  view->view->MouseDown(0, 0, 10, 10);
  EXPECT_TRUE(command_services().is_active_view_left_down());
  EXPECT_FALSE(is_command_enabled(0x8501));  // new layer waits for the release
  view->view->MouseUp(0, 0, 10, 10);
  EXPECT_FALSE(command_services().is_active_view_left_down());
  EXPECT_TRUE(is_command_enabled(0x8501));
  app.set_active_view(nullptr);
  view->view->SetPic(nullptr);
  view.reset();
}

}  // namespace
}  // namespace paint
