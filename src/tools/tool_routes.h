#pragma once
// The tool routes: for each tool, and for the brush-type, shape and vector tools for each
// sub-mode, what a press, a drag, a release, a hover and a key press do. The canvas view makes its
// own checks first (pen-stroke layers, UI modes, a script pick, the modifier keys of the brush's
// freehand and curve sub-modes, the layer checks below), then looks the route up by the tool id
// and sub-mode and runs it. A tool or sub-mode without a route does nothing.
//
// A step names its handler: the tool owner's handler, an action the view runs itself, or, for a
// handler not built yet, only the name. The name is what the route trace reports.

#include <cstdint>
#include <span>

#include "foundation/tool_kinds.h"

namespace paint {

class CanvasView;
class c_ctools;
class c_ctool;

using tool_pointer_handler = void (c_ctools::*)(int x, int y, int extra);
using tool_hover_handler = void (c_ctools::*)(int x, int y);
using tool_key_handler = void (c_ctools::*)(int key);
// An action of the view itself at a client point (the eyedropper, the fills, the layer pick).
using view_tool_action = void (*)(CanvasView& view, int x, int y);
// The adapter a press makes current.
using tool_adapter_choice = c_ctool* (*)(c_ctools& owner);

// One pointer event of a route; nothing at all when the name is null.
struct tool_step {
  const char* name = nullptr;
  tool_pointer_handler handler = nullptr;
  view_tool_action action = nullptr;
};

struct tool_key_step {
  const char* name = nullptr;
  tool_key_handler handler = nullptr;
};

// Route flags.
enum : unsigned char {
  // Drag and release reach the handler only while a tablet-fed stroke is open.
  route_open_stroke_only = 1,
  // Hovering picks the pen stroke under the pointer for highlighting (the shape trace sub-modes).
  route_picks_hover_stroke = 2,
};

struct tool_route {
  uint16_t tool = 0;  // tool id; tool_id::any_brush for the four brush-type tools
  int mode = 0;       // the sub-mode of the tool's family; 0 for a tool without sub-modes
  tool_adapter_choice adapter = nullptr;  // made current at the press, which it then receives
  tool_step press, drag, release;
  tool_hover_handler hover = nullptr;  // after the current adapter's hover
  tool_key_step key_down;
  unsigned char flags = 0;
};

// Layer checks that refuse a press of a tool (the press then does nothing until the release).
enum : unsigned {
  refuse_hidden_layer = 1,
  refuse_folder = 2,
  refuse_pass_through_folder = 4,  // a folder whose blend mode is pass-through
};
unsigned tool_press_refusals(uint16_t tool);

// The current sub-mode of the tool's family: the brush sub-mode for the brush-type tools, the
// shape and vector sub-modes for the shape and vector tools, else 0.
int tool_sub_mode(uint16_t tool);

// The route of a tool in a sub-mode; null when there is none.
const tool_route* find_tool_route(uint16_t tool, int mode);

// Every route, in table order.
std::span<const tool_route> tool_routes();

}  // namespace paint
