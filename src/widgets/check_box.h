#pragma once
// The check box and the foldable separator bar: windowless, toggled by a left press. OnClick is
// their click event; the platform's own click on release is off, so it fires once per press.
// A check box whose Tag holds a setting id writes its state to that setting on every click.

#include "widgets/control_bases.h"

class TQVCheckBox : public sgui::TGraphicControl2 {
 public:
  explicit TQVCheckBox(TComponent* owner);

  bool checked = false;
  COLORREF text_color = 0;
  bool caption_shown = true;

  bool GetChecked() const { return checked; }
  // No notification; repaints at once.
  void SetChecked(bool v);
  void SetCaption(const AnsiString& text);

  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;
  // Writes the bound setting, then OnClick.
  virtual void Changed();
};

class TQVSeparator : public sgui::TGraphicControl2 {
 public:
  explicit TQVSeparator(TComponent* owner);

  bool open = true;

  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;
};
