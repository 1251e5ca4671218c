#pragma once
// The wrappers of the dialogs the application's commands open: preferences, new canvas, save for
// web, tone curves and the selection amount. Each execute returns the dialog's modal result (1 OK,
// 2 Cancel) and, on 1 only, leaves the chosen values in the wrapper's fields; callers apply them
// only on 1.
//
// The dialogs themselves are not built yet: every execute asks dialog_answer, whose default is 2,
// as if the user had cancelled. A command whose dialog would answer only 2 is disabled
// (dialogs_answer says whether anything answers), so no menu item offers what does nothing.
// Tests install an answer that fills the fields as a user would.

#include "panels/ui_object.h"
#include "platform/hook.h"

namespace paint {

class Filter;
class Pic;

// The answer of a dialog that is not built yet: the wrapper and which of its executes runs.
extern hook<int(c_gene_form& form, const char* entry)> dialog_answer;
// Something answers the dialogs (a test, or the dialogs once they exist).
inline bool dialogs_answer() { return dialog_answer.installed(); }

class c_option_form : public c_gene_form {
 public:
  c_option_form() : c_gene_form("preference_dialog") {}
  // Fills the dialog from the numbered settings and the tool windows.
  void read_settings() {}
  // On 1 the values are written back.
  int execute();
};

class c_new_form : public c_gene_form {
 public:
  c_new_form() : c_gene_form("new_dialog") {}
  // On 1: name, and the new-canvas width, height and resolution settings (20001-20003).
  int execute();
  AnsiString name;
};

class c_save_web_form : public c_gene_form {
 public:
  c_save_web_form() : c_gene_form("save_web_form") {}
  // On 1 width and height hold the chosen size of the picture's image.
  int execute(Pic* picture);
  Pic* pic = nullptr;
  int width = 0;
  int height = 0;
};

class c_tone_curve_form : public c_gene_form {
 public:
  c_tone_curve_form() : c_gene_form("tone_curve_dialog") {}
  // The dialog edits the filter's tables and previews them; the caller commits or reverts.
  int execute_rgb(Filter* filter);
  int execute_hsv(Filter* filter);
  Filter* filter = nullptr;  // while an execute runs
};

class c_select_expand_form : public c_gene_form {
 public:
  c_select_expand_form() : c_gene_form("select_expand_dialog") {}
  // On 1 amount holds the number typed in (either sign).
  int execute_expand();
  int execute_shrink();
  int amount = 0;
};

}  // namespace paint
