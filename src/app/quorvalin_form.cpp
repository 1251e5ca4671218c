/*
 * Runs the document windows: their creation, stored bounds, menus, tabs, input, captions, save
 * prompts and teardown, plus pasting an image record into the current layer. Window messages and
 * form events arrive at a form, which passes keys, wheel, drops and pen messages to shared
 * functions that act on the current canvas. One shared record lists the open forms, those waiting
 * to be destroyed, and the current one. Closing works in stages: prompts first, then the tab and
 * view go, then an emptied form is hidden and later freed by the purge hook, so a form is not
 * destroyed inside its own handler.
 */
#include "app/quorvalin_form.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/quor_menu.h"
#include "app/key_routing.h"
#include "app/menu_form.h"
#include "app/recorder_link.h"
#include "app/ui_mgr.h"
#include "commands/tool_commands.h"
#include "panels/parked_controls.h"
#include "document/app_services.h"
#include "document/layer.h"
#include "document/layer_dib.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "document/tiles/tile_copy.h"
#include "document/undo/undo_paint.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/dib.h"
#include "foundation/pasted_image_record.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/language.h"
#include "platform/gui/drop_files.h"
#include "platform/gui/foreign_windows.h"
#include "platform/gui/menus.h"
#include "platform/gui/screen.h"
#include "platform/gui/win_messages.h"
#include "platform/shown_text.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace paint {

namespace {

// This value lies in the range Windows leaves to applications (0x8000 to 0xBFFF), so it cannot
// collide with a system message.
constexpr UINT config_refresh_message = 0x9001;

// Null both when no view is current and when the current view is of another kind, so callers test
// the result before use.
CanvasView* current_canvas() { return dynamic_cast<CanvasView*>(get_current_pic_view()); }

// Builds the keys for bounds that follow the window by themselves, for example "qvform[0].left"
// for window 0.
AnsiString key_of(int window, const char* field) { return "qvform[" + std::to_string(window) + "]." + field; }
// A second, separate set of keys, for example "main_form[0].form_left", used by SaveBounds and
// LoadBounds. The two sets can therefore hold different bounds for the same window.
AnsiString bounds_key_of(int window, const char* field) {
  return "main_form[" + std::to_string(window) + "]." + field;
}

// The view over a pasted record: the header, the pixels after it, and the record when owned.
struct s_image {
  // The constructor counts the record as owned, and the destructor would delete[] it. Code that
  // only borrows the memory must set owned to null on its way out. The pixels begin 272 bytes
  // after the start of the record.
  explicit s_image(unsigned char* record) : header(record), owned(record), pixels(record + 272) {}
  ~s_image() { delete[] owned; }
  s_image(const s_image&) = delete;
  s_image& operator=(const s_image&) = delete;
  size_t size = 0;
  unsigned char* header;
  unsigned char* owned;
  unsigned char* pixels;
};

}  // namespace

// --- pasting another program's image ---

