/*
 * Runs the stand-alone window that carries the main menu. create_menu_form builds it, attaches the
 * menu, restores its bounds and shows it; from then on the constructor's event lambdas lead to
 * methods that hand keys and closing on to shared application code. WndProc does the same for the
 * wheel, dropped files and the pen, and marks a moved window in bounds_changed. The idle handler,
 * registered in FormCreate, later turns that mark into a write to the layout configuration.
 */
#include "app/menu_form.h"

#include "app/app.h"
#include "commands/quor_menu.h"
#include "app/quorvalin_form.h"
#include "app/ui_mgr.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/gui/application.h"
#include "platform/gui/drop_files.h"
#include "platform/gui/menus.h"
#include "platform/gui/win_messages.h"

namespace paint {

TMenuForm* MenuForm = nullptr;

namespace {

constexpr UINT config_refresh_message = 0x9001;

// Uses the same four keys as read_bounds; a key changed in one must change in the other.
void write_bounds(c_config_file* file, const TMenuForm& form) {
  file->set_int("main_form.form_left", form.Left());
  file->set_int("main_form.form_top", form.Top());
  file->set_int("main_form.form_width", form.Width());
  file->set_int("main_form.form_height", form.Height());
}

// Passes the window's present value as the fallback for each key, so a file without form_width
// leaves the width as it is.
void read_bounds(c_config_file* file, TMenuForm& form) {
  form.SetBoundsOnScreen(file->read_int("main_form.form_left", form.Left()),
                         file->read_int("main_form.form_top", form.Top()),
                         file->read_int("main_form.form_width", form.Width()),
                         file->read_int("main_form.form_height", form.Height()));
}

}  // namespace

void TMenuForm::c_idle_handler2::on_idle(int, bool&) {
  if (owner) static_cast<TMenuForm*>(owner)->IdleRefresh();
}

TMenuForm::TMenuForm(TComponent* owner) : TForm(owner) {
  MainMenu1 = new TMainMenu(this);
  SetFormStyle(fsStayOnTop);
  SetClientWidth(662);
  SetClientHeight(36);
  SetCaption("Quorvalin");
  OnCreate = [this](TObject*) { FormCreate(); };
  OnDestroy = [this](TObject*) { FormDestroy(); };
  OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnKeyUp = [this](TObject*, WORD& key, TShiftState shift) { FormKeyUp(key, shift); };
  OnCloseQuery = [this](TObject*, bool& can_close) { FormCloseQuery(can_close); };
  OnClose = [this](TObject*, TCloseAction& action) { FormClose(action); };
}

TMenuForm::~TMenuForm() {
  // destroy_menu_form has already cleared the pointer; this covers a form destroyed by another
  // route.
  if (MenuForm == this) MenuForm = nullptr;
}

void TMenuForm::FormCreate() {
  DragAcceptFiles(this, TRUE);
  // Set before the handler joins the list, since on_idle does nothing without an owner.
  idle_handler.owner = this;
  idle_handler.kind = 3;
  if (c_paint_app* app = get_app()) {
    // The handler may have joined the list when it was made: it runs once a pass.
    app->idle_handlers.remove(&idle_handler);
    app->idle_handlers.push_back(&idle_handler);
  }
}

void TMenuForm::FormDestroy() {
  // The list holds the address of a member of this form, so the entry must not outlive the form.
  if (c_paint_app* app = get_app()) app->idle_handlers.remove(&idle_handler);
}

void TMenuForm::CreateMenu() {
  if (menu) return;
  menu = std::make_unique<TQuorMenu>();
  menu->Build(this, MainMenu1, false);
  SetMenu(MainMenu1);
}

void TMenuForm::LoadBounds() {
  if (c_config_file* layout = get_layout_config()) read_bounds(layout, *this);
  // Setting the bounds can itself raise WM_WINDOWPOSCHANGED; clearing the mark afterwards keeps
  // values just read from being written back.
  bounds_changed = 0;
}

void TMenuForm::SaveBounds() {
  if (c_config_file* layout = get_layout_config()) write_bounds(layout, *this);
}

void TMenuForm::SaveBoundsTo(c_config_file* file) {
  if (file) write_bounds(file, *this);
}

void TMenuForm::LoadBoundsFrom(c_config_file* file) {
  if (file) read_bounds(file, *this);
}

void TMenuForm::FormKeyDown(WORD& key, TShiftState shift) { main_window_key_down(key, shift); }

void TMenuForm::FormKeyUp(WORD& key, TShiftState shift) { main_window_key_up(key, shift); }

// Nothing asks to save from here until the window manager exists.
// Closing the menu-bar window quits: the windows' layout is stored, every modified picture is
// asked about, and Cancel keeps everything open.
void TMenuForm::FormCloseQuery(bool& can_close) {
  c_ui_mgr* mgr = get_ui_mgr();
  if (!mgr) return;
  // Stored before asking, so the layout is kept even when the user cancels.
  mgr->save_layout(get_layout_config());
  bool ok = true;
  mgr->confirm_save_all(ok);
  if (!ok) can_close = false;
}

void TMenuForm::FormClose(TCloseAction&) {
  if (c_ui_mgr* mgr = get_ui_mgr()) mgr->close_all();
  if (Application) Application->Terminate();
}

void TMenuForm::IdleRefresh() {
  // A drag sends many position messages; they collapse into one save per idle pass.
  if (bounds_changed) {
    SaveBounds();
    bounds_changed = 0;
  }
  if (Caption() != "Quorvalin") SetCaption("Quorvalin");
}

// Cases that break still reach TForm::WndProc; those that return end the handling here.
void TMenuForm::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_WINDOWPOSCHANGED: bounds_changed = 1; break;
    // Claims the arrow and Tab keys for this window, so they arrive as key messages instead of
    // moving the focus.
    case WM_GETDLGCODE: msg.Result |= DLGC_WANTARROWS | DLGC_WANTTAB; return;
    case WM_SYSCOMMAND:
      if (msg.WParam == SC_MINIMIZE) {
        if (Application) Application->Minimize();
        return;
      }
      break;
    case WM_MOUSEWHEEL: main_window_wheel(this, msg.WParam, msg.LParam); return;
    case WM_DROPFILES: main_window_drop(this, msg.WParam); return;
    case WT_PACKET: msg.Result = 1; return;
    case WT_PROXIMITY: main_window_proximity(msg.LParam); break;
    case config_refresh_message: return;
    default: break;
  }
  TForm::WndProc(msg);
}

TMenuForm* create_menu_form() {
  if (MenuForm) return MenuForm;
  MenuForm = create_object<TMenuForm>(Application);
  MenuForm->CreateMenu();
  MenuForm->LoadBounds();
  MenuForm->Show();
  return MenuForm;
}

void destroy_menu_form() {
  if (TMenuForm* form = MenuForm) {
    // Cleared first, so code that runs during Free finds no menu window.
    MenuForm = nullptr;
    form->Free();
  }
}

}  // namespace paint
