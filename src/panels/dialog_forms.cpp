#include "panels/dialog_forms.h"

namespace paint {

hook<int(c_gene_form& form, const char* entry)> dialog_answer{[](c_gene_form&, const char*) { return 2; }};

namespace {

// Sets a wrapper's field for the run of one execute, on every path out of it.
template <typename T>
class field_for_run {
 public:
  field_for_run(T& field, T value) : field_(field) { field_ = value; }
  ~field_for_run() { field_ = T{}; }
  field_for_run(const field_for_run&) = delete;
  field_for_run& operator=(const field_for_run&) = delete;

 private:
  T& field_;
};

}  // namespace

int c_option_form::execute() { return dialog_answer(*this, "execute"); }

int c_new_form::execute() { return dialog_answer(*this, "execute"); }

int c_save_web_form::execute(Pic* picture) {
  field_for_run<Pic*> run(pic, picture);
  return dialog_answer(*this, "execute");
}

int c_tone_curve_form::execute_rgb(Filter* f) {
  field_for_run<Filter*> run(filter, f);
  return dialog_answer(*this, "execute_rgb");
}

int c_tone_curve_form::execute_hsv(Filter* f) {
  field_for_run<Filter*> run(filter, f);
  return dialog_answer(*this, "execute_hsv");
}

int c_select_expand_form::execute_expand() { return dialog_answer(*this, "execute_expand"); }

int c_select_expand_form::execute_shrink() { return dialog_answer(*this, "execute_shrink"); }

}  // namespace paint