bool paste_image_record(Pic* pic, const void* data, size_t size) {
  // Returns false with the picture untouched when there is no picture, data, raster layer,
  // readable record or overlap. The pixels go from the record into a temporary bitmap, the
  // affected tiles are copied for undo, and only then is the layer written.
  if (!pic || !data) return false;
  Layer* layer = pic->GetCurrentLayer();
  // Only a raster layer has image tiles to take the pixels.
  if (!layer || layer->IsFolder() || !pic->GetCurrentCLayer()) return false;
  pasted_image_record record;
  AnsiString error;
  if (!read_pasted_image_record(data, size, record, error)) return false;
  if (record.width <= 0 || record.height <= 0) return false;
  s_image image(static_cast<unsigned char*>(const_cast<void*>(data)));
  image.size = static_cast<size_t>(record.width) * record.height * 4;
  c_dib32b dib;
  if (!dib.create(record.width, record.height)) {
    // The data belongs to the caller, so ownership is dropped here too, before the destructor runs
    // on this early return.
    image.owned = nullptr;
    return false;
  }
  // The bitmap's height can carry a sign, so its absolute value is what counts as the number of
  // rows.
  const int w = std::min(record.width, dib.width), h = std::min(record.height, std::abs(dib.height));
  // Record rows are packed at four bytes a pixel with no padding: at a width of 100, row 3 starts
  // 1200 bytes into the pixels. Asking the bitmap for each row's address keeps the copy
  // independent of its own row order.
  for (int y = 0; y < h; ++y)
    std::memcpy(dib.pixel_address(0, y), record.pixels + static_cast<size_t>(record.width) * 4 * y,
                static_cast<size_t>(w) * 4);
  image.owned = nullptr;  // the record stays the sender's

  // One undo step: the record keeps a copy of every tile the pixels reach before they are written.
  const int x1 = std::min(w, pic->width), y1 = std::min(h, pic->height);
  // With nothing inside the picture there is no tile to save, so no empty undo step is made.
  if (x1 <= 0 || y1 <= 0) return false;
  auto undo = std::make_unique<UndoPaintData>(pic->tile_mgr, pic->tiles_x, pic->tiles_y);
  undo->layer = layer;
  // Tiles are 64 pixels on a side, and the last index comes from the last covered pixel. A width
  // of 130 gives 129 / 64 = 2, so columns 0 to 2 are kept; a width of 64 gives 63 / 64 = 0, just
  // one column.
  for (int r = 0; r <= (y1 - 1) / 64; ++r)
    for (int c = 0; c <= (x1 - 1) / 64; ++c) {
      tile4* tile = layer->GetImageTile(c, r);
      tile4* slot = undo->image_copies->get(c, r);
      slot->set_kind_color(tile->kind_color());
      copy_tile_into(*undo->image_copies, slot, tile);
      undo->image_marks->Set(c, r, 1);
    }
  layer_from_dib32(layer, 0, 0, dib.width, std::abs(dib.height), dib, 0, 0, true);
  // release() gives up the unique_ptr's hold, so from here the undo step belongs to the picture
  // and must not be freed here.
  pic->PushUndo(undo.release());
  pic->InvalidateLayer(pic->GetCurrentCLayer());
  pic->SetCurrentCLayer(pic->GetCurrentCLayer());
  return true;
}

// --- what both main windows do with keys, wheel, drops and the pen ---

void main_window_key_down(WORD key, TShiftState shift) {
  route_key_down(key, shift);
  if (CanvasView* view = current_canvas()) view->KeyDown(key);
}

void main_window_key_up(WORD key, TShiftState shift) {
  // Only the low eight bits of the shift state go to the key routing on release, whereas key down
  // passes the whole state.
  route_key_up(key, shift & 0xFF);
  if (CanvasView* view = current_canvas()) view->KeyUp(key);
}

void main_window_wheel(TWinControl* window, WPARAM wp, LPARAM lp) {
  CanvasView* view = current_canvas();
  if (!view) return;
  // Wheel messages carry screen coordinates, which are negative on a monitor left of or above the
  // primary one. The GET_X and GET_Y macros keep the sign that a plain LOWORD would lose.
  const TPoint p = window->ScreenToClient(TPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
  // The high word is a signed distance: 0xFF88 has to become -120, not 65416, or turning the wheel
  // back would read as a large forward step.
  view->Wheel(p.x, p.y, static_cast<int16_t>(HIWORD(wp)));
}

// Collects all the names first and releases the drop handle before any file is opened, so every
// return after that point leaves nothing to free. Opening stops at the first file for which
// open_document returns false or throws.
void main_window_drop(TWinControl* window, WPARAM wp) {
  if (window->HandleAllocated()) window->SetFocus();
  auto drop = reinterpret_cast<HDROP>(wp);
  std::vector<AnsiString> names;
  // An index of 0xFFFFFFFF asks for the number of dropped files instead of a name.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The whole path, however long: its length first.
    std::string name(DragQueryFileA(drop, i, nullptr, 0), '\0');
    // The length found above excludes the terminating zero, but the buffer size must include it,
    // hence the extra one. The zero lands on the string's own terminator.
    DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
    names.push_back(name);
  }
  DragFinish(drop);
  c_paint_app* app = get_app();
  if (!app) return;
  for (const AnsiString& name : names) {
    // A file that went away since the drop began is passed over; one that cannot be read is
    // reported and ends the drop.
    if (!file_exists(name) && !directory_exists(name)) continue;
    try {
      if (!app->open_document(name)) return;
    } catch (...) {
      if (Application) Application->HandleException(window);
      return;
    }
  }
}

