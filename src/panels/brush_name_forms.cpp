// The brush-set and custom-brush name dialogs.

#include "panels/brush_name_forms.h"

#include <memory>

#include "brush/library/brush_set.h"
#include "brush/settings/brush.h"
#include "panels/dialog_build.h"

namespace paint {

// Builds two small name dialogs and runs them modally. One protected constructor lays out the
// label, edit and buttons for both, so they differ only in form size and caption. Each execute
// passes its object pointer and name string to run_name_dialog, which shows a new form and writes
// the name back on OK.
TBrushSetFormObjectBase::TBrushSetFormObjectBase() : TBrushSetFormObjectBase(329, 113, "ブラシセット") {}

TBrushSetFormObjectBase::TBrushSetFormObjectBase(int width, int height, const char* caption) {
  Form = make_dialog_form(width, height, caption);
  name_label = place<TLabel>(Form, 16, 20, 36, 16, "名前");
  ok_button = place_button(Form, 228, 12, "OK", mrOk);
  cancel_button = place_button(Form, 228, 44, "Cancel", mrCancel);
  name_edit = place<TEdit>(Form, 56, 16, 156, 21, "name_edit");
}

TBrushSetFormObjectBase::~TBrushSetFormObjectBase() { FreeAndNil(Form); }

TCustomBrushFormObjectBase::TCustomBrushFormObjectBase() : TBrushSetFormObjectBase(328, 111, "カスタムブラシ") {}

namespace {

// Shows the name dialog with the text; the edited text on OK.
template <typename Object>
int run_name_dialog(c_gene_form& form, Object*& field, const AnsiString& text, AnsiString& name) {
  auto o = std::make_unique<Object>();
  // Declared after o, so it is destroyed first, while the object that field refers to still
  // exists.
  run_pointer<Object> running(field, o.get());
  o->name_edit->SetText(text);
  o->ok_button->Default = true;
  o->cancel_button->Cancel = true;
  TEdit* edit = o->name_edit;
  o->Form->OnShow = [edit](TObject*) { edit->SetFocus(); };
  const int result = form.show_modal(o->Form);
  // text may refer to the same string as name, so it must not be read after this assignment.
  if (result == mrOk) name = o->name_edit->Text();
  return result;
}

}  // namespace

int c_brush_set_form::execute(c_brush_set* set) {
  if (!set) return mrCancel;
  return run_name_dialog(*this, object, set->name, set->name);
}

int c_custom_brush_form::execute(c_brush* brush, const AnsiString& default_name) {
  if (!brush) return mrCancel;
  // With an empty name and default_name "Brush 1" the edit starts as "Brush 1", yet Cancel leaves
  // the name empty.
  return run_name_dialog(*this, object, brush->name.empty() ? default_name : brush->name, brush->name);
}

}  // namespace paint
