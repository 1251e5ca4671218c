#include "app/qv_pages.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "document/pic.h"
#include "foundation/config_file.h"
#include "foundation/memory_status.h"
#include "panels/parked_controls.h"
#include "platform/language.h"
#include "view/doc_view.h"

namespace paint {

TQVTab::~TQVTab() = default;

TQVPages::TQVPages(TComponent* owner) : sgui::TWinControl2(owner) {
  // The current view covers the whole strip: erasing first would only flicker.
  erase_background = false;
}

TQVPages::~TQVPages() { ReleaseControls(); }

void TQVPages::ReleaseControls() {
  // The views' controls belong to their views, which outlive the strip at shutdown; a page's
  // control is the strip's and goes with it.
  for (auto& tab : tabs) {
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
  auto tab = std::make_unique<TQVTab>();
  tab->view = view;
  tab->pages = this;
  tab->control = view->control;
  tab->caption = get_pic_title(c_view::get_pic(view), false);
  if (tab->control) {
    tab->control->Hide();
    tab->control->SetParent(this);
  }
  TQVTab* added = tab.get();
  tabs.push_back(std::move(tab));
  if (active_tab) active_tab->active = 0;
  active_tab = added;
  added->active = 1;
  current_view = view;
  erase_background = false;
  Relayout();
  return added;
}

TQVTab* TQVPages::AddPage(const AnsiString& caption, TControl* control, int page_id) {
  auto tab = std::make_unique<TQVTab>();
  tab->pages = this;
  tab->control = control;
  tab->caption = caption;
  tab->page_id = page_id;
  if (control) {
    control->Hide();
    control->SetParent(this);
  }
  TQVTab* added = tab.get();
  tabs.push_back(std::move(tab));
  if (active_tab) active_tab->active = 0;
  active_tab = added;
  added->active = 1;
  erase_background = false;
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

TQVTab* TQVPages::NextTab(TQVTab* tab) const {
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].get() == tab) return tabs[(i + 1) % tabs.size()].get();
  return nullptr;
}

int TQVPages::FindPage(int page_id) const {
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]->page_id == page_id) return static_cast<int>(i);
  return -1;
}

void TQVPages::OpenSpecialPage(int page_id) {
  if (page_id != start_page_id && page_id != layout_page_id) return;
  if (FindPage(page_id) >= 0) return;
  // The pages' own contents come with their controls; until then they are empty pages.
  auto* page = new sgui::TWinControl2(nullptr);
  page->erase_background = true;
  AddPage(page_id == start_page_id ? tr("start", "スタート") : tr("layout", "レイアウト"), page, page_id);
}

int TQVPages::CloseTab(TQVTab* tab) {
  auto it = std::find_if(tabs.begin(), tabs.end(), [tab](const auto& t) { return t.get() == tab; });
  if (it == tabs.end()) return static_cast<int>(tabs.size());
  c_paint_app* app = get_app();
  if (tab == active_tab) {
    ActivateTab(NeighbourTab(tab), true);
  } else if (tab->view && tab->view == current_view && active_tab && !active_tab->view) {
    current_view = nullptr;
    if (app) app->set_active_view(nullptr);
  }
  if (tab == active_tab) active_tab = nullptr;  // it was the only tab
  if (tab->view == current_view) current_view = nullptr;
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
  closed_tabs.push_back(std::move(taken));
  ShowActivePage();
  if (tabs.empty()) {
    erase_background = true;
    Invalidate();
  }
  return static_cast<int>(tabs.size());
}

void TQVPages::ShowActivePage() {
  erase_background = tabs.empty();
  for (auto& tab : tabs) {
    const unsigned char active = tab.get() == active_tab ? 1 : 0;
    tab->active = active;
    if (!tab->view) continue;
    const AnsiString caption = tab_caption(tab.get());
    if (caption != tab->caption) tab->caption = caption;
  }
  if (!active_tab || !active_tab->control || active_tab->control->Visible()) return;
  Relayout();
}

void TQVPages::Draw() {
  if (!tabs.empty()) return;
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, ClientWidth(), ClientHeight()));
}

void TQVPages::ActivateTab(TQVTab* tab, bool clear) {
  if (active_tab) active_tab->active = 0;
  c_paint_app* app = get_app();
  if (tab) {
    active_tab = tab;
    tab->active = 1;
    if (tab->view) {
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
  tabs.erase(it);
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
    next->active = 1;
    if (next->view) current_view = next->view;
  }
  ShowActivePage();
  Relayout();
}

void TQVPages::Relayout() {
  for (auto& tab : tabs) {
    if (!tab->control) continue;
    if (tab.get() == active_tab) {
      tab->control->SetBounds(0, 0, ClientWidth(), ClientHeight());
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
  file->set_int(strip_key(key, "tab_visible"), tab_visible);
  file->set_int(strip_key(key, "show_tabs_always"), show_tabs_always ? 1 : 0);
  file->set_int(strip_key(key, "start"), FindPage(start_page_id));
}

void TQVPages::LoadLayout(c_config_file* file, int key) {
  if (!file) return;
  tab_visible = file->get_int(strip_key(key, "tab_visible"), tab_visible);
  show_tabs_always = file->get_int(strip_key(key, "show_tabs_always"), show_tabs_always) != 0 ? 1 : 0;
  const int start = file->get_int(strip_key(key, "start"), 0);
  if (start >= 0 && start <= 99) OpenSpecialPage(start_page_id);
  Relayout();
}

void TQVPages::Resized() {
  sgui::TWinControl2::Resized();
  Relayout();
}

AnsiString tab_title(const TQVTab* tab) {
  if (!tab || !tab->view) return AnsiString();
  return get_pic_title(c_view::get_pic(tab->view), false);
}

AnsiString tab_caption(const TQVTab* tab) {
  if (!tab || !tab->view) return tab ? tab->caption : AnsiString();
  CPicture* pic = c_view::get_pic(tab->view);
  if (!pic) return tab->caption;
  AnsiString text = tab_title(tab);
  if (!pic_is_saved(pic)) text += " *";
  const uint32_t load = get_memory_status().load;
  if (load > 75) text += " memory_load " + std::to_string(load);
  return text;
}

AnsiString get_pic_title(CPicture* pic, bool with_folder) {
  if (!pic) return AnsiString();
  AnsiString title;
  if (pic->file_name.empty())
    title = AnsiString(tr("(untitled ", "(名前はまだない。 ")) + std::to_string(pic->untitled_number) + ")";
  else
    title = with_folder ? pic->folder + pic->file_name : pic->file_name;
  return title + " w=" + std::to_string(pic->width) + " h=" + std::to_string(pic->height) + " " +
         std::to_string(pic->GetResolution()) + "dpi";
}

}  // namespace paint