// The low word of a proximity message is nonzero when the pen comes into range and zero when it
// leaves.
void main_window_proximity(LPARAM lp) {
  if (CanvasView* view = current_canvas()) view->pen_near = LOWORD(static_cast<uintptr_t>(lp)) != 0;
}

namespace {
// Declared ahead because the form's destructor needs it, while the window list it edits is defined
// further down.
void forget_main_form(TQuorvalinForm* form);
}  // namespace

// --- the document window ---

void TQuorvalinForm::c_idle_handler2::on_idle(int, bool&) {
  // The handler keeps its owner as a general pointer, set in FormCreate. Until that is done the
  // call does nothing.
  if (owner) static_cast<TQuorvalinForm*>(owner)->IdleRefresh();
}

TQuorvalinForm::TQuorvalinForm(TComponent* owner) : TForm(owner) {
  MainMenu1 = new TMainMenu(this);
  SetClientWidth(648);
  SetClientHeight(428);
  SetCaption("Quorvalin");
  // Keys typed while the canvas (or any other child) has the focus go through the window's key
  // routing first, so the shortcuts work wherever the last click went.
  KeyPreview = true;
  OnCreate = [this](TObject*) { FormCreate(); };
  OnDestroy = [this](TObject*) { FormDestroy(); };
  OnActivate = [this](TObject*) { FormActivate(); };
  OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnKeyUp = [this](TObject*, WORD& key, TShiftState shift) { FormKeyUp(key, shift); };
  OnCloseQuery = [this](TObject*, bool& can_close) { FormCloseQuery(can_close); };
  OnClose = [this](TObject*, TCloseAction& action) { FormClose(action); };
}

TQuorvalinForm::~TQuorvalinForm() {
  // The frame takes every widget inside it when it goes; the views' controls must be out first.
  if (pages) pages->ReleaseControls();
  // Takes the form out of both window lists, so no loop over them can reach a destroyed form,
  // whichever way it came to be freed.
  forget_main_form(this);
}

void TQuorvalinForm::FormCreate() {
  // The menu setting is copied once for the life of the window. The close handlers and the
  // minimize command read this copy.
  canvas_in_main = g_doc_window_menu ? 1 : 0;
  // Marks the window as in use. hide_main_form clears the mark, after which idle refreshes and
  // bounds saving do nothing for this form.
  live = 1;
  pages = new TQVPages(this);
  pages->SetParent(this);
  pages->SetAlign(alClient);
  idle_handler.owner = this;
  DragAcceptFiles(this, TRUE);
}

void TQuorvalinForm::FormDestroy() {
  // A retired form has live at 0, so SaveBounds writes nothing for it here and the bounds stored
  // earlier stay as they are.
  if (c_config_file* layout = get_layout_config()) SaveBounds(layout);
  // The handler is a member of this form, so a pointer left in the application's list would dangle
  // once the form is gone.
  if (c_paint_app* app = get_app()) app->idle_handlers.remove(&idle_handler);
}

void TQuorvalinForm::RegisterIdle() {
  idle_handler.kind = 3;
  c_paint_app* app = get_app();
  if (!app) return;
  // The handler may have joined the list when it was made: it runs once a pass.
  app->idle_handlers.remove(&idle_handler);
  // Since any earlier entry was removed first, calling this again moves the handler to the end of
  // the list and does not add a second one.
  app->idle_handlers.push_back(&idle_handler);
}

