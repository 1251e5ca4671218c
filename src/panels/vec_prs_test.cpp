// The vector pressure editor: which pressure a press sets, the pressure scale, a stroke that
// leaves the current layer, a control without height, and the release as one undo step.

#include <gtest/gtest.h>

#include <memory>

#include "brush/engine/engine_test_fixture.h"
#include "document/app_services.h"
#include "document/layer_list.h"
#include "document/pen_points.h"
#include "document/undo/undo_pen_stroke.h"
#include "document/vec_path.h"
#include "panels/vec_prs.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"

namespace {

using paint::c_pen_points;

TEST(vec_prs_scale, RowsAndPressures) {
  EXPECT_EQ(paint::vec_prs_pressure_of(0, 125), 4096);
  EXPECT_EQ(paint::vec_prs_pressure_of(-3, 125), 4096);
  EXPECT_EQ(paint::vec_prs_pressure_of(125, 125), 0);
  EXPECT_EQ(paint::vec_prs_pressure_of(400, 125), 0);
  EXPECT_EQ(paint::vec_prs_pressure_of(50, 125), 2457);  // 4096 x 75 / 125 = 2457.6
  EXPECT_EQ(paint::vec_prs_pressure_of(50, 100), 2048);
  // 2457 lost its fraction on the way in, yet it still maps back to row 50, so a dot is drawn
  // where it was pressed.
  EXPECT_EQ(paint::vec_prs_row_of(2457, 125), 50);
  EXPECT_EQ(paint::vec_prs_row_of(4096, 125), 0);
  EXPECT_EQ(paint::vec_prs_pressure_of(10, 0), 0);
}

// Draws a real stroke through the engine, then gives it a hand-made outline, so the tests know
// every item and pressure beforehand.
struct vec_prs : enginetest::fixture {
  std::unique_ptr<paint::CanvasView> view;
  paint::TVecPrsForm* form = nullptr;
  // The lambda reads view at each call, so it follows a test that resets or replaces the view.
  hook_scope<decltype(paint::get_current_pic_view)> current{paint::get_current_pic_view,
                                                            [this] { return static_cast<paint::PicView*>(view.get()); }};
  c_pen_points* stroke = nullptr;

