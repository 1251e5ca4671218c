// The brush tool's sub-modes, the pending curve, trace Bezier and the comic-panel guides, driven
// through the tool owner of a headless canvas view (client and picture pixels coincide) over a
// brush engine whose brush type is a spy.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/settings/brush_params.h"
#include "brush/types/brush_type.h"
#include "document/layer.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/vec_path.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "platform/gui/timer.h"
#include "tools/airbrush_timer.h"
#include "tools/ctools.h"
#include "tools/koma_guide.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"

using namespace paint;

extern int g_shape_mode;  // the shape tool's sub-mode (tools/tool_data.h)

namespace paint {
// The type stays incomplete in this file, so its members can't be reached and a plain delete here
// would not run its destructor; the tooltest functions below do both jobs.
class c_tool_data;
}

namespace tooltest {
// These declarations repeat by hand the definitions in brush_tool_fixture_test.cpp. A parameter
// list changed on one side alone still compiles and fails at link time. The caller owns the
// returned object and gives it back through delete_tool_data.
paint::c_tool_data* make_tool_data(int tool);
void delete_tool_data(paint::c_tool_data* data);
void set_tool(paint::c_tool_data* data, int tool);
// Returns x, y and size as a copy, so a test has to call it again to see a later stroke end. The
// size is a diameter: a stored 4 makes the Shift-click line start at radius 2.
std::array<double, 3> last_stroke_end(paint::c_tool_data* data);
void set_last_stroke_end(paint::c_tool_data* data, double x, double y, double size);
}  // namespace tooltest

namespace {

// Notes every call the tools make through the engine: stroke points, straight-line dabs, curve
// pieces, set-ups and ends of painting. It paints nothing.
struct spy_type : c_brush_type {
  // The id has to equal the brush's bp_type slot for the engine to reach this spy, so tests that
  // pose as another brush type change both together.
  explicit spy_type(int id) { type_id = id; }
  struct point {
    // 'b' for begin, 'm' for move and 'e' for end, kept in arrival order so that tests can check
    // the sequence by index.
    char call;
    double x, y, p;
  };
  std::vector<point> points;
  std::vector<std::array<double, 3>> dabs;     // x, y, radius
  std::vector<std::array<double, 6>> pieces;   // x0, y0, p0, x1, y1, p1
  // Setups and ends count whole paint operations, so one of each means a single BeginPaint to
  // EndPaint span, and zero setups means that the tool did not start painting at all.
  int setups = 0, ends = 0, idles = 0;
  bool throw_on_move = false;

  void idle() override { ++idles; }

  void setup() override {
    // The base set-up still runs, so whatever state it prepares is there for the calls that
    // follow.
    c_brush_type::setup();
    ++setups;
  }
  void end_paint() override { ++ends; }
  bool stroke_begin(double x, double y, double p, double) override {
    points.push_back({'b', x, y, p});
    return true;
  }
  bool stroke_move(double x, double y, double p, double) override {
    // The throw comes before the point is noted, so a failed move leaves no 'm' entry behind.
    if (throw_on_move) throw std::runtime_error("stroke failed");
    points.push_back({'m', x, y, p});
    return true;
  }
  bool stroke_end(double x, double y, double p, double) override {
    points.push_back({'e', x, y, p});
    return true;
  }
  void render(c_paper*, double x, double y, double r, dab_colour) override { dabs.push_back({x, y, r}); }
  bool draw_segment(double x0, double y0, double p0, double x1, double y1, double p1, double, double) override {
    pieces.push_back({x0, y0, p0, x1, y1, p1});
    return true;
  }
  int count(char call) const {
    return static_cast<int>(std::count_if(points.begin(), points.end(), [call](const point& q) { return q.call == call; }));
  }
};

// Each test gets a 200 x 200 picture, an engine that routes the brush to the spy, and a view whose
// tools are called directly with client points. Input goes from a tools call through the engine to
// the spy's lists, while pending paths and the current command are read back from the picture. The
// tools also read process-wide globals such as g_key_state, which the fixture resets or restores
// so that tests do not affect each other.
struct BrushTool : enginetest::fixture {
  // Handed to the engine's registry in the constructor and not deleted by this fixture.
  spy_type* spy = nullptr;
  c_tool_data* tool_data = nullptr;
  std::unique_ptr<CanvasView> view;
  // Borrowed from the view, so it must not be used once the view is reset.
  c_ctools* tools = nullptr;
  // Default member initialisers run before the constructor body, so these three hold the values
  // from before the body or a test changes the globals.
  const bool saved_line_eraser = g_line_eraser;
  const int saved_shape_pressure = g_shape_pressure;
  const int saved_shape_mode = g_shape_mode;