void TQuorvalinForm::CreateMenu() {
  // Does nothing when the menu lives in its own form, or when this window already has one.
  // window_key must be set before the call, because it decides which form of the menu is built.
  if (!g_doc_window_menu || menu) return;
  menu = std::make_unique<TQuorMenu>();
  // Windows after the first carry the menu without the window-wide parts.
  menu->Build(this, MainMenu1, window_key != 0);
  SetMenu(MainMenu1);
}

// Each value missing from the layout falls back to the window's present one. The tab layout is
// read last, once the window has its final size.
void TQuorvalinForm::LoadAutoBounds() {
  if (c_config_file* layout = get_layout_config()) {
    SetLeft(layout->read_int(key_of(window_key, "left"), Left()));
    SetTop(layout->read_int(key_of(window_key, "top"), Top()));
    SetWidth(layout->read_int(key_of(window_key, "width"), Width()));
    SetHeight(layout->read_int(key_of(window_key, "height"), Height()));
    KeepOnScreen();
    if (pages) pages->LoadLayout(layout, window_key);
  }
  // Moving the window above raises the same flag a user's move does. Clearing it keeps the next
  // idle pass from writing back what was just read.
  bounds_changed = 0;
}

// Stored bounds lie wholly in the work area of the screen: moved in, and shrunk where they must
// be; a window stored on a monitor that is gone comes back centred on the primary monitor's.
void TQuorvalinForm::KeepOnScreen() { SetBoundsOnScreen(Left(), Top(), Width(), Height()); }

void TQuorvalinForm::SaveAutoBounds() {
  // Called from the idle pass after a move or resize; a retired window no longer writes its
  // bounds.
  if (!live) return;
  c_config_file* layout = get_layout_config();
  if (!layout) return;
  layout->set_int(key_of(window_key, "left"), Left());
  layout->set_int(key_of(window_key, "top"), Top());
  layout->set_int(key_of(window_key, "width"), Width());
  layout->set_int(key_of(window_key, "height"), Height());
  if (pages) pages->SaveLayout(layout, window_key);
}

void TQuorvalinForm::SaveBounds(c_config_file* file) {
  if (!live || !file) return;
  file->set_int(bounds_key_of(window_key, "form_left"), Left());
  file->set_int(bounds_key_of(window_key, "form_top"), Top());
  file->set_int(bounds_key_of(window_key, "form_width"), Width());
  file->set_int(bounds_key_of(window_key, "form_height"), Height());
  if (pages) pages->SaveLayout(file, window_key);
}

// Unlike LoadAutoBounds this leaves bounds_changed alone, so a move made here is picked up by the
// next idle pass and also stored under the automatic keys.
void TQuorvalinForm::LoadBounds(c_config_file* file) {
  if (!file) return;
  SetLeft(file->read_int(bounds_key_of(window_key, "form_left"), Left()));
  SetTop(file->read_int(bounds_key_of(window_key, "form_top"), Top()));
  SetWidth(file->read_int(bounds_key_of(window_key, "form_width"), Width()));
  SetHeight(file->read_int(bounds_key_of(window_key, "form_height"), Height()));
  KeepOnScreen();
  if (pages) pages->LoadLayout(file, window_key);
}

TQVTab* TQuorvalinForm::FindTab(c_view* view) { return pages ? pages->FindTab(view) : nullptr; }

// Gives the first tab showing the picture, even if several do, or null. The tab stays owned by the
// pages.
TQVTab* TQuorvalinForm::FindTabOfPic(CPicture* pic) {
  if (!pages || !pic) return nullptr;
  for (auto& tab : pages->tabs)
    if (tab->view && c_view::get_pic(tab->view) == pic) return tab.get();
  return nullptr;
}

