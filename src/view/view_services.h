#pragma once
// What a view needs of the application and of the window system above it. Each is a hook whose
// default is the answer with no application and no window: nobody is told of view changes, and the
// mouse cursor sits at the client origin. The application installs the real services at start-up;
// tests install their own with hook_scope.

#include "foundation/geometry.h"
#include "platform/hook.h"

class TControl;

namespace paint {

class c_pic_view;

// Called after every change of a view's zoom, angle, mirrors, centre or size: the application
// tells the navigators and sub views and keeps a linked companion view in step.
extern hook<void(c_pic_view* view)> on_view_changed;

// The mouse cursor (GetCursorPos) in client coordinates of the control; (0, 0) without a window
// system or without a control.
extern hook<Pos2d(TControl* control)> cursor_client_pos;

}  // namespace paint