  BrushTool() {
    make(200, 200);
    spy = new spy_type(77);
    spy->engine = engine.get();
    engine->registry.insert(0, spy);
    // The same id as the spy's, which makes it the brush type in use.
    brush->slots[bp_type].set(77);
    // Turns the stabiliser off, so samples go on without its smoothing; the last test turns it
    // back on.
    brush->slots[bp_stroke_correct].set(0);
    brush->set_size(20, false);
    tool_data = tooltest::make_tool_data(2);
    view = std::make_unique<CanvasView>(nullptr, nullptr, pic.get());
    tools = view->tools;
    view->center_x = view->center_y = 0;  // client point (x, y) is picture point (x, y)
    g_key_state = c_key_state{};
    // Line and curve tools scale by this percentage: 4096 x 50 / 100 gives the 2048 that the
    // pressure checks build on.
    g_shape_pressure = 50;
  }
  ~BrushTool() override {
    g_key_state = c_key_state{};
    g_line_eraser = saved_line_eraser;
    g_shape_pressure = saved_shape_pressure;
    g_shape_mode = saved_shape_mode;
    // The view leaves its tablet object to its document view.
    c_tablet* tablet = view->tablet;
    // The tablet pointer has to be fetched before this line, since the view is gone afterwards,
    // and the tablet is deleted after it so that it outlives the view's own destruction.
    view.reset();
    delete tablet;
    tooltest::delete_tool_data(tool_data);
  }
  // Null when no multi-click path is pending. The path belongs to the picture and not to the view,
  // which is what lets several tools and views continue the same one.
  SubPath* path() const { return pic->tool_sub_path; }
  int command() const { return pic->current_command; }
  // The pressure the curve pieces give at their first point at (x, y), or -1.
  double pressure_starting_at(double x, double y) const {
    // Exact comparison of doubles works here because the tests use whole-number anchors that reach
    // the pieces unchanged. If several pieces start at the point, the first one counts.
    for (const auto& q : spy->pieces)
      if (q[0] == x && q[1] == y) return q[2];
    return -1;
  }
  // Looks at both ends of each piece. With no pieces it gives 0, which would satisfy an
  // upper-bound check, so callers first assert that the list is not empty.
  double max_piece_pressure() const {
    double m = 0;
    for (const auto& q : spy->pieces) m = std::max({m, q[2], q[5]});
    return m;
  }
};

}  // namespace

// With a mouse there is no pressure, so the stroke opens at 0 and its moves run at 4095. The
// points arrive as begin, 20, 30, 40, end, which is why indexes 1 and 3 are checked below.
TEST_F(BrushTool, FreehandWithTheMouseFeedsOneStrokeAndStoresItsEnd) {
  brush->slots[bp_correct].set(1);  // level 1 passes samples on unsmoothed
  tools->freehand_down(10, 10);
  EXPECT_EQ(command(), 0x8CA1);
  EXPECT_EQ(view->tablet_stroke, 1);
  tools->freehand_drag(20, 10);
  tools->freehand_drag(30, 12);
  tools->freehand_up(40, 12);
  ASSERT_EQ(spy->count('b'), 1);
  EXPECT_EQ(spy->points.front().p, 0);
  EXPECT_EQ(spy->count('m'), 3);  // two drags and the release's sample; the press's 0 is skipped
  for (const auto& q : spy->points) {
    if (q.call == 'm') {
      EXPECT_EQ(q.p, 4095);
    }
  }
  EXPECT_EQ(spy->points[1].x, 20);
  EXPECT_EQ(spy->points[3].x, 40);
  EXPECT_EQ(spy->count('e'), 1);
  EXPECT_EQ(spy->points.back().call, 'e');
  EXPECT_EQ(spy->setups, 1);
  EXPECT_EQ(spy->ends, 1);
  EXPECT_EQ(command(), 0);
  EXPECT_EQ(view->tablet_stroke, 0);
  // The third value is the brush size, 20, and not its radius.
  EXPECT_EQ(tooltest::last_stroke_end(tool_data), (std::array<double, 3>{40, 12, 20}));
}

// The line takes its start and width from the stored stroke end and its far end from the click and
// the current size. Over 40 pixels the radius grows from 2 to 10, or 0.2 a pixel, so a dab at x =
// 30 has radius 6.
TEST_F(BrushTool, ShiftClickDrawsOneLineFromTheLastStrokeEnd) {
  g_line_eraser = false;
  tooltest::set_last_stroke_end(tool_data, 10, 10, 4);
  g_key_state.shift = true;
  tools->freehand_down(50, 10);
  EXPECT_EQ(spy->setups, 1);
  EXPECT_EQ(spy->ends, 1);
  // The line goes out as dabs, without any begin, move or end call.
  EXPECT_TRUE(spy->points.empty());
  ASSERT_GE(spy->dabs.size(), 3u);
  for (const auto& d : spy->dabs) {
    EXPECT_EQ(d[1], 10);
    EXPECT_NEAR(d[2], 2 + (d[0] - 10) * 0.2, 1e-9);  // radius 2 at the last end, 10 at the click
  }
  EXPECT_LT(spy->dabs.front()[0], 12);
  EXPECT_GT(spy->dabs.back()[0], 45);
  EXPECT_EQ(tooltest::last_stroke_end(tool_data), (std::array<double, 3>{50, 10, 20}));
  // The press alone completes the line, so the command and the stroke flag are already clear
  // without a release.
  EXPECT_EQ(command(), 0);
  EXPECT_EQ(view->tablet_stroke, 0);
}