void TQuorvalinForm::ShowAutoHidden() {
  if (pages) pages->ShowAutoHidden();
}

void TQuorvalinForm::HideAutoHidden() {
  if (pages) pages->HideAutoHidden();
}

void TQuorvalinForm::FormActivate() { set_current_main_form(this); }

void TQuorvalinForm::FormKeyDown(WORD& key, TShiftState shift) { main_window_key_down(key, shift); }

void TQuorvalinForm::FormKeyUp(WORD& key, TShiftState shift) { main_window_key_up(key, shift); }

// Whether closing this window quits is the window's own copy of setting 30580, taken when it was
// made; the close below reads the same copy, so a change of the setting at run time can neither
// drop other windows' pictures unasked nor skip the prompts of the real quit.
void TQuorvalinForm::FormCloseQuery(bool& can_close) {
  // The bounds of every listed window are stored before any question is asked, so they are kept
  // even if the user then cancels the close.
  if (c_config_file* layout = get_layout_config())
    for (int i = 0; i < main_form_count(); ++i) main_form_at(i)->SaveBounds(layout);
  bool ok = true;
  // Only window 0, when it carries the menu, stands for the whole application and asks about all
  // pictures. Any other window asks just about pictures that would vanish with it.
  if (!canvas_in_main || window_key != 0)
    confirm_save_main_form(this, ok);
  else
    confirm_save_all(ok);
  // can_close is only ever lowered, so a refusal already set by someone else stands.
  if (!ok) can_close = false;
}

void TQuorvalinForm::FormClose(TCloseAction&) {
  // Closing the window that stands for the application closes them all; any other window closes
  // its tabs and is retired (destroyed by the next purge, not from inside this handler).
  c_ui_mgr* mgr = get_ui_mgr();
  if (!canvas_in_main || window_key != 0) {
    if (mgr) mgr->close_main_form(this);
    return;
  }
  if (mgr) mgr->close_all();
  if (Application) Application->Terminate();
}

// Runs on each idle pass and brings the window into line with the current state: active page,
// stored bounds and caption.
void TQuorvalinForm::IdleRefresh() {
  if (!live) return;
  if (pages) pages->ShowActivePage();
  // Dragging a window sends many position messages. They only set a flag, and this turns the lot
  // into one save when the program is idle.
  if (bounds_changed) {
    SaveAutoBounds();
    bounds_changed = 0;
  }
  c_view* view = pages ? pages->current_view : nullptr;
  AnsiString title = "Quorvalin";
  if (view) {
    Pic* pic = c_view::get_pic(view);
    Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    title = get_pic_title(pic, true) + "  (" + (layer ? shown_text(layer->name, shown_name_bytes) : AnsiString()) +
            ") - Quorvalin";
  }
  // This part follows the application's current picture, not the view of this window.
  if (Pic* current = get_current_pic(); current && current->command_scope)
    title += "  " + brush_submode_caption(current->current_command) + " " +
             brush_submode_hint(current->current_command);
  CanvasView* canvas = view ? view->canvas_view() : nullptr;
  if (canvas && !canvas->pick_text.empty()) {
    title += ' ';
    title += shown_text(canvas->pick_text, shown_name_bytes);
  }
  // While a mode is active on the canvas, its hint replaces the whole caption built so far.
  if (canvas && canvas->ui_mode) title = canvas->ui_mode->get_hint();
  // Comparing first avoids setting the same caption over and over on every idle pass.
  if (title != Caption()) SetCaption(title);
}

