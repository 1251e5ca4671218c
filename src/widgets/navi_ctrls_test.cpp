// The navigator and view controls: the zoom and rotation sliders against an active canvas view,
// the rows' layout, the 100 % button with the slider following, the navigator control following
// the active document window and letting go of a closed one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "view/view_commands.h"
#include "document/app_services.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "platform/hook.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/navi_view.h"
#include "view/sub_view.h"
#include "widgets/navi_ctrls.h"

namespace {

struct view_controls : ::testing::Test {
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 4000, 3000};
  std::unique_ptr<paint::CanvasView> view;
  paint::c_pic_view* active = nullptr;
  hook_scope<decltype(paint::get_current_pic_view)> current{paint::get_current_pic_view,
                                                            [this]() -> paint::PicView* { return active; }};
  // The application installs its own active view; the test's goes over it.
  using active_scope = hook_scope<decltype(paint::get_current_pic_view)>;
  active_scope over_app() {
    return active_scope{paint::get_current_pic_view, [this]() -> paint::PicView* { return active; }};
  }
  view_controls() {
    view = std::make_unique<paint::CanvasView>(nullptr, nullptr, &pic);
    view->Resize(800, 600);
    view->SetView(2000, 1500, 1, 0);
  }
  ~view_controls() override {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
};

TEST_F(view_controls, ZoomSliderIsExponentialAndShowsPercent) {
  TNaviScaleSlider slider(nullptr);
  slider.SetBounds(0, 0, 110, 20);
  slider.Resized();
  struct row {
    int x;
    double zoom;
    const char* shown;
  };
  const row rows[] = {{5, 0.0625, "6.2"}, {55, 0.8892, "88.9"}, {105, 16, "1600"}};
  for (const row& r : rows) {
    const double v = slider.ValueAtX(r.x);
    EXPECT_NEAR(v, r.zoom, 0.00005) << r.x;
    EXPECT_EQ(slider.ValueText(v), AnsiString(r.shown)) << r.x;
  }
}

TEST_F(view_controls, SlidersSetTheActiveViewAndAreDisabledWithoutOne) {
  TNaviScaleSlider zoom(nullptr);
  TNaviRotSlider rotation(nullptr);
  zoom.IdleUpdate();
  rotation.IdleUpdate();
  EXPECT_FALSE(zoom.Enabled());
  EXPECT_FALSE(rotation.Enabled());
  rotation.value = 300;
  rotation.Changed();  // no view: nothing
  EXPECT_EQ(view->GetAngleTenths(), 0);

  active = view.get();
  zoom.IdleUpdate();
  rotation.IdleUpdate();
  EXPECT_TRUE(zoom.Enabled());
  EXPECT_TRUE(rotation.Enabled());
  rotation.value = 300;
  rotation.Changed();
  EXPECT_EQ(view->GetAngleTenths(), -300);
  EXPECT_EQ(rotation.value, 300);
  // A script may turn the view by any finite angle; one further than the view keeps leaves it
  // unturned, and so says the slider, whatever the view's tenths count saturated to.
  view->SetAngle(-1e300, true);
  rotation.listener.OnViewChanged();
  EXPECT_EQ(rotation.value, 0);
  view->SetAngle(1e300, true);
  rotation.listener.OnViewChanged();
  EXPECT_EQ(rotation.value, 0);
  zoom.value = 2.5;
  zoom.Changed();
  EXPECT_DOUBLE_EQ(view->zoom, 2.5);
  EXPECT_DOUBLE_EQ(zoom.value, 2.5);
}

// The rotation readout: degrees with one decimal within one turn, -179.9 to 180, never "-0".
TEST_F(view_controls, TheRotationReadoutShowsTheAngleWithinOneTurn) {
  active = view.get();
  TNaviRotSlider rotation(nullptr);
  const struct {
    int tenths;  // the view's angle
    const char* shown;
  } rows[] = {
      {0, "0"},        {-99, "9.9"},   {99, "-9.9"},   {3501, "9.9"},  {-3501, "-9.9"},
      {1800, "180"},   {-1800, "180"}, {1801, "179.9"}, {-1801, "-179.9"}, {3600, "0"},
      {-7200, "0"},    {450, "-45"},   {2, "0"},  // within half a degree the view is not turned
  };
  for (const auto& r : rows) {
    view->SetAngleTenths(r.tenths);
    rotation.listener.OnViewChanged();
    EXPECT_EQ(rotation.ValueText(rotation.value), AnsiString(r.shown)) << r.tenths;
  }
  // Set from the slider, the view takes the negated tenths and the readout what the view holds.
  rotation.value = 3501;
  rotation.Changed();
  EXPECT_EQ(view->GetAngleTenths(), -3501);
  EXPECT_EQ(rotation.ValueText(rotation.value), AnsiString("-9.9"));
}

TEST_F(view_controls, RowsLayTheSliderAndThreeButtons) {
  paint::TNaviScaleCtrl zoom_row(nullptr);
  paint::TNaviRotCtrl rotation_row(nullptr);
  for (paint::TNaviRowCtrl* row : {static_cast<paint::TNaviRowCtrl*>(&zoom_row), static_cast<paint::TNaviRowCtrl*>(&rotation_row)}) {
    row->SetLayoutWidth(200);
    EXPECT_EQ(row->Width(), 200);
    EXPECT_EQ(row->Height(), 20);
    EXPECT_EQ(row->slider->Left(), 0);
    EXPECT_EQ(row->slider->Width(), 140);
    EXPECT_EQ(row->slider->Height(), 20);
    const int xs[3] = {142, 158, 178};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(row->buttons[i]->Left(), xs[i]);
      EXPECT_EQ(row->buttons[i]->Top(), 4);
      EXPECT_EQ(row->buttons[i]->Width(), 16);
    }
  }
  EXPECT_EQ(zoom_row.buttons[0]->command_id, paint::cmd_view_zoom_out);
  EXPECT_EQ(zoom_row.buttons[1]->command_id, paint::cmd_view_zoom_in);
  EXPECT_EQ(zoom_row.buttons[2]->command_id, 0x8B14);
  EXPECT_EQ(rotation_row.buttons[0]->command_id, 0x8B41);
  EXPECT_EQ(rotation_row.buttons[1]->command_id, 0x8B40);
  EXPECT_EQ(rotation_row.buttons[2]->command_id, 0x8B17);
}