TEST_F(BrushTool, TheAirbrushTimerRunsFromPressToReleaseOnly) {
  // The spy takes id 2, and the slot on the next line follows it, so that it stands in for the
  // airbrush while still recording.
  spy->type_id = 2;
  brush->slots[bp_type].set(2);
  tools->freehand_down(10, 10);
  ASSERT_NE(tools->airbrush_timer, nullptr);
  EXPECT_EQ(tools->airbrush_timer->timer->Interval(), 50u);
  EXPECT_TRUE(tools->airbrush_timer->timer->Enabled());
  tools->freehand_drag(20, 10);
  EXPECT_NE(tools->airbrush_timer, nullptr);
  tools->freehand_up(30, 10);
  EXPECT_EQ(tools->airbrush_timer, nullptr);
  // Another brush type has none.
  spy->type_id = 77;
  brush->slots[bp_type].set(77);
  tools->freehand_down(10, 10);
  EXPECT_EQ(tools->airbrush_timer, nullptr);
  tools->freehand_up(10, 10);
}

TEST_F(BrushTool, WithTabletInputTheReleaseEndsAtItsOwnPressure) {
  // Read at the press to choose tablet input for the whole stroke; clearing it two lines down must
  // not bring the mouse's synthetic samples back.
  view->pen_near = 1;
  tools->freehand_down(10, 10);
  view->pen_near = 0;  // proximity changing during the stroke does not matter
  tools->freehand_drag(20, 10);
  tools->freehand_up(30, 10, 3000);
  // No synthetic samples: the tablet (here without packets) is the only source of moves.
  EXPECT_EQ(spy->count('m'), 0);
  ASSERT_EQ(spy->count('e'), 1);
  EXPECT_EQ(spy->points.back().p, 3000);
  EXPECT_EQ(spy->points.back().x, 30);
  EXPECT_EQ(spy->ends, 1);
}

TEST_F(BrushTool, AirbrushTicksSprayOnlyWhileTheStrokeIsOpen) {
  spy->type_id = 2;
  brush->slots[bp_type].set(2);
  tools->freehand_down(10, 10);
  ASSERT_NE(tools->airbrush_timer, nullptr);
  // The tick is called by hand, so the test does not depend on the 50 ms interval or a message
  // loop.
  tools->airbrush_timer->on_timer();
  EXPECT_EQ(spy->idles, 1);
  view->AbortOpenStroke();
  // Aborting the stroke leaves the timer object in place, so a late tick can still arrive. It must
  // find the stroke closed and not reach idle() again.
  tools->airbrush_timer->on_timer();
  EXPECT_EQ(spy->idles, 1);
}

TEST_F(BrushTool, AStrokeEndedByAnExceptionTakesItsAirbrushTimerAlong) {
  brush->slots[bp_correct].set(1);  // the drag's sample reaches the brush type at once
  spy->type_id = 2;
  brush->slots[bp_type].set(2);
  tools->freehand_down(10, 10);
  ASSERT_NE(tools->airbrush_timer, nullptr);
  spy->throw_on_move = true;
  // The exception has to reach the caller, and the timer must be gone by then, or it would go on
  // ticking for a stroke that has ended.
  EXPECT_THROW(tools->freehand_drag(20, 10), std::runtime_error);
  EXPECT_EQ(tools->airbrush_timer, nullptr);
  view->AbortOpenStroke();
}

TEST_F(BrushTool, ALineOnItsPressPointPaintsNothingAndShiftSnapsTo45Degrees) {
  tools->line_down(10, 10);
  EXPECT_EQ(command(), 0x8CA2);
  tools->line_up(10, 10);
  EXPECT_EQ(spy->setups, 0);
  EXPECT_TRUE(spy->pieces.empty());
  EXPECT_EQ(command(), 0);

  tools->line_down(10, 10);
  // Set after the press, so the snap depends on the key state at release. The drag of (20, 2) is
  // nearest to the horizontal, so the end moves from (30, 12) to (30, 10).
  g_key_state.shift = true;
  tools->line_up(30, 12);
  EXPECT_EQ(tools->end_point.x, 30);
  EXPECT_EQ(tools->end_point.y, 10);
  ASSERT_FALSE(spy->pieces.empty());
  EXPECT_EQ(spy->pieces.front()[0], 10);
  EXPECT_EQ(spy->pieces.back()[3], 30);
  for (const auto& q : spy->pieces) {
    EXPECT_EQ(q[1], 10);
    EXPECT_EQ(q[2], 2048);  // 4096 x 50 / 100 at both ends
    EXPECT_EQ(q[5], 2048);
  }
  EXPECT_EQ(spy->setups, 1);
  EXPECT_EQ(command(), 0);
}

