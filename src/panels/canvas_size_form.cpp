#include "panels/canvas_size_form.h"

#include "panels/dialog_forms.h"

namespace paint {

int c_canvas_size_form::execute() { return dialog_answer(*this, "execute"); }

}  // namespace paint
