// Ruler editing on the canvas: Shift gestures per ruler kind, the hover previews, the grid's four
// clicks that no tool sees, the axis change and the right-button move, rotation and scaling. The
// view maps client pixels 1:1 to picture pixels, so client points are picture points.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "document/brush_engine_ref.h"
#include "document/layer_list.h"
#include "document/path.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "vector/grid.h"
#include "view/canvas_view.h"
#include "view/picture_grid.h"
#include "view/view_blits_scope.h"
#include "view/view_services.h"
#include "view/view_window.h"

namespace {

using paint::CanvasView;
using paint::Pos2d;

struct fake_engine : paint::CBrushEngine {
  void ReplayStroke(paint::Pic*, paint::PicView*, paint::c_pen_points*) override {}
  paint::c_vec_object* DrawPenStroke(paint::Pic*, paint::PicView*, paint::c_pen_points*) override { return nullptr; }
};

struct ruler_editing : ::testing::Test {
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 100, 100};
  paint::c_tool_data data;
  std::unique_ptr<CanvasView> view;
  fake_engine engine;
  hook_scope<decltype(paint::get_brush_engine)> engine_scope{paint::get_brush_engine,
                                                             [this]() -> paint::CBrushEngine* { return &engine; }};
  std::vector<std::string> calls;
  hook_scope<decltype(paint::tool_route_trace)> spy{paint::tool_route_trace,
                                                   [this](const char* name) { calls.push_back(name); }};
  int saved_kind = g_setting_30501, saved_d1 = g_grid_divisions_1, saved_d2 = g_grid_divisions_2;

  ruler_editing() {
    pic.SetCurrentLayer(pic.layers->new_layer(0));
    view = std::make_unique<CanvasView>(nullptr, nullptr, &pic);
    view->Resize(200, 200);
    view->SetView(100, 100, 1, 0);  // client (x, y) shows picture (x, y)
    pic.ruler_shown = 1;
    g_grid_divisions_1 = g_grid_divisions_2 = 4;
  }
  ~ruler_editing() override {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
    g_key_state = c_key_state{};
    g_setting_30501 = saved_kind, g_grid_divisions_1 = saved_d1, g_grid_divisions_2 = saved_d2;
  }
  void left_click(int x, int y) {
    view->MouseDown(0, 0, x, y);
    view->MouseUp(0, 0, x, y);
  }
  // A Shift-drag from one point to another in a few moves.
  void shift_drag(int x0, int y0, int x1, int y1) {
    g_key_state.shift = true;
    view->MouseDown(0, 0, x0, y0);
    for (int i = 1; i <= 4; ++i) view->MouseMove(0, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
    view->MouseUp(0, 0, x1, y1);
    g_key_state.shift = false;
  }
  paint::SubPath* ruler() { return pic.ruler_sub_path; }
  static void expect_at(const Pos2d& p, double x, double y, double tolerance = 1e-9) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
  }
};

