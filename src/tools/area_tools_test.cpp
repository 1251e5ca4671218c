// The closed-figure tools (rectangle, ellipse, polygon, trace, lasso) and the path, move and
// gradation tools, driven through the tool owner of a headless canvas view (client and picture
// pixels coincide unless a test turns or zooms the view). The brush engine's brush type is a spy
// and so is the area operation, which by default does not reach the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/types/brush_type.h"
#include "commands/command_services.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "platform/clock.h"
#include "tools/area_operation.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "vector/fill_path.h"
#include "view/canvas_view.h"

using namespace paint;

// Each test plays a press, drags and a release through the tools and then looks at what came out:
// curve pieces in the spy brush, recorded area calls, pixels, path items or the picture's command
// id. The shared fixture sets the global tool settings to known values and puts the old ones back
// at the end, so a test may change them freely. A test names its tool first, because the handlers
// choose their work from it. Multi-click figures commit through the curve command, which calls the
// path filler directly, so those tests check pixels instead of recorded calls.
extern int g_shape_mode;      // the tool data's sub-modes (tools/tool_data.h)
extern int g_vector_mode;
extern int g_gradation_mode;

namespace paint {
// A forward declaration is enough, since the tests just pass pointers to this type through the
// tooltest functions.
class c_tool_data;
}

namespace tooltest {
paint::c_tool_data* make_tool_data(int tool);
void delete_tool_data(paint::c_tool_data* data);
void set_tool(paint::c_tool_data* data, int tool);
}  // namespace tooltest

namespace {

// Notes the curve pieces the engine draws and the paint passes; paints nothing.
struct piece_spy : c_brush_type {
  // The fixture writes the same number into the brush's bp_type slot, which ties its brush to this
  // spy.
  explicit piece_spy(int id) { type_id = id; }
  std::vector<std::array<double, 6>> pieces;  // x0, y0, p0, x1, y1, p1
  int setups = 0;
  void setup() override {
    c_brush_type::setup();
    ++setups;
  }
  // The last two arguments are dropped, so the tests can check positions and pressures of a piece
  // but nothing else.
  bool draw_segment(double x0, double y0, double p0, double x1, double y1, double p1, double, double) override {
    pieces.push_back({x0, y0, p0, x1, y1, p1});
    return true;
  }
};

// One area operation as the tool asked for it, with a copy of the outline's items.
struct area_call {
  area_op op;
  int opacity;
  // antialias and replace are widened from unsigned char to int, so a failed expectation prints a
  // number and not a character.
  int antialias;
  int replace;
  // Held by value, because the tests read the items after the release, when the outline the tool
  // built may be gone; the lasso tests find path() null by then.
  std::vector<c_path_item> items;
};

// Answers the command layer's question for the current picture with the fixture's own, so commands
// run from a tool act on it.
struct pic_services : c_command_services {
  Pic* pic = nullptr;
  Pic* current_pic() override { return pic; }
};

struct AreaTools : enginetest::fixture {
  piece_spy* spy = nullptr;
  c_tool_data* tool_data = nullptr;
  std::unique_ptr<CanvasView> view;
  c_ctools* tools = nullptr;
  std::vector<area_call> calls;
  // When set, the spy also runs the real operation, but just for fill and select; erase and
  // deselect are recorded and go no further.
  bool area_reaches_picture = false;
  // The lambda writes to calls and area_reaches_picture, so both are declared before the hook:
  // members are destroyed in reverse order, and the hook goes first.
  hook_scope<hook<void(c_fill_path_data&, const area_request&)>> area_spy{
      run_area_operation, [this](c_fill_path_data& fill, const area_request& r) {
        area_call c{r.op, r.opacity, r.antialias, r.replace, {}};
        // A request may carry no path, its default; the call is then recorded with an empty item
        // list.
        if (r.path)
          for (const c_path_item* it : r.path->items) c.items.push_back(*it);
        calls.push_back(c);
        if (area_reaches_picture) {
          if (r.op == area_op::fill) fill.fill(r.opacity, r.antialias, r.texture);
          if (r.op == area_op::select) fill.select(r.opacity, r.antialias, r.texture, r.replace);
        }
      }};
  // Declared before services_hook, whose lambda hands out this object's address.
  pic_services services;
  hook_scope<hook<c_command_services*()>> services_hook{command_services_hook, [this] { return &services; }};

  // Filled by the member initialisers, before the constructor body overwrites the globals. The
  // destructor restores by index, so a new entry must take the same position in both places. The
  // bool settings are kept as 0 or 1 and turned back with != 0.
  const int saved[12] = {g_shape_pressure, g_shape_mode,       g_vector_mode,        g_gradation_mode,
                         g_lasso_mode,     g_shape_opacity,    g_shape_erase_opacity, g_lasso_fill_opacity,
                         g_lasso_erase_opacity, g_tool_flag_b, g_lasso_add,         g_shape_aa};
  const bool saved_lasso_aa = g_lasso_aa;

