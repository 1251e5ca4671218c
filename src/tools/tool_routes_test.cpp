// The tool routes: each tool and sub-mode reaches the handler, adapter or view action it always
// has, tools without a route find none, the layer checks per tool and the sub-mode per family.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "tools/tool_routes.h"
#include "view/canvas_view.h"

namespace {

using paint::c_ctool;
using paint::c_ctools;
using paint::tool_route;
using paint::tool_step;
using c = paint::c_ctools;

// Checks the routes against a second, hand-written list, so that a changed row in the table shows
// up as a failure. The helpers compare steps by name, handler and action and describe them in the
// failure text. The tests go from the full list of routes to pairs that must find none, then the
// layer checks, the sub-mode lookup and the agreement between hover routes and the tool state's
// own mode tests. The last two write the global shape and vector modes, so they save them first
// and put them back at the end.
bool same_name(const char* a, const char* b) { return (!a || !b) ? a == b : std::strcmp(a, b) == 0; }

// Handlers and actions are shown only as present or absent. When two steps share a name but point
// at different functions, both sides of the message read the same, and the difference lies in the
// pointer.
std::string show(const tool_step& s) {
  return std::string(s.name ? s.name : "-") + (s.handler ? " handler" : "") + (s.action ? " action" : "");
}

// Uses EXPECT and not ASSERT, so a wrong press does not hide a wrong drag or release of the same
// route.
void expect_step(const tool_step& got, const tool_step& want, const std::string& where) {
  EXPECT_TRUE(same_name(got.name, want.name) && got.handler == want.handler && got.action == want.action)
      << where << ": got " << show(got) << ", want " << show(want);
}

// Walks the list below, looks each pair up through find_tool_route and compares every field of the
// route found, including those that should be empty.
TEST(tool_routes, EveryToolAndSubModeReachesItsHandler) {
  // Must exist before the list is built, because the rows read the adapter pointers out of this
  // object. The table's adapter functions are later called on the same object, so the pointers can
  // be compared directly.
  c_ctools t(nullptr);
  const tool_step none{};
  // These helpers repeat the idea of the table's own, which are private to its source file.
  auto step = [](const char* name, paint::tool_pointer_handler h) { return tool_step{name, h, nullptr}; };
  // For a step that is routed but does nothing. It differs from an empty step only in its name,
  // which is enough to make the comparison tell them apart.
  auto named = [](const char* name) { return tool_step{name, nullptr, nullptr}; };
  auto action = [](const char* name, paint::view_tool_action a) { return tool_step{name, nullptr, a}; };
  // One expected route. The adapter is the object itself here, where a route holds the function
  // that returns it.
  struct row {
    int tool, mode;
    c_ctool* adapter;
    tool_step press, drag, release;
    paint::tool_hover_handler hover;
    const char* key_name;
    paint::tool_key_handler key;
    unsigned char flags;
  };
  // Tool ids and modes are written as plain numbers and not as the named constants, so renumbering
  // a constant fails here even though the table would still agree with itself.
  const row rows[] = {
      // Brush sub-modes 1 to 9.
      {2, 1, nullptr, step("freehand_down", &c::freehand_down), step("freehand_drag", &c::freehand_drag),
       step("freehand_up", &c::freehand_up), nullptr, nullptr, nullptr, paint::route_open_stroke_only},
      {2, 2, nullptr, step("line_down", &c::line_down), step("line_drag", &c::line_drag),
       step("line_up", &c::line_up), nullptr, nullptr, nullptr, 0},
      {2, 3, nullptr, step("polyline_down", &c::polyline_down), step("polyline_drag", &c::polyline_drag),
       step("polyline_up", &c::polyline_up), &c::polyline_hover, "polyline_key_down", &c::polyline_key_down, 0},
      {2, 4, t.curve_tool, none, none, none, &c::curve_hover, "curve_key_down", &c::curve_key_down, 0},
      {2, 5, t.circle_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {2, 6, t.rect_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {2, 7, nullptr, step("bezier_down", &c::bezier_down), step("bezier_drag", &c::bezier_drag),
       step("bezier_up", &c::bezier_up), nullptr, nullptr, nullptr, 0},
      {2, 8, nullptr, step("trace_bezier_down", &c::trace_bezier_down),
       step("trace_bezier_drag", &c::trace_bezier_drag), none, nullptr, "trace_bezier_key_down",
       &c::trace_bezier_key_down, 0},
      {2, 9, t.rect2_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      // Shape sub-modes 1 to 10.
      {15, 1, t.circle_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {15, 2, t.circle_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {15, 3, t.rect_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {15, 4, t.rect_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {15, 5, t.curve_tool, none, none, none, &c::curve_hover, "curve_key_down", &c::curve_key_down, 0},
      {15, 6, t.curve_tool, none, none, none, &c::curve_hover, "curve_key_down", &c::curve_key_down, 0},
      {15, 7, t.poly_tool, none, none, none, nullptr, "poly_key_down", &c::poly_key_down, 0},
      {15, 8, t.poly_tool, none, none, none, nullptr, "poly_key_down", &c::poly_key_down, 0},
      {15, 9, t.vec_trace_tool, none, none, none, nullptr, "vec_trace_key_down", &c::vec_trace_key_down,
       paint::route_picks_hover_stroke},
      {15, 10, t.vec_trace_tool, none, none, none, nullptr, "vec_trace_key_down", &c::vec_trace_key_down,
       paint::route_picks_hover_stroke},
      // Vector sub-modes.
      {16, 2, t.circle_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {16, 4, t.rect_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {16, 6, t.vec_curve_tool, none, none, none, &c::curve_hover, "curve_key_down", &c::curve_key_down, 0},
      {16, 7, t.vec_freehand_tool, none, none, none, nullptr, nullptr, nullptr, 0},
      {16, 20, nullptr, step("vec_point_edit_down", &c::vec_point_edit_down), none, none, nullptr, nullptr, nullptr, 0},
      // The tool owner's tools; a step routed to no handler is only named.
      {29, 0, nullptr, step("koma_guide_down", &c::koma_guide_down), step("koma_guide_drag", &c::koma_guide_drag),
       step("koma_guide_up", &c::koma_guide_up), nullptr, nullptr, nullptr, 0},
      {1002, 0, nullptr, step("delete_stroke_down", &c::delete_stroke_down), none, none, nullptr, nullptr, nullptr, 0},
      {12, 0, nullptr, step("path_down", &c::path_down), step("path_drag", &c::path_drag), step("path_up", &c::path_up),
       nullptr, "path_key_down", &c::path_key_down, 0},
      {13, 0, nullptr, step("lasso_down", &c::lasso_down), step("lasso_drag", &c::lasso_drag),
       step("lasso_up", &c::lasso_up), nullptr, nullptr, nullptr, 0},
      {17, 0, nullptr, step("gradation_down", &c::gradation_down), step("gradation_drag", &c::gradation_drag),
       step("gradation_up", &c::gradation_up), nullptr, nullptr, nullptr, 0},
      {4, 0, nullptr, step("move_down", &c::move_down), step("move_drag", &c::move_drag), none, nullptr, nullptr,
       nullptr, 0},
      // View navigation.
      {1, 0, nullptr, step("hand_down", &c::hand_down), step("hand_drag", &c::hand_drag), step("hand_up", &c::hand_up),
       nullptr, nullptr, nullptr, 0},
      {9, 0, nullptr, step("zoom_down", &c::zoom_down), step("zoom_drag", &c::zoom_drag), none, nullptr, nullptr,
       nullptr, 0},
      {10, 0, nullptr, step("rotate_down", &c::rotate_down), step("rotate_drag", &c::rotate_drag),
       step("rotate_up", &c::rotate_up), nullptr, nullptr, nullptr, 0},
      {18, 0, nullptr, step("pivot_rotate_down", &c::pivot_rotate_down), named("pivot_rotate_drag"),
       step("pivot_rotate_up", &c::pivot_rotate_up), nullptr, nullptr, nullptr, 0},
      {19, 0, nullptr, step("center_view_down", &c::center_view_down), none, none, nullptr, nullptr, nullptr, 0},
      {20, 0, nullptr, step("tilt_rotate_down", &c::tilt_rotate_down), step("tilt_rotate_drag", &c::tilt_rotate_drag),
       step("tilt_rotate_up", &c::tilt_rotate_up), nullptr, nullptr, nullptr, 0},
      {21, 0, nullptr, step("tilt_zoom_down", &c::tilt_zoom_down), step("tilt_zoom_drag", &c::tilt_zoom_drag),
       step("tilt_zoom_up", &c::tilt_zoom_up), nullptr, nullptr, nullptr, 0},
      {22, 0, nullptr, step("tilt_rotate_zoom_down", &c::tilt_rotate_zoom_down),
       step("tilt_rotate_zoom_drag", &c::tilt_rotate_zoom_drag), step("tilt_rotate_zoom_up", &c::tilt_rotate_zoom_up),
       nullptr, nullptr, nullptr, 0},
      {26, 0, nullptr, step("center_rotate_down", &c::center_rotate_down),
       step("center_rotate_drag", &c::center_rotate_drag), step("center_rotate_up", &c::center_rotate_up),
       &c::center_rotate_hover, nullptr, nullptr, 0},
      {37, 0, nullptr, step("zoom_rect_down", &c::zoom_rect_down), step("zoom_rect_drag", &c::zoom_rect_drag),
       step("zoom_rect_up", &c::zoom_rect_up), nullptr, nullptr, nullptr, 0},
      {38, 0, nullptr, step("zoom_out_down", &c::zoom_out_down), none, none, nullptr, nullptr, nullptr, 0},
      // Tools the view handles itself.
      {7, 0, nullptr, action("magic_wand", &paint::view_magic_wand), none, none, nullptr, nullptr, nullptr, 0},
      {8, 0, nullptr, action("bucket", &paint::view_bucket), none, none, nullptr, nullptr, nullptr, 0},
      {11, 0, nullptr, action("spuit", &paint::view_spuit), action("spuit", &paint::view_spuit), none, nullptr,
       nullptr, nullptr, 0},
      {35, 0, nullptr, action("pick_layer", &paint::view_pick_layer),
       action("pick_layer", &paint::view_pick_layer_drag), action("pick_layer_up", &paint::view_pick_layer_up),
       nullptr, nullptr, nullptr, 0},
      {1100, 0, nullptr, action("pick_raster_layer", &paint::view_pick_raster_layer),
       action("pick_raster_layer", &paint::view_pick_raster_layer_drag),
       action("pick_layer_up", &paint::view_pick_layer_up), nullptr, nullptr, nullptr, 0},
      {36, 0, nullptr, action("size_drag_down", &paint::view_size_drag_down),
       action("size_drag", &paint::view_size_drag), action("size_drag_up", &paint::view_size_drag_up), nullptr,
       nullptr, nullptr, 0},
  };
  // Every route of the table is listed here.
  EXPECT_EQ(paint::tool_routes().size(), std::size(rows));
  // A brush row is written once with tool 2 and run for 2, 3, 5 and 6, which proves that all four
  // ids reach the shared any_brush rows. Other rows run once with their own id.
  for (const row& r : rows) {
    // The brush rows hold for each of the four brush-type tools.
    for (int tool : r.tool == 2 ? std::vector<int>{2, 3, 5, 6} : std::vector<int>{r.tool}) {
      // Carried into each message below, as one failing line serves the whole list and would not
      // say which row it was on.
      const std::string where = "tool " + std::to_string(tool) + " mode " + std::to_string(r.mode);
      const tool_route* route = paint::find_tool_route(static_cast<uint16_t>(tool), r.mode);
      // Has to be an ASSERT: the route is dereferenced right after, so the test must stop when
      // there is none.
      ASSERT_NE(route, nullptr) << where;
      // The adapter function is called only when the route has one; a route without one must match
      // a row whose adapter is null.
      EXPECT_EQ(route->adapter ? route->adapter(t) : nullptr, r.adapter) << where;
      expect_step(route->press, r.press, where + " press");
      expect_step(route->drag, r.drag, where + " drag");
      expect_step(route->release, r.release, where + " release");
      // Compared inside EXPECT_TRUE, so a failure names the tool and mode but not the two
      // handlers.
      EXPECT_TRUE(route->hover == r.hover) << where << " hover";
      EXPECT_TRUE(same_name(route->key_down.name, r.key_name) && route->key_down.handler == r.key)
          << where << " key";
      // Compared as a whole, so an extra flag fails just as a missing one does.
      EXPECT_EQ(route->flags, r.flags) << where;
    }
  }
}

// Covers the edges and the gaps. Brush modes 0 and 10 lie on either side of 1 to 9, shape modes 0
// and 11 on either side of 1 to 10, and vector modes 1, 3 and 5 fall between modes that have
// routes. Tools 12 and 36 do have a route, but only in mode 0, so asking with mode 1 must not fall
// back to it.
TEST(tool_routes, ToolsAndSubModesWithoutARouteFindNone) {
  const struct {
    int tool, mode;
  } rows[] = {{0, 0},  {2, 0},  {3, 10}, {5, 0},   {14, 0},  {15, 0},    {15, 11}, {16, 1},
              {16, 3}, {16, 5}, {12, 1}, {36, 1},  {39, 0},  {1000, 1},  {1001, 0}, {1101, 0}};
  for (const auto& r : rows)
    EXPECT_EQ(paint::find_tool_route(static_cast<uint16_t>(r.tool), r.mode), nullptr) << r.tool << " " << r.mode;
}

// Tools 5 and 6 are brush-type and share their routes with 2 and 3, yet must get 0 here, which
// shows that this lookup uses the real id. Tools 7, 11 and 15 stand for those without an entry.
TEST(tool_routes, LayerChecksPerTool) {
  const struct {
    int tool;
    unsigned refusals;
  } rows[] = {{2, paint::refuse_hidden_layer | paint::refuse_folder},
              {3, paint::refuse_hidden_layer | paint::refuse_folder},
              {5, 0},
              {6, 0},
              {7, 0},
              {8, paint::refuse_hidden_layer},
              {4, paint::refuse_pass_through_folder},
              {11, 0},
              {15, 0}};
  for (const auto& r : rows) EXPECT_EQ(paint::tool_press_refusals(static_cast<uint16_t>(r.tool)), r.refusals) << r.tool;
}

// Each family is given a different value, 7, 9 and 20, so reading the wrong family's mode cannot
// pass by chance. Tools outside the families must report 0 whatever those values are.
TEST(tool_routes, SubModeIsTheToolFamilys) {
  paint::c_tool_data data;
  // These are globals that outlive the test, so a value left behind could change the outcome of a
  // later one.
  const int saved_shape = g_shape_mode, saved_vector = g_vector_mode;
  // Written through the local tool data object, and expected to come back through tool_sub_mode
  // for all four brush-type tools.
  data.brush_mode = 7;
  g_shape_mode = 9;
  g_vector_mode = 20;
  const struct {
    int tool, mode;
  } rows[] = {{2, 7}, {3, 7}, {5, 7}, {6, 7}, {15, 9}, {16, 20}, {12, 0}, {1, 0}, {1000, 0}};
  for (const auto& r : rows) EXPECT_EQ(paint::tool_sub_mode(static_cast<uint16_t>(r.tool)), r.mode) << r.tool;
  // Reached even after a failed check, because EXPECT carries on. An ASSERT above would return
  // early and leave the changed modes in place.
  g_shape_mode = saved_shape, g_vector_mode = saved_vector;
}

// The hover routes and the tool state's own mode tests agree on every tool and sub-mode: the curve
// hover exactly in the curve modes, the polyline hover exactly in the polyline mode.
TEST(tool_routes, HoverRoutesAgreeWithTheCurveAndPolylineModes) {
  paint::c_tool_data data;
  const int saved_shape = g_shape_mode, saved_vector = g_vector_mode;
  std::vector<int> tools;
  // Takes the whole range from 0 to 40 and not just the ids with routes, so that tools without one
  // are checked as well. With the four larger ids added, that makes 45 tools, each tried in 22
  // modes.
  for (int tool = 0; tool <= 40; ++tool) tools.push_back(tool);
  for (int tool : {1000, 1001, 1002, 1100}) tools.push_back(tool);
  for (int tool : tools)
    for (int mode = 0; mode <= 21; ++mode) {
      // All three modes get the same value, so whichever family the tool belongs to, it sees the
      // mode under test. The range of 0 to 21 goes one past the highest sub-mode with a route,
      // vector mode 20.
      data.brush_mode = mode;
      g_shape_mode = mode;
      g_vector_mode = mode;
      const uint16_t id = static_cast<uint16_t>(tool);
      // The mode comes from tool_sub_mode and not from the loop, so a tool without sub-modes is
      // looked up with 0 on each pass and still finds its route.
      const tool_route* route = paint::find_tool_route(id, paint::tool_sub_mode(id));
      // No route counts as no hover handler, so both mode tests must then say false.
      const paint::tool_hover_handler hover = route ? route->hover : nullptr;
      // Compares two yes-or-no answers, so it fails in either direction: a curve hover outside the
      // curve modes, or a curve mode without the hover. Tool 15 in mode 5 must give true on both
      // sides and tool 2 in mode 5, the ellipse, false on both. Tool 26 has a hover handler of its
      // own, which matches neither this line nor the next.
      EXPECT_EQ(hover == &c::curve_hover, data.is_curve_mode(id)) << tool << " " << mode;
      EXPECT_EQ(hover == &c::polyline_hover, data.is_polyline_mode(id)) << tool << " " << mode;
    }
  g_shape_mode = saved_shape, g_vector_mode = saved_vector;
}

}  // namespace
