#include "app/qv_pages.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "document/pic.h"
#include "platform/language.h"
#include "view/doc_view.h"

namespace paint {

TQVPages::TQVPages(TComponent* owner) : sgui::TWinControl2(owner) {
  // The current view covers the whole strip: erasing first would only flicker.
  erase_background = false;
}

TQVPages::~TQVPages() { ReleaseControls(); }

void TQVPages::ReleaseControls() {
  // The views' controls belong to their views, which outlive the strip at shutdown.
  for (auto& tab : tabs)
    if (tab->control && tab->control->Parent() == this) tab->control->SetParent(nullptr);
  tabs.clear();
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
  Relayout();
  return added;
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
  if (!tabs.empty()) {
    // The tab that took the forgotten one's place, or the one before it at the end.
    TQVTab* next = tabs[std::min(index, tabs.size() - 1)].get();
    active_tab = next;
    next->active = 1;
    if (next->view) current_view = next->view;
  }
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

void TQVPages::SaveLayout(c_config_file*, int) {}
void TQVPages::LoadLayout(c_config_file*, int) {}

void TQVPages::Resized() {
  sgui::TWinControl2::Resized();
  Relayout();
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