  AreaTools() {
    make(200, 200);
    spy = new piece_spy(77);
    spy->engine = engine.get();
    engine->registry.insert(0, spy);
    brush->slots[bp_type].set(77);
    brush->set_size(20, false);
    tool_data = tooltest::make_tool_data(15);
    view = std::make_unique<CanvasView>(nullptr, nullptr, pic.get());
    tools = view->tools;
    view->center_x = view->center_y = 0;  // client point (x, y) is picture point (x, y)
    services.pic = pic.get();
    // No modifier key may carry over, since Shift, Ctrl and Alt change what nearly all of these
    // presses do.
    g_key_state = c_key_state{};
    // The pressure is a percentage: 50 gives the factor 0.5 for path items and 2048 of 4096 for
    // brush pieces.
    g_shape_pressure = 50;
    // The four opacities 200, 100, 180 and 90 all differ, so a recorded opacity tells which
    // setting the tool read.
    g_shape_opacity = 200;
    g_shape_erase_opacity = 100;
    g_lasso_fill_opacity = 180;
    g_lasso_erase_opacity = 90;
    g_shape_aa = true;
    g_lasso_aa = true;
    g_lasso_add = false;
    g_tool_flag_b = 0;
  }
  ~AreaTools() override {
    g_key_state = c_key_state{};
    g_shape_pressure = saved[0];
    g_shape_mode = saved[1];
    g_vector_mode = saved[2];
    g_gradation_mode = saved[3];
    g_lasso_mode = saved[4];
    g_shape_opacity = saved[5];
    g_shape_erase_opacity = saved[6];
    g_lasso_fill_opacity = saved[7];
    g_lasso_erase_opacity = saved[8];
    g_tool_flag_b = static_cast<unsigned char>(saved[9]);
    g_lasso_add = saved[10] != 0;
    g_shape_aa = saved[11] != 0;
    g_lasso_aa = saved_lasso_aa;
    // The pointer has to be fetched before the reset, since it is reached through the view; the
    // tablet itself is deleted after the view is gone.
    c_tablet* tablet = view->tablet;  // the view leaves its tablet to its document view
    view.reset();
    delete tablet;
    tooltest::delete_tool_data(tool_data);
  }
  // Sets the tool in both places the handlers look. The brush tools prefer the view's press_tool
  // and fall back to the tool in force, while the curve commit asks for the tool in force alone.
  void use_tool(int tool) {
    tooltest::set_tool(tool_data, tool);
    view->press_tool = static_cast<uint16_t>(tool);
  }
  SubPath* path() const { return pic->tool_sub_path; }
  int command() const { return pic->current_command; }
  // The index of the first curve piece starting at (x, y), or -1.
  int piece_from(double x, double y) const {
    // The engine splits each side into several pieces, so a corner is found as the start of a
    // piece. The first match wins, which matters where the outline returns to its starting corner.
    for (size_t i = 0; i < spy->pieces.size(); ++i)
      if (std::abs(spy->pieces[i][0] - x) < 1e-9 && std::abs(spy->pieces[i][1] - y) < 1e-9) return static_cast<int>(i);
    return -1;
  }
};

// The tolerance of 1e-3 fits expected values written to three decimals. The point expression is
// evaluated twice, so it must have no side effects.
#define EXPECT_POINT(p, ex, ey)         \
  do {                                  \
    EXPECT_NEAR((p).x, (ex), 1e-3);     \
    EXPECT_NEAR((p).y, (ey), 1e-3);     \
  } while (0)

// Rectangle and ellipse.

TEST_F(AreaTools, ABrushRectangleStrokesItsFourSidesInOrderAtTheShapePressure) {
  use_tool(2);
  tools->rect_down(10, 10);
  EXPECT_EQ(command(), 0x8CA6);
  // The drag ends elsewhere than the release, so a corner taken from (50, 30) would fail the
  // checks below.
  tools->rect_drag(50, 30);
  tools->rect_up(60, 40);
  EXPECT_EQ(command(), 0);
  EXPECT_EQ(spy->setups, 1);
  ASSERT_FALSE(spy->pieces.empty());
  // C0 = the release point, C1 = (E.x, S.y), C2 = the press point, C3 = (S.x, E.y).
  const int c0 = piece_from(60, 40), c1 = piece_from(60, 10), c2 = piece_from(10, 10), c3 = piece_from(10, 40);
  // Together with the comparisons that follow, this also proves that each corner was found: a
  // missing one is -1 and breaks the rising order.
  EXPECT_EQ(c0, 0);
  EXPECT_LT(c0, c1);
  EXPECT_LT(c1, c2);
  EXPECT_LT(c2, c3);
  // The last piece ends where the first began, at the release point, so the outline is closed.
  EXPECT_EQ(spy->pieces.back()[3], 60);
  EXPECT_EQ(spy->pieces.back()[4], 40);
  for (const auto& q : spy->pieces) {
    EXPECT_EQ(q[2], 2048);  // 4096 x 50 / 100
    EXPECT_EQ(q[5], 2048);
  }
  EXPECT_TRUE(calls.empty());
}

// Sub-modes 1 and 2 are run as ellipses, 3 and 4 as rectangles; odd ones select and even ones
// fill. The invert flag swaps in the opposite operation and also the erase opacity, so even a
// deselect arrives with 100 instead of 200.
TEST_F(AreaTools, ShapeSubModesSelectOrFillAndTheInvertFlagDeselectsOrErases) {
  use_tool(15);
  struct row {
    int mode;
    unsigned char invert;
    area_op op;
    int opacity;
  } rows[] = {
      {1, 0, area_op::select, 200},   {1, 1, area_op::deselect, 100}, {2, 0, area_op::fill, 200},
      {2, 1, area_op::erase, 100},    {3, 0, area_op::select, 200},   {3, 1, area_op::deselect, 100},
      {4, 0, area_op::fill, 200},     {4, 1, area_op::erase, 100},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "sub-mode " << r.mode << " invert " << int(r.invert));
    calls.clear();
    g_shape_mode = r.mode;
    g_tool_flag_b = r.invert;
    if (r.mode <= 2) {
      tools->ellipse_down(20, 20);
      EXPECT_EQ(command(), 0x8CA5);
      tools->ellipse_up(80, 60);
    } else {
      tools->rect_down(20, 20);
      tools->rect_up(80, 60);
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, r.op);
    EXPECT_EQ(calls[0].opacity, r.opacity);
    EXPECT_EQ(calls[0].antialias, 1);
    EXPECT_EQ(calls[0].replace, 0);
    // Four points and a fifth that closes the figure on the first.
    ASSERT_EQ(calls[0].items.size(), 5u);
    // An area outline has full pressure whatever the shape pressure is; the 50 set by the fixture
    // would have given 0.5.
    EXPECT_EQ(calls[0].items[0].pressure, 1.0);
    EXPECT_EQ(calls[0].items[0].width, 2.0);
    EXPECT_EQ(command(), 0);
  }
  EXPECT_EQ(spy->setups, 0);
}

