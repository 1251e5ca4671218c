#pragma once
// The canvas-size dialog's wrapper: the four margins the user asks for, in pixels added above,
// below, left and right (negative crops), kept under the settings key "canvas_size_dialog".
// The dialog window itself is not built yet: execute answers through canvas_size_dialog_hook,
// 2 (cancel) while nothing is installed, and the canvas-size command stays disabled until then.

#include "platform/hook.h"

namespace paint {

class c_canvas_size_form {
 public:
  // 1 for OK with the amounts filled in, anything else for cancel.
  int execute();

  int top = 0, bottom = 0, left = 0, right = 0;
};

extern hook<int(c_canvas_size_form& form)> canvas_size_dialog_hook;

// Whether a dialog answers execute (the hook is installed).
bool canvas_size_dialog_built();

}  // namespace paint