// Cases that return keep the message from the base class; cases that break let it have its normal
// handling as well.
void TQuorvalinForm::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_ERASEBKGND:
      if (get_current_pic_view()) {
        // A nonzero result tells Windows the background is already erased, which avoids a flash
        // before the canvas paints over it.
        msg.Result = 1;
        return;
      }
      break;
    case WM_WINDOWPOSCHANGED: bounds_changed = 1; break;
    case WM_COPYDATA:
      // The data sent with WM_COPYDATA is valid only while this message is handled, so the paste
      // has to copy the pixels before it returns.
      if (auto* record = reinterpret_cast<const COPYDATASTRUCT*>(msg.LParam))
        paste_image_record(get_current_pic(), record->lpData, record->cbData);
      break;
    // Asks for arrow and Tab keys to arrive as ordinary keys; otherwise dialog navigation would
    // use them to move the focus.
    case WM_GETDLGCODE: msg.Result |= DLGC_WANTARROWS | DLGC_WANTTAB; return;
    case WM_SYSCOMMAND:
      if (msg.WParam == SC_MINIMIZE && canvas_in_main && window_key == 0) {
        if (Application) Application->Minimize();
        return;
      }
      break;
    case WM_MOUSEWHEEL:
      main_window_wheel(this, msg.WParam, msg.LParam);
      return;
    case WM_DROPFILES:
      // The window that received the drop becomes the current one before any of the files is
      // opened.
      set_current_main_form(this);
      main_window_drop(this, msg.WParam);
      return;
    case WT_PACKET: msg.Result = 1; return;
    case WT_PROXIMITY: main_window_proximity(msg.LParam); break;
    case config_refresh_message: return;
    case recorder_link_on_message: recorder_link_start(); break;
    case recorder_link_off_message: recorder_link_stop(); break;
    default: break;
  }
  TForm::WndProc(msg);
}

// --- the windows while no window manager keeps them ---

namespace {

// Holds plain pointers: a form is in forms while open and in hidden once retired. current is
// either null or one of forms, and the functions that change the lists keep it so.
struct main_windows {
  std::vector<TQuorvalinForm*> forms;
  std::vector<TQuorvalinForm*> hidden;
  TQuorvalinForm* current = nullptr;
  std::unique_ptr<hook_scope<decltype(idle_participants::delete_view)>> forget;
  std::unique_ptr<hook_scope<decltype(idle_participants::ui_purge)>> purge;
};

// Built on first use, so no code depends on the order in which global objects are set up.
main_windows& windows() {
  static main_windows w;
  return w;
}

void forget_main_form(TQuorvalinForm* form) {
  main_windows& w = windows();
  std::erase(w.forms, form);
  std::erase(w.hidden, form);
  // When the current window goes, the first remaining one takes its place; with none left, current
  // becomes null.
  if (w.current == form) w.current = w.forms.empty() ? nullptr : w.forms.front();
}

}  // namespace

void install_main_window_hooks() {
  main_windows& w = windows();
  // Every new window calls this, and the test makes all calls after the first do nothing, so a
  // view is not deleted twice by two copies of the hook.
  if (w.forget) return;
  w.forget = std::make_unique<hook_scope<decltype(idle_participants::delete_view)>>(
      idle_hooks().delete_view, [](c_view* view) {
        // Tabs must let go of the view before it is deleted at the end of this hook.
        for (TQuorvalinForm* form : windows().forms)
          if (form->pages) form->pages->ForgetView(view);
        // A closed view can still be the active one; nothing may reach it once it is gone.
        if (c_paint_app* app = get_app(); app && get_active_view() == view) app->set_active_view(nullptr);
        delete view;
      });
  w.purge = std::make_unique<hook_scope<decltype(idle_participants::ui_purge)>>(
      idle_hooks().ui_purge, [](int, bool&) { purge_main_windows(); });
}

// The order matters: the key is set before the menu and bounds that depend on it, and the bounds
// are loaded before Show, so the window appears at its stored place. Idle refreshes start last,
// when the window is complete.
TQuorvalinForm* create_main_form(int key) {
  auto* form = create_object<TQuorvalinForm>(Application);
  form->window_key = key;
  form->CreateMenu();
  windows().forms.push_back(form);
  if (!windows().current) windows().current = form;
  install_main_window_hooks();
  form->LoadAutoBounds();
  form->Show();
  form->RegisterIdle();
  return form;
}

