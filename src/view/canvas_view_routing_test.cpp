// The canvas view's input routing: which handler or adapter each tool and sub-mode reaches, the
// layer checks, the right button, the eyedroppers, the script pick, the mirror mode, the eraser
// end, the wheel, a throwing tool, and the canvas control's messages.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/color_mgr.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/pool_scope.h"
#include "document/trans_object.h"
#include "foundation/key_state.h"
#include "platform/gui/front_surface.h"
#include "platform/gui/win_messages.h"
#include "platform/tablet_packets.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/view_services.h"
#include "view/zoom_steps.h"

namespace {

using paint::CanvasView;

struct routing : ::testing::Test {
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 64, 64};
  paint::c_tool_data data;
  paint::Layer* layer = nullptr;
  std::unique_ptr<CanvasView> view;
  std::vector<std::string> calls;
  hook_scope<decltype(paint::tool_route_trace)> spy{paint::tool_route_trace,
                                                   [this](const char* name) { calls.push_back(name); }};
  int saved_shape = g_shape_mode, saved_vector = g_vector_mode, saved_source = g_eyedropper_source;

  routing() {
    layer = pic.layers->new_layer(0);
    pic.SetCurrentLayer(layer);
    view = std::make_unique<CanvasView>(nullptr, nullptr, &pic);
    view->Resize(64, 64);
    view->SetView(32, 32, 1, 0);
  }
  ~routing() override {
    // The view leaves its tablet object to the document view.
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
    g_key_state = c_key_state{};
    g_shape_mode = saved_shape, g_vector_mode = saved_vector, g_eyedropper_source = saved_source;
  }
  // Press, drag and release through the dispatch; the names reached, in order.
  std::vector<std::string> gesture() {
    calls.clear();
    view->PointerDown(10, 10, 0);
    view->PointerDrag(12, 12, 0);
    view->PointerUp(12, 12, 0);
    return calls;
  }
};

using names = std::vector<std::string>;

