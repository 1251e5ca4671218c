// Pen-stroke layer editing on the canvas: the join decision, the keys over strokes, and point and
// pressure drags of edit mode with their undo steps.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/color_mgr.h"
#include "brush/engine/engine_test_fixture.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pen_points.h"
#include "document/undo/undo_pen_stroke.h"
#include "document/vec_path.h"
#include "foundation/key_state.h"
#include "platform/clock.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/vec_layer_edit.h"

namespace {

using paint::c_pen_points;

constexpr double deg = 3.14159265358979323846 / 180;

// n points from (x, y), step apart, heading at the angle (degrees, y down).
std::unique_ptr<c_pen_points> ray(double x, double y, double angle, double step, int n) {
  auto s = std::make_unique<c_pen_points>();
  for (int i = 0; i < n; ++i)
    s->add_point(x + i * step * std::cos(angle * deg), y + i * step * std::sin(angle * deg), 2000, i * 10.0);
  return s;
}

TEST(join_strokes, DecisionTable) {
  struct row {
    const char* what;
    std::unique_ptr<c_pen_points> p, n;
    bool joined;
  };
  std::vector<row> rows;
  // The later stroke retraces the earlier: both ends within 16 pixels.
  rows.push_back({"retrace", ray(0, 0, 20, 10, 10), ray(0, 0, 20, 10, 10), false});
  // The third sample of the later stroke is nearest to the earlier stroke's last sample.
  rows.push_back({"from the end", ray(0, 0, 20, 10, 4), ray(30, 11, 30, 3, 10), true});
  // Far from the end (d2 = 74), 17 degrees apart.
  rows.push_back({"far, 17 degrees", ray(0, 0, 10, 10, 10), ray(20, 40, 27, 10, 10), false});
  // d2 = 20 (the later stroke starts on the earlier one's eighth sample): 80 degrees apart joins,
  // 100 does not.
  const double x7 = 70 * std::cos(20 * deg), y7 = 70 * std::sin(20 * deg);
  rows.push_back({"near, 80 degrees", ray(0, 0, 20, 10, 10), ray(x7, y7, 100, 3, 10), true});
  rows.push_back({"near, 100 degrees", ray(0, 0, 20, 10, 10), ray(x7, y7, 120, 3, 10), false});
  // Both head left: the earlier drifting up (-179.4 degrees), the later drifting down (179.4).
  const double lx = 200 - 70 * std::cos(0.6 * deg), ly = 100 - 70 * std::sin(0.6 * deg);
  rows.push_back({"heading left", ray(200, 100, -179.4, 10, 10), ray(lx, ly, 179.4, 3, 10), true});
  // Too few samples.
  rows.push_back({"one sample", ray(0, 0, 20, 10, 10), ray(30, 11, 30, 3, 1), false});
  for (const row& r : rows) EXPECT_EQ(paint::join_decision(r.p.get(), r.n.get(), 1.0), r.joined) << r.what;
}

TEST(join_strokes, NearestPointTakesTheEarlierOfEqualPoints) {
  c_pen_points s;
  EXPECT_EQ(s.nearest_point(0, 0), nullptr);
  s.add_point(0, 0, 1, 0);
  s.add_point(10, 0, 1, 0);
  s.add_point(20, 0, 1, 0);
  EXPECT_EQ(s.nearest_point(5, 3), s.raw_points[0]);
  EXPECT_EQ(s.nearest_point(14, -1), s.raw_points[1]);
  EXPECT_EQ(s.nearest_point_index(100, 0), 2);
}

TEST(join_strokes, ItemPressureSetsTheQuarterPressuresOnBothSides) {
  vec::Path path;
  for (double p : {1000.0, 2000.0, 3000.0}) {
    auto* item = new vec::c_path_item;
    item->pressure = p;
    path.items.push_back(item);
  }
  paint::set_item_pressure(&path, path.items[1], 4000);
  EXPECT_EQ(path.items[1]->pressure, 4000);
  EXPECT_EQ(path.items[0]->pressure_q1, 1750);  // (3 x 1000 + 4000) / 4
  EXPECT_EQ(path.items[0]->pressure_q2, 2500);
  EXPECT_EQ(path.items[0]->pressure_q3, 3250);
  EXPECT_EQ(path.items[1]->pressure_q1, 3750);  // (3 x 4000 + 3000) / 4
  EXPECT_EQ(path.items[1]->pressure_q2, 3500);
  EXPECT_EQ(path.items[1]->pressure_q3, 3250);
}

// A pen-stroke layer of 128 x 128 with the real engine, shown 1:1 by a canvas view.
struct vec_layer : enginetest::fixture {
  std::unique_ptr<paint::CanvasView> view;

