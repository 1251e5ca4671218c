// The layer view following a main view, its redraw on a layer switch, the mirror switch, and the
// active-view accessors.

#include <gtest/gtest.h>

#include <memory>

#include "document/app_services.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/hook.h"
#include "view/canvas_view.h"
#include "view/sub_view.h"
#include "view/view_window.h"

namespace {

using paint::Pos2d;

// The pools precede the picture built on them, and the bitmaps and the picture precede the views
// that use them, so destruction runs in the safe direction.
struct layer_view : ::testing::Test {
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 1600, 1200};
  TBitmap main_bitmap, sub_bitmap;
  std::unique_ptr<paint::CanvasView> main;
  std::unique_ptr<paint::c_layer_view> sub;
  int sub_blits = 0;
  hook_scope<decltype(paint::view_window_blit)> blits{
      paint::view_window_blit, [this](paint::c_pic_view* v, const c_dib24*, int, int, int, int, HDC) {
        // Both views draw through this one hook, so blits are told apart by the view; only those
        // of the layer view count.
        if (v == sub.get()) ++sub_blits;
      }};

  layer_view() {
    main_bitmap.SetSize(800, 600);
    sub_bitmap.SetSize(200, 150);
    main = std::make_unique<paint::CanvasView>(nullptr, main_bitmap.Canvas(), &pic);
    main->Resize(800, 600);
    main->SetView(700, 500, 1, 0.5);
    sub = std::make_unique<paint::c_layer_view>(nullptr, sub_bitmap.Canvas(), &pic);
    sub->followed_view = main.get();
  }
  ~layer_view() override {
    // The layer view goes first because it points at the main view.
    sub.reset();
    main.reset();
    // The switch is a global and would otherwise carry a mirror over into the next test.
    g_setting_30581 = false;
  }
  void idle() {
    // idle takes both by reference, so every pass starts with fresh values.
    int budget = 1000;
    bool done = true;
    sub->idle(budget, done);
  }
};

TEST_F(layer_view, FollowsAtTheZoomOfTheAreaRatioOnlyWithAHeight) {
  EXPECT_EQ(sub->paper_mode, 1);
  sub->Resize(200, 0);
  // With a client height of 0 the following step is skipped, so the view keeps zoom 1 and the
  // centre of the 1600 x 1200 picture.
  idle();
  EXPECT_DOUBLE_EQ(sub->zoom, 1);  // not followed
  EXPECT_DOUBLE_EQ(sub->center_x, 800);
  sub->Resize(200, 150);
  idle();
  EXPECT_DOUBLE_EQ(sub->zoom, 0.25);  // sqrt(30000 / 480000)
  EXPECT_DOUBLE_EQ(sub->center_x, 700);
  EXPECT_DOUBLE_EQ(sub->center_y, 500);
  EXPECT_DOUBLE_EQ(sub->angle, 0.5);
  // The remembered zoom is the scaled one, not the main view's 1.
  EXPECT_DOUBLE_EQ(sub->seen_zoom, 0.25);
}

TEST_F(layer_view, ALayerSwitchRedrawsOnceAndSwitchingBackAgain) {
  sub->Resize(200, 150);
  paint::Layer* first = pic.NewLayer(0);
  paint::Layer* second = pic.NewLayer(1);
  pic.SetCurrentLayer(first);
  // These passes take in the new layer and the main view's position; the counter is cleared
  // afterwards, so the next pass is measured from a settled state.
  idle();
  idle();
  sub_blits = 0;
  idle();
  EXPECT_EQ(sub_blits, 0) << "nothing changed";
  // The layer is compared by pointer with the last one seen, so going back to the first layer
  // later counts as a switch again.
  pic.SetCurrentLayer(second);
  idle();
  EXPECT_GT(sub_blits, 0);
  EXPECT_EQ(sub->seen_layer, second);
  sub_blits = 0;
  idle();
  EXPECT_EQ(sub_blits, 0) << "once";
  pic.SetCurrentLayer(first);
  idle();
  EXPECT_GT(sub_blits, 0);
}

TEST_F(layer_view, MirrorsByTheLayerViewSwitch) {
  sub->Resize(200, 150);
  // Only the global is changed; the view has to notice it during its next idle pass.
  g_setting_30581 = true;
  idle();
  EXPECT_EQ(sub->h_mirror, 1);
  g_setting_30581 = false;
  idle();
  EXPECT_EQ(sub->h_mirror, 0);
}

TEST_F(layer_view, AccessorsReadTheActiveViewOrAnswerZeros) {
  {
    // The inner block ends this hook before the one with an active view is installed.
    hook_scope<decltype(paint::get_current_pic_view)> none{paint::get_current_pic_view,
                                                           []() -> paint::PicView* { return nullptr; }};
    EXPECT_EQ(paint::get_rot_symmetry_center().x, 0);
    EXPECT_EQ(paint::get_rot_symmetry_center().y, 0);
    EXPECT_EQ(paint::get_mirror_axis_point().x, 0);
    EXPECT_EQ(paint::get_mirror_axis_point().y, 0);
    EXPECT_EQ(paint::get_mirror_axis_angle(), 0);
  }
  main->rot_symmetry_center = Pos2d(12, 34);
  main->mirror_mode.axis = Pos2d(56, 78);
  main->mirror_mode.angle = 0.25;
  hook_scope<decltype(paint::get_current_pic_view)> active{paint::get_current_pic_view,
                                                           [this]() -> paint::PicView* { return main.get(); }};
  EXPECT_EQ(paint::get_rot_symmetry_center().y, 34);
  EXPECT_EQ(paint::get_mirror_axis_point().x, 56);
  EXPECT_EQ(paint::get_mirror_axis_angle(), 0.25);
}

TEST(double_helpers, MaxAndMin) {
  EXPECT_EQ(paint::dmax(1, 2), 2);
  EXPECT_EQ(paint::dmax(3, 2), 3);
  EXPECT_EQ(paint::dmin(1, 2), 1);
  EXPECT_EQ(paint::dmin(3, 2), 2);
}

}  // namespace