TEST_F(BrushTool, APolylineCommitsWithFadedEndsOnEnterOrCtrlClick) {
  for (bool by_ctrl : {false, true}) {
    SCOPED_TRACE(by_ctrl ? "ctrl-click" : "enter");
    // The second pass must be judged on its own pieces, not on those left by the first.
    spy->pieces.clear();
    tools->polyline_down(10, 10);
    EXPECT_EQ(command(), 0x8CA3);
    EXPECT_EQ(pic->command_scope, &tools->curve_command);
    tools->polyline_down(50, 10);
    tools->polyline_down(50, 50);
    ASSERT_EQ(path()->items.size(), 3);
    // Item pressure is a factor, not a device value: at commit it multiplies 2048, so 0.5 gives
    // 1024.
    EXPECT_EQ(path()->items[1]->pressure, 0.5);
    EXPECT_EQ(path()->items[1]->width, 2.0);
    if (by_ctrl) {
      g_key_state.ctrl = true;
      // The Ctrl-click commits without adding its own point, so the last piece still ends at (50,
      // 50).
      tools->polyline_down(90, 90);
      g_key_state.ctrl = false;
    } else {
      tools->polyline_key_down(13);
    }
    // P = 2048: the inner anchor at 2048 x 0.5, the two ends at 2048 x 0.01.
    EXPECT_DOUBLE_EQ(pressure_starting_at(10, 10), 20.48);
    EXPECT_DOUBLE_EQ(pressure_starting_at(50, 10), 1024);
    ASSERT_FALSE(spy->pieces.empty());
    EXPECT_EQ(spy->pieces.back()[3], 50);
    EXPECT_EQ(spy->pieces.back()[4], 50);
    EXPECT_DOUBLE_EQ(spy->pieces.back()[5], 20.48);
    EXPECT_EQ(path(), nullptr);
    EXPECT_EQ(command(), 0);
    EXPECT_EQ(pic->command_scope, nullptr);
  }
}

// One anchor makes no segment, so Enter discards it without opening a paint operation. A
// Ctrl-click with nothing pending must not start a path either.
TEST_F(BrushTool, FewerThanTwoItemsOnlyClearThePathAndTheCommand) {
  tools->polyline_down(10, 10);
  tools->polyline_key_down(13);
  EXPECT_EQ(spy->setups, 0);
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(command(), 0);
  g_key_state.ctrl = true;
  tools->polyline_down(10, 10);  // nothing pending
  EXPECT_EQ(spy->setups, 0);
  EXPECT_EQ(command(), 0);
}

TEST_F(BrushTool, Rect2ClosesThroughTheFirstCornerAtTheFourthClick) {
  const int corners[4][2] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}};
  for (int i = 0; i < 3; ++i) tools->rect2_down(corners[i][0], corners[i][1]);
  EXPECT_EQ(command(), 0x8CA3);
  EXPECT_EQ(path()->items.size(), 3);
  EXPECT_TRUE(spy->pieces.empty());
  // This click both places the fourth corner and commits, with no Enter. The closing side then
  // starts at (10, 40) with the inner pressure 1024, since that corner is no longer an end.
  tools->rect2_down(10, 40);
  ASSERT_FALSE(spy->pieces.empty());
  // Four sides: the last piece ends on the first corner, at the faded end pressure.
  EXPECT_EQ(spy->pieces.back()[3], 10);
  EXPECT_EQ(spy->pieces.back()[4], 10);
  EXPECT_DOUBLE_EQ(spy->pieces.back()[5], 20.48);
  EXPECT_DOUBLE_EQ(pressure_starting_at(60, 40), 1024);
  EXPECT_DOUBLE_EQ(pressure_starting_at(10, 40), 1024);
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(command(), 0);
}

// The in handle is twice the anchor minus the out handle: 2 x 10 - 20 = 0 and 2 x 10 - 15 = 5.
TEST_F(BrushTool, ABezierDragMirrorsTheInHandleThroughTheAnchor) {
  tools->bezier_down(10, 10);
  EXPECT_EQ(command(), 0x8CA7);
  tools->bezier_drag(20, 15);
  const c_path_item* item = path()->items[0];
  EXPECT_EQ(item->out_handle.x, 20);
  EXPECT_EQ(item->out_handle.y, 15);
  EXPECT_EQ(item->in_handle.x, 0);
  EXPECT_EQ(item->in_handle.y, 5);
  EXPECT_EQ(item->pressure, 1.0);
}

// The three multi-click tools append to one path on the picture and change just the command
// number. A freehand press has to commit that path before its own stroke begins, as both paint
// through the same engine.
TEST_F(BrushTool, SwitchingAmongTheMultiClickToolsKeepsThePathAFreehandPressCommitsIt) {
  tools->polyline_down(10, 10);
  tools->curve_down(50, 10);
  EXPECT_EQ(command(), 0x8CA4);
  tools->bezier_down(50, 50);
  EXPECT_EQ(command(), 0x8CA7);
  ASSERT_NE(path(), nullptr);
  EXPECT_EQ(path()->items.size(), 3);
  EXPECT_TRUE(spy->pieces.empty());
  tools->freehand_down(100, 100);
  EXPECT_FALSE(spy->pieces.empty());
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(command(), 0x8CA1);
  ASSERT_EQ(spy->count('b'), 1);
  tools->freehand_up(100, 100);
}

