#pragma once
// The manager of the document windows: it decides at start-up which windows exist, places every
// new view into a window, names the windows by keys, keeps the windows' part of the layout file,
// closes everything at quit and destroys retired windows at the next idle pass. One instance,
// made by create_ui_mgr near the end of start-up and deleted by delete_ui_mgr.

#include <memory>

#include "app/quorvalin_form.h"
#include "view/doc_view.h"

namespace paint {

class c_config_file;

class c_ui_mgr {
 public:
  c_ui_mgr();
  ~c_ui_mgr();
  c_ui_mgr(const c_ui_mgr&) = delete;
  c_ui_mgr& operator=(const c_ui_mgr&) = delete;

  // Window 0, then (unless the previous run left none) the windows 1 and 2 of the last run.
  void start();
  // Creates, registers, shows and makes current a window; key -1 takes the lowest free key.
  TQuorvalinForm* create_main_form(int key);
  // A new view's tab: in the window pending_form_key names (created with that key when missing),
  // else in the current window (created when there is none).
  void add_view(c_view* view);
  TQuorvalinForm* find_main_form(int key) const;
  // The lowest key 0..9999 no open window uses; 10000 when all are used.
  int free_key() const;
  TQuorvalinForm* find_main_form_of_view(c_view* view) const;
  // Closes every tab of the window without prompts and retires it unless it is window 0 while
  // the menu lives in the document windows.
  void close_main_form(TQuorvalinForm* form);
  // Quit: remembers whether windows 1 and 2 hold a page tab, closes every window, ends the run.
  void close_all();
  // Activates the tab after the current view's (wrapping to the first).
  void next_tab();
  // Makes the window current; a window (not null) that was not current yet tells the application
  // its strip's current view as the active view.
  void set_current_main_form(TQuorvalinForm* form);
  // The first tab over all windows, in order, whose view shows the picture.
  TQVTab* find_tab_of_pic(CPicture* pic) const;
  void hide_main_form(TQuorvalinForm* form);
  // The save prompt of the view's picture, only while this is its last view.
  void confirm_save_view(c_view* view, bool& ok);
  void confirm_save(Pic* pic, bool& ok);
  void confirm_save_main_form(TQuorvalinForm* form, bool& ok);
  void confirm_save_all(bool& ok);
  void close_view(c_view* view);
  void close_current_view();
  void show_auto_hidden();
  void hide_auto_hidden();
  void save_layout(c_config_file* file);
  void load_layout(c_config_file* file);
  void purge();

  int view_counter = 0;
};

c_ui_mgr* get_ui_mgr();
void create_ui_mgr();
void delete_ui_mgr();

// The key of the window the next view must go into; -1 when unset. Consumed by add_view.
extern int pending_form_key;

// Over the global manager and the current window; nothing without them.
TQuorvalinForm* new_main_form();
void next_tab();
// Shows or hides the current window's tab bar and stores its layout at once.
void toggle_tab_bar();
bool is_tab_bar_visible(TQuorvalinForm* form);
bool has_main_form();
bool main_form_has_page(int page_id);
void open_special_page(int page_id);
void set_main_form_caption(const AnsiString& text);
// The current view of the window's strip; null without one.
c_view* get_main_form_view(TQuorvalinForm* form);

// What a new document view asks of the windows (the document view's defaults): its place (the
// manager's add_view, else the current window's strip, else none), its number (the manager's
// count, else a count of its own from 0), and its cursor also on the window whose strip holds it,
// so that the cursor shows over the strip's edges too.
void place_new_view(c_view* view);
int take_view_number();
void show_view_cursor_on_window(c_view* view, int cursor);

}  // namespace paint
