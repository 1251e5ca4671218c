// The progress window of the file readers and writers. A load or save blocks the message loop for
// its whole length, so the window never waits for a paint message: every change is drawn into the
// form's image and shown at once.

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/graphics.h"
#include "platform/gui/forms.h"

namespace paint {

namespace {

const TRect label_rect(10, 10, 310, 30);
const TRect bar_rect(10, 40, 310, 60);

class c_progress_form : public i_progress_window {
 public:
  c_progress_form() : form_(std::make_unique<TForm>(nullptr)) {
    form_->SetBorderStyle(bsToolWindow);
    form_->SetBorderIcons(0);
    form_->Position = poScreenCenter;
    form_->SetBounds(0, 0, 330, 100);
    form_->OnPaint = [this](TObject*) { draw(); };
    form_->Show();
  }
  ~c_progress_form() override = default;

  void set_caption(const AnsiString& text) override { form_->SetCaption(text); }
  void set_label(const AnsiString& text) override { label_ = text; }
  void set_bar(int position, int minimum, int maximum) override {
    position_ = position;
    minimum_ = minimum;
    maximum_ = maximum;
  }
  void repaint_bar() override { show(); }
  void repaint_label() override { show(); }
  void repaint() override { show(); }

 private:
  void show() { form_->Repaint(); }

  void draw() {
    TCanvas* c = form_->Canvas();
    if (!c) return;
    c->Brush->SetColor(clBtnFace);
    c->FillRect(label_rect);
    c->TextRect(label_rect, label_rect.Left, label_rect.Top, label_);
    c->Brush->SetColor(clWindow);
    c->FillRect(bar_rect);
    const int span = maximum_ - minimum_;
    if (span > 0) {
      const long long done = std::clamp(position_ - minimum_, 0, span);
      const int w = static_cast<int>(done * (bar_rect.Width() - 2) / span);
      c->Brush->SetColor(clHighlight);
      c->FillRect(TRect(bar_rect.Left + 1, bar_rect.Top + 1, bar_rect.Left + 1 + w, bar_rect.Bottom - 1));
    }
    c->Brush->SetColor(clBtnShadow);
    c->FrameRect(bar_rect);
  }

  std::unique_ptr<TForm> form_;
  AnsiString label_;
  int position_ = 0, minimum_ = 0, maximum_ = 100;
};

}  // namespace

std::unique_ptr<i_progress_window> make_app_progress_window() { return std::make_unique<c_progress_form>(); }

}  // namespace paint
