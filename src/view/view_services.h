#pragma once
// What a view needs of the application and of the window system above it. Each default is the
// call itself (to the application object while there is one, to the platform's cursor); each
// stays a hook because tests watch or stand in for it with hook_scope.

#include <vector>

#include "foundation/geometry.h"
#include "platform/hook.h"

class TControl;

namespace paint {

class c_pic_view;
class CanvasView;
class Layer;

// Called after every change of a view's zoom, angle, mirrors, centre or size: the application
// tells the navigators and sub views and keeps a linked companion view in step.
extern hook<void(c_pic_view* view)> on_view_changed;

// The mouse cursor (GetCursorPos) in client coordinates of the control; (0, 0) without a window
// system or without a control.
extern hook<Pos2d(TControl* control)> cursor_client_pos;

// The layer pop-up menu at a screen point, listing the layers (topmost first); choosing one makes
// it current. Nothing without an application.
extern hook<void(CanvasView* view, const std::vector<Layer*>& layers, int screen_x, int screen_y)>
    show_layer_menu;
// Continues the script that waits for a click on a view; nothing without a script host.
extern hook<void()> resume_script_hook;
// Each routing decision of a canvas view, by the name of the handler it calls ("freehand_down",
// "adapter_drag", ...); nobody listens but tests.
extern hook<void(const char* handler)> tool_route_trace;

}  // namespace paint