  void SetUp() override {
    make(300, 128);
    layer->vector = 1;
    layer->pen_stroke = 1;
    brush->slots[paint::bp_type].set(1);
    brush->set_size(4, false);
    view = std::make_unique<paint::CanvasView>(nullptr, nullptr, pic.get());
    view->Resize(128, 128);
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(10, 20, 2000, 0);
    engine->StrokeMove(100, 20, 2000, 10);
    engine->StrokeEnd(250, 20, 2000, 20);
    engine->EndPaint();
    stroke = layer->pen_strokes.back();
    // Five items 50 pixels apart, each at pressure 1000.
    auto* path = new vec::Path;
    for (int i = 0; i < 5; ++i) {
      auto* item = new vec::c_path_item;
      // Both handles sit on the anchor, which makes the segments straight. The anchors lie at x
      // 10, 60, 110, 160 and 210.
      item->anchor = item->in_handle = item->out_handle = paint::Pos2d(10 + 50 * i, 20);
      item->pressure = item->pressure_q1 = item->pressure_q2 = item->pressure_q3 = 1000;
      path->items.push_back(item);
    }
    stroke->path = path;
    form = new paint::TVecPrsForm(nullptr);
    // The form's constructor does not register itself, and vec_prs_set_stroke does nothing without
    // VecPrsForm, so the global is set by hand first.
    paint::VecPrsForm = form;
    paint::vec_prs_set_stroke(view.get(), stroke);
  }
  void TearDown() override {
    form->Free();
    // The tablet pointer is read from the view before the view is destroyed, and deleted only
    // afterwards.
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
  paint::TVecPrs& editor() { return *form->editor; }
  // Goes through stroke->path at each call, so a check after a commit or undo reads the outline
  // the stroke holds then.
  const vec::c_path_item& item(int i) { return *stroke->path->items[i]; }
};

TEST_F(vec_prs, APressSetsOnePressureOfOneItem) {
  // The coordinates below are worked out for this height, so a different layout stops the test
  // here.
  ASSERT_EQ(editor().ClientHeight(), 125);
  ASSERT_EQ(editor().ClientWidth(), 486);
  editor().LeftDown(174, 50, 0);  // item (174 - 5) / 48 = 3, dot (169 - 144) / 12 = 2
  EXPECT_EQ(item(3).pressure_q2, 2457);
  EXPECT_EQ(item(3).pressure, 1000);
  EXPECT_EQ(item(3).pressure_q1, 1000);
  editor().LeftDrag(5 + 48, 0, 0);
  EXPECT_EQ(item(1).pressure, 4096);
  // x 197 gives 192 / 48 = item 4, the last one, and y equal to the height gives pressure 0.
  editor().LeftDrag(5 + 48 * 4, 125, 0);
  EXPECT_EQ(item(4).pressure, 0);
  // At the margin and left of it nothing changes.
  editor().LeftDrag(5, 0, 0);
  EXPECT_EQ(item(0).pressure, 1000);
  EXPECT_EQ(item(0).pressure_q1, 1000);
}

// The engine stroke ended at x 250 but the outline ends at 10 + 50 x 4 = 210, so a last point at
// 210 shows that the points were rebuilt from the outline.
TEST_F(vec_prs, TheReleaseDrawsTheStrokeAnewAsOneUndoStep) {
  const size_t before = pic->undo_stack.size();
  editor().LeftDown(5 + 48 * 2, 0, 0);
  editor().LeftUp(5 + 48 * 2, 0, 0);
  EXPECT_EQ(pic->undo_stack.size(), before + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, paint::undo_kind_vec_brush_transform);
  // The points follow the outline: the flattened stroke ends on the last anchor.
  EXPECT_EQ(stroke->raw_points.back()->x, 210);
  EXPECT_EQ(item(2).pressure, 4096);
  pic->Undo();
  EXPECT_EQ(item(2).pressure, 1000);
  // A release without a press changes nothing.
  editor().LeftUp(5, 0, 0);
  // The earlier release emptied the saved copy, so this one returns before committing.
  EXPECT_EQ(pic->undo_stack.size(), before);
}

TEST_F(vec_prs, AfterALayerSwitchOrADeleteTheEditorShowsAndChangesNothing) {
  paint::Layer* other = pic->layers->new_layer(0);
  pic->SetCurrentLayer(other);
  editor().LeftDown(5 + 48, 0, 0);
  // The press itself clears the pointer through checked_stroke, which is why the stroke must be
  // set again after switching back.
  EXPECT_EQ(editor().stroke, nullptr);
  EXPECT_EQ(item(1).pressure, 1000);
  pic->SetCurrentLayer(layer);
  paint::vec_prs_set_stroke(view.get(), stroke);
  pic->DeletePenStroke(layer, stroke);
  // No press follows the deletion, so the deletion itself has to clear the pointer.
  EXPECT_EQ(editor().stroke, nullptr);
  // The view goes: the editor forgets it.
  paint::CanvasView* shown = view.get();
  EXPECT_EQ(editor().view, shown);
  paint::c_tablet* tablet = view->tablet;
  view.reset();
  delete tablet;
  EXPECT_EQ(editor().view, nullptr);
  // TearDown reads view->tablet, so it needs a view to take down.
  view = std::make_unique<paint::CanvasView>(nullptr, nullptr, pic.get());
}

TEST_F(vec_prs, AControlWithoutHeightIgnoresPresses) {
  // Client alignment would set the control's size, so it is turned off before the height becomes
  // 0. Without the height check the press would write pressure 0 to item 1.
  editor().SetAlign(alNone);
  editor().SetBounds(0, 0, 486, 0);
  editor().LeftDown(5 + 48, 10, 0);
  EXPECT_EQ(item(1).pressure, 1000);
}

}  // namespace