TEST_F(routing, EveryToolAndSubModeReachesItsHandlerOrAdapter) {
  paint::c_ctools& t = *view->tools;
  struct row {
    int tool, mode;  // mode: brush, shape or vector sub-mode
    paint::c_ctool* adapter;
    names expected;
  };
  const row rows[] = {
      {2, 2, nullptr, {"line_down", "line_drag", "line_up"}},
      {3, 3, nullptr, {"polyline_down", "polyline_drag", "polyline_up"}},
      {5, 4, t.curve_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {6, 5, t.circle_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {2, 6, t.rect_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {2, 7, nullptr, {"bezier_down", "bezier_drag", "bezier_up"}},
      {2, 8, nullptr, {"trace_bezier_down", "trace_bezier_drag"}},
      {2, 9, t.rect2_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {15, 1, t.circle_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {15, 4, t.rect_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {15, 6, t.curve_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {15, 7, t.poly_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {15, 10, t.vec_trace_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {16, 2, t.circle_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {16, 4, t.rect_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {16, 6, t.vec_curve_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {16, 7, t.vec_freehand_tool, {"adapter_down", "adapter_drag", "adapter_up"}},
      {16, 20, nullptr, {"vec_point_edit_down"}},
      {12, 0, nullptr, {"path_down", "path_drag", "path_up"}},
      {13, 0, nullptr, {"lasso_down", "lasso_drag", "lasso_up"}},
      {17, 0, nullptr, {"gradation_down", "gradation_drag", "gradation_up"}},
      {4, 0, nullptr, {"move_down", "move_drag"}},
      {29, 0, nullptr, {"koma_guide_down", "koma_guide_drag", "koma_guide_up"}},
      {1002, 0, nullptr, {"delete_stroke_down"}},
      {1, 0, nullptr, {"hand_down", "hand_drag", "hand_up"}},
      {9, 0, nullptr, {"zoom_down", "zoom_drag"}},
      {10, 0, nullptr, {"rotate_down", "rotate_drag", "rotate_up"}},
      {18, 0, nullptr, {"pivot_rotate_down", "pivot_rotate_drag", "pivot_rotate_up"}},
      {19, 0, nullptr, {"center_view_down"}},
      {20, 0, nullptr, {"tilt_rotate_down", "tilt_rotate_drag", "tilt_rotate_up"}},
      {21, 0, nullptr, {"tilt_zoom_down", "tilt_zoom_drag", "tilt_zoom_up"}},
      {22, 0, nullptr, {"tilt_rotate_zoom_down", "tilt_rotate_zoom_drag", "tilt_rotate_zoom_up"}},
      {26, 0, nullptr, {"center_rotate_down", "center_rotate_drag", "center_rotate_up"}},
      {37, 0, nullptr, {"zoom_rect_down", "zoom_rect_drag", "zoom_rect_up"}},
      {38, 0, nullptr, {"zoom_out_down"}},
      {35, 0, nullptr, {"pick_layer", "pick_layer", "pick_layer_up"}},
      {1100, 0, nullptr, {"pick_raster_layer", "pick_raster_layer", "pick_layer_up"}},
      {36, 0, nullptr, {"size_drag_down", "size_drag", "size_drag_up"}},
      {11, 0, nullptr, {"spuit", "spuit"}},
  };
  for (const row& r : rows) {
    data.tool = static_cast<uint16_t>(r.tool);
    data.brush_mode = r.tool >= 2 && r.tool <= 6 ? r.mode : 1;
    g_shape_mode = r.tool == 15 ? r.mode : 3;
    g_vector_mode = r.tool == 16 ? r.mode : 6;
    // A stale adapter from the row before must never see this press.
    t.activate(t.poly_tool);
    calls.clear();
    view->PointerDown(10, 10, 0);
    EXPECT_EQ(t.current, r.adapter) << "tool " << r.tool << " mode " << r.mode;
    view->PointerDrag(12, 12, 0);
    view->PointerUp(12, 12, 0);
    EXPECT_EQ(calls, r.expected) << "tool " << r.tool << " mode " << r.mode;
    EXPECT_EQ(view->press_tool, 0);
  }
}

// A key reaches the key handler of the current tool in its sub-mode; other tools have none.
TEST_F(routing, KeysReachTheKeyHandlerOfTheToolAndSubMode) {
  struct row {
    int tool, mode;
    names expected;
  };
  const row rows[] = {
      {2, 4, {"curve_key_down"}},        {6, 4, {"curve_key_down"}},   {15, 5, {"curve_key_down"}},
      {15, 6, {"curve_key_down"}},       {16, 6, {"curve_key_down"}},  {3, 8, {"trace_bezier_key_down"}},
      {15, 7, {"poly_key_down"}},        {15, 8, {"poly_key_down"}},   {15, 9, {"vec_trace_key_down"}},
      {15, 10, {"vec_trace_key_down"}},  {5, 3, {"polyline_key_down"}}, {12, 0, {"path_key_down"}},
      {2, 1, {}},                        {2, 2, {}},                   {15, 1, {}},
      {16, 7, {}},                       {1, 0, {}},                   {29, 0, {}},
  };
  for (const row& r : rows) {
    data.tool = static_cast<uint16_t>(r.tool);
    data.brush_mode = r.tool >= 2 && r.tool <= 6 ? r.mode : 1;
    g_shape_mode = r.tool == 15 ? r.mode : 3;
    g_vector_mode = r.tool == 16 ? r.mode : 7;
    calls.clear();
    view->ToolKeyDown(0);
    EXPECT_EQ(calls, r.expected) << "tool " << r.tool << " mode " << r.mode;
  }
}

TEST_F(routing, FreehandStrokeAndTheStrokeMoveOnVectorLayers) {
  data.tool = 2;
  data.brush_mode = 1;
  calls.clear();
  view->PointerDown(10, 10, 0);
  view->PointerDrag(11, 11, 0);  // no stroke open: nothing
  view->tablet_stroke = 1;       // as the freehand press does
  view->PointerDrag(12, 12, 0);
  view->PointerUp(12, 12, 0);
  view->tablet_stroke = 0;
  EXPECT_EQ(calls, (names{"freehand_down", "freehand_drag", "freehand_up"}));

  layer->vector = 1;
  paint::c_ctools& t = *view->tools;
  for (auto [ctrl, shift, mode] : {std::tuple{false, true, 0}, std::tuple{true, false, 1}}) {
    g_key_state.ctrl = ctrl, g_key_state.shift = shift;
    view->PointerDown(10, 10, 0);
    EXPECT_EQ(t.current, t.vec_brush_move);
    EXPECT_EQ(t.vec_brush_move->mode, mode);
    view->PointerUp(10, 10, 0);
  }
  g_key_state.ctrl = g_key_state.shift = true;  // not exactly one of them: freehand
  calls.clear();
  view->PointerDown(10, 10, 0);
  EXPECT_EQ(t.current, nullptr);
  EXPECT_EQ(calls, (names{"freehand_down"}));
  view->PointerUp(10, 10, 0);
  // Curve sub-mode with exactly Ctrl and no working path: the freehand adapter.
  layer->vector = 0;
  g_key_state = c_key_state{};
  g_key_state.ctrl = true;
  data.brush_mode = 4;
  view->PointerDown(10, 10, 0);
  EXPECT_EQ(t.current, t.freehand_tool);
  view->PointerUp(10, 10, 0);
}

TEST_F(routing, LayerChecksRefuseUntilTheRelease) {
  layer->visible = 0;
  for (int tool : {2, 3}) {
    data.tool = static_cast<uint16_t>(tool);
    data.brush_mode = 2;
    EXPECT_EQ(gesture(), (names{"refused"})) << tool;
  }
  for (int tool : {5, 6}) {
    data.tool = static_cast<uint16_t>(tool);
    EXPECT_EQ(gesture(), (names{"line_down", "line_drag", "line_up"})) << tool;
  }
  layer->visible = 1;
  layer->kind = 1;  // an open folder
  data.tool = 2;
  EXPECT_EQ(gesture(), (names{"refused"}));
  data.tool = 5;
  EXPECT_EQ(gesture(), (names{"line_down", "line_drag", "line_up"}));
  data.tool = 4;
  EXPECT_EQ(gesture(), (names{"move_down", "move_drag"}));
  layer->pass_through = 1;
  EXPECT_EQ(gesture(), (names{"refused"}));
  layer->kind = 0;
}

TEST_F(routing, PressesAreIgnoredWhileAStrokeIsFedFromTheTablet) {
  data.tool = 2;
  data.brush_mode = 2;
  view->tablet_stroke = 1;
  calls.clear();
  view->MouseDown(0, 0, 10, 10);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(view->left_down, 0);
  view->tablet_stroke = 0;
}

// The freehand press opens a stroke and its tool then fails: the stroke is ended, so the next
// press paints again instead of being taken for a press during a stroke.
TEST_F(routing, NextPressPaintsAfterAPressWhoseToolThrows) {
  data.tool = 2;
  data.brush_mode = 1;
  bool fail = true;
  int presses = 0;
  hook_scope<decltype(paint::tool_route_trace)> failing{paint::tool_route_trace, [&](const char* name) {
                                                          if (std::string(name) != "freehand_down") return;
                                                          ++presses;
                                                          view->tablet_stroke = 1;
                                                          if (fail) throw "error";
                                                        }};
  view->MouseDown(0, 0, 10, 10);
  EXPECT_EQ(view->tablet_stroke, 0);
  view->MouseUp(0, 0, 10, 10);
  fail = false;
  view->MouseDown(0, 0, 20, 20);
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(view->tablet_stroke, 1);
  view->tablet_stroke = 0;
}

TEST_F(routing, CtrlRightPressOpensTheLayerMenuAndEndsTheRightDrag) {
  pictest::put_pixel(*layer->image->image, 20, 20, 1, 2, 3, 255);
  paint::Layer* empty = pic.layers->new_layer(1);
  (void)empty;
  std::vector<paint::Layer*> shown;
  int popups = 0;
  hook_scope<decltype(paint::show_layer_menu)> popup{
      paint::show_layer_menu, [&](CanvasView*, const std::vector<paint::Layer*>& layers, int, int) {
        ++popups;
        shown = layers;
      }};
  g_key_state.ctrl = true;
  view->MouseDown(1, 0, 20, 20);  // picture point (20, 20) at 100 % centred
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(shown, (std::vector<paint::Layer*>{layer}));
  EXPECT_EQ(view->right_down, 0);
  view->MouseUp(1, 0, 20, 20);
}

struct colours : routing {
  paint::ColorMgr mgr;
  std::optional<COLORREF> screen;
  hook_scope<decltype(desktop_pixel_hook)> desk{desktop_pixel_hook, [this](int, int) { return screen; }};
  colours() {
    // Composite: (5, 5) red, (6, 5) green; the layer has (5, 5) opaque blue, (6, 5) transparent.
    pic.composite->pixel_address(1 + 5, 1 + 5)[2] = 200;
    unsigned char* g = pic.composite->pixel_address(1 + 6, 1 + 5);
    g[0] = 0, g[1] = 150, g[2] = 0;
    unsigned char* r = pic.composite->pixel_address(1 + 5, 1 + 5);
    r[0] = 0, r[1] = 0;
    pictest::put_pixel(*layer->image->image, 5, 5, 0, 0, 90, 255);
    pictest::put_pixel(*layer->image->image, 6, 5, 0, 0, 0, 0);
  }
};

TEST_F(colours, RightPressRunsTheEyedropperOfTheChosenSource) {
  // Client (x, y) shows picture point (x, y) at 100 % centred on a 64 x 64 picture.
  paint::set_draw_color(0x010101);
  g_eyedropper_source = 1;
  view->MouseDown(1, 0, 5, 5);
  view->MouseUp(1, 0, 5, 5);
  EXPECT_EQ(paint::get_draw_color(), 200u);
  view->MouseDown(1, 0, 6, 5);
  view->MouseUp(1, 0, 6, 5);
  EXPECT_EQ(paint::get_draw_color(), 150u << 8);
  view->MouseDown(1, 0, -3, 5);  // outside the picture: nothing
  view->MouseUp(1, 0, -3, 5);
  EXPECT_EQ(paint::get_draw_color(), 150u << 8);

  g_eyedropper_source = 2;
  view->MouseDown(1, 0, 5, 5);
  view->MouseUp(1, 0, 5, 5);
  EXPECT_EQ(paint::get_draw_color(), 90u << 16);
  view->MouseDown(1, 0, 6, 5);  // transparent: nothing
  view->MouseUp(1, 0, 6, 5);
  EXPECT_EQ(paint::get_draw_color(), 90u << 16);

  // Screen mode compares the composite with the screen: within 3 per channel the composite wins.
  g_eyedropper_source = 4;
  screen = RGB(202, 1, 2);
  view->MouseDown(1, 0, 5, 5);
  view->MouseUp(1, 0, 5, 5);
  EXPECT_EQ(paint::get_draw_color(), 200u);
  screen = RGB(10, 20, 30);
  view->MouseDown(1, 0, 6, 5);
  view->MouseUp(1, 0, 6, 5);
  EXPECT_EQ(paint::get_draw_color(), 10u | 20u << 8 | 30u << 16);
  // With Ctrl the right button opens the layer menu instead.
  int popups = 0;
  hook_scope<decltype(paint::show_layer_menu)> popup{
      paint::show_layer_menu, [&](CanvasView*, const std::vector<paint::Layer*>&, int, int) { ++popups; }};
  g_key_state.ctrl = true;
  screen = RGB(1, 1, 1);
  view->MouseDown(1, 0, 5, 5);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(paint::get_draw_color(), 10u | 20u << 8 | 30u << 16);
}

TEST_F(colours, TheEyedropperTruncatesThePicturePointLikeEveryPicturePosition) {
  // At zoom 2 centred on (32, 32), client x maps to 32 + (x - 32) / 2: client -33 is picture
  // x -0.5, which truncates to column 0; client -34 is -1.0, outside. Row 5 is client -22.
  unsigned char* first = pic.composite->pixel_address(1 + 0, 1 + 5);
  first[0] = 0, first[1] = 0, first[2] = 77;
  pictest::put_pixel(*layer->image->image, 0, 5, 0, 0, 66, 255);
  view->SetView(32, 32, 2, 0);
  ASSERT_DOUBLE_EQ(view->ScreenToPic(-33, -22).x, -0.5);
  ASSERT_DOUBLE_EQ(view->ScreenToPic(-33, -22).y, 5);
  const struct {
    int source;
    int x;
    uint32_t colour;  // the drawing colour afterwards, from 0x010101
  } cases[] = {{1, -33, 77u}, {1, -34, 0x010101u}, {2, -33, 66u << 16}, {2, -34, 0x010101u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << " client x " << c.x);
    paint::set_draw_color(0x010101);
    g_eyedropper_source = c.source;
    view->Spuit(c.x, -22);
    EXPECT_EQ(paint::get_draw_color(), c.colour);
  }
}

TEST_F(routing, ScriptPickEndsWithTheReleaseOrWithEsc) {
  int resumed = 0;
  hook_scope<decltype(paint::resume_script_hook)> resume{paint::resume_script_hook, [&] { ++resumed; }};
  data.tool = 12;
  view->pick_pending = 1;
  view->pick_text = "click";
  calls.clear();
  view->MouseDown(0, 0, 7, 9);
  view->MouseMove(0, 30, 30);
  view->MouseUp(0, 0, 30, 30);
  EXPECT_TRUE(calls.empty());  // the tool never saw the click
  EXPECT_EQ(view->pick_pending, 0);
  EXPECT_EQ(view->pick_result, 1);
  EXPECT_EQ(view->picked_pos.x, 7);
  EXPECT_EQ(view->picked_pos.y, 9);
  EXPECT_EQ(view->pick_text, "");
  EXPECT_EQ(resumed, 1);

  view->pick_pending = 1;
  view->KeyDown(27);
  EXPECT_EQ(view->pick_pending, 0);
  EXPECT_EQ(view->pick_result, 0);
  EXPECT_EQ(resumed, 2);
  EXPECT_EQ(calls, (names{"path_key_down"}));  // still the tool's key
}

TEST_F(routing, MirrorModeTakesTheAxisFromADrag) {
  struct row {
    int x0, y0, x1, y1;
    double angle;
  };
  const double pi = 3.14159265358979;
  const row rows[] = {{10, 10, 30, 10, pi / 2}, {30, 10, 10, 10, -pi / 2}, {10, 10, 10, 30, 0}};
  for (const row& r : rows) {
    view->ui_mode = &view->mirror_mode;
    view->MouseDown(0, 0, r.x0, r.y0);
    view->MouseMove(0, r.x1, r.y1);
    view->MouseUp(0, 0, r.x1, r.y1);
    EXPECT_NEAR(view->mirror_mode.angle, r.angle, 1e-9);
    EXPECT_EQ(view->mirror_mode.axis.x, r.x0);
    EXPECT_EQ(view->ui_mode, nullptr);
  }
  view->ui_mode = &view->mirror_mode;
  view->MouseDown(1, 0, 5, 5);
  view->MouseUp(1, 0, 5, 5);
  EXPECT_EQ(view->mirror_mode.axis.x, 32);
  EXPECT_EQ(view->mirror_mode.axis.y, 0);
  EXPECT_EQ(view->mirror_mode.angle, 0);
  EXPECT_EQ(view->ui_mode, nullptr);
}

TEST_F(routing, EraserEndHoveringSetsTheTemporaryTool) {
  auto* queue = new tablet_packet_queue(1023);
  view->GetTablet()->source.reset(queue);
  struct row {
    uint16_t tool;
    uint32_t status;
    uint16_t temp;
  };
  const row rows[] = {{2, tablet_status_eraser, 3}, {5, tablet_status_eraser, 6}, {5, 0, 0}, {2, 0, 0}};
  for (const row& r : rows) {
    data.tool = r.tool;
    data.temp_tool = 0;
    tablet_packet p;
    p.status = r.status;
    queue->push(p);
    view->MouseMove(0, 10, 10);
    EXPECT_EQ(data.temp_tool, r.temp) << r.tool << " " << r.status;
  }
}

// The highlighted stroke of the shape tool's trace modes is drawn while it is on a layer; once an
// undo or a deleted layer has freed it, the view forgets it instead of reading it.
TEST_F(routing, HoverStrokeIsDrawnOnlyWhileItIsOnTheLayer) {
  auto* stroke = new paint::c_pen_points;
  stroke->add_point(10, 20, 1000, 0);
  stroke->add_point(30, 20, 1000, 0);
  layer->pen_strokes.push_back(stroke);
  view->hover_stroke = stroke;
  c_dib24* dib = view->screen_buffer();
  unsigned char* p = dib->pixel_address(20, 20);
  p[0] = p[1] = p[2] = 255;
  view->DrawOverlay(dib);
  EXPECT_EQ(view->hover_stroke, stroke);
  EXPECT_EQ(p[2], 255);
  EXPECT_LT(p[1], 128);  // red over white
  layer->pen_strokes.remove(stroke);
  delete stroke;
  p[0] = p[1] = p[2] = 255;
  view->DrawOverlay(dib);
  EXPECT_EQ(view->hover_stroke, nullptr);
  EXPECT_EQ(p[1], 255);
  // The ruler copy of a right-button ruler drag goes with the view (the leak check sees it).
  view->ruler_copy = new paint::SubPath;
}

TEST_F(routing, CursorCircleFollowsThePointerWhenTheBrushShowsIt) {
  paint::c_brush_mgr mgr;
  auto* brush = new paint::c_brush;
  mgr.tool_brushes.push_back(brush);
  mgr.select_brush(brush, false);
  brush->set_size(20, false);
  view->MouseMove(0, 30, 30);
  EXPECT_EQ(view->cursor_path, nullptr);  // the brush's circle flag is off
  brush->slots[paint::bp_brush_circle].set(1);
  view->MouseMove(0, 30, 30);
  ASSERT_NE(view->cursor_path, nullptr);
  // r = 10 picture pixels at 100 %, R = 13: the rectangle (17, 17, 26, 26).
  EXPECT_EQ(std::vector<int>(view->cursor_rect, view->cursor_rect + 4), (std::vector<int>{17, 17, 26, 26}));
  view->hand_scroll_active = 1;  // while the hand scrolls the circle stays
  view->MouseMove(0, 50, 50);
  EXPECT_EQ(view->cursor_rect[0], 17);
  view->hand_scroll_active = 0;
  view->ClearCursorPath();
}

TEST(preview_interval, FollowsLevelZoomAndQuality) {
  EXPECT_EQ(paint::preview_interval_for(9, 2, 1), 4);
  EXPECT_EQ(paint::preview_interval_for(9, 0.25, 1), 18);
  EXPECT_EQ(paint::preview_interval_for(9, 0.25, 5), 9);
  EXPECT_EQ(paint::preview_interval_for(9, 2, 5), 2);
  EXPECT_EQ(paint::preview_interval_for(9, 0.25, 10), 0);
}

TEST_F(routing, WheelNotchesOfOneHundredTwentyZoomAboutTheCentre) {
  std::unique_ptr<TStringList> steps = paint::load_zoom_steps();
  hook_scope<decltype(paint::get_zoom_steps)> zooms{paint::get_zoom_steps, [&] { return steps.get(); }};
  const double z = view->zoom;
  view->Wheel(5, 5, -120);
  const double out = view->zoom;
  EXPECT_LT(out, z);
  EXPECT_EQ(view->center_x, 32);
  view->Wheel(60, 60, 120);
  EXPECT_EQ(view->zoom, z);
  EXPECT_EQ(view->center_x, 32);
  // Touchpad deltas add up: two of 40 do nothing yet, the third makes one notch.
  view->Wheel(5, 5, 40);
  view->Wheel(5, 5, 40);
  EXPECT_EQ(view->zoom, z);
  view->Wheel(5, 5, 40);
  EXPECT_GT(view->zoom, z);
  const double in = view->zoom;
  view->Wheel(5, 5, 40);
  EXPECT_EQ(view->zoom, in);
}

TEST(canvas_control, ProximityAndEraseBackgroundMessages) {
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 32, 32};
  paint::TCUI control;
  CanvasView view(&control, control.Canvas(), &pic);
  control.view = &view;
  TMessage m{};
  m.Msg = 0x7FF5;
  m.LParam = 0x00010001;
  control.WndProc(m);
  EXPECT_EQ(view.pen_near, 1);
  EXPECT_EQ(m.Result, 1);
  m.LParam = 0x00010000;  // low word 0: the pen left
  control.WndProc(m);
  EXPECT_EQ(view.pen_near, 0);
  m.LParam = 0x00000002;
  control.WndProc(m);
  EXPECT_EQ(view.pen_near, 1);
  // A wheel turn toward the user (negative high word of wParam) zooms out one step.
  std::unique_ptr<TStringList> steps = paint::load_zoom_steps();
  hook_scope<decltype(paint::get_zoom_steps)> zooms{paint::get_zoom_steps, [&] { return steps.get(); }};
  view.Resize(32, 32);
  const double z = view.zoom;
  TMessage wheel{};
  wheel.Msg = WM_MOUSEWHEEL;
  wheel.WParam = static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16;
  control.WndProc(wheel);
  EXPECT_LT(view.zoom, z);
  wheel.WParam = static_cast<WPARAM>(120) << 16;
  control.WndProc(wheel);
  EXPECT_EQ(view.zoom, z);
  TMessage erase{};
  erase.Msg = WM_ERASEBKGND;
  control.WndProc(erase);
  EXPECT_EQ(erase.Result, 1);
  control.view = nullptr;
}

}  // namespace

namespace {

// A selection transform that counts its renders.
struct turning : paint::c_trans_object {
  int renders = 0;
  void SetAngle(double a) override {
    angle = a;
    ++renders;
  }
};

}  // namespace

TEST_F(routing, TheSelectionTransformTakesTheLeftButtonFirst) {
  turning transform;
  pic.transform_object = &transform;
  pic.transform_state = 1;
  data.tool = 12;
  view->pick_pending = 1;  // even before a script's pick
  calls.clear();
  view->MouseDown(0, 0, 7, 9);
  EXPECT_DOUBLE_EQ(transform.center_x, 7);
  EXPECT_DOUBLE_EQ(transform.center_y, 9);
  // 10 pixels down and 20 right: 10 degrees and 2 tenths of one.
  view->MouseMove(0, 27, 19);
  EXPECT_NEAR(transform.angle, 12 * std::numbers::pi / 180, 1e-12);
  EXPECT_EQ(transform.renders, 1);
  view->MouseMove(0, 27, 20);
  EXPECT_NEAR(transform.angle, 13 * std::numbers::pi / 180, 1e-12);
  view->MouseUp(0, 0, 27, 20);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(view->pick_pending, 1);

  // Held: presses move the centre, drags do nothing, and the release goes on to the pick.
  pic.transform_state = 2;
  view->MouseDown(0, 0, 3, 4);
  EXPECT_DOUBLE_EQ(transform.center_x, 3);
  view->MouseMove(0, 50, 50);
  EXPECT_EQ(transform.renders, 2);
  view->MouseUp(0, 0, 50, 50);
  EXPECT_EQ(view->pick_pending, 0);
  EXPECT_TRUE(calls.empty());

  // Without the state the tool has the button again.
  pic.transform_state = 0;
  EXPECT_EQ(gesture().empty(), false);
  pic.transform_object = nullptr;
}
