#pragma once
// The document window: a top-level window holding a page strip of document views. It takes the
// files dropped on it, wheel turns and pen proximity for the current view, images sent by other
// programs and the recorder's link messages; it routes keys to the key routers and the current
// view, keeps its bounds in the layout file (rewritten at the first idle pass after a move) and
// refreshes its title from its idle handler.
//
// The current view of the message and key handling is the application's (it need not belong to
// this window); the title follows the strip's own current view. With setting 30580 on, window 0
// carries the main menu and stands for the application: minimising it minimises every window and
// closing it closes them all.

#include <cstdint>
#include <memory>

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/qv_pages.h"
#include "platform/gui/forms.h"

class TMainMenu;
namespace paint {

class TQuorMenu;

class CPicture;
class Pic;
class c_config_file;

class TQuorvalinForm : public TForm {
 public:
  explicit TQuorvalinForm(TComponent* owner);
  ~TQuorvalinForm() override;

  class c_idle_handler2 : public c_idle_handler {
   public:
    c_idle_handler2() : c_idle_handler(nullptr, 3) {}
    void on_idle(int budget, bool& done) override;
  };

  void FormCreate();
  void FormDestroy();
  void FormActivate();
  void FormKeyDown(WORD& key, TShiftState shift);
  void FormKeyUp(WORD& key, TShiftState shift);
  void FormCloseQuery(bool& can_close);
  void FormClose(TCloseAction& action);

  void RegisterIdle();
  void CreateMenu();
  void LoadAutoBounds();
  void SaveAutoBounds();
  void SaveBounds(c_config_file* file);
  void LoadBounds(c_config_file* file);
  void KeepOnScreen();
  TQVTab* FindTab(c_view* view);
  TQVTab* FindTabOfPic(CPicture* pic);
  void ShowAutoHidden();
  void HideAutoHidden();
  void IdleRefresh();

  void WndProc(TMessage& msg) override;

  TMainMenu* MainMenu1 = nullptr;
  TQVPages* pages = nullptr;
  std::unique_ptr<TQuorMenu> menu;  // the main menu's builder, while this window carries the menu
  int window_key = 0;
  uint8_t bounds_changed = 0;
  uint8_t canvas_in_main = 0;
  c_idle_handler2 idle_handler;
  uint8_t live = 0;
};

// Writes a record another program sent (the data of WM_COPYDATA: width at bytes 4-7, height at
// 8-11, from byte 272 rows of blue, green, red, alpha top to bottom) into the current layer of
// the picture at (0, 0), alpha included, as one undo step. False, changing nothing, without a
// raster layer, for an empty record or one the reader refuses.
bool paste_image_record(Pic* pic, const void* data, size_t size);

// Keys and shift states of both main windows (and of the pressure editor's window): the key
// routers, then the current view.
void main_window_key_down(WORD key, TShiftState shift);
void main_window_key_up(WORD key, TShiftState shift);
// The wheel turn of WM_MOUSEWHEEL for the current view, in the window's client coordinates.
void main_window_wheel(TWinControl* window, WPARAM wp, LPARAM lp);
// Opens the dropped files in the order of the drop; the first reader that throws ends it and its
// error is reported.
void main_window_drop(TWinControl* window, WPARAM wp);
// WT_PROXIMITY: the current view's pen-in-proximity flag from the low word of lParam.
void main_window_proximity(LPARAM lp);

// The document windows while no window manager keeps them: created in key order, the one last
// activated is current, and views shown from now on go into the current window's strip.
TQuorvalinForm* create_main_form(int key);
int main_form_count();
TQuorvalinForm* main_form_at(int index);
TQuorvalinForm* current_main_form();
void set_current_main_form(TQuorvalinForm* form);
// The windows of a start: window 0, and the menu-bar window when setting 30580 is off.
void create_start_windows();
// Installs the window list's part of the idle pass: deleting views (forgotten by their strips
// first) and the purge (once; undone by destroy_main_windows).
void install_main_window_hooks();
// Frees every document window and the menu-bar window. The views outlive them (their strips give
// their controls back) and are still deleted through the window list's hook, as the application
// does when it goes at shutdown.
void free_main_windows();
// free_main_windows, then takes the window list's part out of the idle pass: from then on nothing
// deletes a view through idle_hooks().delete_view.
void destroy_main_windows();

// --- save prompts before closing ---

// Asks to save a modified picture ("Quorvalin", Yes / No / Cancel): Yes saves (save-as without a
// file), and a failed or cancelled save clears ok; No leaves ok; Cancel clears ok.
void confirm_save(Pic* pic, bool& ok);
// The prompts for the pictures shown only in this window, in tab order, each one's tab activated
// first; stops at the first cleared ok.
void confirm_save_main_form(TQuorvalinForm* form, bool& ok);
// The quit-time prompts over every picture, each one's first tab activated first; stops at the
// first cleared ok. Once they have all been answered without Cancel, later calls ask nothing.
void confirm_save_all(bool& ok);
// Closes one view with its save prompt (asked only at the picture's last view): its tab leaves its
// window, a window left without tabs is retired unless it is window 0 while the menu lives in
// the document windows, and the application closes the view. Cancel leaves everything open.
void close_view_with_prompt(c_view* view);
// Retires a window: out of the list, hidden, no longer refreshed or saving its bounds; it is
// destroyed by the next purge.
void hide_main_form(TQuorvalinForm* form);
// Destroys the retired windows and the parked controls (every idle pass).
void purge_main_windows();
int hidden_main_form_count();

// Closes a tab early in the next idle pass, outside the handler of the button that asked.
class c_am_close_tab : public c_app_message {
 public:
  explicit c_am_close_tab(TQVTab* tab) : tab(tab) {}
  void run() override;
  TQVTab* tab;
};

// Whether the quit-time prompts have run to their end.
bool save_prompts_done();
void reset_save_prompts_done();

}  // namespace paint
