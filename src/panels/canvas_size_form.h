#pragma once
// The canvas-size dialog's wrapper: the four margins the user asks for, in pixels added above,
// below, left and right (negative crops), kept under the settings key "canvas_size_dialog". The
// fields start at "0" at every opening; the amounts last accepted stay in the wrapper.

#include "panels/ui_object.h"

namespace paint {

class TCanvasSizeFormObject;

class c_canvas_size_form : public c_gene_form {
 public:
  c_canvas_size_form() : c_gene_form("canvas_size_dialog") {}
  // 1 for OK with the amounts stored in the order top, bottom, right, left (a malformed one
  // raises EConvertError and leaves the later ones as they were); anything else for cancel.
  int execute();

  int top = 0, bottom = 0, left = 0, right = 0;
  TCanvasSizeFormObject* object = nullptr;  // while execute runs
};

}  // namespace paint