  void SetUp() override {
    make(128, 128);
    layer->vector = 1;
    layer->pen_stroke = 1;
    brush->slots[paint::bp_type].set(1);
    brush->set_size(4, false);
    brush->slots[paint::bp_opacity].set(256);
    view = std::make_unique<paint::CanvasView>(nullptr, nullptr, pic.get());
    view->Resize(128, 128);
    view->SetView(64, 64, 1, 0);
  }
  void TearDown() override {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
    g_key_state = c_key_state{};
  }

  // A stroke drawn by the engine through the points, with a three-item path.
  c_pen_points* stroke(double x0, double y0, double x1, double y1, double pressure = 2000) {
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(x0, y0, pressure, 0);
    engine->StrokeMove((x0 + x1) / 2, (y0 + y1) / 2, pressure, 10);
    engine->StrokeEnd(x1, y1, pressure, 20);
    engine->EndPaint();
    c_pen_points* s = layer->pen_strokes.back();
    auto* path = new vec::Path;
    const double xs[3] = {x0, (x0 + x1) / 2, x1}, ys[3] = {y0, (y0 + y1) / 2, y1};
    for (int i = 0; i < 3; ++i) {
      auto* item = new vec::c_path_item;
      item->anchor = paint::Pos2d(xs[i], ys[i]);
      item->in_handle = paint::Pos2d(xs[i] - 5, ys[i]);
      item->out_handle = paint::Pos2d(xs[i] + 5, ys[i]);
      item->pressure = pressure;
      path->items.push_back(item);
    }
    s->path = path;
    return s;
  }
  void hover(int x, int y) { view->VecLayerHover(x, y); }
  size_t undo_depth() const { return pic->undo_stack.size(); }
};

TEST_F(vec_layer, JoinStrokesDrawsTheMergedAndSmoothedPointsAsOneNewStroke) {
  // Two strokes along y = 20, the later one going on where the earlier ended.
  auto draw = [&](const double (*pts)[3], double t0) {
    engine->BeginPaint(pic.get(), nullptr, 2);
    engine->StrokeBegin(pts[0][0], pts[0][1], pts[0][2], t0);
    engine->StrokeMove(pts[1][0], pts[1][1], pts[1][2], t0 + 10);
    engine->StrokeEnd(pts[2][0], pts[2][1], pts[2][2], t0 + 20);
    engine->EndPaint();
    return layer->pen_strokes.back();
  };
  const double earlier_points[3][3] = {{10, 20, 1000}, {20, 20, 3000}, {30, 20, 2000}};
  const double later_points[3][3] = {{40, 20, 1000}, {50, 20, 3000}, {60, 20, 2000}};
  c_pen_points* earlier = draw(earlier_points, 0);
  c_pen_points* later = draw(later_points, 100);
  view->selected_strokes.push_back(earlier);
  view->selected_strokes.push_back(later);
  view->continue_stroke = earlier;
  view->JoinStrokes();
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  c_pen_points* joined = layer->pen_strokes[0];
  EXPECT_NE(joined, earlier);
  EXPECT_NE(joined, later);
  EXPECT_TRUE(view->selected_strokes.empty());
  EXPECT_NE(joined->path, nullptr);
  // The earlier stroke's fall after its peak is flattened to 3000, and so is the later one's rise
  // before its peak: 1000 3000 3000 | 3000 3000 2000, the earlier's start and the later's end
  // kept. Every point lies 10 px beyond the last one, so each is appended. Then 30 forward and
  // backward sweeps: along the line the weights keep the evenly spaced x and y; the pressures
  // are pulled together, most where the strokes meet (weights 0.1 forward and 0.05 backward
  // there, 0.02 falling by 0.9 a step within one stroke):
  const double want[6][3] = {{10, 20, 1000},
                             {20, 20, 1464.5254704749734},
                             {30, 20, 1762.8279597486992},
                             {40, 20, 1933.828627951051},
                             {50, 20, 1993.8201279038467},
                             {60, 20, 2000}};
  ASSERT_EQ(joined->raw_points.size(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(joined->raw_points[i]->x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(joined->raw_points[i]->y, want[i][1], 1e-9) << i;
    EXPECT_NEAR(joined->raw_points[i]->pressure, want[i][2], 1e-6) << i;
  }
}

TEST_F(vec_layer, KeyEDeletesTheStrokeUnderThePointerAndDropsEveryPointerToIt) {
  c_pen_points* a = stroke(10, 20, 100, 20);
  c_pen_points* b = stroke(10, 90, 100, 90);
  hover(50, 22);
  view->ToolKeyDown(71);  // G grabs a
  EXPECT_EQ(view->continue_stroke, a);
  EXPECT_EQ(view->grabbed_stroke, a);
  EXPECT_EQ(view->continue_count, 2);
  view->selected_strokes.push_back(a);
  const size_t before = undo_depth();
  view->VecLayerKeyDown(69);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(layer->pen_strokes[0], b);
  EXPECT_EQ(undo_depth(), before + 1);
  EXPECT_EQ(view->continue_stroke, nullptr);
  EXPECT_EQ(view->grabbed_stroke, nullptr);
  EXPECT_TRUE(view->selected_strokes.empty());
  // Undo brings the stroke back; the view does not pick it up again by itself.
  pic->Undo();
  EXPECT_EQ(layer->pen_strokes.size(), 2);
  EXPECT_EQ(view->grabbed_stroke, nullptr);
}

TEST_F(vec_layer, KeysAreRefusedWhileTheLeftButtonIsHeld) {
  stroke(10, 20, 100, 20);
  hover(50, 22);
  view->left_down = 1;
  view->VecLayerKeyDown(69);
  view->VecLayerKeyDown(71);
  EXPECT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(view->continue_count, 0);
  view->left_down = 0;
}

TEST_F(vec_layer, KeysFAndWSelectTheStrokeAloneAndEnterEditMode) {
  c_pen_points* a = stroke(10, 20, 100, 20);
  c_pen_points* b = stroke(10, 90, 100, 90);
  view->selected_strokes.push_back(a);
  hover(50, 88);
  view->VecLayerKeyDown(70);  // F
  EXPECT_EQ(view->vec_mode, 2);
  EXPECT_EQ(view->pressure_edit, 0);
  ASSERT_EQ(view->selected_strokes.size(), 1);
  EXPECT_EQ(view->selected_strokes[0], b);
  EXPECT_NEAR(view->pick_distance, 2, 0.01);  // the path runs along y = 90
  view->VecLayerKeyDown(87);  // W
  EXPECT_EQ(view->pressure_edit, 1);
  view->VecLayerKeyDown(66);  // B
  EXPECT_EQ(view->vec_mode, 1);
  EXPECT_EQ(view->continue_count, 0);
}

TEST_F(vec_layer, KeyRLeavesATwoItemPathAndRemovesAnAnchorOfALongerOne) {
  c_pen_points* a = stroke(10, 20, 100, 20);
  view->selected_strokes.push_back(a);
  delete a->path->items[2];
  a->path->items.pop_back();
  hover(55, 20);
  const size_t before = undo_depth();
  view->VecLayerKeyDown(82);
  EXPECT_EQ(a->path->items.size(), 2);
  EXPECT_EQ(undo_depth(), before);
  auto* end = new vec::c_path_item;
  end->anchor = paint::Pos2d(100, 20);
  a->path->items.push_back(end);
  view->VecLayerKeyDown(82);
  ASSERT_EQ(a->path->items.size(), 2);
  EXPECT_EQ(a->path->items[1]->anchor.x, 100);
  EXPECT_EQ(undo_depth(), before + 1);
  pic->Undo();
  EXPECT_EQ(a->path->items.size(), 3);
}

TEST_F(vec_layer, KeyCInsertsAPointAtThePointerAsOneUndoStep) {
  c_pen_points* a = stroke(10, 20, 100, 20);
  view->selected_strokes.push_back(a);
  hover(30, 20);
  const size_t before = undo_depth();
  view->VecLayerKeyDown(67);
  ASSERT_EQ(a->path->items.size(), 4);
  EXPECT_NEAR(a->path->items[1]->anchor.x, 30, 1);
  EXPECT_NEAR(a->path->items[1]->anchor.y, 20, 1);
  EXPECT_EQ(undo_depth(), before + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, paint::undo_kind_vec_brush_transform);
  pic->Undo();
  EXPECT_EQ(a->path->items.size(), 3);
  EXPECT_EQ(a->path->items[1]->anchor.x, 55);
}

TEST_F(vec_layer, KeyTReStrokesWithTheCurrentBrushAndColourAsOneStep) {
  c_pen_points* a = stroke(10, 20, 100, 20);
  paint::ColorMgr colour_mgr;
  paint::set_draw_color(0x204080);  // red 0x80, green 0x40, blue 0x20
  hover(50, 20);
  const size_t before = undo_depth();
  view->VecLayerKeyDown(84);
  EXPECT_EQ(undo_depth(), before + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, paint::undo_kind_vec_transform3);
  EXPECT_EQ(a->color.first, 0x2000);  // blue
  EXPECT_EQ(a->color.second, 0x4000);
  EXPECT_EQ(a->color.third, 0x8000);
  EXPECT_NE(a->brush, nullptr);
  EXPECT_NE(a->brush, brush);
}

TEST_F(vec_layer, PressureDragClampsAndBecomesOneUndoStepAtTheRelease) {
  fake_clock clock(1000);
  c_pen_points* a = stroke(10, 20, 100, 20, 4000);
  view->selected_strokes.push_back(a);
  view->vec_mode = 2;
  view->pressure_edit = 1;
  stamp_message_time(1000);
  view->VecLayerDown(55, 20, 0);
  ASSERT_EQ(view->vec_pick, 4);
  EXPECT_EQ(view->picked_item.item, a->path->items[1]);
  const size_t before = undo_depth();
  view->VecLayerDrag(55, 61, 0);  // 41 down: 4000 + 410
  EXPECT_EQ(a->path->items[1]->pressure, 4095);
  EXPECT_EQ(undo_depth(), before);
  view->VecLayerUp(55, 61, 0);
  EXPECT_EQ(undo_depth(), before + 1);
  pic->Undo();
  EXPECT_EQ(a->path->items[1]->pressure, 4000);
}

TEST_F(vec_layer, AnchorDragsMoveTheNodeOrPullSymmetricHandlesAndStaleDragsAreDropped) {
  fake_clock clock(5000);
  c_pen_points* a = stroke(10, 20, 100, 20);
  view->selected_strokes.push_back(a);
  view->vec_mode = 2;
  stamp_message_time(5000);
  view->VecLayerDown(55, 20, 0);
  ASSERT_EQ(view->vec_pick, 3);
  vec::c_path_item* item = a->path->items[1];
  // Without Shift the node moves with its handles.
  view->VecLayerDrag(60, 30, 0);
  EXPECT_EQ(item->anchor.x, 60);
  EXPECT_EQ(item->anchor.y, 30);
  EXPECT_EQ(item->in_handle.x, 55);
  EXPECT_EQ(item->in_handle.y, 30);
  EXPECT_EQ(item->out_handle.x, 65);
  // A drag 100 ms staler than the press is dropped.
  clock.advance(100);
  view->VecLayerDrag(70, 40, 0);
  EXPECT_EQ(item->anchor.x, 60);
  // With Shift the handles are pulled out symmetrically about the anchor.
  stamp_message_time(5100);
  g_key_state.shift = true;
  view->VecLayerDrag(64, 36, 0);
  EXPECT_EQ(item->anchor.x, 60);
  EXPECT_EQ(item->out_handle.x, 64);
  EXPECT_EQ(item->out_handle.y, 36);
  EXPECT_EQ(item->in_handle.x, 56);
  EXPECT_EQ(item->in_handle.y, 24);
  g_key_state.shift = false;
  const size_t before = undo_depth();
  view->VecLayerUp(64, 36, 0);
  EXPECT_EQ(view->vec_pick, 0);
  EXPECT_EQ(undo_depth(), before + 1);
  pic->Undo();
  EXPECT_EQ(a->path->items[1]->anchor.x, 55);
  EXPECT_EQ(a->path->items[1]->anchor.y, 20);
}

TEST_F(vec_layer, APressInEditModeWithNoSelectionPicksNothing) {
  stroke(10, 20, 100, 20);
  view->vec_mode = 2;
  view->VecLayerDown(55, 20, 0);
  EXPECT_EQ(view->vec_pick, 0);
  view->VecLayerDrag(60, 30, 0);
  view->VecLayerUp(60, 30, 0);
  EXPECT_EQ(layer->pen_strokes[0]->path->items[1]->anchor.x, 55);
}

}  // namespace