TEST_F(AreaTools, TheEllipseTravelsTopLeftBottomRightWithQuarterArcHandles) {
  use_tool(15);
  g_shape_mode = 2;
  tools->ellipse_down(0, 0);
  // Only the release counts for the final figure: the box is (0, 0) to (100, 60) with its centre
  // at (50, 30).
  tools->ellipse_drag(40, 40);
  tools->ellipse_up(100, 60);
  ASSERT_EQ(calls.size(), 1u);
  const std::vector<c_path_item>& it = calls[0].items;
  ASSERT_EQ(it.size(), 5u);
  // k = (sqrt 2 - 1) 2/3 = 0.276142; dx = 27.614, dy = 16.569.
  EXPECT_POINT(it[0].anchor, 50, 0);
  // The factor applies to the full width and height, not to the radii: 0.276142 x 100 = 27.614, so
  // the handles lie at 50 + 27.614 and 50 - 27.614. Vertically 0.276142 x 60 = 16.569 gives 13.431
  // and 46.569 around 30.
  EXPECT_POINT(it[0].in_handle, 77.614, 0);
  EXPECT_POINT(it[0].out_handle, 22.386, 0);
  EXPECT_POINT(it[1].anchor, 0, 30);
  EXPECT_POINT(it[1].in_handle, 0, 13.431);
  EXPECT_POINT(it[1].out_handle, 0, 46.569);
  EXPECT_POINT(it[2].anchor, 50, 60);
  EXPECT_POINT(it[2].in_handle, 22.386, 60);
  EXPECT_POINT(it[2].out_handle, 77.614, 60);
  EXPECT_POINT(it[3].anchor, 100, 30);
  EXPECT_POINT(it[3].in_handle, 100, 46.569);
  EXPECT_POINT(it[3].out_handle, 100, 13.431);
  EXPECT_POINT(it[4].anchor, 50, 0);
}

// A figure needs both a width and a height. The releases cover no movement, a flat rectangle from
// (10, 10) to (60, 10) and an ellipse of no width from (10, 10) to (10, 70), for the brush and for
// the shape tool.
TEST_F(AreaTools, AClickOrADragAlongOneRowOrColumnMakesNothing) {
  for (int tool : {2, 15}) {
    use_tool(tool);
    g_shape_mode = 4;
    tools->rect_down(10, 10);
    tools->rect_drag(50, 50);  // an earlier drag does not count
    tools->rect_up(10, 10);
    tools->rect_down(10, 10);
    tools->rect_up(60, 10);
    tools->ellipse_down(10, 10);
    tools->ellipse_up(10, 70);
    EXPECT_EQ(command(), 0);
  }
  EXPECT_EQ(spy->setups, 0);
  EXPECT_TRUE(spy->pieces.empty());
  EXPECT_TRUE(calls.empty());
}