TEST_F(BrushTool, CommandZeroDropsThePendingPathUndrawn) {
  tools->polyline_down(10, 10);
  tools->polyline_down(50, 10);
  pic->SetCurrentCommand(0, nullptr);
  EXPECT_EQ(pic->command_scope, nullptr);
  // A later command must find nothing left to commit, which shows that the path was dropped and
  // not merely postponed.
  pic->SetCurrentCommand(0x8601, nullptr);
  EXPECT_TRUE(spy->pieces.empty());
  EXPECT_EQ(spy->setups, 0);
}

// The commit stores absolute pressures in the vector stroke: 2048 x 0.01 = 20.48 at the two ends,
// and 512, 1024 and 1536 at the first segment's quarters, which are 2048 x 1/4, 1/2 and 3/4.
TEST_F(BrushTool, OnAVectorLayerTheCommitLeavesAPenStrokeWithFadedPressures) {
  layer->vector = 1;
  tools->polyline_down(10, 10);
  tools->polyline_down(50, 10);
  tools->polyline_down(50, 50);
  tools->polyline_key_down(13);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  const c_pen_points* stroke = layer->pen_strokes[0];
  ASSERT_NE(stroke->path, nullptr);
  ASSERT_EQ(stroke->path->items.size(), 3);
  const vec::c_path_item* first = stroke->path->items[0];
  EXPECT_DOUBLE_EQ(first->pressure, 20.48);
  EXPECT_DOUBLE_EQ(first->pressure_q1, 512);
  EXPECT_DOUBLE_EQ(first->pressure_q2, 1024);
  EXPECT_DOUBLE_EQ(first->pressure_q3, 1536);
  const vec::c_path_item* last = stroke->path->items[2];
  EXPECT_DOUBLE_EQ(last->pressure, 20.48);
  EXPECT_FALSE(stroke->working_points.empty());
}

TEST_F(BrushTool, ShapeSubMode6FillsAnd5AddsToTheSelection) {
  tooltest::set_tool(tool_data, 15);
  colors.set_drawing_color(0x0000FF);
  g_shape_mode = 6;
  tools->curve_down(20, 20);
  tools->curve_down(80, 20);
  tools->curve_down(80, 80);
  tools->curve_down(20, 80);
  tools->curve_key_down(13);
  // (50, 50) lies inside the square from 20 to 80 and (150, 150) outside it, so the fill is
  // checked both for reaching the area and for staying within it.
  EXPECT_GT(pictest::layer_pixel(layer, 50, 50)[0], 0);
  EXPECT_GT(pictest::layer_pixel(layer, 50, 50)[3], 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 150, 150)[3], 0);
  EXPECT_FALSE(pic->has_selection);

  g_shape_mode = 5;
  tools->curve_down(20, 20);
  tools->curve_down(80, 20);
  tools->curve_down(80, 80);
  tools->curve_key_down(13);
  EXPECT_TRUE(pic->has_selection);
  EXPECT_EQ(path(), nullptr);
}

TEST_F(BrushTool, ACtrlShiftCurveFromAPenStrokeKeepsItsPressureAFactor) {
  // A pen stroke drawn at 4095 along y = 30 on a vector layer.
  layer->vector = 1;
  engine->BeginPaint(pic.get(), nullptr, 2);
  engine->StrokeBegin(10, 30, 4095, 0);
  engine->StrokeMove(40, 30, 4095, 1);
  engine->StrokeEnd(70, 30, 4095, 2);
  engine->EndPaint();
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  // Back to a raster layer, so that the curve's commit below arrives at the spy as pieces. The
  // stroke stays in pen_strokes as the source to pick from.
  layer->vector = 0;
  spy->pieces.clear();
  g_key_state.ctrl = g_key_state.shift = true;
  tools->curve_down(12, 32);
  g_key_state = c_key_state{};
  ASSERT_NE(path(), nullptr);
  ASSERT_GE(path()->items.size(), 2);
  EXPECT_EQ(path()->items[0]->anchor.x, 10);  // from the nearer end
  // The stroke's 4095 must be turned into a factor of 4096, about 0.99976. Kept as a raw value it
  // would be multiplied by 2048 at commit and go far past the limit checked below.
  for (const c_path_item* it : path()->items) EXPECT_NEAR(it->pressure, 4095.0 / 4096, 1e-12);
  tools->curve_key_down(13);
  ASSERT_FALSE(spy->pieces.empty());
  EXPECT_LE(max_piece_pressure(), 2048);
}

