/*
 * Keeps a row of tabs, each tied to a view's control or to a page's own control, and lays out the
 * tab bar, the side columns and the one control on show. Adding, closing, activating or forgetting
 * a tab settles active_tab and current_view before Relayout runs, because Relayout shows only the
 * control of active_tab. ArrangeTabs places the items along the bar, while Relayout divides the
 * client area. current_view can differ from the active tab's view: it stays set while a page tab
 * is in front, unless the caller asked to clear it.
 */
#include "app/qv_pages.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/quorvalin_form.h"
#include "document/pic.h"
#include "foundation/config_file.h"
#include "panels/layout_editor.h"
#include "panels/panel_column.h"
#include "panels/parked_controls.h"
#include "panels/start_page.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/language.h"
#include "platform/shown_text.h"
#include "view/doc_view.h"

namespace paint {

namespace {
// A tab whose active state changes is drawn again.
void mark_active(TQVTab* tab, unsigned char active) {
  // Skipping the unchanged case avoids a needless repaint.
  if (tab->active == active) return;
  tab->active = active;
  tab->Invalidate();
}
}  // namespace

// Draw fills the whole client area, so a separate erase would add nothing.
TQVTabs::TQVTabs(TComponent* owner) : sgui::TWinControl2(owner) { erase_background = false; }

void TQVTabs::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, ClientWidth(), ClientHeight()));
}

TQVTab::TQVTab(TQVPages* pages) : sgui::TWinControl2(nullptr), pages(pages) {
  erase_background = false;
  focus_on_click = false;
  SetBounds(0, 0, 180, tab_bar_height);
  close_button = new TCloseButton(this);
  close_button->SetParent(this);
  // The button did not exist when SetBounds ran above, so it is placed by this explicit call.
  Resized();
}

TQVTab::~TQVTab() = default;

void TQVTab::Resized() {
  sgui::TWinControl2::Resized();
  // The size can change before the constructor has made the button, hence the test. At 180 by 18
  // with close_size 10 the button lands at x = 168, y = 3.
  if (close_button)
    close_button->SetBounds(Width() - close_size - 2, (Height() - close_size) / 2 - 1, close_size, close_size);
}

// The strip's active_tab decides the active state, and a difference from the stored flag causes a
// repaint. A page tab stops after that and keeps the caption given to AddPage.
void TQVTab::UpdateCaption() {
  const unsigned char now = pages && pages->active_tab == this ? 1 : 0;
  if (now != active) {
    active = now;
    Invalidate();
  }
  if (!view) return;
  const AnsiString text = tab_caption(this);
  if (text != caption) {
    caption = text;
    Invalidate();
  }
}

void TQVTab::Draw() {
  TCanvas* c = Canvas();
  // clBtnFace is a system colour index, so it is resolved to real RGB before its bytes are taken
  // apart; red is the low byte.
  const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
  const int r0 = active ? 242 : static_cast<int>(face & 0xFF);
  const int g0 = active ? 242 : static_cast<int>((face >> 8) & 0xFF);
  const int b0 = active ? 255 : static_cast<int>((face >> 16) & 0xFF);
  const int step = active ? 2 : 4;
  c->Brush->SetStyle(bsSolid);
  // One-pixel rows darken downwards. On an active tab 18 pixels high, red runs from 242 to 242 - 2
  // * 17 = 208 and blue from 255 to 221.
  for (int y = 0; y < Height(); ++y) {
    const uint32_t r = static_cast<uint8_t>(r0 - step * y);
    const uint32_t g = static_cast<uint8_t>(g0 - step * y);
    const uint32_t b = static_cast<uint8_t>(b0 - step * y);
    c->Brush->SetColor(static_cast<TColor>(r | (g << 8) | (b << 16)));
    c->FillRect(TRect(0, y, Width(), y + 1));
  }
  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(active ? static_cast<TColor>(0x000000) : static_cast<TColor>(0x323232));
  c->TextOut(4, 1, caption);
  // The button paints itself from the tab's state, so it is redrawn when that state differs from
  // the one it last drew. Its Draw then records the new state, which ends the cycle.
  if (close_button && close_button->drawn_active != active) close_button->Invalidate();
}

