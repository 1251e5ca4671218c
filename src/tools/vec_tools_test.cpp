// The vector tools on a pen-stroke layer: the brush move's reshaping and its undo step, the
// delete-stroke press, and strokes without points.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/settings/brush_params.h"
#include "brush/types/brush_type.h"
#include "document/image_object.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/undo/undo_pen_stroke.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "vector/conv_vec.h"
#include "vector/fill_path.h"
#include "view/canvas_view.h"

namespace {

using paint::c_pen_points;

TEST(vec_brush_move, ReshapingPullsTheCentreAndSmoothsAroundIt) {
  c_pen_points stroke, copy;
  for (double x : {0.0, 10.0, 20.0}) {
    stroke.add_point(x, 0, 4096, 0);
    copy.add_point(x, 0, 4096, 0);
  }
  // h = 500 / 4097 + 1.5 = 1.622041, g = 100 / 4096 + 1 = 1.024414: the centre (index 1) moves by
  // 1 / h, its neighbours by 1 / (g h); the smoothing then sets the centre to their mean.
  paint::move_stroke_points(copy, stroke, 0, 0, paint::Pos2d(10, 100), 4096);
  const double want[3][2] = {{6.018, 60.181}, {10, 60.181}, {13.982, 60.181}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(copy.raw_points[i]->x, want[i][0], 0.001) << i;
    EXPECT_NEAR(copy.raw_points[i]->y, want[i][1], 0.001) << i;
    EXPECT_EQ(copy.working_points[i]->y, copy.raw_points[i]->y) << i;
  }
  // The stroke itself is not touched.
  EXPECT_EQ(stroke.raw_points[1]->y, 0);
}

TEST(vec_brush_move, ModeOneKeepsThePressCentre) {
  c_pen_points stroke, copy;
  for (double x : {0.0, 10.0, 20.0, 30.0}) {
    stroke.add_point(x, 0, 4096, 0);
    copy.add_point(x, 0, 4096, 0);
  }
  // Centre 3 although point 0 is nearest the target; pressure 0: h = 500 / 200 + 1.5 = 4,
  // g = 100 / 20 + 1 = 6. Point 3 moves by 1/4 of (0 - 30, 40 - 0), point 2 by 1/(6 x 4).
  c_pen_points empty;
  paint::move_stroke_points(empty, stroke, 1, 3, paint::Pos2d(0, 40), 0);
  EXPECT_TRUE(empty.raw_points.empty());
  paint::move_stroke_points(copy, stroke, 1, 3, paint::Pos2d(0, 40), 0);
  // The end points are never smoothed.
  EXPECT_DOUBLE_EQ(copy.raw_points[3]->x, 22.5);
  EXPECT_DOUBLE_EQ(copy.raw_points[3]->y, 10);
  EXPECT_DOUBLE_EQ(copy.raw_points[0]->x, 0);
  EXPECT_DOUBLE_EQ(copy.raw_points[0]->y, 40.0 / (6 * 4 * 6 * 6));
}

// A pen-stroke layer with the real engine and a canvas view showing it 1:1.
struct vec_tools : enginetest::fixture {
  std::unique_ptr<paint::CanvasView> view;

