#pragma once
// The tool numbers and sub-modes, and what the tool numbers and paint kinds are: paint kinds 33
// (whole layer) and 34 (whole selection) besides the tool numbers.

// The tool numbers. Stored settings, key bindings, tool-box files and scripts hold these values.
namespace tool_id {
enum value : unsigned short {
  none = 0,                  // in a key binding: any tool
  hand = 1,                  // scroll the view
  brush = 2,
  eraser = 3,
  move = 4,                  // floating copy of the layer
  selection_brush = 5,
  selection_eraser = 6,
  magic_wand = 7,
  bucket = 8,
  zoom = 9,
  rotate = 10,               // rotate the view
  eyedropper = 11,
  path = 12,
  lasso = 13,
  shape = 15,
  vector = 16,
  gradation = 17,
  // Temporary tools only: targets of key bindings or of the pen's eraser end.
  pivot_rotate = 18,
  center_view = 19,          // centre the view on a point
  tilt_rotate = 20,          // rotate by the pen's azimuth
  tilt_zoom = 21,            // zoom by the pen's altitude
  tilt_rotate_zoom = 22,     // both
  center_rotate = 26,        // rotate about the set rotation centre
  koma_guide = 29,           // comic-panel guide (selectable)
  pick_layer = 35,
  size_drag = 36,            // brush size by drag
  zoom_in = 37,              // click or rectangle
  zoom_out = 38,
  kind_eraser = 39,          // the eraser of the selected kind (3, or 6 over the selection brush)
  // Only the tool of a key binding.
  any_brush = 1000,          // any brush-type tool (2, 3, 5, 6)
  vector_layer_brush = 1001, // the brush on a vector layer that is not a pen-stroke layer
  delete_stroke = 1002,      // delete the current layer's pen stroke nearest to the pointer
  pick_raster_layer = 1100,
};
}  // namespace tool_id

// The sub-modes of the brush-type tools, the shape tool and the vector tool.
namespace brush_sub_mode {
enum value : int { freehand = 1, line, polyline, curve, ellipse, rectangle, bezier, trace_bezier, rect2 };
}
namespace shape_sub_mode {
enum value : int {
  ellipse_select = 1, ellipse_fill, rect_select, rect_fill, curve_select, curve_fill,
  polygon_select, polygon_fill, trace_select, trace_fill
};
}
namespace vector_sub_mode {
enum value : int { ellipse = 2, rectangle = 4, curve = 6, freehand = 7, point_edit = 20 };
}

// The application's mask-edit switch (a layer command toggles it; painting takes it over).
extern unsigned char g_mask_edit_mode;
// Tool options read here: the lasso sub-mode (1 fill, 2 select) and the flag shared by the lasso
// and shape tools (the invert flag that a modifier-key binding sets: erase instead of fill,
// subtract instead of select).
extern int g_lasso_mode;
extern unsigned char g_tool_flag_b;

bool is_brush_tool(unsigned short tool);
inline bool is_select_paint(unsigned short kind) { return kind == 5 || kind == 6 || kind == 7 || kind == 34; }
inline bool is_layer_paint(unsigned short kind) { return kind == 2 || kind == 3 || kind == 8 || kind == 33; }
bool is_layer_edit(unsigned short kind);
bool is_tool_allowed(unsigned short tool);
bool is_tool_allowed_default(unsigned short tool);

// The canvas UI mode of a tool, 0 for none.
int tool_to_ui_mode(unsigned short tool);