TEST_F(AreaTools, ShiftMakesASquare) {
  use_tool(15);
  g_shape_mode = 4;
  // Left held to the end of the test; the fixture's destructor clears the key state.
  g_key_state.shift = true;
  tools->rect_down(10, 10);
  tools->rect_up(60, 30);  // the shorter side, 20, wins
  ASSERT_EQ(calls.size(), 1u);
  const std::vector<c_path_item>& it = calls[0].items;
  // The drag spans 50 by 20, so both sides become 20 and the release corner moves from (60, 30) to
  // (10 + 20, 10 + 20).
  EXPECT_POINT(it[0].anchor, 30, 30);
  EXPECT_POINT(it[1].anchor, 30, 10);
  EXPECT_POINT(it[2].anchor, 10, 10);
  EXPECT_POINT(it[3].anchor, 10, 30);
}

TEST_F(AreaTools, InATurnedViewTheRectangleStaysUprightOnTheScreen) {
  use_tool(15);
  g_shape_mode = 3;
  // The corners are formed in window coordinates and then converted one by one. For window (100,
  // 50) that is x = 86.603 - 25 = 61.603 and y = 50 + 43.301 = 93.301.
  view->SetAngle(M_PI / 6, false);
  tools->rect_down(0, 0);
  tools->rect_up(100, 50);
  ASSERT_EQ(calls.size(), 1u);
  const std::vector<c_path_item>& it = calls[0].items;
  // Window (x, y) at 30 degrees is picture (0.866 x - 0.5 y, 0.5 x + 0.866 y).
  EXPECT_POINT(it[0].anchor, 61.603, 93.301);  // window (100, 50)
  EXPECT_POINT(it[1].anchor, 86.603, 50);      // window (100, 0)
  EXPECT_POINT(it[2].anchor, 0, 0);            // window (0, 0)
  EXPECT_POINT(it[3].anchor, -25, 43.301);     // window (0, 50)
}

TEST_F(AreaTools, TheVectorRectangleAttachesAHalfOpaqueObjectWithoutOutline) {
  use_tool(16);
  g_vector_mode = 4;
  tools->rect_down(10, 10);
  tools->rect_up(60, 40);
  ASSERT_EQ(layer->image->objects.size(), 1);
  const c_vec_object* object = layer->image->objects[0];
  // A rectangle's object keeps no outline, unlike the pending curve's vector shape, which stores a
  // clone of its path.
  EXPECT_EQ(object->sub_path, nullptr);
  // The product is 127.5 and is cut to 127. The point (30, 25) lies inside the rectangle, and (5,
  // 5) below lies outside.
  EXPECT_EQ(pictest::tile_pixel(object->grid->get(0, 0), 30, 25)[3], 127);  // 255 x 128 / 256
  EXPECT_EQ(pictest::tile_pixel(object->grid->get(0, 0), 5, 5)[3], 0);
  EXPECT_TRUE(calls.empty());
  // Another vector sub-mode makes nothing of a rectangle.
  g_vector_mode = 6;
  tools->rect_down(10, 10);
  tools->rect_up(60, 40);
  EXPECT_EQ(layer->image->objects.size(), 1);
}

// Polygon.