// With clear false, clicking a page tab leaves current_view as it was.
void TQVTab::LeftDown(int, int, WPARAM) {
  if (pages) pages->ActivateTab(this, false);
}

TQVPages::TQVPages(TComponent* owner) : sgui::TWinControl2(owner) {
  // The current view covers the whole strip: erasing first would only flicker.
  erase_background = false;
  // The bar comes first because the columns' buttons below become its children.
  tab_bar = new TQVTabs(this);
  tab_bar->SetParent(this);
  tab_bar->SetBounds(0, 0, Width(), tab_bar_height);
  // Side 1 is stacked from the left edge, any other value from the right. The flag becomes
  // column->visible, which Relayout reads; the windows themselves start hidden until the Relayout
  // at the end of the constructor.
  const struct {
    int side;
    bool visible;
  } slots[] = {{1, true}, {3, true}, {1, false}, {3, true}};
  for (int slot = 0; slot < 4; ++slot) {
    auto* column = new TQVPanel2(this);
    column->pages = this;
    column->slot = slot;
    column->side = slots[slot].side;
    column->visible = slots[slot].visible ? 1 : 0;
    column->SetBounds(0, 0, column_width, Height());
    column->SetVisible(false);
    column->SetParent(this);
    column->button->SetBounds(0, 0, tab_bar_height, tab_bar_height);
    column->button->SetParent(tab_bar);
    columns.push_back(column);
  }
  ArrangeTabs();
  Relayout();
}

TQVPages::~TQVPages() { ReleaseControls(); }

void TQVPages::ReleaseControls() {
  // The views' controls belong to their views, which outlive the strip at shutdown; a page's
  // control is the strip's and goes with it.
  for (auto& tab : tabs) {
    // The control pointer is cleared after the hand-over, and active_tab and current_view are
    // cleared with the tabs, so nothing in the strip refers to a dropped tab or view.
    if (!tab->control) continue;
    if (tab->control->Parent() == this) tab->control->SetParent(nullptr);
    if (!tab->view) park_control(tab->control);
    tab->control = nullptr;
  }
  tabs.clear();
  erase_background = true;
  active_tab = nullptr;
  current_view = nullptr;
}

TQVTab* TQVPages::AddView(c_view* view) {
  if (!view) return nullptr;
  auto tab = std::make_unique<TQVTab>(this);
  tab->view = view;
  tab->control = view->control;
  tab->caption = tab_caption(tab.get());
  if (tab->control) {
    // Hidden before it changes parent, so it does not appear at its old bounds; the Relayout below
    // sizes it and then shows it.
    tab->control->Hide();
    tab->control->SetParent(this);
  }
  TQVTab* added = tab.get();
  added->SetParent(tab_bar);
  tabs.push_back(std::move(tab));
  if (active_tab) mark_active(active_tab, 0);
  active_tab = added;
  mark_active(added, 1);
  current_view = view;
  erase_background = false;
  ArrangeTabs();
  Relayout();
  return added;
}

// Works like AddView except that current_view is not touched, so the view that was current stays
// so behind the page.
TQVTab* TQVPages::AddPage(const AnsiString& caption, TControl* control, int page_id) {
  auto tab = std::make_unique<TQVTab>(this);
  tab->control = control;
  tab->caption = caption;
  tab->page_id = page_id;
  if (control) {
    control->Hide();
    control->SetParent(this);
  }
  TQVTab* added = tab.get();
  added->SetParent(tab_bar);
  tabs.push_back(std::move(tab));
  if (active_tab) mark_active(active_tab, 0);
  active_tab = added;
  mark_active(added, 1);
  erase_background = false;
  ArrangeTabs();
  Relayout();
  return added;
}

TQVTab* TQVPages::NeighbourTab(TQVTab* tab) const {
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].get() != tab) continue;
    if (i + 1 < tabs.size()) return tabs[i + 1].get();
    return i > 0 ? tabs[i - 1].get() : nullptr;
  }
  return nullptr;
}

// Unlike NeighbourTab, a lone tab is its own successor, and with three tabs index 2 gives (2 + 1)
// % 3 = 0. A tab not in the strip gives null.
TQVTab* TQVPages::NextTab(TQVTab* tab) const {
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].get() == tab) return tabs[(i + 1) % tabs.size()].get();
  return nullptr;
}

