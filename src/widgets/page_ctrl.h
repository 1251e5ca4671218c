#pragma once
// A tab strip with one page per tab, and a row holding two controls side by side.
//
// s_page_ctrl: the tabs sit left to right along the top, tab_height high; the current tab's page
// fills the rest, every other page is hidden. Adding a page selects nothing. The strip owns its
// tabs (as their owner component), not the pages' lifetime beyond being their parent.

#include "foundation/ptrvector.h"
#include "widgets/control_bases.h"

namespace paint {

class s_page_ctrl : public sgui::TWinControl2 {
 public:
  class s_tab : public sgui::TGraphicControl2 {
   public:
    s_tab(s_page_ctrl* owner_ctrl, const AnsiString& caption, TControl* page, int tab_width);

    int tab_width = 0;
    TControl* page = nullptr;
    s_page_ctrl* owner_ctrl = nullptr;

    void LeftDown(int x, int y, WPARAM keys) override;
    void Draw() override;
  };

  explicit s_page_ctrl(TComponent* owner);

  ptrvector<s_tab> tabs;
  s_tab* current = nullptr;
  int tab_height = 16;

  // Null, and nothing added, without a page.
  s_tab* add_page(const AnsiString& caption, TControl* page, int tab_width);
  void select_tab(s_tab* tab);
  void relayout();
};

// Two controls (not owned) in one row 20 pixels high, split at a share of the width.
class TH2Ctrl : public sgui::TWinControl2 {
 public:
  explicit TH2Ctrl(TComponent* owner);

  TControl* left = nullptr;
  TControl* right = nullptr;
  double split = 0.5;
  int left_top_inset = 0;
  int right_top_inset = 0;
  int left_bottom_inset = 0;
  int right_bottom_inset = 0;

  // a = trunc((W - 4) x split): the left control at x 2, a - 4 wide; the right one at a + 2,
  // W - a - 4 wide.
  void SetLayoutWidth(int width) override;
};

}  // namespace paint