TEST_F(AreaTools, APolygonInsertsWithShiftMovesWithAltAndCommitsByCtrlOrEnter) {
  use_tool(15);
  g_shape_mode = 8;
  // Full opacity makes a filled pixel exactly 255, so the pixel checks after the commit need no
  // rounding.
  g_shape_opacity = 256;
  for (bool by_ctrl : {false, true}) {
    SCOPED_TRACE(by_ctrl ? "ctrl-press" : "enter");
    tools->poly_down(10, 10);
    EXPECT_EQ(command(), 0x8CA4);
    // The pending path belongs to the curve command, which is what lets a later Ctrl press or
    // Enter commit it.
    EXPECT_EQ(pic->command_scope, &tools->curve_command);
    tools->poly_down(90, 10);
    tools->poly_down(90, 90);
    ASSERT_EQ(path()->items.size(), 3);
    EXPECT_EQ(path()->items[2]->pressure, 4095);
    // Shift: after the nearest segment (0), at the shape pressure factor.
    g_key_state.shift = true;
    // The point is 2 pixels from the side between (10, 10) and (90, 10), which is segment 0, so it
    // becomes item 1 and the later items move up by one.
    tools->poly_down(50, 12);
    g_key_state.shift = false;
    ASSERT_EQ(path()->items.size(), 4);
    EXPECT_POINT(path()->items[1]->anchor, 50, 12);
    // Appended points hold 4095 but an inserted one holds the factor 50 x 0.01, so the two kinds
    // of item are on different scales.
    EXPECT_EQ(path()->items[1]->pressure, 0.5);
    EXPECT_EQ(tools->picked_index, 1);
    // The drag moves the item named by picked_index, handles included; the release sets the index
    // back to -1 so that later drags move nothing.
    tools->poly_drag(50, 20);
    EXPECT_POINT(path()->items[1]->anchor, 50, 20);
    EXPECT_POINT(path()->items[1]->in_handle, 50, 20);
    EXPECT_EQ(path()->items[1]->smooth, 1);
    tools->poly_up(50, 20);
    EXPECT_EQ(tools->picked_index, -1);
    // Alt: the nearest item (3, at (90, 90)) moves, its handles along.
    g_key_state.alt = true;
    // The distance to (90, 90) is about 11.2, far less than to the other items. The item jumps to
    // the pointer at the press itself, without a drag.
    tools->poly_down(80, 85);
    g_key_state.alt = false;
    ASSERT_EQ(path()->items.size(), 4);
    EXPECT_POINT(path()->items[3]->anchor, 80, 85);
    EXPECT_POINT(path()->items[3]->out_handle, 80, 85);
    EXPECT_EQ(path()->items[3]->smooth, 0);
    EXPECT_EQ(tools->picked_index, 3);
    tools->poly_up(80, 85);
    if (by_ctrl) {
      g_key_state.ctrl = true;
      // A Ctrl press commits and adds no point, so its own position must stay unpainted.
      tools->poly_down(150, 150);
      g_key_state.ctrl = false;
    } else {
      view->ToolKeyDown(13);  // through the route of shape sub-mode 8
    }
    EXPECT_EQ(path(), nullptr);
    EXPECT_EQ(command(), 0);
    // The path is now (10, 10), (50, 20), (90, 10), (80, 85) with straight sides, and (75, 30)
    // lies inside it. The commit fills through the path filler itself, so the area spy has no part
    // here.
    EXPECT_EQ(pictest::layer_pixel(layer, 75, 30)[3], 255);
    EXPECT_EQ(pictest::layer_pixel(layer, 150, 150)[3], 0);
  }
}

// Trace.

struct TraceTools : AreaTools {
  // Time moves only when a test advances it, which makes the double-press limit exact to the
  // millisecond.
  fake_clock clock{1000};
  c_pen_points* stroke = nullptr;  // ten samples along y = 100, x = 0, 10, .. 90
  TraceTools() {
    use_tool(15);
    g_shape_mode = 10;
    g_shape_opacity = 256;
    auto s = std::make_unique<c_pen_points>();
    for (int k = 0; k < 10; ++k) s->add_point(10 * k, 100, 4095, k);
    // The raw pointer is kept before the layer receives the stroke; the fixture borrows it and
    // does not delete it.
    stroke = s.get();
    layer->pen_strokes.push_back(s.release());
  }
  // A full click. Tests that need the button to stay down call trace_down directly.
  void press(int x, int y) {
    tools->trace_down(x, y);
    tools->vec_trace_tool->up(x, y, 0);
  }
};

TEST_F(TraceTools, PressesLessThan351MsApartCommit) {
  tools->activate(tools->vec_trace_tool);
  press(10, 10);
  // Each gap of 351 ms or more makes the next press a point of its own; a shorter one would end
  // the path early.
  clock.advance(351);
  press(60, 10);
  clock.advance(400);
  press(60, 60);
  ASSERT_NE(path(), nullptr);
  EXPECT_EQ(path()->items.size(), 3);
  EXPECT_EQ(command(), 0x8CA4);
  clock.advance(351);
  press(10, 60);  // 351 ms: a point
  ASSERT_NE(path(), nullptr);
  EXPECT_EQ(path()->items.size(), 4);
  EXPECT_EQ(path()->items[3]->pressure, 4095);
  clock.advance(350);
  press(100, 100);  // 350 ms: the commit, which fills sub-mode 10
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(command(), 0);
  // The commit drops the undo snapshots together with the path, so a new trace starts with no
  // history.
  EXPECT_TRUE(tools->trace_history.empty());
  EXPECT_EQ(pictest::layer_pixel(layer, 30, 30)[3], 255);
  // The committing press is not added as a point: the filled square ends at 60, and (100, 100)
  // stays empty.
  EXPECT_EQ(pictest::layer_pixel(layer, 100, 100)[3], 0);
}