// The view block of command dispatch reaching the test's view as the active window's.
struct view_command_services : paint::c_command_services {
  paint::CanvasView* view = nullptr;
  std::vector<int> run;
  void exec_view_command(int id) override {
    run.push_back(id);
    paint::exec_view_command(view, id);
  }
  bool is_view_command_enabled(int id) override { return paint::is_view_command_enabled(view, id); }
};

TEST_F(view_controls, ActualSizeButtonRunsItsCommandAndTheSliderFollows) {
  paint::c_paint_app app;
  active_scope current_over_app = over_app();
  view_command_services services;
  services.view = view.get();
  hook_scope<decltype(paint::command_services_hook)> commands{paint::command_services_hook,
                                                              [&]() -> paint::c_command_services* { return &services; }};
  active = view.get();
  paint::TNaviScaleCtrl row(nullptr);
  view->SetZoom(0.5);
  EXPECT_DOUBLE_EQ(row.scale->value, 0.5) << "the slider hears of view changes";
  row.buttons[2]->Click();
  EXPECT_EQ(services.run, std::vector<int>{0x8B14});
  EXPECT_DOUBLE_EQ(view->zoom, 1);
  EXPECT_DOUBLE_EQ(row.scale->value, 1);
}

// Document windows stood in by two light views of the same and of another picture.
struct navigator_ctrl : view_controls {
  paint::Pic other{&pools.mgr, 100, 100};
  std::unique_ptr<paint::CanvasView> second;
  paint::c_view* const window_a = reinterpret_cast<paint::c_view*>(0x10);
  paint::c_view* const window_b = reinterpret_cast<paint::c_view*>(0x20);
  paint::c_view* const window_c = reinterpret_cast<paint::c_view*>(0x30);
  std::unique_ptr<paint::CanvasView> third;
  hook_scope<decltype(paint::view_canvas)> canvases{paint::view_canvas, [this](paint::c_view* v) -> paint::PicView* {
                                                      return v == window_a ? view.get() : v == window_b ? second.get() : third.get();
                                                    }};
  hook_scope<decltype(paint::view_picture)> pictures{paint::view_picture, [this](paint::c_view* v) -> paint::CPicture* {
                                                       return v == window_c ? &other : &pic;
                                                     }};
  navigator_ctrl() {
    second = std::make_unique<paint::CanvasView>(nullptr, nullptr, &pic);
    second->Resize(400, 300);
    third = std::make_unique<paint::CanvasView>(nullptr, nullptr, &other);
    third->Resize(400, 300);
  }
  ~navigator_ctrl() override {
    for (auto* v : {second.get(), third.get()}) delete v->tablet;
  }
};