TEST_F(ruler_editing, ParallelRulerMovesItsLineThroughThePointer) {
  g_setting_30501 = 2;
  data.tool = 2;  // a brush: no Shift press may reach it
  calls.clear();
  shift_drag(0, 0, 100, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(engine.ruler_kind, 1);
  view->MouseMove(0, 50, 30);
  EXPECT_EQ(engine.ruler_kind, 1);
  EXPECT_EQ(engine.ruler_x1, 0);
  EXPECT_EQ(engine.ruler_y1, 30);
  EXPECT_EQ(engine.ruler_x2, 100);
  EXPECT_EQ(engine.ruler_y2, 30);
  ASSERT_NE(ruler(), nullptr);
  ASSERT_EQ(ruler()->items.size(), 2);
  expect_at(ruler()->items[0]->anchor, 0, 30);
  expect_at(ruler()->items[1]->anchor, 100, 30);
  EXPECT_EQ(pic.ruler_path->sub_paths.size(), 1);
  EXPECT_NE(view->tool_guide_path, nullptr);
}

TEST_F(ruler_editing, ParallelPreviewOfAVerticalRulerStaysExact) {
  g_setting_30501 = 2;
  shift_drag(20, 10, 20, 90);
  view->MouseMove(0, 73, 5);
  EXPECT_EQ(engine.ruler_x1, 73);
  EXPECT_EQ(engine.ruler_y1, 10);
  EXPECT_EQ(engine.ruler_x2, 73);
  EXPECT_EQ(engine.ruler_y2, 90);
}

TEST_F(ruler_editing, ConcentricCirclesLeaveOneCircleThroughThePointer) {
  g_setting_30501 = 9;
  g_key_state.shift = true;
  left_click(50, 50);
  g_key_state.shift = false;
  for (int x : {80, 70, 90}) view->MouseMove(0, x, 50);
  EXPECT_EQ(engine.ruler_kind, 4);
  ASSERT_EQ(pic.ruler_path->sub_paths.size(), 1);
  // The ellipse starts at the top of the circle: centre (50, 50), radius 40.
  expect_at(ruler()->items[0]->anchor, 50, 10);
}

TEST_F(ruler_editing, FocusLinesShowTheRayToTheCanvasEdge) {
  g_setting_30501 = 3;
  g_key_state.shift = true;
  left_click(50, 50);
  g_key_state.shift = false;
  EXPECT_EQ(engine.ruler_kind, 3);
  EXPECT_EQ(engine.ruler_x1, 50);
  view->MouseMove(0, 60, 50);
  ASSERT_EQ(ruler()->items.size(), 2);
  expect_at(ruler()->items[0]->anchor, 50, 50);
  expect_at(ruler()->items[1]->anchor, 110, 50);
  EXPECT_EQ(engine.ruler_x2, 60);
  EXPECT_EQ(engine.ruler_y2, 50);
  // On the focus itself: no ray, and the line has no length.
  view->MouseMove(0, 50, 50);
  EXPECT_EQ(ruler()->items.size(), 1);
  // A press without Shift is a stroke for the tool.
  data.tool = 2;
  calls.clear();
  view->MouseDown(0, 0, 70, 70);
  view->MouseUp(0, 0, 70, 70);
  EXPECT_FALSE(calls.empty());
}

TEST_F(ruler_editing, GridTakesFourClicksThatNoToolSees) {
  for (int kind : {7, 8}) {
    g_setting_30501 = kind;
    paint::Grid* before = paint::picture_grid(&pic);
    data.tool = 2;
    // Without Shift the first press is the tool's.
    calls.clear();
    left_click(5, 5);
    EXPECT_FALSE(calls.empty()) << kind;
    EXPECT_EQ(view->grid_clicks, 0);
    calls.clear();
    g_key_state.shift = true;
    left_click(50, 0);
    g_key_state.shift = false;
    EXPECT_EQ(view->grid_clicks, 1);
    left_click(0, 100);
    left_click(100, 100);
    EXPECT_EQ(view->grid_clicks, 3);
    EXPECT_EQ(paint::picture_grid(&pic), before);
    left_click(kind == 7 ? 50 : 100, kind == 7 ? 50 : 0);
    EXPECT_EQ(view->grid_clicks, 0);
    EXPECT_TRUE(calls.empty()) << kind << " " << (calls.empty() ? "" : calls[0]);
    paint::Grid* grid = paint::picture_grid(&pic);
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(grid, before);
    // Its lines show as the tool guide; a second grid replaces the first (ASan sees it freed).
    ASSERT_NE(view->tool_guide_path, nullptr);
    EXPECT_EQ(view->tool_guide_path->sub_paths.size(), grid->display->sub_paths.size());
  }
}

TEST_F(ruler_editing, GridHoverAfterOneAxisChangeSnapsToTheNearestCrossLine) {
  g_setting_30501 = 7;
  g_key_state.shift = true;
  left_click(50, 0);
  g_key_state.shift = false;
  left_click(0, 100);
  left_click(100, 100);
  left_click(50, 50);
  view->ChangeRulerAxis();
  EXPECT_EQ(paint::picture_grid(&pic)->active_group, 1);
  view->MouseMove(0, 50, 78);
  EXPECT_EQ(engine.ruler_kind, 1);
  EXPECT_NEAR(std::fmin(engine.ruler_x1, engine.ruler_x2), 10, 1e-6);
  EXPECT_NEAR(std::fmax(engine.ruler_x1, engine.ruler_x2), 90, 1e-6);
  EXPECT_NEAR(engine.ruler_y1, 80, 1e-6);
  EXPECT_NEAR(engine.ruler_y2, 80, 1e-6);
  view->ChangeRulerAxis();
  EXPECT_EQ(paint::picture_grid(&pic)->active_group, 0);
  // While a new grid is being clicked, the hover leaves the engine alone.
  g_key_state.shift = true;
  left_click(50, 0);
  g_key_state.shift = false;
  engine.ruler_kind = 0;
  view->MouseMove(0, 50, 78);
  EXPECT_EQ(engine.ruler_kind, 0);
}

TEST_F(ruler_editing, TwoAxisChangesTurnALineRulerHalfRound) {
  g_setting_30501 = 1;
  shift_drag(0, 0, 10, 0);
  view->ChangeRulerAxis();
  expect_at(view->ruler_b, 0, 10);
  view->ChangeRulerAxis();
  expect_at(view->ruler_b, -10, 0);
  expect_at(ruler()->items[1]->anchor, -10, 0);
  EXPECT_EQ(engine.ruler_kind, 1);
  EXPECT_EQ(engine.ruler_x2, -10);
  EXPECT_EQ(engine.ruler_y2, 0);
}

TEST_F(ruler_editing, RightButtonScalesRotatesAndMovesTheRulerUntilItsRelease) {
  g_setting_30501 = 1;
  shift_drag(0, 50, 100, 50);
  // Ctrl: 10 pixels down scale by (1 / 0.99)^10 = 1.1057273 about the press at (50, 50).
  g_key_state.ctrl = true;
  view->MouseDown(1, 0, 50, 50);
  view->MouseMove(0, 50, 55);
  view->MouseMove(0, 50, 60);
  expect_at(ruler()->items[0]->anchor, -5.286365, 50, 1e-5);
  expect_at(ruler()->items[1]->anchor, 105.286365, 50, 1e-5);
  EXPECT_NEAR(engine.ruler_x2, 105.286365, 1e-5);
  view->MouseUp(1, 0, 50, 60);
  g_key_state.ctrl = false;
  EXPECT_EQ(view->press_tool, 0);
  // Alt: 180 pixels down turn a quarter about the press at (0, 50).
  shift_drag(0, 50, 100, 50);
  g_key_state.alt = true;
  view->MouseDown(1, 0, 0, 50);
  for (int y = 80; y <= 230; y += 30) view->MouseMove(0, 0, y);
  expect_at(ruler()->items[1]->anchor, 0, 150, 1e-9);
  EXPECT_NEAR(engine.ruler_y2, 150, 1e-9);
  view->MouseUp(1, 0, 0, 230);
  g_key_state.alt = false;
  // Space: the ruler moves with the pointer.
  g_key_state.space = true;
  view->MouseDown(1, 0, 10, 10);
  view->MouseMove(0, 15, 30);
  view->MouseUp(1, 0, 15, 30);
  g_key_state.space = false;
  expect_at(ruler()->items[0]->anchor, 5, 70, 1e-9);
  expect_at(ruler()->items[1]->anchor, 5, 170, 1e-9);
  // After the release a right drag is the eyedropper's again and leaves the ruler.
  view->MouseDown(1, 0, 10, 10);
  view->MouseMove(0, 40, 40);
  view->MouseUp(1, 0, 40, 40);
  expect_at(ruler()->items[0]->anchor, 5, 70, 1e-9);
}

TEST_F(ruler_editing, CircleAndEllipseFollowTheShiftDragAboutTheCentre) {
  // Kind 4: the circle about the press through the pointer, here radius 30 about (50, 50). The
  // outline starts at the top and runs counter-clockwise, closed by a repeat of the top; each
  // handle lies 2 (sqrt 2 - 1) / 3 of the box's side from its anchor: 60 x 0.276142 = 16.5685.
  g_setting_30501 = 4;
  data.tool = 2;
  calls.clear();
  shift_drag(50, 50, 80, 50);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(engine.ruler_kind, 4);
  EXPECT_EQ(view->ruler_dragging, 0);
  ASSERT_NE(ruler(), nullptr);
  ASSERT_EQ(ruler()->items.size(), 5);
  const double circle[5][2] = {{50, 20}, {20, 50}, {50, 80}, {80, 50}, {50, 20}};
  for (int i = 0; i < 5; ++i) expect_at(ruler()->items[i]->anchor, circle[i][0], circle[i][1]);
  expect_at(ruler()->items[0]->in_handle, 66.5685, 20, 1e-4);
  expect_at(ruler()->items[0]->out_handle, 33.4315, 20, 1e-4);
  expect_at(ruler()->items[3]->out_handle, 80, 33.4315, 1e-4);
  // The tool guide shows the same outline.
  ASSERT_NE(view->tool_guide_path, nullptr);
  ASSERT_EQ(view->tool_guide_path->sub_paths.size(), 1);
  expect_at(view->tool_guide_path->sub_paths[0]->items[2]->anchor, 50, 80);

  // Kind 6: the ellipse in the box whose corners are the pointer (70, 60) and its mirror through
  // the press (30, 40): half axes 20 and 10, handles 11.0457 and 5.5228 from their anchors. A new
  // Shift-drag replaces the circle.
  g_setting_30501 = 6;
  shift_drag(50, 50, 70, 60);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(engine.ruler_kind, 6);
  ASSERT_EQ(pic.ruler_path->sub_paths.size(), 1);
  ASSERT_EQ(ruler()->items.size(), 5);
  const double ellipse[5][2] = {{50, 40}, {30, 50}, {50, 60}, {70, 50}, {50, 40}};
  for (int i = 0; i < 5; ++i) expect_at(ruler()->items[i]->anchor, ellipse[i][0], ellipse[i][1]);
  expect_at(ruler()->items[0]->in_handle, 61.0457, 40, 1e-4);
  expect_at(ruler()->items[1]->in_handle, 30, 44.4772, 1e-4);
  expect_at(ruler()->items[1]->out_handle, 30, 55.5228, 1e-4);

  // Without Shift the press is the tool's, and the ellipse stays.
  view->MouseDown(0, 0, 10, 10);
  view->MouseMove(0, 20, 20);
  view->MouseUp(0, 0, 20, 20);
  EXPECT_FALSE(calls.empty());
  expect_at(ruler()->items[3]->anchor, 70, 50);
}

TEST_F(ruler_editing, CurveRulerIsEditedUntilShiftGoesAndNoToolSeesIt) {
  g_setting_30501 = 5;
  data.tool = 2;
  calls.clear();
  // A press without Shift while no curve ruler is edited is the tool's; the engine still takes
  // the curve kind.
  view->MouseDown(0, 0, 5, 5);
  view->MouseUp(0, 0, 5, 5);
  EXPECT_FALSE(calls.empty());
  EXPECT_EQ(engine.ruler_kind, 5);
  calls.clear();
  // Shift starts the ruler at (10, 50); the next presses need no Shift while it is edited.
  g_key_state.shift = true;
  left_click(10, 50);
  g_key_state.shift = false;
  EXPECT_EQ(view->tools->curve_ruler_editing, 1);
  left_click(50, 50);
  left_click(90, 30);
  EXPECT_TRUE(calls.empty());
  // The pending curve is the tool guide, its three anchors where the presses were.
  ASSERT_NE(view->tool_guide_path, nullptr);
  ASSERT_EQ(view->tool_guide_path->sub_paths.size(), 1);
  const paint::SubPath* guide = view->tool_guide_path->sub_paths[0];
  ASSERT_EQ(guide->items.size(), 3);
  expect_at(guide->items[0]->anchor, 10, 50);
  expect_at(guide->items[1]->anchor, 50, 50);
  expect_at(guide->items[2]->anchor, 90, 30);
  // Hovering reshapes the last segment toward the pointer but adds no point.
  view->MouseMove(0, 90, 90);
  ASSERT_EQ(view->tool_guide_path->sub_paths[0]->items.size(), 3);
  EXPECT_EQ(ruler(), nullptr);  // nothing is the picture's ruler yet
  // Releasing Shift ends the editing: the curve becomes the picture's ruler.
  view->KeyUp(16);
  EXPECT_EQ(view->tools->curve_ruler_editing, 0);
  ASSERT_NE(ruler(), nullptr);
  ASSERT_EQ(pic.ruler_path->sub_paths.size(), 1);
  ASSERT_EQ(ruler()->items.size(), 3);
  expect_at(ruler()->items[0]->anchor, 10, 50);
  expect_at(ruler()->items[2]->anchor, 90, 30);
  EXPECT_EQ(pic.tool_sub_path, nullptr);
  // Now a press without Shift is the tool's again.
  view->MouseDown(0, 0, 20, 20);
  view->MouseUp(0, 0, 20, 20);
  EXPECT_FALSE(calls.empty());
}

// A 640 x 448 client (10 x 7 cells) showing a 600 x 400 picture at 100 %, its window's blits
// recorded: what a focus-line hover shows again, and what it leaves.
struct focus_hover : ::testing::Test {
  paint::tile_pools_scope pools;
  paint::view_blits_scope blits;
  paint::Pic pic{&pools.mgr, 600, 400};
  paint::c_tool_data data;
  fake_engine engine;
  hook_scope<decltype(paint::get_brush_engine)> engine_scope{paint::get_brush_engine,
                                                             [this]() -> paint::CBrushEngine* { return &engine; }};
  int blitted = 0;  // window pixels copied
  hook_scope<decltype(paint::view_window_blit)> spy{
      paint::view_window_blit,
      [this](paint::c_pic_view*, const c_dib24*, int, int, int w, int h, HDC) { blitted += w * h; }};
  std::unique_ptr<CanvasView> view;
  int saved_kind = g_setting_30501;

  focus_hover() {
    pic.SetCurrentLayer(pic.layers->new_layer(0));
    view = std::make_unique<CanvasView>(nullptr, nullptr, &pic);
    view->Resize(640, 448);
    view->SetView(300, 200, 1, 0);  // the picture's (0, 0) at client (20, 24)
    view->Redraw();
    pic.ruler_shown = 1;
    g_setting_30501 = 3;
    g_key_state.shift = true;
    view->MouseDown(0, 0, 320, 224);  // the focus at the picture's centre
    view->MouseUp(0, 0, 320, 224);
    g_key_state.shift = false;
  }
  ~focus_hover() override {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
    g_key_state = c_key_state{};
    g_setting_30501 = saved_kind;
  }
  std::vector<unsigned char> screen() const {
    const c_dib24* dib = view->screen_buffer();
    return std::vector<unsigned char>(dib->bits, dib->bits + dib->image_bytes());
  }
  // Client pixels where the screen differs from the picture under it: the overlays.
  int inked() const {
    const c_dib24* s = view->screen_buffer();
    const c_dib24* p = view->picture_buffer();
    int n = 0;
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x)
        n += std::memcmp(s->pixel_address(x, y), p->pixel_address(x, y), 3) != 0;
    return n;
  }
};