TEST_F(BrushTool, ACurveInsertsWithShiftAndMovesWithAlt) {
  tools->curve_down(10, 10);
  tools->curve_down(50, 10);
  tools->curve_down(90, 10);
  ASSERT_EQ(path()->items.size(), 3);
  EXPECT_EQ(path()->items[2]->smooth, 1);
  g_key_state.shift = true;
  // Shift inserts between existing anchors where a plain press would append at the end. The new
  // item stays picked until the release, so the drag moves it and not its neighbours.
  tools->curve_down(30, 12);  // nearest segment 0: inserted as item 1 and picked
  g_key_state.shift = false;
  ASSERT_EQ(path()->items.size(), 4);
  EXPECT_EQ(path()->items[1]->anchor.x, 30);
  EXPECT_EQ(tools->picked_index, 1);
  tools->curve_drag(30, 20);
  EXPECT_EQ(path()->items[1]->anchor.y, 20);
  tools->curve_up(30, 20);
  EXPECT_EQ(tools->picked_index, -1);
  g_key_state.alt = true;
  // Item 3 at (90, 10) is about 20 away and the next nearest, (50, 10), about 43. Alt moves an
  // existing anchor, so the count stays at 4.
  tools->curve_down(88, 30);  // nearest item 3 moves onto the point
  g_key_state.alt = false;
  EXPECT_EQ(path()->items.size(), 4);
  EXPECT_EQ(path()->items[3]->anchor.x, 88);
  EXPECT_EQ(path()->items[3]->anchor.y, 30);
}

TEST_F(BrushTool, TheCurveRulerHandsItsPathToTheRulerAtShiftRelease) {
  tools->curve_ruler_down(10, 10);
  tools->curve_ruler_down(50, 30);
  EXPECT_EQ(tools->curve_ruler_editing, 1);
  EXPECT_EQ(tools->curve_command.ruler, 1);
  ASSERT_NE(view->tool_guide_path, nullptr);
  // 16 is the Shift key code. Its release ends the edit and moves the two points to the picture's
  // ruler path, without painting them.
  tools->curve_ruler_key_up(16);
  EXPECT_EQ(tools->curve_ruler_editing, 0);
  ASSERT_NE(pic->ruler_sub_path, nullptr);
  EXPECT_EQ(pic->ruler_sub_path->items.size(), 2);
  EXPECT_TRUE(spy->pieces.empty());
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(command(), 0);
}

// Distances decide the snapping: (13, 14) is sqrt(9 + 16) = 5 from (10, 10) and stays itself,
// while (101, 103) is sqrt(1 + 9), about 3.2, from (100, 100) and takes its place.
TEST_F(BrushTool, TraceBezierPressesLandOnEarlierPointsAlsoAfterACommit) {
  tools->trace_bezier_down(10, 10);
  EXPECT_EQ(command(), 0x8CA7);
  tools->trace_bezier_down(100, 100);
  tools->trace_bezier_down(13, 14);  // 5 away: a new point
  tools->trace_bezier_down(101, 103);  // 3.2 away: lands on (100, 100)
  ASSERT_NE(tools->trace_path, nullptr);
  ASSERT_EQ(tools->trace_path->items.size(), 4);
  EXPECT_EQ(tools->trace_path->items[2]->anchor.x, 13);
  EXPECT_EQ(tools->trace_path->items[3]->anchor.x, 100);
  EXPECT_EQ(tools->trace_path->items[3]->anchor.y, 100);
  ASSERT_NE(path(), nullptr);
  EXPECT_EQ(path()->items.size(), 4);
  tools->trace_bezier_key_down(13);
  EXPECT_EQ(tools->trace_path, nullptr);
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(command(), 0);
  // Three segments of 16 pieces each, the ends faded: the first piece starts at (10, 10).
  ASSERT_FALSE(spy->pieces.empty());
  EXPECT_EQ(spy->pieces.front()[0], 10);
  EXPECT_LE(max_piece_pressure(), 2048);
  // The snap points outlive the committed trace, so this press, about 1.4 from (10, 10), still
  // lands there. The list holds the three distinct points, as presses that landed on an earlier
  // one added nothing.
  tools->trace_bezier_down(11, 9);
  EXPECT_EQ(tools->trace_path->items[0]->anchor.x, 10);
  EXPECT_EQ(tools->trace_path->items[0]->anchor.y, 10);
  EXPECT_EQ(tools->trace_snap_points.size(), 3);
}

TEST_F(BrushTool, TraceBezierDragPullsTheHandlesAndCtrlClickCommits) {
  tools->trace_bezier_down(10, 10);
  tools->trace_bezier_drag(30, 10);
  const c_path_item* item = tools->trace_path->items[0];
  EXPECT_EQ(item->out_handle.x, 30);
  // Mirrored through the anchor: 2 x 10 - 30 = -10. The item belongs to the trace path, so it must
  // not be read after the commit below.
  EXPECT_EQ(item->in_handle.x, -10);
  tools->trace_bezier_down(60, 10);
  g_key_state.ctrl = true;
  tools->trace_bezier_down(90, 90);
  g_key_state.ctrl = false;
  EXPECT_EQ(tools->trace_path, nullptr);
  EXPECT_FALSE(spy->pieces.empty());
  // Without a trace path a Ctrl-click and Enter do nothing.
  spy->pieces.clear();
  g_key_state.ctrl = true;
  tools->trace_bezier_down(90, 90);
  g_key_state.ctrl = false;
  tools->trace_bezier_key_down(13);
  EXPECT_TRUE(spy->pieces.empty());
}

