#include "files/psd_form.h"

hook<std::unique_ptr<paint::i_progress_window>()> make_progress_window(
    [] { return std::unique_ptr<paint::i_progress_window>(); });

namespace paint {

PsdForm::PsdForm() : window_(make_progress_window()) {}

PsdForm::~PsdForm() = default;

void PsdForm::send_bar() {
  if (window_) window_->set_bar(position_, minimum_, maximum_);
}

void PsdForm::SetPosition(int position) {
  position_ = position;
  send_bar();
}

void PsdForm::SetMin(int minimum) {
  minimum_ = minimum;
  send_bar();
}

void PsdForm::SetMax(int maximum) {
  maximum_ = maximum;
  send_bar();
}

void PsdForm::SetLabel(const AnsiString& text) {
  label_ = text;
  if (window_) window_->set_label(text);
}

void PsdForm::SetCaption(const AnsiString& text) {
  caption_ = text;
  if (window_) window_->set_caption(text);
}

void PsdForm::RepaintBar() {
  if (window_) window_->repaint_bar();
}

void PsdForm::RepaintLabel() {
  if (window_) window_->repaint_label();
}

void PsdForm::Repaint() {
  if (window_) window_->repaint();
}

}  // namespace paint