TEST_F(focus_hover, EachMoveShowsOnlyTheCellsOfTheOldAndNewRayAndLeavesTheSameScreen) {
  // Rays in every direction and to every edge, back onto the focus (no ray: the old one must go),
  // the pointer off the picture, and off the client.
  const int moves[][2] = {{420, 224}, {420, 260}, {330, 100}, {100, 40},  {320, 224}, {60, 400},
                          {319, 447}, {639, 0},   {5, 230},   {322, 225}, {700, 500}, {320, 10}};
  const int whole = 640 * 448;
  for (const auto& m : moves) {
    blitted = 0;
    view->MouseMove(0, m[0], m[1]);
    const std::vector<unsigned char> shown = screen();
    const int ink = inked();
    const bool on_focus = m[0] == 320 && m[1] == 224;
    if (on_focus) {
      EXPECT_EQ(ink, 0) << "the ray stays after the pointer came back onto the focus";
    } else {
      EXPECT_GT(ink, 50) << m[0] << "," << m[1];
    }
    // Two rays cross at most 2 x (10 + 7) cells of the 70, plus their neighbours at the slack.
    EXPECT_LT(blitted, whole / 2) << m[0] << "," << m[1];
    // Showing every cell again changes nothing: no stale piece of a former ray is left.
    view->RefreshOverlay();
    EXPECT_TRUE(screen() == shown) << "after the move to " << m[0] << "," << m[1];
  }
}