TEST_F(BrushTool, GuidesAddLinesAndTheirCrossingsAndTheLineToolSnapsToThem) {
  c_koma_guide_data* g = tools->guides;
  ASSERT_NE(g, nullptr);
  tools->koma_guide_down(10, 10);
  EXPECT_EQ(view->edge_anim_suspended, 1);
  tools->koma_guide_up(10, 10);  // a click without movement
  EXPECT_TRUE(g->lines.empty());
  EXPECT_EQ(view->koma_guide_path, nullptr);
  EXPECT_EQ(view->edge_anim_suspended, 0);

  tools->koma_guide_down(30, 0);
  tools->koma_guide_drag(30, 50);
  tools->koma_guide_up(30, 100);
  EXPECT_EQ(g->lines.size(), 1);
  EXPECT_TRUE(g->crossings.empty());
  int x = 70, y = 80;
  // Snapping goes to crossings and not to the lines themselves, so with a single guide the point
  // comes back unchanged.
  tools->snap_koma_guide(x, y);
  EXPECT_EQ(x, 70);
  EXPECT_EQ(y, 80);

  add_koma_guide(view.get(), {0, 40}, {100, 40});
  ASSERT_EQ(g->crossings.size(), 1);
  ASSERT_NE(view->koma_guide_path, nullptr);
  EXPECT_EQ(view->koma_guide_path->sub_paths.size(), 2);
  // The vertical guide at x = 30 and the horizontal one at y = 40 cross at (30, 40). Both ends go
  // to that one crossing, even from (150, 170), so the line has no length and nothing is painted.
  tools->line_down(0, 0);
  tools->line_up(150, 170);
  EXPECT_EQ(tools->start_point.x, 30);
  EXPECT_EQ(tools->start_point.y, 40);
  EXPECT_EQ(tools->end_point.x, 30);
  EXPECT_EQ(tools->end_point.y, 40);
  EXPECT_TRUE(spy->pieces.empty());

  clear_koma_guides(tools);
  EXPECT_TRUE(g->lines.empty());
  EXPECT_TRUE(g->crossings.empty());
  EXPECT_EQ(view->koma_guide_path, nullptr);
}

