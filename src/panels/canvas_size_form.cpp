// The canvas-size dialog: pixels to add at each side of the picture (negative amounts crop).

#include "panels/canvas_size_form.h"

#include <memory>

#include "panels/dialog_build.h"
#include "panels/dialog_forms.h"
#include "panels/new_canvas_forms.h"
#include "platform/gui/vcl_numbers.h"
#include "platform/language.h"

namespace paint {

// Lays out four amount fields around a centre, one per side of the picture, and runs them as a
// modal dialog. Each execute builds a new object, shows its form and, on OK, parses the fields
// into the wrapper's margins. Cancel leaves the margins of the last OK in place, so callers must
// check the result first.
TCanvasSizeFormObjectBase::TCanvasSizeFormObjectBase() {
  Form = make_dialog_form(467, 173, "キャンバスサイズ");
  top_label = place<TLabel>(Form, 150, 8, 80, 16, "上に追加");
  left_label = place<TLabel>(Form, 8, 58, 60, 16, "左に追加");
  right_label = place<TLabel>(Form, 290, 58, 60, 16, "右に追加");
  bottom_label = place<TLabel>(Form, 150, 116, 80, 16, "下に追加");
  // Starting at "0" lets a user edit one side alone, as StrToInt raises on an empty field.
  top_edit = place<TEdit>(Form, 140, 26, 80, 21, "0");
  left_edit = place<TEdit>(Form, 70, 54, 80, 21, "0");
  right_edit = place<TEdit>(Form, 204, 54, 80, 21, "0");
  bottom_edit = place<TEdit>(Form, 140, 88, 80, 21, "0");
  ok_button = place_button(Form, 372, 12, "OK", mrOk);
  cancel_button = place_button(Form, 372, 44, "Cancel", mrCancel);
}

TCanvasSizeFormObjectBase::~TCanvasSizeFormObjectBase() { FreeAndNil(Form); }

int c_canvas_size_form::execute() {
  // An installed answer replaces the whole dialog: no form is built and object is not set here.
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  auto o = std::make_unique<TCanvasSizeFormObject>();
  run_pointer<TCanvasSizeFormObject> running(object, o.get());
  o->ok_button->Default = true;
  o->cancel_button->Cancel = true;
  if (g_language_english) {
    o->top_label->SetText("up");
    o->left_label->SetText("left");
    o->right_label->SetText("right");
    o->bottom_label->SetText("down");
  }
  const int result = show_modal(o->Form);
  if (result == mrOk) {
    // With top "10" and bottom "x", top becomes 10, then the second call raises, and right and
    // left keep their old values.
    top = StrToInt(o->top_edit->Text());
    bottom = StrToInt(o->bottom_edit->Text());
    right = StrToInt(o->right_edit->Text());
    left = StrToInt(o->left_edit->Text());
  }
  return result;
}

}  // namespace paint