// View tabs carry page id 0, so a search for 0 finds the first of them.
int TQVPages::FindPage(int page_id) const {
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]->page_id == page_id) return static_cast<int>(i);
  return -1;
}

void TQVPages::OpenSpecialPage(int page_id) {
  if (page_id != start_page_id && page_id != layout_page_id) return;
  // A page that is already open is left where it is and is not brought to the front.
  if (FindPage(page_id) >= 0) return;
  if (page_id == start_page_id)
    AddPage(tr("start", "スタート"), new TStartCtrl(nullptr), page_id);
  else
    AddPage(tr("layout", "レイアウト"), new TLayoutCtrl(nullptr), page_id);
}

int TQVPages::CloseTab(TQVTab* tab) {
  auto it = std::find_if(tabs.begin(), tabs.end(), [tab](const auto& t) { return t.get() == tab; });
  // A tab that is no longer in the strip, such as one closed twice, changes nothing.
  if (it == tabs.end()) return static_cast<int>(tabs.size());
  c_paint_app* app = get_app();
  if (tab == active_tab) {
    // A page tab is in front while the closing tab's view is still the current one, so the
    // application is told that no view is active.
    ActivateTab(NeighbourTab(tab), true);
  } else if (tab->view && tab->view == current_view && active_tab && !active_tab->view) {
    current_view = nullptr;
    if (app) app->set_active_view(nullptr);
  }
  if (tab == active_tab) active_tab = nullptr;  // it was the only tab
  if (tab->view == current_view) current_view = nullptr;
  // The application may have been called since the first search, and a change to the vector would
  // have invalidated that iterator.
  it = std::find_if(tabs.begin(), tabs.end(), [tab](const auto& t) { return t.get() == tab; });
  std::unique_ptr<TQVTab> taken = std::move(*it);
  tabs.erase(it);
  if (taken->control) {
    if (taken->control->Parent() == this) taken->control->SetParent(nullptr);
    // A page's control may still be inside its own event: it goes at the next idle purge.
    if (!taken->view) park_control(taken->control);
    taken->control = nullptr;
  }
  taken->active = 0;
  taken->SetParent(nullptr);
  // The tab is kept instead of destroyed, so a pointer to it, such as the one in a posted close
  // message, does not dangle.
  closed_tabs.push_back(std::move(taken));
  ArrangeTabs();
  ShowActivePage();
  if (tabs.empty()) {
    erase_background = true;
    Invalidate();
  }
  return static_cast<int>(tabs.size());
}

void TQVPages::ShowActivePage() {
  erase_background = tabs.empty();
  bool resized = false;
  for (auto& tab : tabs) {
    // Tab widths depend on the caption text, so the bar is arranged again only when a caption has
    // changed. This keeps repeated idle calls cheap.
    const AnsiString before = tab->caption;
    tab->UpdateCaption();
    resized = resized || tab->caption != before;
  }
  if (resized) ArrangeTabs();
  // A control that is already visible needs no new layout.
  if (!active_tab || !active_tab->control || active_tab->control->Visible()) return;
  Relayout();
}

void TQVPages::Draw() {
  // With tabs present the controls cover the area, so the background is painted only for an empty
  // strip.
  if (!tabs.empty()) return;
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, ClientWidth(), ClientHeight()));
}

void TQVPages::ActivateTab(TQVTab* tab, bool clear) {
  if (active_tab) mark_active(active_tab, 0);
  c_paint_app* app = get_app();
  if (tab) {
    active_tab = tab;
    mark_active(tab, 1);
    if (tab->view) {
      // Set before the application is called, so code that reads the strip during that call finds
      // the new state.
      current_view = tab->view;
      if (app) app->set_active_view(tab->view);
    } else if (clear) {
      current_view = nullptr;
      if (app) app->set_active_view(nullptr);
    }
  } else {
    active_tab = nullptr;
    current_view = nullptr;
    if (app) app->set_active_view(nullptr);
  }
  ShowActivePage();
  // ShowActivePage returns early when the new control is missing or already visible; this call
  // still hides the previous tab's control.
  Relayout();
}

