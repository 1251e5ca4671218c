// How the application and its views reach each other: the cursor mapped into a control, the
// view-change notice, the held left button of the active view that holds commands back, the
// canvas's layer menu, what painting reads of the active view (its turn, mirror, zoom, symmetry
// centre and mirror axis), and the idle pass's redraw and pen proximity of the active view.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app.h"
#include "app/app_view_test_support.h"
#include "app/idle_loop.h"
#include "brush/engine/engine_test_fixture.h"
#include "brush/settings/brush_params.h"
#include "commands/command_dispatch.h"
#include "commands/command_services.h"
#include "document/layer_list.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "foundation/config_globals.h"
#include "document/tiles/pool_scope.h"
#include "document/tiles/tile_mgr.h"
#include "document/app_services.h"
#include "platform/gui/application.h"
#include "platform/gui/controls.h"
#include "platform/gui/menus.h"
#include "platform/gui/forms.h"
#include "platform/input_state.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "view/view_services.h"
#include "view/view_window.h"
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

// Ctrl+right-click on the canvas lists the layers under the pointer; the application shows them
// as its layer menu, and the chosen one becomes current.
TEST_F(AppViewHooks, TheCanvasLayerMenuIsTheApplicationsPopup) {
  c_paint_app app;
  Pic picture(&pool, 64, 64);
  Pic* pic = &picture;
  Layer* first = pic->layers->new_layer(0);
  Layer* second = pic->layers->new_layer(1);
  pic->SetCurrentLayer(second);
  app.pictures.push_back(pic);
  std::vector<AnsiString> captions;
  hook_scope<decltype(popup_menu_hook)> popup{popup_menu_hook, [&](TPopupMenu& menu, int x, int y) {
                                                EXPECT_EQ(x, 30);
                                                EXPECT_EQ(y, 40);
                                                for (int i = 0; i < menu.Items()->Count(); ++i)
                                                  captions.push_back(menu.Items()->Items(i)->Caption());
                                                return menu.Items()->Items(0);
                                              }};
  show_layer_menu(nullptr, std::vector<Layer*>{first}, 30, 40);
  Application->ProcessMessages();
  EXPECT_EQ(captions, std::vector<AnsiString>{first->name});
  EXPECT_EQ(pic->GetCurrentLayer(), first);
  app.pictures.remove(pic);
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

// The brush engine's view state is the active document view's: its angle, horizontal mirror and
// zoom, its rotational-symmetry centre and its mirror axis; without an active view no turn, no
// mirror, zoom 1 and zeros.
TEST_F(AppViewHooks, PaintingReadsTheActiveViewsStateForSymmetry) {
  c_paint_app app;
  Pic pic(&pool, 200, 100);
  {
    const paint_view_state none = get_paint_view_state(&pic);
    EXPECT_EQ(none.angle, 0);
    EXPECT_FALSE(none.h_mirror);
    EXPECT_EQ(none.zoom, 1);
    EXPECT_EQ(none.symmetry_centre.x, 0);
    EXPECT_EQ(none.symmetry_centre.y, 0);
    EXPECT_EQ(none.mirror_point.x, 0);
    EXPECT_EQ(none.mirror_angle, 0);
  }
  auto view = std::make_unique<c_view>(&pic);
  app.set_active_view(view.get());
  CanvasView* canvas = view->view;
  canvas->Resize(100, 80);
  canvas->SetView(100, 50, 2, 0.5);
  canvas->SetHMirror(1);
  canvas->rot_symmetry_center = Pos2d(60, 40);
  canvas->mirror_mode.axis = Pos2d(120, 7);
  canvas->mirror_mode.angle = 0.25;
  const paint_view_state s = get_paint_view_state(&pic);
  EXPECT_EQ(s.angle, 0.5);
  EXPECT_TRUE(s.h_mirror);
  EXPECT_EQ(s.zoom, 2);
  EXPECT_EQ(s.symmetry_centre.x, 60);
  EXPECT_EQ(s.symmetry_centre.y, 40);
  EXPECT_EQ(s.mirror_point.x, 120);
  EXPECT_EQ(s.mirror_point.y, 7);
  EXPECT_EQ(s.mirror_angle, 0.25);
  app.set_active_view(nullptr);
  canvas->SetPic(nullptr);
  view.reset();
}

// Mirror and rotational-symmetry drawing place their copies about the active view's axis and
// centre, not about the picture's middle: one dab of a hard 8-pixel square at (42, 30) on a
// 200 x 100 picture.
struct AppSymmetricDrawing : enginetest::fixture {
  void SetUp() override {
    make(200, 100);
    brush->slots[bp_type].set(1);
    brush->set_size(8, false);
    brush->set_aa(false, false);
    brush->prs_bits = 0;
    brush->slots[bp_opacity].set(256);
    brush->slots[bp_spacing].set(64);
    brush->slots[bp_curve_interp].set(0);
  }
  void TearDown() override {
    g_brush_symmetry = false;
    g_brush_rot_symmetry = 1;
  }
  // A stroke from (40, 30) to (43, 30): its one dab at (42, 30) and whatever copies symmetry adds.
  void one_dab() {
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(40, 30, 4096, 0);
    engine->StrokeMove(43, 30, 4096, 10);
    engine->StrokeEnd(73, 60, 4096, 20);
    engine->EndPaint();
  }
  bool painted(int x, int y) { return pictest::layer_pixel(layer, x, y)[3] != 0; }
};

TEST_F(AppSymmetricDrawing, CopiesGoAboutTheActiveViewsAxisAndCentre) {
  c_paint_app app;
  auto view = std::make_unique<c_view>(pic.get());
  app.set_active_view(view.get());
  view->view->mirror_mode.axis = Pos2d(120, 0);  // a vertical axis at x = 120
  view->view->mirror_mode.angle = 0;
  view->view->rot_symmetry_center = Pos2d(60, 40);
  struct row {
    int rot;
    bool mirror;
    int copy_x, copy_y;  // where the copy of the dab at (42, 30) lands
    int middle_x, middle_y;  // where it would land about the picture's middle (100, 50)
  } rows[] = {
      {1, true, 198, 30, 158, 30},  // mirrored across x = 120
      {2, false, 78, 50, 158, 70},  // half a turn about (60, 40)
  };
  for (const row& r : rows) {
    g_brush_symmetry = r.mirror;
    g_brush_rot_symmetry = r.rot;
    one_dab();
    EXPECT_TRUE(painted(42, 30)) << r.rot;
    EXPECT_TRUE(painted(r.copy_x, r.copy_y)) << r.rot;
    EXPECT_FALSE(painted(r.middle_x, r.middle_y)) << r.rot;
    ASSERT_GE(pic->Undo(), 0);
    EXPECT_FALSE(painted(42, 30)) << r.rot;
  }
  app.set_active_view(nullptr);
  view->view->SetPic(nullptr);
  view.reset();
}

// The view menu's commands and their states reach the active document view's canvas; without an
// active view only the vanishing-point slots are enabled.
TEST_F(AppViewHooks, ViewCommandsRunOnTheActiveCanvasView) {
  c_paint_app app;
  std::unique_ptr<TStringList> steps = load_zoom_steps();
  hook_scope<decltype(get_zoom_steps)> zooms{get_zoom_steps, [&] { return steps.get(); }};
  EXPECT_FALSE(is_command_enabled(0x8B12));
  EXPECT_TRUE(is_command_enabled(0x8B61));
  Pic pic(&pool, 64, 64);
  auto view = std::make_unique<c_view>(&pic);
  app.set_active_view(view.get());
  view->view->Resize(64, 64);
  view->view->SetView(32, 32, 1, 0);
  EXPECT_TRUE(is_command_enabled(0x8B12));
  EXPECT_FALSE(is_command_enabled(0x8B14));
  exec_command(0x8B12);
  EXPECT_GT(view->view->zoom, 1);
  EXPECT_TRUE(is_command_enabled(0x8B14));
  exec_command(0x8B14);
  EXPECT_EQ(view->view->zoom, 1);
  app.set_active_view(nullptr);
  view->view->SetPic(nullptr);
  view.reset();
}

TEST_F(AppWithAView, TheIdlePassRedrawsTheActiveView) {
  ASSERT_NE(canvas, nullptr);
  int blits = 0;
  hook_scope<decltype(view_window_blit)> count{view_window_blit,
                                               [&](c_pic_view* v, const c_dib24*, int, int, int, int, HDC) {
                                                 if (v == canvas) ++blits;
                                               }};
  canvas->InvalidateAll();
  bool done = true;
  app.idle(done);
  EXPECT_GT(blits, 0);
}

TEST_F(AppWithAView, ThePenNearTheActiveViewIsTheIdlePasssPenNear) {
  ASSERT_NE(canvas, nullptr);
  EXPECT_FALSE(idle_hooks().pen_near());
  canvas->pen_near = 1;
  EXPECT_TRUE(idle_hooks().pen_near());
  app.set_active_view(nullptr);
  EXPECT_FALSE(idle_hooks().pen_near());
}

}  // namespace
}  // namespace paint