TEST_F(navigator_ctrl, FollowsTheActiveWindowAndLetsGoOfAClosedOne) {
  paint::c_paint_app app;
  active_scope current_over_app = over_app();
  active = view.get();
  auto navi = std::make_unique<TNaviCtrl>(nullptr);
  navi->SetBounds(0, 0, 200, 150);
  navi->Resized();
  ASSERT_EQ(app.navi_ctrls.size(), 1);
  EXPECT_EQ(navi->view->main_view, view.get());
  EXPECT_EQ(navi->view->pic, &pic);
  EXPECT_DOUBLE_EQ(navi->view->zoom, 0.05);

  navi->SetView(window_b);  // the same picture: only the frame moves
  EXPECT_EQ(navi->view->main_view, second.get());
  EXPECT_DOUBLE_EQ(navi->view->zoom, 0.05);
  navi->SetView(window_c);  // another picture: fitted whole
  EXPECT_EQ(navi->view->pic, &other);
  EXPECT_DOUBLE_EQ(navi->view->zoom, 1.5);

  // The application attaches it to the window made active, and redraws its frame when that
  // window's view changes.
  app.set_active_view(window_a);
  EXPECT_EQ(navi->view->main_view, view.get());
  EXPECT_EQ(navi->view->pic, &pic);
  view->SetView(1000, 1500, 1, 0);  // the frame's left edge: picture x 1000 - 400 = 600, navigator 30
  EXPECT_DOUBLE_EQ(navi->view->frame_corners[0].x, 30);
  app.set_active_view(window_c);

  // Closing the followed window detaches the navigator before the view goes.
  app.views.push_back(window_c);
  app.pictures.push_back(&other);
  app.close_view(window_c);
  EXPECT_EQ(navi->view->main_view, nullptr);
  EXPECT_EQ(navi->view->pic, nullptr);
  navi->LeftDown(100, 75, 0);  // detached: nothing
  navi->LeftUp(100, 75, 0);
  app.dead_views.clear();
  app.dead_pictures.clear();
  app.pictures.clear();

  navi.reset();
  EXPECT_TRUE(app.navi_ctrls.empty());
}

// A view made active may have changed before it was (a picture opened again gets its view at
// 100 % before that view is active): the readouts show it as it is when it becomes active.
TEST_F(navigator_ctrl, TheReadoutsShowTheViewMadeActiveAsItIsThen) {
  paint::c_paint_app app;
  paint::TNaviScaleCtrl zoom_row(nullptr);
  paint::TNaviRotCtrl rotation_row(nullptr);
  auto zoom_text = [&] { return zoom_row.scale->ValueText(zoom_row.scale->value); };
  auto angle_text = [&] { return rotation_row.rotation->ValueText(rotation_row.rotation->value); };
  app.set_active_view(window_a);
  view->SetZoom(0.8212);
  view->SetAngleTenths(300);
  EXPECT_EQ(zoom_text(), AnsiString("82.1"));
  EXPECT_EQ(angle_text(), AnsiString("-30"));
  third->SetView(50, 50, 1, -0.17279);  // -9.9 degrees and a little: -99 tenths
  EXPECT_EQ(zoom_text(), AnsiString("82.1")) << "the active view's";
  app.set_active_view(window_c);
  EXPECT_EQ(zoom_text(), AnsiString("100"));
  EXPECT_EQ(angle_text(), AnsiString("9.9"));
  app.set_active_view(window_a);
  EXPECT_EQ(zoom_text(), AnsiString("82.1"));
  EXPECT_EQ(angle_text(), AnsiString("-30"));
}

TEST_F(navigator_ctrl, SubViewsAttachWithTheirHooksAndLetGoOfAClosedWindow) {
  struct counting_view : paint::c_sub_view {
    using paint::c_sub_view::c_sub_view;
    std::string calls;
    void on_attach_start() override { calls += "start "; }
    void on_attach() override { calls += "attach "; }
    void on_attach_end() override { calls += "end "; }
  };
  paint::c_paint_app app;
  TSubViewCtrl ctrl(nullptr);
  auto* sub = new counting_view(&ctrl, ctrl.Canvas(), nullptr);
  ctrl.view.reset(sub);
  ASSERT_EQ(app.sub_view_ctrls.size(), 1);
  ctrl.SetView(window_a);
  EXPECT_EQ(sub->calls, "attach ");
  EXPECT_EQ(sub->pic, &pic);
  ctrl.SetView(window_a);  // already followed: nothing
  ctrl.SetView(window_b);
  EXPECT_EQ(sub->calls, "attach start attach end ");
  EXPECT_EQ(sub->followed_view, second.get());
  app.views.push_back(window_b);
  app.close_view(window_b);
  EXPECT_EQ(sub->followed_view, nullptr);
  EXPECT_EQ(sub->pic, nullptr);
  app.dead_views.clear();
}

}  // namespace