TQVTab* TQVPages::FindTab(c_view* view) const {
  if (!view) return nullptr;
  for (const auto& tab : tabs)
    if (tab->view == view) return tab.get();
  return nullptr;
}

int TQVPages::CountViewTabs() const {
  return static_cast<int>(std::count_if(tabs.begin(), tabs.end(), [](const auto& t) { return t->view != nullptr; }));
}

void TQVPages::ForgetView(c_view* view) {
  if (!view) return;
  auto it = std::find_if(tabs.begin(), tabs.end(), [view](const auto& t) { return t->view == view; });
  if (it == tabs.end()) return;
  const size_t index = static_cast<size_t>(it - tabs.begin());
  const bool was_active = it->get() == active_tab;
  if (current_view == view) current_view = nullptr;
  // Destroys the tab at once, so active_tab may dangle until it is cleared below. ArrangeTabs does
  // not read it; ShowActivePage and Relayout do, so they run later.
  tabs.erase(it);
  ArrangeTabs();
  if (!was_active) {
    Relayout();
    return;
  }
  active_tab = nullptr;
  erase_background = tabs.empty();
  if (!tabs.empty()) {
    // The tab that took the forgotten one's place, or the one before it at the end.
    TQVTab* next = tabs[std::min(index, tabs.size() - 1)].get();
    active_tab = next;
    mark_active(next, 1);
    if (next->view) current_view = next->view;
  }
  ShowActivePage();
  Relayout();
}

void TQVPages::ArrangeTabs() {
  if (!tab_bar) return;
  // x advances from the left and r retreats from the right. With 18-pixel buttons and a 600-pixel
  // bar, slots 0 and 2 sit at 0 and 18, slots 1 and 3 at 582 and 564, and the tabs start at 36.
  int x = 0;
  int r = tab_bar->ClientWidth();
  for (TQVPanel2* column : columns) {
    TPanelButton* button = column->button;
    if (!button) continue;
    const int w = button->Width();
    if (column->side == 1) {
      button->SetBounds(x, 0, w, button->Height());
      x += w;
    } else {
      button->SetBounds(r - w, 0, w, button->Height());
      r -= w;
    }
  }
  for (auto& tab : tabs) {
    const int close = tab->close_button ? tab->close_size : 0;
    // A 60-pixel caption with a close button gives 60 + 10 + 18 = 88.
    const int w = tab_bar->Canvas()->TextWidth(tab->caption) + close + (tab->close_button ? 18 : 16);
    tab->SetBounds(x, 0, w, tab_bar_height);
    x += w;
  }
  tab_bar->Invalidate();
}

void TQVPages::RelayoutColumns() {
  for (TQVPanel2* column : columns) column->StackGroups();
}

void TQVPages::Relayout() {
  // revealed overrides only the "always" flags; a zero tab_visible, or a column's own visible flag
  // when clear, still hides the item.
  const bool bar = (revealed || show_tabs_always) && tab_visible != 0;
  const int top = bar ? tab_bar_height : 0;
  const int h = std::max(0, ClientHeight() - top);
  if (tab_bar) {
    tab_bar->SetBounds(0, 0, ClientWidth(), tab_bar_height);
    tab_bar->SetVisible(bar);
  }
  int left = 0;
  int right = ClientWidth();
  // Earlier slots lie further out. In a 1000-pixel client with 150-pixel columns in slots 0, 1 and
  // 3, they sit at 0, 850 and 700, leaving the active control 550 pixels from x = 150.
  for (TQVPanel2* column : columns) {
    const bool shown = (revealed || column->show_always) && column->visible;
    column->SetVisible(shown);
    if (!shown) continue;
    const int w = column->Width();
    if (column->side == 1) {
      column->SetBounds(left, top, w, h);
      left += w;
    } else {
      column->SetBounds(right - w, top, w, h);
      right -= w;
    }
  }
  for (auto& tab : tabs) {
    if (!tab->control) continue;
    if (tab.get() == active_tab) {
      tab->control->SetBounds(left, top, std::max(0, right - left), h);
      tab->control->Show();
    } else {
      tab->control->Hide();
    }
  }
}

void TQVPages::ShowAutoHidden() {
  revealed = true;
  Relayout();
}