int main_form_count() { return static_cast<int>(windows().forms.size()); }

TQuorvalinForm* main_form_at(int index) {
  if (index < 0 || index >= main_form_count()) return nullptr;
  return windows().forms[static_cast<size_t>(index)];
}

TQuorvalinForm* current_main_form() { return windows().current; }

// Accepts only a form in the open list. Null or a retired form is ignored, so a late activation
// cannot make a hidden window current.
void set_current_main_form(TQuorvalinForm* form) {
  for (TQuorvalinForm* f : windows().forms)
    if (f == form) windows().current = form;
}

void create_start_windows() {
  create_main_form(0);
  if (!g_doc_window_menu) create_menu_form();
}

namespace {
// Set once every picture has been asked about without a cancel, so a second confirm_save_all
// during the same quit asks nothing. It stays set until reset_save_prompts_done is called.
bool g_save_prompts_done = false;
}  // namespace

bool save_prompts_done() { return g_save_prompts_done; }
void reset_save_prompts_done() { g_save_prompts_done = false; }

// Whether closing the picture asks to save it: it has changes and a script has not switched the
// question off for it.
bool asks_to_save(Pic* pic) { return pic && pic->prompt_on_close && !pic_is_saved(pic); }

// Clears ok when closing must not go on and never sets it, so the caller starts with true and can
// chain calls.
void confirm_save(Pic* pic, bool& ok) {
  if (!asks_to_save(pic)) return;
  // The question names the file (the window's caption adds the size, which is no part of a name).
  const AnsiString name = get_pic_name(pic, true);
  const AnsiString text = g_language_english ? "Save changes to \"" + name + "\" before closing?"
                                             : name + " は更新されています。保存しますか？";
  // Starting from cancel means that anything but a clear yes or no keeps the picture open.
  int answer = IDCANCEL;
  {
    c_modal_topmost topmost;
    answer = message_box_hook(text, "Quorvalin", MB_YESNOCANCEL | MB_ICONWARNING);
  }
  if (answer == IDYES) {
    c_paint_app* app = get_app();
    // A save that fails or is called off counts as a cancel, so the changes are not lost by the
    // close that would follow.
    if (!app || !app->save_picture(pic)) ok = false;
  } else if (answer != IDNO) {
    ok = false;
  }
}

namespace {
int count_tabs_of(TQVPages* pages, CPicture* pic) {
  int n = 0;
  for (auto& tab : pages->tabs)
    if (tab->view && c_view::get_pic(tab->view) == pic) ++n;
  return n;
}
}  // namespace

// Asks only about pictures whose tabs are all in this form. With two tabs here and one in another
// window the counts are 2 and 3, so the picture stays open there and is skipped. With two here and
// none elsewhere it is 2 and 2, and it is asked about once.
void confirm_save_main_form(TQuorvalinForm* form, bool& ok) {
  if (!form || !form->pages) return;
  std::vector<Pic*> pics;
  for (auto& tab : form->pages->tabs) {
    Pic* pic = tab->view ? c_view::get_pic(tab->view) : nullptr;
    if (!pic || std::find(pics.begin(), pics.end(), pic) != pics.end()) continue;
    int everywhere = 0;
    for (TQuorvalinForm* f : windows().forms)
      if (f->pages) everywhere += count_tabs_of(f->pages, pic);
    if (count_tabs_of(form->pages, pic) == everywhere) pics.push_back(pic);
  }
  // The pictures were gathered before the first prompt, so activating tabs here does not disturb
  // the walk over them.
  for (Pic* pic : pics) {
    if (!ok) return;
    if (asks_to_save(pic))
      if (TQVTab* tab = form->FindTabOfPic(pic)) form->pages->ActivateTab(tab, false);
    confirm_save(pic, ok);
  }
}

