/*
 * Opens, fills and closes the document windows and keeps the link between windows, tabs and views.
 * The list of windows lives behind main_form_count and main_form_at; the manager itself stores
 * just the view count and finds a window by scanning that list for a key, a view or a picture.
 * create_ui_mgr sets the global manager and runs start; after that a new view travels from
 * place_new_view through add_view into a window's strip. close_all writes the layout flags that
 * start reads in the next run. The free functions at the end work on the current window and
 * tolerate its absence.
 */
#include "app/ui_mgr.h"

#include <string>

#include "app/app.h"
#include "app/menu_form.h"
#include "app/startup.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/parked_controls.h"
#include "view/doc_view.h"

namespace paint {

namespace {
c_ui_mgr* g_ui_mgr = nullptr;

// Builds the layout key of one window's field: 1 and "visible" give "main_form[1].visible". start
// and close_all must build the same key, or the stored flag is not found again.
AnsiString main_form_key(int i, const char* field) {
  return AnsiString(("main_form[" + std::to_string(i) + "]." + field).c_str());
}
}  // namespace

int pending_form_key = -1;

void place_new_view(c_view* view) {
  if (g_ui_mgr) {
    g_ui_mgr->add_view(view);
    return;
  }
  // Without a manager no window is created and pending_form_key is neither read nor reset.
  if (TQuorvalinForm* form = current_main_form(); form && form->pages) form->pages->AddView(view);
}

int take_view_number() {
  static int own_count = 0;
  return g_ui_mgr ? g_ui_mgr->view_counter++ : own_count++;
}

void show_view_cursor_on_window(c_view* view, int cursor) {
  for (int i = 0; i < main_form_count(); ++i)
    if (TQuorvalinForm* form = main_form_at(i); form->FindTab(view)) {
      form->SetCursor(static_cast<TCursor>(cursor));
      return;
    }
}

c_ui_mgr::c_ui_mgr() { install_main_window_hooks(); }

c_ui_mgr::~c_ui_mgr() { purge(); }

void c_ui_mgr::start() {
  c_config_file* layout = get_layout_config();
  // With the menu in its own window, window 0 opens at once only when the last run left a start
  // page in it; otherwise the first picture makes it.
  if (g_doc_window_menu || (layout && layout->read_int(main_form_key(0, "start"), -1) != -1)) create_main_form(-1);
  if (!g_doc_window_menu) create_menu_form();
  for (int i = 1; i <= 2; ++i)
    if (layout && layout->read_int(main_form_key(i, "visible"), 0) != 0) create_main_form(-1);
}

TQuorvalinForm* c_ui_mgr::create_main_form(int key) {
  // The paint:: prefix is needed: the member hides the namespace function of the same name, so an
  // unqualified call would recurse.
  TQuorvalinForm* form = paint::create_main_form(key == -1 ? free_key() : key);
  set_current_main_form(form);
  return form;
}

void c_ui_mgr::add_view(c_view* view) {
  TQuorvalinForm* form = nullptr;
  if (pending_form_key == -1) {
    form = current_main_form();
    if (!form) form = create_main_form(-1);
  } else {
    // The key is copied and reset before a window is looked up or made, so it directs one view
    // only; a view added during the creation falls back to the current window.
    const int key = pending_form_key;
    pending_form_key = -1;
    form = find_main_form(key);
    if (!form) form = create_main_form(key);
  }
  if (form && form->pages) form->pages->AddView(view);
}

TQuorvalinForm* c_ui_mgr::find_main_form(int key) const {
  for (int i = 0; i < main_form_count(); ++i)
    if (main_form_at(i)->window_key == key) return main_form_at(i);
  return nullptr;
}

// Tries the keys upwards, so gaps are reused: with windows 0 and 2 open the result is 1.
int c_ui_mgr::free_key() const {
  for (int key = 0; key < 10000; ++key)
    if (!find_main_form(key)) return key;
  return 10000;
}

TQuorvalinForm* c_ui_mgr::find_main_form_of_view(c_view* view) const {
  for (int i = 0; i < main_form_count(); ++i)
    if (main_form_at(i)->FindTab(view)) return main_form_at(i);
  return nullptr;
}

void c_ui_mgr::close_main_form(TQuorvalinForm* form) {
  if (!form) return;
  c_paint_app* app = get_app();
  if (form->pages) {
    // The loop ends only because CloseTab takes the tab out of the strip. The view is read first,
    // since the tab may no longer exist after that call. A page tab has no view, so nothing is
    // closed in the application for it.
    while (!form->pages->tabs.empty()) {
      TQVTab* tab = form->pages->tabs.back().get();
      c_view* view = tab->view;
      form->pages->CloseTab(tab);
      if (view && app) app->close_view(view);
    }
  }
  const bool was_current = current_main_form() == form;
  if (!g_doc_window_menu || form->window_key != 0) hide_main_form(form);
  if (was_current && current_main_form() == form) set_current_main_form(nullptr);
}

void c_ui_mgr::close_all() {
  if (c_config_file* layout = get_layout_config()) {
    // The flags are written before the windows close, because closing empties the strips they are
    // computed from. A tab without a view counts as a page; a missing window, or one holding only
    // picture views, stores 0.
    for (int i = 1; i <= 2; ++i) {
      bool has_page = false;
      if (TQuorvalinForm* form = find_main_form(i); form && form->pages)
        for (auto& tab : form->pages->tabs)
          if (!tab->view) has_page = true;
      layout->set_int(main_form_key(i, "visible"), has_page ? 1 : 0);
    }
  }
  // Counting down keeps the remaining indexes valid when a closed window drops out of the list.
  for (int i = main_form_count() - 1; i >= 0; --i) close_main_form(main_form_at(i));
  if (TMainForm* host = get_main_form()) host->Close();
}

void c_ui_mgr::next_tab() {
  c_view* view = get_active_view();
  if (!view) return;
  // Starts from the window that holds the active view, which need not be the current window.
  TQuorvalinForm* form = find_main_form_of_view(view);
  if (!form || !form->pages || !form->pages->active_tab) return;
  if (TQVTab* next = form->pages->NextTab(form->pages->active_tab)) form->pages->ActivateTab(next, false);
}

void c_ui_mgr::set_current_main_form(TQuorvalinForm* form) {
  if (!form || current_main_form() == form) return;
  paint::set_current_main_form(form);
  // Checks that the switch took effect; if another window is current after the call, the active
  // view stays as it was.
  if (current_main_form() != form) return;
  if (c_paint_app* app = get_app(); app && form->pages) app->set_active_view(form->pages->current_view);
}

TQVTab* c_ui_mgr::find_tab_of_pic(CPicture* pic) const {
  for (int i = 0; i < main_form_count(); ++i)
    if (TQVTab* tab = main_form_at(i)->FindTabOfPic(pic)) return tab;
  return nullptr;
}

void c_ui_mgr::hide_main_form(TQuorvalinForm* form) { paint::hide_main_form(form); }

void c_ui_mgr::confirm_save_view(c_view* view, bool& ok) {
  c_paint_app* app = get_app();
  Pic* pic = view ? c_view::get_pic(view) : nullptr;
  if (!app || !pic) return;
  // Counts the application's views of the same picture. With two views open the count is 2, so no
  // prompt appears and ok keeps the caller's value; closing the last one finds 1 and asks.
  int views_of_pic = 0;
  for (int i = 0; i < app->views.size(); ++i)
    if (c_view::get_pic(app->views[i]) == pic) ++views_of_pic;
  if (views_of_pic == 1) confirm_save(pic, ok);
}

void c_ui_mgr::confirm_save(Pic* pic, bool& ok) { paint::confirm_save(pic, ok); }

void c_ui_mgr::confirm_save_main_form(TQuorvalinForm* form, bool& ok) { paint::confirm_save_main_form(form, ok); }

void c_ui_mgr::confirm_save_all(bool& ok) { paint::confirm_save_all(ok); }

void c_ui_mgr::close_view(c_view* view) { close_view_with_prompt(view); }

void c_ui_mgr::close_current_view() { close_view_with_prompt(get_active_view()); }

void c_ui_mgr::show_auto_hidden() {
  for (int i = 0; i < main_form_count(); ++i)
    if (TQVPages* pages = main_form_at(i)->pages) pages->ShowAutoHidden();
}

void c_ui_mgr::hide_auto_hidden() {
  for (int i = 0; i < main_form_count(); ++i)
    if (TQVPages* pages = main_form_at(i)->pages) pages->HideAutoHidden();
}

void c_ui_mgr::save_layout(c_config_file* file) {
  for (int i = 0; i < main_form_count(); ++i) main_form_at(i)->SaveBounds(file);
  if (MenuForm && file) MenuForm->SaveBoundsTo(file);
}

void c_ui_mgr::load_layout(c_config_file* file) {
  for (int i = 0; i < main_form_count(); ++i) main_form_at(i)->LoadBounds(file);
  if (MenuForm && file) MenuForm->LoadBoundsFrom(file);
}

void c_ui_mgr::purge() { purge_main_windows(); }

c_ui_mgr* get_ui_mgr() { return g_ui_mgr; }

void create_ui_mgr() {
  if (g_ui_mgr) return;
  // The global is set before start runs, so code reached while the first windows are made already
  // finds the manager.
  g_ui_mgr = new c_ui_mgr;
  g_ui_mgr->start();
}

void delete_ui_mgr() {
  // The destructor purges the windows while the global still points to the manager. Clearing it
  // afterwards lets create_ui_mgr build a new one and sends place_new_view back to its fallback.
  delete g_ui_mgr;
  g_ui_mgr = nullptr;
}

TQuorvalinForm* new_main_form() { return g_ui_mgr ? g_ui_mgr->create_main_form(-1) : nullptr; }

void next_tab() {
  if (g_ui_mgr) g_ui_mgr->next_tab();
}

void toggle_tab_bar() {
  TQuorvalinForm* form = current_main_form();
  if (!g_ui_mgr || !form || !form->pages) return;
  form->pages->tab_visible = form->pages->tab_visible ? 0 : 1;
  form->pages->Relayout();
  // Saved after the flip and the new arrangement, so the stored layout is the one now on screen.
  if (c_config_file* layout = get_layout_config()) form->SaveBounds(layout);
}

bool is_tab_bar_visible(TQuorvalinForm* form) { return form && form->pages && form->pages->tab_visible; }

bool has_main_form() { return current_main_form() != nullptr; }

bool main_form_has_page(int page_id) {
  TQuorvalinForm* form = current_main_form();
  // FindPage gives a position, so 0 is a hit and only a negative result means the page is absent.
  return form && form->pages && form->pages->FindPage(page_id) >= 0;
}

void open_special_page(int page_id) {
  if (TQuorvalinForm* form = current_main_form(); form && form->pages) form->pages->OpenSpecialPage(page_id);
}

void set_main_form_caption(const AnsiString& text) {
  if (TQuorvalinForm* form = current_main_form()) form->SetCaption(text);
}

c_view* get_main_form_view(TQuorvalinForm* form) { return form && form->pages ? form->pages->current_view : nullptr; }

}  // namespace paint