TEST_F(TraceTools, ShiftFollowsTheHighlightedStrokeFromTheLastPointReached) {
  tools->activate(tools->vec_trace_tool);
  view->hover_stroke = stroke;
  tools->trace_state.stroke = stroke;
  // Puts the trace in the state of having already reached sample 3 at (30, 100), so the Shift
  // press has a place to follow from.
  tools->trace_state.last_point = stroke->raw_points[3];
  g_key_state.shift = true;
  tools->trace_down(71, 104);  // nearest sample 7
  ASSERT_NE(path(), nullptr);
  // Samples 3 to 7 with both ends included make five items.
  ASSERT_EQ(path()->items.size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_POINT(path()->items[i]->anchor, 30 + 10 * i, 100);
    // Followed points get 4096, neither the samples' own 4095 nor the 4095 of a clicked point.
    EXPECT_EQ(path()->items[i]->pressure, 4096);
  }
  EXPECT_EQ(tools->trace_state.last_point, stroke->raw_points[7]);
  EXPECT_EQ(tools->trace_state.last_stroke, stroke);
  EXPECT_EQ(tools->trace_state.first_index, 3);
  EXPECT_EQ(tools->trace_state.last_index, 7);
  // A drag back along the stroke walks down from 7 to 5.
  tools->trace_drag(49, 99);
  ASSERT_EQ(path()->items.size(), 8);
  EXPECT_POINT(path()->items[7]->anchor, 50, 100);
  // A point that is not the stroke's follows nothing.
  c_pen_point stray(0, 0, 0, 0);
  // The start point is not among the stroke's samples, so there is no index to walk from and the
  // path keeps its eight items.
  tools->follow_stroke(path(), stroke, &stray, stroke->raw_points[0]);
  EXPECT_EQ(path()->items.size(), 8);
}

TEST_F(TraceTools, ShiftWithoutALiveHighlightedStrokeAddsNothing) {
  tools->activate(tools->vec_trace_tool);
  g_key_state.shift = true;
  tools->trace_down(40, 100);  // nothing highlighted
  // The press creates the path even when it finds nothing to add to it.
  ASSERT_NE(path(), nullptr);
  EXPECT_EQ(path()->items.size(), 0);
  // A highlight that is no longer one of the picture's strokes is not followed.
  c_pen_points gone;
  gone.add_point(40, 100, 4095, 0);
  view->hover_stroke = &gone;
  // Without this wait the second press would come within the limit and count as a commit.
  clock.advance(1000);
  tools->trace_down(40, 100);
  EXPECT_EQ(path()->items.size(), 0);
  EXPECT_EQ(tools->trace_state.stroke, nullptr);
  // The stroke is a local and dies before the fixture's view, so the view must not keep its
  // address.
  view->hover_stroke = nullptr;
}

TEST_F(TraceTools, EscTakesBackOneSnapshotAndOnAnEmptyHistoryOnlyRedraws) {
  tools->activate(tools->vec_trace_tool);
  tools->vec_trace_key_down(27);  // nothing pending: nothing to take back
  EXPECT_EQ(path(), nullptr);
  tools->trace_down(10, 10);     // no outline before it: no snapshot
  EXPECT_TRUE(tools->trace_history.empty());
  // Each drag stores the path as it was and then adds its point: the first snapshot has one item,
  // the second has two.
  tools->trace_drag(20, 10);
  tools->trace_drag(30, 10);
  tools->vec_trace_tool->up(30, 10, 0);
  ASSERT_EQ(path()->items.size(), 3);
  ASSERT_EQ(tools->trace_history.size(), 2);
  tools->vec_trace_key_down(27);
  ASSERT_NE(path(), nullptr);
  EXPECT_EQ(path()->items.size(), 2);
  // Key 46 takes back a snapshot just as key 27 does.
  tools->vec_trace_key_down(46);
  EXPECT_EQ(path()->items.size(), 1);
  EXPECT_TRUE(tools->trace_history.empty());
  // With the history used up the last point stays; Esc does not remove the path itself.
  tools->vec_trace_key_down(27);
  ASSERT_NE(path(), nullptr);
  EXPECT_EQ(path()->items.size(), 1);
  // Enter while the button is held does not commit.
  clock.advance(1000);
  // Pressed and not released, so the Enter that follows arrives in the middle of a drag.
  tools->trace_down(10, 60);
  tools->vec_trace_key_down(13);
  EXPECT_NE(path(), nullptr);
}

TEST_F(TraceTools, ALongTracedDragKeepsOnlyTheNewest256Snapshots) {
  tools->activate(tools->vec_trace_tool);
  tools->trace_down(0, 0);
  // The points run along row 0 and continue on row 1 from i = 200, which keeps all of them inside
  // the 200-pixel picture. With the press they make 301 items.
  for (int i = 1; i <= 300; ++i) tools->trace_drag(i % 200, i / 200);
  EXPECT_EQ(path()->items.size(), 301);
  // Of 300 snapshots the oldest 44 are dropped.
  ASSERT_EQ(tools->trace_history.size(), 256);
  // Drag k snapshots the k items before it: drags 45 to 300 are kept.
  EXPECT_EQ(tools->trace_history.front()->path->items.size(), 45);
  EXPECT_EQ(tools->trace_history.back()->path->items.size(), 300);
  tools->vec_trace_key_down(27);
  EXPECT_EQ(path()->items.size(), 300);
}

// Lasso.

