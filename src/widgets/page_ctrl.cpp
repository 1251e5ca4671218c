/*
 * Shows one of several child controls at a time under a strip of clickable tabs, and separately
 * lays out two controls side by side in a row. A press on a tab goes to its owner's select_tab,
 * which hides the old page, stores the tab in current, then sizes and shows the new page; the tabs
 * read current again when they draw. relayout places the tabs and refits the current page, so it
 * has to run after a change to the tabs or to the control's size.
 */
#include "widgets/page_ctrl.h"

namespace paint {

// --- s_page_ctrl::s_tab ------------------------------------------------------------------------

s_page_ctrl::s_tab::s_tab(s_page_ctrl* o, const AnsiString& caption, TControl* p, int w)
    : sgui::TGraphicControl2(o), tab_width(w), page(p), owner_ctrl(o) {
  SetText(caption);
}

void s_page_ctrl::s_tab::LeftDown(int, int, WPARAM) {
  if (owner_ctrl) owner_ctrl->select_tab(this);
}

void s_page_ctrl::s_tab::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsClear);
  c->TextOut(2, 1, Caption());
  c->Brush->SetColor(owner_ctrl && owner_ctrl->current == this ? clRed : clBlack);
  c->FrameRect(TRect(0, 0, Width(), Height()));
}

// --- s_page_ctrl -------------------------------------------------------------------------------

s_page_ctrl::s_page_ctrl(TComponent* owner) : sgui::TWinControl2(owner) { focus_on_click = false; }

s_page_ctrl::s_tab* s_page_ctrl::add_page(const AnsiString& caption, TControl* page, int tab_width) {
  if (!page) return nullptr;
  auto* tab = new s_tab(this, caption, page, tab_width);
  tab->SetParent(this);
  // Hidden before it gets its parent, so the new page does not show over the current one.
  page->Hide();
  page->SetParent(this);
  tabs.push_back(tab);
  relayout();
  return tab;
}

void s_page_ctrl::select_tab(s_tab* tab) {
  // Pressing the current tab again does nothing, so its page is not hidden and shown again.
  if (tab == current) return;
  if (current && current->page) current->page->Hide();
  current = tab;
  if (tab && tab->page) {
    tab->page->SetBounds(0, tab_height, Width(), Height() - tab_height);
    tab->page->Show();
  }
  Invalidate();
}

void s_page_ctrl::relayout() {
  int x = 0;
  for (s_tab* tab : tabs) {
    tab->SetBounds(x, 0, tab->tab_width, tab_height);
    x += tab->tab_width;
  }
  if (current && current->page) {
    current->page->SetBounds(0, tab_height, Width(), Height() - tab_height);
    current->page->Show();
  }
}

// --- TH2Ctrl -----------------------------------------------------------------------------------

TH2Ctrl::TH2Ctrl(TComponent* owner) : sgui::TWinControl2(owner) { focus_on_click = false; }

void TH2Ctrl::SetLayoutWidth(int width) {
  // Width 200 at split 0.5 gives a = trunc(196 x 0.5) = 98: the left control covers 2 to 96 and
  // the right one 100 to 198, so 2 pixels stay free at each end and 4 between them.
  const int a = static_cast<int>((width - 4) * split);
  if (left) left->SetBounds(2, left_top_inset, a - 4, 20 - left_bottom_inset - left_top_inset);
  if (right) right->SetBounds(a + 2, right_top_inset, width - a - 4, 20 - right_bottom_inset - right_top_inset);
  SetBounds(Left(), Top(), width, 20);
}

}  // namespace paint
