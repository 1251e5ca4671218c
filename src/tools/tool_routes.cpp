// The tool routes table.

#include "tools/tool_routes.h"

#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"

namespace paint {

namespace {

c_ctool* curve_adapter(c_ctools& t) { return t.curve_tool; }
c_ctool* vec_curve_adapter(c_ctools& t) { return t.vec_curve_tool; }
c_ctool* vec_freehand_adapter(c_ctools& t) { return t.vec_freehand_tool; }
c_ctool* circle_adapter(c_ctools& t) { return t.circle_tool; }
c_ctool* rect_adapter(c_ctools& t) { return t.rect_tool; }
c_ctool* rect2_adapter(c_ctools& t) { return t.rect2_tool; }
c_ctool* poly_adapter(c_ctools& t) { return t.poly_tool; }
c_ctool* vec_trace_adapter(c_ctools& t) { return t.vec_trace_tool; }

// A step to a handler that is not built yet: the route is known, the press does nothing.
constexpr tool_step pending(const char* name) { return tool_step{name, nullptr, nullptr}; }
constexpr tool_step step(const char* name, tool_pointer_handler handler) { return tool_step{name, handler, nullptr}; }
constexpr tool_step view_step(const char* name, view_tool_action action) { return tool_step{name, nullptr, action}; }

using c = c_ctools;
namespace b = brush_sub_mode;
namespace s = shape_sub_mode;
namespace v = vector_sub_mode;
constexpr uint16_t any_brush = tool_id::any_brush;
constexpr uint16_t shape_tool = tool_id::shape;
constexpr uint16_t vector_tool = tool_id::vector;

const tool_route k_routes[] = {
    // The brush-type tools, by brush sub-mode. The freehand press on a vector layer with exactly
    // Shift or Ctrl, and the curve press with exactly Ctrl and no working path, are the view's.
    {.tool = any_brush, .mode = b::freehand,
     .press = step("freehand_down", &c::freehand_down), .drag = step("freehand_drag", &c::freehand_drag),
     .release = step("freehand_up", &c::freehand_up), .flags = route_open_stroke_only},
    {.tool = any_brush, .mode = b::line,
     .press = step("line_down", &c::line_down), .drag = step("line_drag", &c::line_drag),
     .release = step("line_up", &c::line_up)},
    {.tool = any_brush, .mode = b::polyline,
     .press = step("polyline_down", &c::polyline_down), .drag = step("polyline_drag", &c::polyline_drag),
     .release = step("polyline_up", &c::polyline_up), .hover = &c::polyline_hover,
     .key_down = {"polyline_key_down", &c::polyline_key_down}},
    {.tool = any_brush, .mode = b::curve, .adapter = curve_adapter, .hover = &c::curve_hover,
     .key_down = {"curve_key_down", &c::curve_key_down}},
    {.tool = any_brush, .mode = b::ellipse, .adapter = circle_adapter},
    {.tool = any_brush, .mode = b::rectangle, .adapter = rect_adapter},
    {.tool = any_brush, .mode = b::bezier,
     .press = step("bezier_down", &c::bezier_down), .drag = step("bezier_drag", &c::bezier_drag),
     .release = step("bezier_up", &c::bezier_up)},
    {.tool = any_brush, .mode = b::trace_bezier,
     .press = step("trace_bezier_down", &c::trace_bezier_down),
     .drag = step("trace_bezier_drag", &c::trace_bezier_drag),
     .key_down = {"trace_bezier_key_down", &c::trace_bezier_key_down}},
    {.tool = any_brush, .mode = b::rect2, .adapter = rect2_adapter},

    // The shape tool, by shape sub-mode.
    {.tool = shape_tool, .mode = s::ellipse_select, .adapter = circle_adapter},
    {.tool = shape_tool, .mode = s::ellipse_fill, .adapter = circle_adapter},
    {.tool = shape_tool, .mode = s::rect_select, .adapter = rect_adapter},
    {.tool = shape_tool, .mode = s::rect_fill, .adapter = rect_adapter},
    {.tool = shape_tool, .mode = s::curve_select, .adapter = curve_adapter, .hover = &c::curve_hover,
     .key_down = {"curve_key_down", &c::curve_key_down}},
    {.tool = shape_tool, .mode = s::curve_fill, .adapter = curve_adapter, .hover = &c::curve_hover,
     .key_down = {"curve_key_down", &c::curve_key_down}},
    {.tool = shape_tool, .mode = s::polygon_select, .adapter = poly_adapter, .key_down = {"poly_key_down", nullptr}},
    {.tool = shape_tool, .mode = s::polygon_fill, .adapter = poly_adapter, .key_down = {"poly_key_down", nullptr}},
    {.tool = shape_tool, .mode = s::trace_select, .adapter = vec_trace_adapter,
     .key_down = {"vec_trace_key_down", nullptr}, .flags = route_picks_hover_stroke},
    {.tool = shape_tool, .mode = s::trace_fill, .adapter = vec_trace_adapter,
     .key_down = {"vec_trace_key_down", nullptr}, .flags = route_picks_hover_stroke},

    // The vector tool, by vector sub-mode.
    {.tool = vector_tool, .mode = v::ellipse, .adapter = circle_adapter},
    {.tool = vector_tool, .mode = v::rectangle, .adapter = rect_adapter},
    {.tool = vector_tool, .mode = v::curve, .adapter = vec_curve_adapter, .hover = &c::curve_hover,
     .key_down = {"curve_key_down", &c::curve_key_down}},
    {.tool = vector_tool, .mode = v::freehand, .adapter = vec_freehand_adapter},
    {.tool = vector_tool, .mode = v::point_edit, .press = pending("vec_point_edit_down")},

    // Tools of the tool owner.
    {.tool = tool_id::koma_guide,
     .press = step("koma_guide_down", &c::koma_guide_down), .drag = step("koma_guide_drag", &c::koma_guide_drag),
     .release = step("koma_guide_up", &c::koma_guide_up)},
    {.tool = tool_id::delete_stroke, .press = pending("delete_stroke_down")},
    {.tool = tool_id::path,
     .press = pending("path_down"), .drag = pending("path_drag"), .release = pending("path_up"),
     .key_down = {"path_key_down", nullptr}},
    {.tool = tool_id::lasso, .press = pending("lasso_down"), .drag = pending("lasso_drag"), .release = pending("lasso_up")},
    {.tool = tool_id::gradation,
     .press = pending("gradation_down"), .drag = pending("gradation_drag"), .release = pending("gradation_up")},
    {.tool = tool_id::move, .press = pending("move_down"), .drag = pending("move_drag")},

    // The view navigation tools.
    {.tool = tool_id::hand, .press = pending("hand_down"), .drag = pending("hand_drag"), .release = pending("hand_up")},
    {.tool = tool_id::zoom, .press = pending("zoom_down"), .drag = pending("zoom_drag")},
    {.tool = tool_id::rotate,
     .press = pending("rotate_down"), .drag = pending("rotate_drag"), .release = pending("rotate_up")},
    {.tool = tool_id::pivot_rotate,
     .press = pending("pivot_rotate_down"), .drag = pending("pivot_rotate_drag"), .release = pending("pivot_rotate_up")},
    {.tool = tool_id::center_view, .press = pending("center_view_down")},
    {.tool = tool_id::tilt_rotate,
     .press = pending("tilt_rotate_down"), .drag = pending("tilt_rotate_drag"), .release = pending("tilt_rotate_up")},
    {.tool = tool_id::tilt_zoom,
     .press = pending("tilt_zoom_down"), .drag = pending("tilt_zoom_drag"), .release = pending("tilt_zoom_up")},
    {.tool = tool_id::tilt_rotate_zoom,
     .press = pending("tilt_rotate_zoom_down"), .drag = pending("tilt_rotate_zoom_drag"),
     .release = pending("tilt_rotate_zoom_up")},
    {.tool = tool_id::center_rotate,
     .press = pending("center_rotate_down"), .drag = pending("center_rotate_drag"),
     .release = pending("center_rotate_up"), .hover = &c::center_rotate_hover},
    {.tool = tool_id::zoom_in,
     .press = pending("zoom_rect_down"), .drag = pending("zoom_rect_drag"), .release = pending("zoom_rect_up")},
    {.tool = tool_id::zoom_out, .press = pending("zoom_out_down")},

    // Tools the view handles itself.
    {.tool = tool_id::magic_wand, .press = view_step("magic_wand", &view_magic_wand)},
    {.tool = tool_id::bucket, .press = view_step("bucket", &view_bucket)},
    {.tool = tool_id::eyedropper, .press = view_step("spuit", &view_spuit), .drag = view_step("spuit", &view_spuit)},
    {.tool = tool_id::pick_layer,
     .press = view_step("pick_layer", &view_pick_layer), .drag = view_step("pick_layer", &view_pick_layer)},
    {.tool = tool_id::pick_raster_layer,
     .press = view_step("pick_raster_layer", &view_pick_raster_layer),
     .drag = view_step("pick_raster_layer", &view_pick_raster_layer)},
};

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

unsigned tool_press_refusals(uint16_t tool) {
  for (const auto& r : k_press_refusals)
    if (r.tool == tool) return r.refusals;
  return 0;
}

int tool_sub_mode(uint16_t tool) {
  if (is_brush_tool(tool)) return get_brush_mode();
  if (tool == tool_id::shape) return g_shape_mode;
  if (tool == tool_id::vector) return g_vector_mode;
  return 0;
}

const tool_route* find_tool_route(uint16_t tool, int mode) {
  // The any-brush id only stands for the four tools in the table and in key bindings.
  if (tool == tool_id::any_brush) return nullptr;
  const uint16_t key = is_brush_tool(tool) ? static_cast<uint16_t>(tool_id::any_brush) : tool;
  for (const tool_route& r : k_routes)
    if (r.tool == key && r.mode == mode) return &r;
  return nullptr;
}

std::span<const tool_route> tool_routes() { return k_routes; }

}  // namespace paint
