#pragma once
// What the tool numbers and paint kinds are: 1 hand, 2 brush, 3 eraser, 4 move, 5 selection
// brush, 6 selection eraser, 7 magic wand, 8 bucket, 9 zoom, 10 rotate view, 11 eyedropper,
// 13 lasso, 15 shape, 37 temporary zoom-in; paint kinds 33 (whole layer) and 34 (whole selection).

// The application's mask-edit switch (a layer command toggles it; painting takes it over).
extern unsigned char g_mask_edit_mode;
// Tool options read here: the lasso sub-mode (1 fill, 2 select) and the flag shared by the lasso
// and shape tools (the invert flag that a modifier-key binding sets: erase instead of fill,
// subtract instead of select).
extern int g_lasso_mode;
extern unsigned char g_tool_flag_b;

bool is_brush_tool(unsigned short tool);
bool is_select_paint(unsigned short kind);
bool is_layer_paint(unsigned short kind);
bool is_layer_edit(unsigned short kind);
bool is_tool_allowed(unsigned short tool);
bool is_tool_allowed_default(unsigned short tool);

// The canvas UI mode of a tool, 0 for none.
int tool_to_ui_mode(unsigned short tool);
