// The floating brush-size slider: its range and value, where it shows, what its changes do to the
// brush and the size circle, and the brush tool's key that shows it while held.

#include <gtest/gtest.h>

#include <memory>

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/cmd_info_list.h"
#include "document/app_services.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config.h"
#include "foundation/key_state.h"
#include "platform/gui/draw/bitmap.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/key_down_ctrls.h"
#include "widgets/slider.h"

namespace {

using paint::CanvasView;

// Tests the slider both as a record made on its own and as the key_ctrls member of a canvas view.
// The fixture supplies a 64 x 64 picture and a selected brush of size 12, which the slider reads
// as the current brush. Some tests call show, hide and the change handler directly; the last one
// goes through the view's KeyDown and KeyUp.
struct key_slider : ::testing::Test {
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 64, 64};
  paint::c_tool_data data;
  paint::c_brush_mgr mgr;
  paint::c_brush* brush = new paint::c_brush;

  // The brush is selected and sized before a test body makes a slider, because the slider takes
  // its first value from the current brush.
  key_slider() {
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
    brush->set_size(12, false);
  }
};

TEST_F(key_slider, RangeUpToTheLargestBrushSizeAndTheBrushsValue) {
  paint::c_key_down_ctrls ctrls;
  // A record made on its own has no view, so its show would return at once.
  EXPECT_EQ(ctrls.view, nullptr);
  EXPECT_EQ(ctrls.slider->caption, "サイズ");
  EXPECT_EQ(ctrls.slider->min, 1.0);
  EXPECT_EQ(ctrls.slider->max, 400.0);  // the setting's default
  EXPECT_EQ(ctrls.slider->value, 12.0);
}

TEST_F(key_slider, ShownInTheCanvasCornerWithTheBrushsSizeOfNow) {
  paint::c_view doc(&pic);
  CanvasView* view = doc.view;
  paint::c_key_down_ctrls& ctrls = view->key_ctrls;
  ASSERT_EQ(ctrls.view, view);
  // The slider was made while the size was 12, so the 30 expected below proves that show reads the
  // brush again.
  brush->set_size(30, false);  // since the view was made
  ctrls.show();
  EXPECT_EQ(ctrls.slider->Parent(), doc.control);
  EXPECT_EQ(ctrls.slider->Left(), 0);
  EXPECT_EQ(ctrls.slider->Top(), 0);
  EXPECT_EQ(ctrls.slider->Width(), 100);
  EXPECT_EQ(ctrls.slider->Height(), 20);
  EXPECT_EQ(ctrls.slider->value, 30.0);
  EXPECT_EQ(view->popup_active, 1);
  ctrls.hide();
  EXPECT_EQ(ctrls.slider->Parent(), nullptr);
  EXPECT_EQ(view->popup_active, 0);
}

TEST_F(key_slider, ChangesSetTheBrushSizeAndShowTheCircleWhileDragged) {
  TBitmap window;
  window.SetSize(200, 100);
  CanvasView view(nullptr, window.Canvas(), &pic);
  view.Resize(200, 100);
  view.SetView(32, 32, 2, 0);
  // Makes this view the active one for the length of the test, since the circle appears on the
  // active view and not on the slider's own.
  hook_scope<decltype(paint::get_current_pic_view)> active{paint::get_current_pic_view,
                                                           [&]() -> paint::PicView* { return &view; }};
  paint::c_key_down_ctrls& ctrls = view.key_ctrls;
  // The fields are set by hand and the handler is called directly, as a drag of the slider would
  // do.
  ctrls.slider->value = 25;
  ctrls.slider->dragging = true;
  paint::key_down_ctrls_changed(&ctrls, ctrls.slider);
  EXPECT_EQ(brush->size, 25);
  EXPECT_EQ(view.size_circle.shown, 1);
  EXPECT_EQ(view.size_circle.last_radius, 25);  // 12.5 picture pixels at 200 %
  // The circle sits in the middle of the 200 x 100 window, at 200 / 2 and 100 / 2.
  EXPECT_EQ(view.size_circle.centre.x, 100);
  EXPECT_EQ(view.size_circle.centre.y, 50);
  ctrls.slider->dragging = false;  // the release
  paint::key_down_ctrls_changed(&ctrls, ctrls.slider);
  EXPECT_EQ(view.size_circle.shown, 0);
  // Another sender leaves the size alone.
  ctrls.slider->value = 40;
  paint::key_down_ctrls_changed(&ctrls, nullptr);
  EXPECT_EQ(brush->size, 25);
  view.SetPic(nullptr);
}

TEST_F(key_slider, TheBrushToolsKeyShowsItUntilItsRelease) {
  paint::install_shortcut_table();
  paint::c_config config;
  config.load();
  TBitmap window;
  window.SetSize(64, 64);
  CanvasView view(nullptr, window.Canvas(), &pic);
  view.Resize(64, 64);
  view.KeyDown('E');  // the eraser's key: nothing
  EXPECT_EQ(view.shown_key_ctrl, nullptr);
  view.KeyDown('B');
  EXPECT_EQ(view.shown_key_ctrl, &view.key_ctrls);
  EXPECT_EQ(view.popup_active, 1);
  // Ctrl goes down while the slider is still shown. The null expected below therefore covers two
  // things: the slider does not outlast a release of B with Ctrl held, and Ctrl+B does not bring
  // it back.
  g_key_state.ctrl = 1;  // Ctrl+B is not the brush tool's key
  view.KeyUp('B');
  view.KeyDown('B');
  EXPECT_EQ(view.shown_key_ctrl, nullptr);
  // The key state is global, so it is reset here for the plain B that follows and for later tests.
  g_key_state = c_key_state{};
  view.KeyDown('B');
  view.KeyUp('B');
  EXPECT_EQ(view.shown_key_ctrl, nullptr);
  EXPECT_EQ(view.popup_active, 0);
  view.SetPic(nullptr);
}

}  // namespace
