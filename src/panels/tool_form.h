#pragma once
// A floating tool window: a small form that holds panels, remembers where it was and folds to a
// strip at the top edge of the screen when the pointer leaves it there (the auto-fold). Only what
// folding and the tool-option page need exists so far; the panels come with their windows.
//
// While folded, fold_bounds holds the width, height and top the window returns to when it
// unfolds; the window itself sits at top -7, 10 pixels high.

#include "platform/gui/forms.h"

class TToolForm : public TForm {
 public:
  explicit TToolForm(TComponent* owner) : TForm(owner) {}

  AnsiString key;
  AnsiString panels;
  int custom_index = -1;
  unsigned char closed = 0;
  unsigned char auto_fold = 1;
  unsigned char fold = 0;
  struct {
    int left = 0, top = 0, width = 0, height = 0;
  } fold_bounds;
  // The page that hosts the current tool's option panel; null when the window has none.
  TWinControl* tool_option_sheet = nullptr;
};