TEST_F(AreaTools, ALassoClickDeselectsThroughTheCommandAndPaintsNothing) {
  use_tool(13);
  g_lasso_mode = 1;
  pic->SelectAll();
  ASSERT_TRUE(pic->has_selection);
  tools->lasso_down(50, 50);
  EXPECT_EQ(command(), 0x8C22);
  tools->lasso_drag(53, 53);
  tools->lasso_up(53, 54);  // 5 pixels from the press: still a click
  // The click clears the selection even though sub-mode 1 is a filling one, and it does so without
  // asking for an area operation.
  EXPECT_FALSE(pic->has_selection);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(spy->setups, 0);
  EXPECT_EQ(path(), nullptr);
  EXPECT_EQ(command(), 0);
}

TEST_F(AreaTools, WithThePenNearTheLassoTakesTheQueuedSamplesWithPressure) {
  use_tool(13);
  g_lasso_mode = 1;
  view->pen_near = 1;
  tools->lasso_down(10, 10);
  c_tablet* tablet = view->GetTablet();
  // The view is neither turned nor zoomed, so a queued position arrives in the path unchanged.
  tablet->push_point(70, 10, 2000);
  tablet->push_point(80, 10, 0);  // the pen lifted: no point
  tablet->push_point(90, 40, 3000);
  tools->lasso_drag(200, 200);    // the pointer's own position is not taken
  ASSERT_NE(path(), nullptr);
  // The press and the two samples with pressure. The release adds no point either, whereas with
  // the mouse it supplies the last corner, as the next test shows.
  ASSERT_EQ(path()->items.size(), 3);
  EXPECT_POINT(path()->items[1]->anchor, 70, 10);
  EXPECT_POINT(path()->items[2]->anchor, 90, 40);
  tools->lasso_up(200, 200);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, area_op::fill);
  EXPECT_EQ(calls[0].items.size(), 3u);
  view->pen_near = 0;
}

// Fill and erase use their own opacities, 180 and 90, while select and deselect use 256. Replace
// is 1 for a plain select only: Shift or the add setting each turn it off.
TEST_F(AreaTools, TheLassoAreaBySubModeInvertShiftAndTheAddSetting) {
  use_tool(13);
  struct row {
    int mode;
    unsigned char invert;
    bool shift, add;
    area_op op;
    int opacity, replace;
  } rows[] = {
      {1, 0, false, false, area_op::fill, 180, 0},    {1, 1, false, false, area_op::erase, 90, 0},
      {2, 0, false, false, area_op::select, 256, 1},  {2, 0, true, false, area_op::select, 256, 0},
      {2, 0, false, true, area_op::select, 256, 0},   {2, 1, false, false, area_op::deselect, 256, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "sub-mode " << r.mode << " invert " << int(r.invert) << " shift "
                                    << r.shift << " add " << r.add);
    calls.clear();
    g_lasso_mode = r.mode;
    g_tool_flag_b = r.invert;
    g_lasso_add = r.add;
    tools->lasso_down(10, 10);
    tools->lasso_drag(60, 10);
    tools->lasso_drag(60, 60);
    g_key_state.shift = r.shift;  // at the release
    tools->lasso_up(10, 60);
    g_key_state.shift = false;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, r.op);
    EXPECT_EQ(calls[0].opacity, r.opacity);
    EXPECT_EQ(calls[0].replace, r.replace);
    EXPECT_EQ(calls[0].antialias, 1);
    // The outline is the press, two drags and the release, with no closing item such as the
    // rectangle has.
    ASSERT_EQ(calls[0].items.size(), 4u);
    EXPECT_POINT(calls[0].items[3].anchor, 10, 60);
    EXPECT_EQ(path(), nullptr);
    EXPECT_EQ(command(), 0);
  }
}

TEST_F(AreaTools, ALassoSelectionReplacesTheOldOneAndWithShiftAddsToIt) {
  use_tool(13);
  g_lasso_mode = 2;
  // The selection itself is checked here, so the spy has to pass the select on to the path filler.
  area_reaches_picture = true;
  auto loop = [&](int x0, int y0, int x1, int y1) {
    tools->lasso_down(x0, y0);
    tools->lasso_drag(x1, y0);
    tools->lasso_drag(x1, y1);
    tools->lasso_up(x0, y1);
  };
  auto selected = [&](int x, int y) {
    return static_cast<int>(static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask())->row(y)[x]);
  };
  loop(10, 10, 50, 50);
  EXPECT_EQ(selected(30, 30), 255);
  loop(100, 100, 150, 150);
  EXPECT_EQ(selected(125, 125), 255);
  // The second loop was drawn without Shift and so replaced the first square.
  EXPECT_EQ(selected(30, 30), 0);
  g_key_state.shift = true;
  loop(10, 10, 50, 50);
  EXPECT_EQ(selected(30, 30), 255);
  EXPECT_EQ(selected(125, 125), 255);
}

// Path.

