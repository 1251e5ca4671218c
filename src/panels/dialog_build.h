#pragma once
// What the dialog builders share: a child control made on its parent at fixed bounds with its
// caption, and the form of a dialog. Children belong to their parent and go with it.

#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"

namespace paint {

// A control of type T on the parent at (left, top), width x height, with the text (none when
// empty).
template <typename T>
T* place(TWinControl* parent, int left, int top, int width, int height, const AnsiString& text = AnsiString()) {
  T* c = new T(nullptr);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  if (!text.empty()) c->SetText(text);
  return c;
}

// A label whose text ends at right (right-aligned in a box from left to right).
TLabel* place_label_ending_at(TWinControl* parent, int left, int right, int top, const AnsiString& text);
// A button with its modal result (0 for none).
TButton* place_button(TWinControl* parent, int left, int top, const AnsiString& text, TModalResult result);
// A dialog's form: outer size width x height, single border, the caption.
TForm* make_dialog_form(int width, int height, const AnsiString& caption);

// Sets a pointer for the run of one execute and clears it on every way out.
template <typename T>
class run_pointer {
 public:
  run_pointer(T*& field, T* value) : field_(field) { field_ = value; }
  ~run_pointer() { field_ = nullptr; }
  run_pointer(const run_pointer&) = delete;
  run_pointer& operator=(const run_pointer&) = delete;

 private:
  T*& field_;
};

}  // namespace paint
