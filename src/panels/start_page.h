#pragma once
// The start page of a document window: one button per canvas size, the first from the
// new-picture settings, the others from "config/preset_sizes.txt". A click on a button sets the
// quick-new size and runs the quick-new command. Buttons flow in rows over the page's width.

#include "foundation/ptrvector.h"
#include "panels/start_sizes.h"
#include "widgets/control_bases.h"

namespace paint {

class TNewPicPanel;

class TNewPicButton : public sgui::TGraphicControl2 {
 public:
  TNewPicButton(TComponent* owner, int w, int h, int dpi);

  int w;
  int h;
  int dpi;

  // The button's own size from the picture's.
  void FitSize();
  void Draw() override;
  // A release inside the button sets the quick-new size and runs it.
  void LeftUp(int x, int y, WPARAM keys) override;
};

class TNewPicPanel : public sgui::TWinControl2 {
 public:
  explicit TNewPicPanel(TComponent* owner);

  ptrvector<TNewPicButton> buttons;  // children, in creation order

  TNewPicButton* AddButton(const start_size& size);
  // Rows of buttons over the panel's width; the panel takes their height.
  void FlowButtons();
};

class TStartCtrl : public sgui::TWinControl2 {
 public:
  explicit TStartCtrl(TComponent* owner);

  TNewPicPanel* panel = nullptr;

  // A button for the size the text stands for; nothing for a text without one.
  void AddSize(const AnsiString& text);
  void Resized() override;
};

}  // namespace paint