TEST_F(AreaTools, ThePathToolDrawsIntoTempAndCtrlStartsASecondSubPath) {
  use_tool(12);
  ASSERT_EQ(pic->current_path, nullptr);
  tools->path_down(10, 10);
  ASSERT_NE(pic->current_path, nullptr);
  EXPECT_EQ(pic->current_path->name, "temp");
  tools->path_drag(20, 15);
  const c_path_item* item = pic->current_sub_path->items[0];
  EXPECT_POINT(item->anchor, 10, 10);
  EXPECT_POINT(item->out_handle, 20, 15);
  // The opposite handle mirrors the dragged one through the anchor: 2 x 10 - 20 = 0 and 2 x 10 -
  // 15 = 5.
  EXPECT_POINT(item->in_handle, 0, 5);
  tools->path_down(40, 10);
  EXPECT_EQ(pic->current_path->sub_paths.size(), 1);
  EXPECT_EQ(pic->current_sub_path->items.size(), 2);
  view->ToolKeyDown(17);  // Ctrl, through the path tool's route
  // The key just detaches the current sub-path, which stays in the path; the next press finds none
  // and starts another.
  EXPECT_EQ(pic->current_sub_path, nullptr);
  tools->path_down(70, 70);
  ASSERT_EQ(pic->current_path->sub_paths.size(), 2);
  EXPECT_EQ(pic->current_path->sub_paths[0]->items.size(), 2);
  EXPECT_EQ(pic->current_path->sub_paths[1]->items.size(), 1);
  EXPECT_EQ(command(), 0);
}

// Move.

TEST_F(AreaTools, AMovePressOnAHiddenLayerDropsTheToolAndLiftsNothing) {
  use_tool(4);
  layer->visible = 0;
  tools->move_down(20, 20);
  // A cleared press_tool means that no tool is in charge of the rest of this press.
  EXPECT_EQ(view->press_tool, 0);
  EXPECT_EQ(pic->float_object, nullptr);
  EXPECT_EQ(command(), 0);
}

TEST_F(AreaTools, AFloatDraggedByAFractionLandsOnTheTruncatedSum) {
  use_tool(4);
  pictest::put_pixel(*layer->image->image, 5, 5, 255, 0, 0, 255);
  tools->move_down(0, 0);  // lifts the layer's pixels
  ASSERT_NE(pic->float_object, nullptr);
  EXPECT_EQ(command(), 0x8C40);
  pic->MoveFloat(100, 100);
  view->zoom = 5;  // client pixel (53, -16) is picture point (10.6, -3.2)
  // A float already exists, so this press records its position as the drag's origin.
  tools->move_down(0, 0);
  EXPECT_EQ(tools->float_origin_x, 100);
  EXPECT_EQ(tools->float_origin_y, 100);
  tools->move_drag(53, -16);
  // The sum is truncated, not the offset: 100 + 10.6 = 110.6 gives 110 and 100 - 3.2 = 96.8 gives
  // 96. Cutting -3.2 to -3 first would have given 97.
  EXPECT_EQ(pic->float_object->x, 110);
  EXPECT_EQ(pic->float_object->y, 96);
  EXPECT_EQ(command(), 0);
}

// Gradation.

TEST_F(AreaTools, AGradientReleasedOnItsPressPixelDrawsNothing) {
  use_tool(17);
  g_gradation_mode = 1;
  tools->gradation_down(10, 10);
  EXPECT_EQ(command(), 0);
  tools->gradation_up(10, 10);  // the end point is still the old one: the comparison passes
  // A gradient colours the layer beyond the drag as well, so a far pixel is checked along with the
  // pressed one.
  EXPECT_EQ(pictest::layer_pixel(layer, 10, 10)[3], 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 150, 150)[3], 0);
  EXPECT_EQ(command(), 0);
}

TEST_F(AreaTools, AGradientWithShiftSnapsTo45DegreesOnTheScreen) {
  use_tool(17);
  g_gradation_mode = 1;
  colors.set_drawing_color(0x000000);
  colors.set_background_color(0xFFFFFF);
  g_key_state.shift = true;
  tools->gradation_down(10, 10);
  tools->gradation_drag(50, 14);
  // The offset (40, 4) is nearest to the horizontal, so the end keeps the press row and becomes
  // (50, 10).
  EXPECT_POINT(tools->end_point, 50, 10);
  tools->gradation_up(50, 14);
  EXPECT_EQ(command(), 0);
  // Bands across the drag: one column has one colour from top to bottom.
  const auto top = pictest::layer_pixel(layer, 30, 0), bottom = pictest::layer_pixel(layer, 30, 190);
  EXPECT_EQ(top, bottom);
  // Outside the drag the end colours continue: column 5, before the start at 10, has the black
  // drawing colour, and column 60, past the end at 50, has the white background colour.
  EXPECT_EQ(pictest::layer_pixel(layer, 5, 100)[0], 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 60, 100)[0], 255);
  EXPECT_EQ(pictest::layer_pixel(layer, 60, 100)[3], 255);
}

}  // namespace