void TQVPages::HideAutoHidden() {
  revealed = false;
  Relayout();
}

namespace {
AnsiString strip_key(int window, const char* field) {
  return "main_form[" + std::to_string(window) + "]." + field;
}
}  // namespace

void TQVPages::SaveLayout(c_config_file* file, int key) {
  if (!file) return;
  for (TQVPanel2* column : columns) column->SaveLayout(file, key);
  file->set_int(strip_key(key, "tab_visible"), tab_visible);
  file->set_int(strip_key(key, "show_tabs_always"), show_tabs_always ? 1 : 0);
  // Stores the start page's tab index, or -1 when it is closed.
  file->set_int(strip_key(key, "start"), FindPage(start_page_id));
}

void TQVPages::LoadLayout(c_config_file* file, int key) {
  if (!file) return;
  for (TQVPanel2* column : columns) column->LoadLayout(file, key);
  tab_visible = file->read_int(strip_key(key, "tab_visible"), tab_visible);
  show_tabs_always = file->read_int(strip_key(key, "show_tabs_always"), show_tabs_always) != 0 ? 1 : 0;
  // The index only tells whether to open the page; its position is not restored. The fallback of 0
  // opens it when there is no stored value, while a saved -1 does not.
  const int start = file->read_int(strip_key(key, "start"), 0);
  if (start >= 0 && start <= 99) OpenSpecialPage(start_page_id);
  ArrangeTabs();
  Relayout();
}

void TQVPages::Resized() {
  sgui::TWinControl2::Resized();
  // The bar is resized first because ArrangeTabs measures its client width to place the right-hand
  // buttons.
  if (tab_bar) tab_bar->SetBounds(0, 0, ClientWidth(), tab_bar_height);
  ArrangeTabs();
  RelayoutColumns();
  Relayout();
}

AnsiString tab_title(const TQVTab* tab) {
  if (!tab || !tab->view) return AnsiString();
  return get_pic_title(c_view::get_pic(tab->view), false);
}

// A page tab, or a view without a picture, keeps its present caption. The load is added only above
// 75, so 75 shows nothing and 76 adds " memory_load 76".
AnsiString tab_caption(const TQVTab* tab) {
  if (!tab || !tab->view) return tab ? tab->caption : AnsiString();
  CPicture* pic = c_view::get_pic(tab->view);
  if (!pic) return tab->caption;
  AnsiString text = tab_title(tab);
  if (!pic_is_saved(pic)) text += " *";
  const uint32_t load = pass_memory_load();
  if (load > 75) text += " memory_load " + std::to_string(load);
  return text;
}

AnsiString get_pic_name(CPicture* pic, bool with_folder) {
  if (!pic) return AnsiString();
  if (pic->file_name.empty())
    return AnsiString(tr("(untitled ", "(名前はまだない。 ")) + std::to_string(pic->untitled_number) + ")";
  // Shown in titles, tabs and questions: a script may name a picture at any length.
  return shown_text(with_folder ? pic->folder : AnsiString(), pic->file_name, shown_name_bytes);
}

AnsiString get_pic_title(CPicture* pic, bool with_folder) {
  if (!pic) return AnsiString();
  return get_pic_name(pic, with_folder) + " w=" + std::to_string(pic->width) + " h=" + std::to_string(pic->height) +
         " " + std::to_string(pic->GetResolution()) + "dpi";
}

}  // namespace paint

TCloseButton::TCloseButton(paint::TQVTab* tab) : TQVButton(nullptr), tab(tab) { erase_background = false; }

void TCloseButton::Draw() {
  TCanvas* c = Canvas();
  drawn_active = tab ? tab->active : 0;
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(static_cast<TColor>(drawn_active ? 0xE6E6E6 : 0x969696));
  c->FillRect(TRect(0, 0, Width(), Height()));
  draw_sunken_frame(c, 0, 0, Width(), Height());
  // The raised frame lies one pixel inside the sunken one and is left out while pressed, which
  // makes the button look pushed in.
  if (!pressed) draw_raised_frame(c, 1, 1, Width() - 1, Height() - 1);
}

void TCloseButton::Click() {
  if (tab) paint::post_app_message(new paint::c_am_close_tab(tab));
}