// A second canvas view of the fixture's picture, or of another one, as a document view makes it;
// deleting it leaves the tablet object as the document view does.
struct other_view {
  explicit other_view(Pic* shown) : view(std::make_unique<CanvasView>(nullptr, nullptr, shown)) {
    view->center_x = view->center_y = 0;
  }
  ~other_view() { close(); }
  void close() {
    // Tests may close the view early; the destructor then calls this a second time and must find
    // nothing to do.
    if (!view) return;
    c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
  c_ctools* tools() const { return view->tools; }
  std::unique_ptr<CanvasView> view;
};

TEST_F(BrushTool, AClosedViewHandsItsPendingPathToAnotherViewOfThePicture) {
  other_view second(pic.get());
  second.tools()->polyline_down(10, 10);
  second.tools()->polyline_down(50, 10);
  second.tools()->polyline_down(50, 50);
  ASSERT_EQ(pic->command_scope, &second.tools()->curve_command);
  // The picture's command scope points into the closing view's tools, so it has to move to the
  // remaining view before those tools are destroyed. The command number and the anchors stay as
  // they were.
  second.close();
  // The fixture's view took the path over: still pending, undrawn.
  EXPECT_EQ(pic->command_scope, &tools->curve_command);
  EXPECT_EQ(command(), 0x8CA3);
  ASSERT_NE(path(), nullptr);
  EXPECT_EQ(path()->items.size(), 3);
  EXPECT_TRUE(spy->pieces.empty());
  // A stroke in the remaining view commits it first.
  tools->freehand_down(100, 100);
  EXPECT_FALSE(spy->pieces.empty());
  EXPECT_DOUBLE_EQ(pressure_starting_at(50, 10), 1024);
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(command(), 0x8CA1);
  tools->freehand_up(100, 100);
}

TEST_F(BrushTool, TheLastViewOfAPictureDropsItsPendingPathWhenItCloses) {
  // Declared outside the block so that the picture outlives its view and can be examined
  // afterwards. No other view shows it, so there is nobody to take the path over and its scope
  // must become null.
  Pic alone(&pools.mgr, 64, 64);
  Layer* only = alone.layers->new_layer(0);
  alone.SetCurrentLayer(only);
  {
    other_view sole(&alone);
    sole.tools()->curve_down(10, 10);
    sole.tools()->curve_down(40, 20);
    ASSERT_EQ(alone.command_scope, &sole.tools()->curve_command);
  }
  EXPECT_EQ(alone.command_scope, nullptr);
  EXPECT_EQ(alone.current_command, 0);
  EXPECT_EQ(alone.tool_sub_path, nullptr);
  alone.SetCurrentCommand(0x8601, nullptr);  // reaches no scope
  EXPECT_TRUE(spy->pieces.empty());
}

TEST_F(BrushTool, AViewTurnedToAnotherPictureLeavesTheOldPathBehindAndFollowsWithItsTools) {
  // Declared before the turned view, so if a failed assertion returns early, the view is destroyed
  // before the picture it may be showing.
  auto next = std::make_unique<Pic>(&pools.mgr, 64, 64);
  Layer* next_layer = next->layers->new_layer(0);
  next->SetCurrentLayer(next_layer);
  other_view turned(pic.get());
  c_ctools* t = turned.tools();
  t->trace_bezier_down(5, 5);
  t->polyline_down(10, 10);
  t->polyline_down(50, 10);
  ASSERT_NE(t->trace_path, nullptr);
  turned.view->SetPic(next.get());
  // The old picture's path stays pending with its other view; nothing of it stays with the tools.
  EXPECT_EQ(pic->command_scope, &tools->curve_command);
  ASSERT_NE(path(), nullptr);
  // The trace press and the two polyline presses share the picture's one pending path, hence three
  // items.
  EXPECT_EQ(path()->items.size(), 3);
  EXPECT_TRUE(spy->pieces.empty());
  EXPECT_EQ(t->pic, next.get());
  EXPECT_EQ(t->curve_command.pic, next.get());
  EXPECT_EQ(t->trace_path, nullptr);
  EXPECT_TRUE(t->trace_snap_points.empty());
  // Pressed on the new picture, the path is the new picture's.
  t->polyline_down(20, 20);
  t->polyline_down(30, 40);
  ASSERT_NE(next->tool_sub_path, nullptr);
  EXPECT_EQ(next->tool_sub_path->items.size(), 2);
  EXPECT_EQ(next->command_scope, &t->curve_command);
  EXPECT_EQ(path()->items.size(), 3);
  // Turned back, the new picture (shown by no other view) has its pending path committed.
  turned.view->SetPic(pic.get());
  EXPECT_EQ(next->tool_sub_path, nullptr);
  EXPECT_EQ(next->command_scope, nullptr);
  EXPECT_FALSE(spy->pieces.empty());
  next.reset();  // nothing of the view refers to it any more
  spy->pieces.clear();
  // Adds a fourth anchor to the three left on this picture. That makes (50, 10) an inner anchor,
  // so a piece starts there at 1024 and not at the faded end pressure.
  t->polyline_down(90, 90);  // continues the pending path of the picture
  t->polyline_key_down(13);
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(pic->command_scope, nullptr);
  EXPECT_DOUBLE_EQ(pressure_starting_at(50, 10), 1024);
}

// The trace tool keeps its own anchors beside the picture's pending path, and the two have to end
// together. Anchors left over would be joined to the next trace and painted a second time.
TEST_F(BrushTool, TraceAnchorsEndWithThePendingPathHoweverItEnds) {
  // Each way the path ends from outside the trace handler: another tool's press, a command on
  // the picture, and a single anchor (too short to paint) ended by a command.
  const struct {
    const char* name;
    int anchors;
    bool by_freehand;
  } cases[] = {{"freehand press", 2, true}, {"command", 2, false}, {"one anchor", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tools->trace_bezier_down(10, 10);
    if (c.anchors > 1) tools->trace_bezier_down(100, 100);
    ASSERT_NE(tools->trace_path, nullptr);
    if (c.by_freehand) {
      tools->freehand_down(150, 150);
      tools->freehand_up(150, 150);
    } else {
      pic->SetCurrentCommand(0x8601, nullptr);
    }
    EXPECT_EQ(path(), nullptr);
    EXPECT_EQ(tools->trace_path, nullptr);
    // The next trace starts afresh: one anchor, nothing of the old ones drawn again.
    tools->trace_bezier_down(180, 20);
    ASSERT_NE(tools->trace_path, nullptr);
    EXPECT_EQ(tools->trace_path->items.size(), 1);
    ASSERT_NE(path(), nullptr);
    EXPECT_EQ(path()->items.size(), 1);
    // Ends this trace as well, so that the next case starts with nothing pending.
    pic->SetCurrentCommand(0x8601, nullptr);
  }
}

TEST_F(BrushTool, TheStabilisedFeedDrawsTheFaintTailOfAStroke) {
  brush->slots[bp_stroke_correct].set(1);
  brush->slots[bp_correct].set(1);
  tools->freehand_down(10, 10);
  c_tablet* tablet = view->GetTablet();
  tablet->push_point(20, 10, 4095);
  tablet->push_point(30, 10, 4095);
  tablet->push_point(40, 10, 1);
  // Below 1 but above 0: the feed must pass the fraction on, neither rounding it to nothing nor
  // skipping the sample as one without pressure.
  tablet->queue.list.back()->pressure = 0.5;  // the stabiliser's smoothed tail
  tablet->holding = 0;  // released, as the freehand release does
  engine->final_pass = 1;
  view->FeedTabletPackets();
  ASSERT_GE(spy->count('m'), 1);
  const auto& last = spy->points.back();
  // Feeding packets does not end the stroke, so the last call is still a move; the abort below
  // closes it before the fixture is torn down.
  EXPECT_EQ(last.call, 'm');
  EXPECT_DOUBLE_EQ(last.p, 0.5);
  view->AbortOpenStroke();
}