void confirm_save_all(bool& ok) {
  if (g_save_prompts_done) return;
  c_paint_app* app = get_app();
  if (!app) return;
  // The loop ends at the first cancel. A picture without a tab in any window is still asked about;
  // there is just no tab to bring forward.
  for (int i = 0; i < app->pictures.size() && ok; ++i) {
    Pic* pic = dynamic_cast<Pic*>(app->pictures[i]);
    if (!pic) continue;
    TQVTab* tab = nullptr;
    for (TQuorvalinForm* f : windows().forms)
      if (!tab) tab = f->FindTabOfPic(pic);
    if (tab && asks_to_save(pic)) tab->pages->ActivateTab(tab, false);
    confirm_save(pic, ok);
  }
  if (ok) g_save_prompts_done = true;
}

// Asks only when this is the picture's last view, since otherwise the picture stays open in
// another one. A cancel, or a view with no tab in any open window, leaves everything as it was.
void close_view_with_prompt(c_view* view) {
  if (!view) return;
  c_paint_app* app = get_app();
  Pic* pic = c_view::get_pic(view);
  bool ok = true;
  if (app && pic) {
    int views_of_pic = 0;
    for (int i = 0; i < app->views.size(); ++i)
      if (c_view::get_pic(app->views[i]) == pic) ++views_of_pic;
    if (views_of_pic == 1) confirm_save(pic, ok);
  }
  if (!ok) return;
  TQuorvalinForm* form = nullptr;
  for (TQuorvalinForm* f : windows().forms)
    if (!form && f->FindTab(view)) form = f;
  if (!form) return;
  form->pages->CloseTab(form->FindTab(view));
  // An emptied window is retired, except window 0 when it carries the menu, which must stay for
  // the user to open something else.
  if (form->pages->tabs.empty() && (!g_doc_window_menu || form->window_key != 0)) hide_main_form(form);
  // The form pointer is not used after this, and hiding has only queued the form, so the view can
  // be closed last.
  if (app) app->close_view(view);
}

// Retires a form without destroying it, so it can be called from the form's own handlers. A form
// not in the open list is ignored, which also keeps it from being queued twice and freed twice.
void hide_main_form(TQuorvalinForm* form) {
  main_windows& w = windows();
  if (std::find(w.forms.begin(), w.forms.end(), form) == w.forms.end()) return;
  std::erase(w.forms, form);
  w.hidden.push_back(form);
  form->Hide();
  form->live = 0;
  if (w.current == form) w.current = nullptr;
}

void purge_main_windows() {
  purge_parked_controls();
  main_windows& w = windows();
  while (!w.hidden.empty()) {
    TQuorvalinForm* form = w.hidden.back();
    // Taken off the list before Free, because the form's destructor edits this same list through
    // forget_main_form.
    w.hidden.pop_back();
    form->Free();
  }
}

int hidden_main_form_count() { return static_cast<int>(windows().hidden.size()); }

void c_am_close_tab::run() {
  if (!tab) return;
  // A tab with a view goes through the save prompt and may stay open; one without a view has
  // nothing to save and closes at once.
  if (tab->view) {
    close_view_with_prompt(tab->view);
  } else if (tab->pages) {
    tab->pages->CloseTab(tab);
  }
}

void free_main_windows() {
  destroy_menu_form();
  main_windows& w = windows();
  std::vector<TQuorvalinForm*> forms;
  // Each form's destructor erases itself from w.forms, so the loop walks a swapped-out copy that
  // those erasures cannot change.
  forms.swap(w.forms);
  w.current = nullptr;
  for (TQuorvalinForm* form : forms) form->Free();
  // Also frees the windows that were retired earlier and still wait for a purge.
  purge_main_windows();
}

void destroy_main_windows() {
  // The windows go first, while the view and purge hooks are still in place. Resetting forget also
  // lets install_main_window_hooks set both up again if a window is created later.
  free_main_windows();
  main_windows& w = windows();
  w.purge.reset();
  w.forget.reset();
}

}  // namespace paint
