#pragma once
// The canvas-size dialog's wrapper: the four margins the user asks for, in pixels added above,
// below, left and right (negative crops), kept under the settings key "canvas_size_dialog".
// The dialog itself is not built yet: execute asks dialog_answer (dialog_forms.h), 2 (cancel)
// while nothing answers, and the canvas-size command stays disabled until then.

#include "panels/ui_object.h"

namespace paint {

class c_canvas_size_form : public c_gene_form {
 public:
  c_canvas_size_form() : c_gene_form("canvas_size_dialog") {}
  // 1 for OK with the amounts filled in, anything else for cancel.
  int execute();

  int top = 0, bottom = 0, left = 0, right = 0;
};

}  // namespace paint
