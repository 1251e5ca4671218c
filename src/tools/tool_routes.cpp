// The tool routes table.

#include "tools/tool_routes.h"

#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"

namespace paint {

namespace {

// Turns a tool id and a sub-mode into a row that says what pointer, hover and key events do. A
// caller asks tool_sub_mode for the tool's current sub-mode, passes both to find_tool_route and
// gets a pointer into the constant table, or null. Rows are built by chaining calls on a small
// builder type, and hold either steps with handlers or a function that picks one of the tool
// owner's adapters. A separate short table gives the layer checks that can refuse a press, looked
// up by the real tool id. The tables never change at run time; only tool_sub_mode reads state that
// does.
c_ctool* curve_adapter(c_ctools& t) { return t.curve_tool; }
c_ctool* vec_curve_adapter(c_ctools& t) { return t.vec_curve_tool; }
c_ctool* vec_freehand_adapter(c_ctools& t) { return t.vec_freehand_tool; }
c_ctool* circle_adapter(c_ctools& t) { return t.circle_tool; }
c_ctool* rect_adapter(c_ctools& t) { return t.rect_tool; }
c_ctool* rect2_adapter(c_ctools& t) { return t.rect2_tool; }
c_ctool* poly_adapter(c_ctools& t) { return t.poly_tool; }
c_ctool* vec_trace_adapter(c_ctools& t) { return t.vec_trace_tool; }

// Leaves the action null, as view_step below leaves the handler null, so a step built by either
// helper has one target at most.
constexpr tool_step step(const char* name, tool_pointer_handler handler) { return tool_step{name, handler, nullptr}; }
constexpr tool_step view_step(const char* name, view_tool_action action) { return tool_step{name, nullptr, action}; }

using c = c_ctools;
namespace b = brush_sub_mode;
namespace s = shape_sub_mode;
namespace v = vector_sub_mode;
// Typed as uint16_t to match the tool field of a row. No press arrives with the any_brush id
// itself: find_tool_route translates the real brush-type ids to it, so nine rows serve all four
// tools.
constexpr uint16_t any_brush = tool_id::any_brush;
constexpr uint16_t shape_tool = tool_id::shape;
constexpr uint16_t vector_tool = tool_id::vector;

// One row of the table; the steps left out do nothing.
struct route : tool_route {
  // The default mode of 0 has to agree with the 0 that tool_sub_mode returns for a tool outside
  // the three families; otherwise rows such as the hand's would never be found.
  constexpr route(uint16_t t, int m = 0) {
    // Assigned in the body because a constructor's initializer list cannot name members that
    // belong to the base class.
    tool = t;
    mode = m;
  }
  // Stores a function and not an adapter pointer, since the table is shared and constant while the
  // adapters belong to a particular c_ctools. The rows that use this leave their steps empty, as
  // the adapter takes the press.
  constexpr route& adapting(tool_adapter_choice a) {
    adapter = a;
    return *this;
  }
  // Sets all three steps at once. A step left out becomes an empty one with a null name, so a
  // second call on the same row would wipe what the first had put there.
  constexpr route& steps(tool_step down, tool_step dragged = {}, tool_step released = {}) {
    press = down;
    drag = dragged;
    release = released;
    return *this;
  }
  // Independent of the adapter: the curve rows set both, while the polyline row has a hover
  // handler and no adapter.
  constexpr route& hovering(tool_hover_handler h) {
    hover = h;
    return *this;
  }
  constexpr route& keys(const char* name, tool_key_handler h) {
    key_down = tool_key_step{name, h};
    return *this;
  }
  // Replaces the flags and does not add to them, so a row that needs two must pass them joined
  // with | in a single call.
  constexpr route& flagged(unsigned char f) {
    flags = f;
    return *this;
  }
};

// Each element is copied from the builder into a plain tool_route. That loses nothing because
// route adds no fields of its own, and it must stay so, or the added field would be cut off here.
// Keep each pair of tool and mode unique, as the lookup stops at the first match. The test
// compares the number of rows with its own list, so a new row needs one there too.
const tool_route k_routes[] = {
    // The brush-type tools, by brush sub-mode. The freehand press on a vector layer with exactly
    // Shift or Ctrl, and the curve press with exactly Ctrl and no working path, are the view's.
    route(any_brush, b::freehand)
        .steps(step("freehand_down", &c::freehand_down), step("freehand_drag", &c::freehand_drag),
               step("freehand_up", &c::freehand_up))
        .flagged(route_open_stroke_only),
    route(any_brush, b::line)
        .steps(step("line_down", &c::line_down), step("line_drag", &c::line_drag), step("line_up", &c::line_up)),
    route(any_brush, b::polyline)
        .steps(step("polyline_down", &c::polyline_down), step("polyline_drag", &c::polyline_drag),
               step("polyline_up", &c::polyline_up))
        .hovering(&c::polyline_hover)
        .keys("polyline_key_down", &c::polyline_key_down),
    route(any_brush, b::curve)
        .adapting(curve_adapter)
        .hovering(&c::curve_hover)
        .keys("curve_key_down", &c::curve_key_down),
    route(any_brush, b::ellipse).adapting(circle_adapter),
    route(any_brush, b::rectangle).adapting(rect_adapter),
    route(any_brush, b::bezier)
        .steps(step("bezier_down", &c::bezier_down), step("bezier_drag", &c::bezier_drag),
               step("bezier_up", &c::bezier_up)),
    route(any_brush, b::trace_bezier)
        .steps(step("trace_bezier_down", &c::trace_bezier_down), step("trace_bezier_drag", &c::trace_bezier_drag))
        .keys("trace_bezier_key_down", &c::trace_bezier_key_down),
    route(any_brush, b::rect2).adapting(rect2_adapter),

    // The shape tool, by shape sub-mode.
    route(shape_tool, s::ellipse_select).adapting(circle_adapter),
    route(shape_tool, s::ellipse_fill).adapting(circle_adapter),
    route(shape_tool, s::rect_select).adapting(rect_adapter),
    route(shape_tool, s::rect_fill).adapting(rect_adapter),
    route(shape_tool, s::curve_select)
        .adapting(curve_adapter)
        .hovering(&c::curve_hover)
        .keys("curve_key_down", &c::curve_key_down),
    route(shape_tool, s::curve_fill)
        .adapting(curve_adapter)
        .hovering(&c::curve_hover)
        .keys("curve_key_down", &c::curve_key_down),
    route(shape_tool, s::polygon_select).adapting(poly_adapter).keys("poly_key_down", &c::poly_key_down),
    route(shape_tool, s::polygon_fill).adapting(poly_adapter).keys("poly_key_down", &c::poly_key_down),
    route(shape_tool, s::trace_select)
        .adapting(vec_trace_adapter)
        .keys("vec_trace_key_down", &c::vec_trace_key_down)
        .flagged(route_picks_hover_stroke),
    route(shape_tool, s::trace_fill)
        .adapting(vec_trace_adapter)
        .keys("vec_trace_key_down", &c::vec_trace_key_down)
        .flagged(route_picks_hover_stroke),

    // The vector tool, by vector sub-mode.
    route(vector_tool, v::ellipse).adapting(circle_adapter),
    route(vector_tool, v::rectangle).adapting(rect_adapter),
    route(vector_tool, v::curve)
        .adapting(vec_curve_adapter)
        .hovering(&c::curve_hover)
        .keys("curve_key_down", &c::curve_key_down),
    route(vector_tool, v::freehand).adapting(vec_freehand_adapter),
    route(vector_tool, v::point_edit).steps(step("vec_point_edit_down", &c::vec_point_edit_down)),

    // Tools of the tool owner.
    route(tool_id::koma_guide)
        .steps(step("koma_guide_down", &c::koma_guide_down), step("koma_guide_drag", &c::koma_guide_drag),
               step("koma_guide_up", &c::koma_guide_up)),
    route(tool_id::delete_stroke).steps(step("delete_stroke_down", &c::delete_stroke_down)),
    route(tool_id::path)
        .steps(step("path_down", &c::path_down), step("path_drag", &c::path_drag), step("path_up", &c::path_up))
        .keys("path_key_down", &c::path_key_down),
    route(tool_id::lasso)
        .steps(step("lasso_down", &c::lasso_down), step("lasso_drag", &c::lasso_drag), step("lasso_up", &c::lasso_up)),
    route(tool_id::gradation)
        .steps(step("gradation_down", &c::gradation_down), step("gradation_drag", &c::gradation_drag),
               step("gradation_up", &c::gradation_up)),
    route(tool_id::move).steps(step("move_down", &c::move_down), step("move_drag", &c::move_drag)),

    // The view navigation tools.
    route(tool_id::hand)
        .steps(step("hand_down", &c::hand_down), step("hand_drag", &c::hand_drag), step("hand_up", &c::hand_up)),
    route(tool_id::zoom).steps(step("zoom_down", &c::zoom_down), step("zoom_drag", &c::zoom_drag)),
    route(tool_id::rotate)
        .steps(step("rotate_down", &c::rotate_down), step("rotate_drag", &c::rotate_drag),
               step("rotate_up", &c::rotate_up)),
    // The pivot's drag is routed but does nothing: the turn is decided at the release.
    route(tool_id::pivot_rotate)
        .steps(step("pivot_rotate_down", &c::pivot_rotate_down), tool_step{"pivot_rotate_drag", nullptr, nullptr},
               step("pivot_rotate_up", &c::pivot_rotate_up)),
    route(tool_id::center_view).steps(step("center_view_down", &c::center_view_down)),
    route(tool_id::tilt_rotate)
        .steps(step("tilt_rotate_down", &c::tilt_rotate_down), step("tilt_rotate_drag", &c::tilt_rotate_drag),
               step("tilt_rotate_up", &c::tilt_rotate_up)),
    route(tool_id::tilt_zoom)
        .steps(step("tilt_zoom_down", &c::tilt_zoom_down), step("tilt_zoom_drag", &c::tilt_zoom_drag),
               step("tilt_zoom_up", &c::tilt_zoom_up)),
    route(tool_id::tilt_rotate_zoom)
        .steps(step("tilt_rotate_zoom_down", &c::tilt_rotate_zoom_down),
               step("tilt_rotate_zoom_drag", &c::tilt_rotate_zoom_drag),
               step("tilt_rotate_zoom_up", &c::tilt_rotate_zoom_up)),
    route(tool_id::center_rotate)
        .steps(step("center_rotate_down", &c::center_rotate_down), step("center_rotate_drag", &c::center_rotate_drag),
               step("center_rotate_up", &c::center_rotate_up))
        .hovering(&c::center_rotate_hover),
    route(tool_id::zoom_in)
        .steps(step("zoom_rect_down", &c::zoom_rect_down), step("zoom_rect_drag", &c::zoom_rect_drag),
               step("zoom_rect_up", &c::zoom_rect_up)),
    route(tool_id::zoom_out).steps(step("zoom_out_down", &c::zoom_out_down)),

    // Tools the view handles itself.
    route(tool_id::magic_wand).steps(view_step("magic_wand", &view_magic_wand)),
    route(tool_id::bucket).steps(view_step("bucket", &view_bucket)),
    route(tool_id::eyedropper).steps(view_step("spuit", &view_spuit), view_step("spuit", &view_spuit)),
    route(tool_id::pick_layer)
        .steps(view_step("pick_layer", &view_pick_layer), view_step("pick_layer", &view_pick_layer_drag),
               view_step("pick_layer_up", &view_pick_layer_up)),
    route(tool_id::pick_raster_layer)
        .steps(view_step("pick_raster_layer", &view_pick_raster_layer),
               view_step("pick_raster_layer", &view_pick_raster_layer_drag),
               view_step("pick_layer_up", &view_pick_layer_up)),
    route(tool_id::size_drag)
        .steps(view_step("size_drag_down", &view_size_drag_down), view_step("size_drag", &view_size_drag),
               view_step("size_drag_up", &view_size_drag_up)),
};

// Keyed by the real tool id and not by any_brush, because the brush-type tools differ here: two of
// them are listed and the other two must get no refusals.
const struct {
  uint16_t tool;
  unsigned refusals;
} k_press_refusals[] = {
    // The brush and the eraser edit layer pixels; the selection brush and eraser work anywhere.
    {tool_id::brush, refuse_hidden_layer | refuse_folder},
    {tool_id::eraser, refuse_hidden_layer | refuse_folder},
    {tool_id::bucket, refuse_hidden_layer},
    {tool_id::move, refuse_pass_through_folder},
};

}  // namespace

// The result is a set of bits to test one by one, not a single reason: the brush gives 1 | 2 = 3,
// for a hidden layer or a folder, and the move tool gives 4.
unsigned tool_press_refusals(uint16_t tool) {
  for (const auto& r : k_press_refusals)
    if (r.tool == tool) return r.refusals;
  // A tool that is not listed has no layer check to fail.
  return 0;
}

// The brush-type tools share one sub-mode, so switching between them keeps it. The value only has
// meaning together with the tool it was asked for: 2 is a line for a brush and an ellipse for the
// vector tool.
int tool_sub_mode(uint16_t tool) {
  if (is_brush_tool(tool)) return get_brush_mode();
  if (tool == tool_id::shape) return g_shape_mode;
  if (tool == tool_id::vector) return g_vector_mode;
  return 0;
}

// Both the id and the mode must match exactly, with no fallback to mode 0. The eraser in the
// bezier sub-mode finds the any_brush bezier row, whereas the path tool asked for with mode 1
// finds nothing, its only row being mode 0. The pointer refers to the static table, so callers may
// keep it and must not free it.
const tool_route* find_tool_route(uint16_t tool, int mode) {
  // The any-brush id only stands for the four tools in the table and in key bindings.
  if (tool == tool_id::any_brush) return nullptr;
  // Only the id is translated; the mode is compared as given.
  const uint16_t key = is_brush_tool(tool) ? static_cast<uint16_t>(tool_id::any_brush) : tool;
  for (const tool_route& r : k_routes)
    if (r.tool == key && r.mode == mode) return &r;
  return nullptr;
}

// A view of the table without a copy. The table is local to this source file, so this is how other
// code can walk all the rows.
std::span<const tool_route> tool_routes() { return k_routes; }

}  // namespace paint