  void SetUp() override {
    make(128, 128);
    layer->vector = 1;
    layer->pen_stroke = 1;
    brush->slots[paint::bp_type].set(1);
    brush->set_size(4, false);
    view = std::make_unique<paint::CanvasView>(nullptr, nullptr, pic.get());
    view->Resize(128, 128);
    view->SetView(64, 64, 1, 0);
  }
  void TearDown() override {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
  c_pen_points* draw(double x0, double y, double x1) {
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(x0, y, 4096, 0);
    engine->StrokeMove((x0 + x1) / 2, y, 4096, 10);
    engine->StrokeEnd(x1, y, 4096, 20);
    engine->EndPaint();
    return layer->pen_strokes.back();
  }
};

TEST_F(vec_tools, MouseDragsLeaveTheStrokeAndTheReleaseIsStillOneUndoStep) {
  c_pen_points* s = draw(10, 20, 100);
  const int points = s->raw_points.size();
  const double y0 = s->raw_points[1]->y;
  paint::c_ctools& t = *view->tools;
  t.vec_brush_move->mode = 0;
  t.activate(t.vec_brush_move);
  const size_t before = pic->undo_stack.size();
  t.current->down(50, 22, 0);
  EXPECT_EQ(t.moved_stroke, s);
  t.current->drag(60, 90, 0);
  t.current->up(60, 90, 0);
  ASSERT_EQ(s->raw_points.size(), points);
  EXPECT_EQ(s->raw_points[1]->y, y0);
  EXPECT_EQ(pic->undo_stack.size(), before + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, paint::undo_kind_vec_brush_transform);
  // Shift's release forgets the stroke; deleting it would have too.
  t.vec_brush_move_key_up(16);
  EXPECT_EQ(t.moved_stroke, nullptr);
}

TEST_F(vec_tools, AStrokeWithoutPointsIsNeverPickedAndAGoneStrokeIsForgotten) {
  c_pen_points* s = draw(10, 20, 100);
  paint::c_ctools& t = *view->tools;
  t.activate(t.vec_brush_move);
  t.current->down(50, 22, 0);
  ASSERT_EQ(t.moved_stroke, s);
  pic->DeletePenStroke(layer, s);
  EXPECT_EQ(t.moved_stroke, nullptr);
  EXPECT_EQ(t.moved_copy, nullptr);
  t.current->up(50, 22, 0);
  auto* empty = new c_pen_points;
  layer->pen_strokes.push_back(empty);
  t.current->down(50, 22, 0);
  EXPECT_EQ(t.moved_stroke, nullptr);
  const size_t before = pic->undo_stack.size();
  t.current->up(50, 22, 0);
  EXPECT_EQ(pic->undo_stack.size(), before);
}

TEST_F(vec_tools, DeleteStrokeTakesTheNearestStrokeAsOneStep) {
  c_pen_points* a = draw(10, 20, 100);
  c_pen_points* b = draw(10, 90, 100);
  const size_t before = pic->undo_stack.size();
  view->tools->delete_stroke_down(40, 80, 0);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(layer->pen_strokes[0], a);
  EXPECT_EQ(pic->undo_stack.size(), before + 1);
  pic->Undo();
  ASSERT_EQ(layer->pen_strokes.size(), 2);
  EXPECT_EQ(layer->pen_strokes[1], b);
}

TEST_F(vec_tools, VectorFreehandPaintsTheFittedCurvesAsOnePenStroke) {
  paint::c_ctools& t = *view->tools;
  view->pen_near = 0;
  t.vec_freehand_down(10, 60, 0);
  for (int i = 1; i <= 40; ++i) t.vec_freehand_drag(10 + 2 * i, static_cast<int>(60 + 20 * std::sin(i / 6.0)), 0);
  t.vec_freehand_up(92, 60, 0);
  EXPECT_EQ(view->tablet_stroke, 0);
  // The curves are painted within one paint of mode 2, which records the layer's pen stroke.
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(pic->current_command, 0);
  // The fitter is empty again for the next stroke.
  EXPECT_TRUE(t.curve_fitter->segments.empty());
}

// Notes the curve pieces the engine hands its brush type; paints nothing.
struct piece_spy : paint::c_brush_type {
  explicit piece_spy(int id) { type_id = id; }
  std::vector<std::array<double, 6>> pieces;  // x0, y0, p0, x1, y1, p1
  bool draw_segment(double x0, double y0, double p0, double x1, double y1, double p1, double, double) override {
    pieces.push_back({x0, y0, p0, x1, y1, p1});
    return true;
  }
};

TEST_F(vec_tools, VectorFreehandDrawsEveryFittedCurveAtPressure512) {
  auto* spy = new piece_spy(78);
  spy->engine = engine.get();
  engine->registry.insert(0, spy);
  brush->slots[paint::bp_type].set(78);
  paint::c_ctools& t = *view->tools;
  view->pen_near = 0;
  t.vec_freehand_down(10, 60, 0);
  for (int i = 1; i <= 40; ++i) t.vec_freehand_drag(10 + 2 * i, static_cast<int>(60 + 20 * std::sin(i / 6.0)), 0);
  t.vec_freehand_up(92, 60, 0);
  ASSERT_GT(spy->pieces.size(), 8u);
  // Every piece of every curve is drawn at 512 from end to end, whatever the pointer's pressure.
  for (const auto& q : spy->pieces) {
    EXPECT_EQ(q[2], 512);
    EXPECT_EQ(q[5], 512);
  }
  // The pieces join up into one chain from the first drag (the press point is not fitted:
  // (12, trunc(60 + 20 sin(1/6))) = (12, 63)) to the release: no fitted curve is left out.
  EXPECT_NEAR(spy->pieces.front()[0], 12, 1.0 / 256);
  EXPECT_NEAR(spy->pieces.front()[1], 63, 1.0 / 256);
  for (size_t i = 1; i < spy->pieces.size(); ++i) {
    EXPECT_NEAR(spy->pieces[i][0], spy->pieces[i - 1][3], 1e-9) << i;
    EXPECT_NEAR(spy->pieces[i][1], spy->pieces[i - 1][4], 1e-9) << i;
  }
  EXPECT_NEAR(spy->pieces.back()[3], 92, 1.0 / 256);
  EXPECT_NEAR(spy->pieces.back()[4], 60, 1.0 / 256);
  // The sine's crest (y = 80 near x = 30) is followed, not cut across.
  double lowest = 0;
  for (const auto& q : spy->pieces) lowest = std::max(lowest, q[1]);
  EXPECT_GT(lowest, 75);
}

// A filled square object with its outline, (20, 20) to (60, 60), on the layer.
paint::c_vec_object* square(paint::Pic* pic, paint::Layer* layer, paint::CanvasView* view) {
  auto sub = std::make_unique<paint::SubPath>();
  for (auto [x, y] : {std::pair{20.0, 20.0}, {60.0, 20.0}, {60.0, 60.0}, {20.0, 60.0}}) {
    const paint::Pos2d p(x, y);
    sub->AddItem(p, p, p, 1.0, 2.0);
  }
  paint::c_fill_path_data fill(view);
  fill.add_sub_path(sub.get());
  auto object = std::make_unique<paint::c_vec_object>(pic);
  fill.fill_tiles(object->grid.get(), 0x0000FF, 256, 1);
  object->sub_path = sub.release();
  layer->AttachObject(object.get());
  return object.release();
}

TEST_F(vec_tools, PointEditPicksTheTopmostOpaqueObjectThenInsertsAfterTheNearestSegmentStart) {
  paint::c_vec_object* below = square(pic.get(), layer, view.get());
  paint::c_vec_object* above = square(pic.get(), layer, view.get());
  layer->image->current_object = nullptr;
  view->tools->vec_point_edit_down(40, 40, 0);
  EXPECT_EQ(layer->image->current_object, above);
  ASSERT_EQ(above->sub_path->items.size(), 4);
  // Nearest to segment 1 (right side): the new point comes after item 1.
  view->tools->vec_point_edit_down(58, 30, 0);
  ASSERT_EQ(layer->image->objects.size(), 2);
  EXPECT_EQ(layer->image->objects[1], above);
  ASSERT_EQ(above->sub_path->items.size(), 5);
  EXPECT_EQ(above->sub_path->items[2]->anchor.x, 58);
  EXPECT_EQ(above->sub_path->items[2]->anchor.y, 30);
  EXPECT_EQ(above->sub_path->items[2]->smooth, 1);
  EXPECT_EQ(below->sub_path->items.size(), 4);
  EXPECT_EQ(pic->undo_stack.back()->kind, paint::undo_kind_vec_object_swap);
  // One undo step gives the object its four corners back; redo inserts the point again.
  pic->Undo();
  EXPECT_EQ(above->sub_path->items.size(), 4);
  pic->Redo();
  EXPECT_EQ(above->sub_path->items.size(), 5);
  // Empty space with no current object picks nothing.
  layer->image->current_object = nullptr;
  view->tools->vec_point_edit_down(100, 100, 0);
  EXPECT_EQ(layer->image->current_object, nullptr);
}

}  // namespace