TEST_F(focus_hover, GridHoverShowsOnlyTheCellsOfTheOldAndNewSnappedLine) {
  // A two-point grid of 2 x 9 lines over the picture, its lines the tool guide as after its
  // fourth click; each hover snaps to the nearest line of the active group, drawn as the outline.
  g_setting_30501 = 8;
  const int saved_d1 = g_grid_divisions_1, saved_d2 = g_grid_divisions_2;
  g_grid_divisions_1 = g_grid_divisions_2 = 8;
  auto grid = paint::build_two_point_grid({50, 100}, {60, 380}, {560, 360}, {530, 60});
  view->ClearToolGuidePath();
  for (paint::SubPath* line : grid->display->sub_paths) view->AddToolGuidePath(line->Clone());
  paint::set_picture_grid(&pic, std::move(grid));
  view->RefreshOverlay();
  const int moves[][2] = {{200, 150}, {205, 152}, {400, 300}, {100, 400}, {600, 20}, {320, 224}};
  for (const auto& m : moves) {
    blitted = 0;
    const std::vector<unsigned char> before = screen();
    view->MouseMove(0, m[0], m[1]);
    const std::vector<unsigned char> shown = screen();
    EXPECT_LT(blitted, 640 * 448 / 2) << m[0] << "," << m[1];
    view->RefreshOverlay();
    EXPECT_TRUE(screen() == shown) << "after the move to " << m[0] << "," << m[1];
    if (m[0] == 400) {
      EXPECT_TRUE(shown != before) << "a move to another line shows it";
    }
  }
  g_grid_divisions_1 = saved_d1, g_grid_divisions_2 = saved_d2;
}

TEST_F(ruler_editing, AHiddenRulerLeavesEveryGestureToTheTool) {
  g_setting_30501 = 1;
  pic.ruler_shown = 0;
  data.tool = 2;
  calls.clear();
  shift_drag(0, 0, 50, 0);
  EXPECT_FALSE(calls.empty());
  EXPECT_EQ(ruler(), nullptr);
  EXPECT_EQ(engine.ruler_kind, 0);
}

}  // namespace
