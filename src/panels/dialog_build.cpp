/*
 * Creates labels, buttons and forms without an owner; the label and button are tied to the parent
 * they are given.
 */
#include "panels/dialog_build.h"

namespace paint {

TLabel* place_label_ending_at(TWinControl* parent, int left, int right, int top, const AnsiString& text) {
  TLabel* l = new TLabel(nullptr);
  l->SetParent(parent);
  // Keeps the box at its full width: from left 10 to right 90 it is 80 wide, so right-aligned text
  // ends at 90.
  l->SetAutoSize(false);
  l->Alignment = taRightJustify;
  l->SetBounds(left, top, right - left, 16);
  l->SetText(text);
  return l;
}

TButton* place_button(TWinControl* parent, int left, int top, const AnsiString& text, TModalResult result) {
  TButton* b = place<TButton>(parent, left, top, 75, 25, text);
  b->ModalResult = result;
  return b;
}

TForm* make_dialog_form(int width, int height, const AnsiString& caption) {
  TForm* f = new TForm(nullptr);
  f->SetBorderStyle(bsDialog);
  f->SetBounds(0, 0, width, height);
  f->SetText(caption);
  return f;
}

}  // namespace paint
