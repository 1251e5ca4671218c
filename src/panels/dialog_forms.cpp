#include "panels/dialog_forms.h"

namespace paint {

hook<int(c_gene_form& form, const char* entry)> dialog_answer{[](c_gene_form&, const char*) { return 2; }};

int c_option_form::execute() { return dialog_answer(*this, "execute"); }

int c_new_form::execute() { return dialog_answer(*this, "execute"); }

int c_save_web_form::execute(Pic* picture) {
  pic = picture;
  const int result = dialog_answer(*this, "execute");
  pic = nullptr;
  return result;
}

int c_tone_curve_form::execute_rgb(Filter* f) {
  filter = f;
  const int result = dialog_answer(*this, "execute_rgb");
  filter = nullptr;
  return result;
}

int c_tone_curve_form::execute_hsv(Filter* f) {
  filter = f;
  const int result = dialog_answer(*this, "execute_hsv");
  filter = nullptr;
  return result;
}

int c_select_expand_form::execute_expand() { return dialog_answer(*this, "execute_expand"); }

int c_select_expand_form::execute_shrink() { return dialog_answer(*this, "execute_shrink"); }

}  // namespace paint
