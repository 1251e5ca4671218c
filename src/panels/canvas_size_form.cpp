#include "panels/canvas_size_form.h"

namespace paint {

hook<int(c_canvas_size_form& form)> canvas_size_dialog_hook{[](c_canvas_size_form&) { return 2; }};

int c_canvas_size_form::execute() { return canvas_size_dialog_hook(*this); }

bool canvas_size_dialog_built() { return canvas_size_dialog_hook.installed(); }

}  // namespace paint
