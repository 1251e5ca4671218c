#pragma once
// The one application object, built as a chain in which each level adds one group of services:
// CApp (notices, listeners, folders), CQVApp (open pictures, idle registries), c_app0 (views,
// lists, tool-window notices), c_app1 (message queue) and c_paint_app (object registries, icons).
//
// Protocol: while a c_paint_app exists it is the application (get_app) and the lower libraries'
// hooks (object registries, current picture and view, colours, brush mode, message boxes, app
// listeners, tool and command services, zoom steps, shortcut table, view blits) answer through
// it; its destruction puts every hook back. The views' own services (view/doc_view.h,
// view/view_services.h) call the application object directly and need no installing. Lists are read by init_base and written by the
// c_app0 destructor. The application owns the open pictures and views and both waiting lists;
// it only refers to listeners, idle handlers and controls.

#include <cstdint>
#include <map>
#include <memory>

#include "app/app_lists.h"
#include "app/app_resource.h"
#include "app/key_cmd.h"
#include "document/pic_listener.h"
#include "files/file_ui_hooks.h"
#include "files/psd_form.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/hook.h"

class c_dc;
class TNaviCtrl;
class TToolForm;
class TWinControl;
class TSubViewCtrl;

namespace sgui {
class TWinControl2;
class TGraphicControl2;
}  // namespace sgui

namespace paint {

class CPicture;
class CLayer;
class Pic;
class PicView;
class c_pic_view;
class CanvasView;
class ColorMgr;
class c_config;
class c_config_file;
class c_app_impl;
class c_idle_handler;
class c_navi_ui;
class c_view;
class c_pic_view;
class c_layer_menu_popup;
class Layer;
class Filter;
class c_note;
class c_new_form;
class c_tone_curve_form;
class c_select_expand_form;
class c_layer_option_form;
class c_channel_option_form;
class c_brush_set_form;
class c_custom_brush_form;
class ClipObject;
class TModalForm;
struct app_hooks;

// The file progress window: a 330 x 100 tool window with the label and the bar, shown from
// creation to destruction (progress_window.cpp).
std::unique_ptr<i_progress_window> make_app_progress_window();

// A deferred application message: run, then deleted, at the start of the next idle pass.
class c_app_message {
 public:
  virtual ~c_app_message() = default;
  virtual void run() {}
};

class CApp {
 public:
  CApp();
  virtual ~CApp();
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  // A memory device context for drawing off screen; the caller deletes it (DeleteDC).
  static c_dc* CreateMemoryDC();

  // A named notice to the tool windows; nobody hears it at this level.
  virtual void Broadcast(const AnsiString& /*name*/, void* /*data*/, int /*value*/) {}

  AnsiString texture_folder = "/";
  AnsiString bitmap_folder = "/";
  ptrvector<AppListener> app_listeners;  // not owned
};

class CQVApp : public CApp {
 public:
  CQVApp() = default;
  ~CQVApp() override;

  ptrvector<CPicture> pictures;       // owned
  ptrvector<CPicture> dead_pictures;  // owned; emptied by the idle pass
  ptrvector<c_idle_handler> idle_handlers;             // not owned
  ptrvector<sgui::TWinControl2> idle_win_controls;      // not owned
  ptrvector<sgui::TGraphicControl2> idle_graphic_controls;  // not owned
  ptrvector<c_navi_ui> navi_uis;                        // not owned
  ptrvector<TNaviCtrl> navi_ctrls;                      // not owned
  ptrvector<TSubViewCtrl> sub_view_ctrls;               // not owned
};

class c_app0 : public CQVApp {
 public:
  c_app0();
  // Plays the exit sound to its end, deletes the settings store it made, writes the recent files.
  ~c_app0() override;

  virtual void set_cursor(short id) { cursor_id = id; }
  virtual void update_auto_fold() {}
  // Keeping tool windows on top has no effect on this platform.
  virtual void set_topmost(bool /*flag*/) {}
  // Makes the view the active one and tells the application listeners.
  virtual void set_active_view(c_view* view);
  // A view's zoom, angle, mirrors, centre or size changed: its linked companion view is brought
  // in step while it still exists, else forgotten.
  virtual void view_changed(c_pic_view* view);
  void Broadcast(const AnsiString& name, void* data, int value) override;

  // Creates config/, reads the lists, creates and loads the settings store when there is none,
  // plays the start-up sound.
  void init_base();
  void add_recent_file(const AnsiString& path);
  void notify_tool_option(int tool, int option);

  // Documents (documents.cpp). open_file reads a picture by its extension, or returns the open
  // picture of that file; new_picture makes an empty canvas with one layer (null for a side
  // outside 1..30000); save_file writes by extension, the layered formats through a temporary
  // file. Each picture that comes into being joins the open pictures and is shown.
  Pic* open_file(const AnsiString& path);
  // open_file as the user asks for it (open dialog, recent files, dropped files, command line):
  // a picture that is open already is brought forward; null after a message that names the file
  // and says why nothing opened.
  Pic* open_document(const AnsiString& path);
  Pic* find_open_picture(const AnsiString& path);
  Pic* new_picture(int width, int height, double resolution, const AnsiString& name);
  // On failure save_error says why (without the file's name); "" after a success.
  bool save_file(Pic* pic, const AnsiString& path);
  AnsiString save_error;
  // A new view of the picture, made active.
  virtual void show_picture(Pic* /*pic*/) {}
  // Makes a view of the open picture the active one, with its tab and window in front.
  virtual void bring_forward(Pic* /*pic*/) {}

  // Active view and views (active_view.cpp). The cursor rule gives a view the no-entry cursor
  // over a hidden layer the tool would paint on.
  void apply_view_cursor(c_view* view);
  // The fill command: one undo step on the active view's picture while its layer is visible.
  void fill_selection(Pic* pic);
  // Crops the canvas to the selection's bounds; nothing for a full or empty selection.
  void trim_canvas_to_selection(Pic* pic);

  // The application's listener, registered with the colour manager; the brush engine takes the
  // drawing colour at once.
  void create_app_impl();

  // Keys handed on by the windows (key_commands.cpp): the held-key state and cursor, then the
  // key-command records, then the shortcut table. Shift state bits: 1 Shift, 2 Alt, 4 Ctrl.
  void key_down(int key, int shift);
  void key_up(int key, int shift);
  // Applies the record of the key; true when there was one. Restores a temporary record's changes
  // unless its press came within 300 ms of the previous one; true when a record was active.
  bool key_cmd_press(int key);
  bool key_cmd_release();
  // Default records, then "config/key2.dat" when it exists (a damaged file is reported and what
  // was read kept). Saving writes the tables through safe saving (a failure is reported and
  // shutdown goes on) and deletes every record.
  void create_key_tables();
  void save_key_tables();
  void delete_key_table();

  std::unique_ptr<TStringList> zoom_steps;
  std::unique_ptr<TStringList> recent_files;
  std::unique_ptr<TStringList> brush_sizes;
  // The document views, most recently activated last, and those waiting for the idle pass to
  // delete them; the document view's code deletes them.
  ptrvector<c_view> views;
  ptrvector<c_view> dead_views;
  short cursor_id = 0;
  int view_change_count = 0;  // view changes told so far
  int untitled_counter = 0;
  // Set by the note book while it is open: recent files are left alone.
  bool note_book_mode = false;
  std::unique_ptr<c_app_impl> app_impl;
  key_cmd_tables key_tables;  // owned
  key_cmd_press_state key_press;
  // The selection edge's phase, moved on by the 200 ms timer; each picture's auto-save clock.
  int select_phase = 0;
  std::map<const CPicture*, uint32_t> auto_save_clocks;

 private:
  std::unique_ptr<c_config> own_config_;
};

class c_app1 : public c_app0 {
 public:
  c_app1();
  ~c_app1() override;

  // File dialogs and saving (file_dialogs.cpp). Each returns whether it did what it was asked;
  // a failed save or export tells the user the file and the reason, a cancelled dialog changes
  // nothing. The plain save of a picture whose file would merge its layers (PNG, BMP, JPEG) asks
  // first: save as PSD, save flattened, or cancel.
  void set_file_filters();
  bool open_file_dialog();
  bool save_picture(Pic* pic);
  bool save_picture_as(Pic* pic);
  // Save as, the dialog proposing the given name (its extension stripped, "psd" by default). A
  // path that is the file of another open picture is refused with a message naming it.
  bool save_picture_as(Pic* pic, const AnsiString& proposed_name);
  bool export_layer_png(Pic* pic, Layer* layer);
  bool export_vector_layer(Pic* pic, Layer* layer);
  // A new pen-stroke layer above the current one with the chosen file's strokes; a file that
  // cannot be read leaves the picture and its history as they were.
  void import_vector_layer(Pic* pic);
  // The flattened picture at the size the save-for-web dialog chose, to the JPEG or PNG file its
  // dialog names; nothing is remembered in the picture. A failed write tells the user.
  bool save_for_web(Pic* pic);
  // A new unsaved picture of the given size with a copy of every layer, named "<name>のコピー<ext>"
  // in the same folder and shown in a new view; null without a picture.
  Pic* duplicate_picture(Pic* pic, int width, int height);
  // The document save dialog as the file writers ask for it: the chosen path, or "".
  AnsiString run_document_save_dialog(const AnsiString& proposed_name);

  // The documents' dialogs share the folder of "file_dialog"; "file_dialog2" serves layer
  // images, "file_dialog3" pen-stroke files.
  std::unique_ptr<c_qv_save_dialog> save_dialog = std::make_unique<c_qv_save_dialog>("file_dialog");
  std::unique_ptr<c_qv_open_dialog> open_dialog = std::make_unique<c_qv_open_dialog>("file_dialog");
  std::unique_ptr<c_qv_save_dialog> save_dialog2 = std::make_unique<c_qv_save_dialog>("file_dialog2");
  std::unique_ptr<c_qv_save_dialog> save_dialog3 = std::make_unique<c_qv_save_dialog>("file_dialog3");
  std::unique_ptr<c_qv_open_dialog> open_dialog3 = std::make_unique<c_qv_open_dialog>("file_dialog3");
  // Moves the view to the views waiting for deletion, and its picture to the pictures waiting
  // for deletion when no other view shows it; views mirroring it lose their link.
  void close_view(c_view* view);

  ptrvector<c_app_message> app_messages;  // owned; queued messages are not run at shutdown

  // The clipboard and the canvas size (clipboard_commands.cpp). Copies and cuts replace the
  // clip object and put the selected pixels on the clipboard as a DIB (24 bits composited over
  // white, or 32 bits with alpha); a paste while this program's copy is still on the clipboard
  // takes the clip object with its exact pixels, otherwise the clipboard's DIB through the
  // platform's checked reader. Each does nothing without a picture.
  void copy_to_clipboard(Pic* pic);
  void copy_to_clipboard_alpha(Pic* pic);
  void cut_to_clipboard(Pic* pic);
  bool render_clip_dib24();
  bool render_clip_dib32();
  // The new layer, or null when nothing was pasted.
  Layer* paste_clipboard(Pic* pic, bool keep_alpha);
  void canvas_size_dialog(Pic* pic);
  std::unique_ptr<ClipObject> clip_object;

 private:
  // The file readers' and writers' windows while the application lives: the progress window, and
  // the document save dialog (the message boxes are the lower hooks').
  hook_scope<decltype(make_progress_window)> progress_window_hook_{make_progress_window, make_app_progress_window};
  hook_scope<decltype(document_save_dialog)> save_dialog_hook_{
      document_save_dialog, [this](const AnsiString& name) { return run_document_save_dialog(name); }};
};

// One registry record: the object and whether it has been destroyed.
template <typename T>
struct t_registry_entry {
  T* object = nullptr;
  int32_t dead = 0;
};
using a_pic = t_registry_entry<CPicture>;
using a_layer = t_registry_entry<CLayer>;
using a_canvas = t_registry_entry<CanvasView>;

struct c_app_parts;
struct c_app_parts_deleter {
  void operator()(c_app_parts* parts) const;
};

class c_paint_app : public c_app1 {
 public:
  c_paint_app();
  ~c_paint_app() override;

  // Records are never removed or reused, so an index names one object for the whole run; the
  // script interface uses the indexes as handles.
  ptrvector<a_pic> pic_records;        // owned
  ptrvector<a_layer> layer_records;    // owned
  ptrvector<a_canvas> canvas_records;  // owned
  c_app_resource resource;
  // The layer list's folder bitmaps loaded at start-up (open or closed); null before start-up or
  // when the file is missing.
  c_dib24* folder_bitmap(bool open) const;

  // Active view and tool selection (active_view.cpp; the cursor rule in app_cursors.cpp).
  void set_cursor(short id) override;
  void show_picture(Pic* pic) override;
  void bring_forward(Pic* pic) override;
  void select_tool(unsigned short tool);
  // Puts the tool's option panel into the tool-option host, taking the previous one out.
  void place_tool_option_panel(unsigned short tool);
  void ShowLayerPopup(const ptrvector<Layer>& layers, int x, int y);
  std::unique_ptr<c_layer_menu_popup> layer_popup;
  // The free-transform window over the picture's document window, committed when it closes
  // (transform_app.cpp).
  void free_transform(Pic* pic);
  TModalForm* running_modal = nullptr;  // the free-transform window while it is open
  // One idle pass and the 200 ms tick (idle_loop.cpp).
  void idle(bool& done);
  void on_timer();

  // Start-up and the parts of shutdown that undo it (startup.cpp); the destructor runs shutdown
  // first, which does nothing for an application that was never started.
  virtual void init();
  void create_managers();
  void delete_managers();
  void create_tool_forms();
  void destroy_tool_forms();
  void shutdown();

  // The application's commands (app_commands.cpp). Those with a dialog do nothing unless it
  // answers OK; each does nothing without the picture (and layer) it works on.
  void new_canvas_dialog();
  // A picture of the quick-new size (g_preset_size), which the preset-size items set first.
  void quick_new_canvas();
  void options_dialog();
  void tone_curve_filter();
  void hsv_filter();
  void expand_selection_dialog();
  void contract_selection_dialog();
  // Folds a visible tool window whose top touches the screen's top edge when the pointer leaves
  // it (left button up), and unfolds it when the pointer touches the top row over it; only while
  // the application is active.
  void update_auto_fold() override;
  // Where the current tool's option panel goes: the tool-option page of the first tool window
  // that has one, else the tool-option window (null while neither exists).
  TWinControl* tool_option_host();

  // The tool box, made first of the tool windows and freed last (tool_windows.cpp).
  void create_tool_box();
  void destroy_tool_box();
  // The tool windows as a group (tool_windows.cpp). get_tool_form is the window a window command
  // toggles: the tool window of the command's key, null while none exists. A toggle shows a
  // hidden window (clearing its closed flag, focusing it) or hides a visible one (setting the
  // flag); nothing for null. Showing all brings back the windows whose closed flag is clear, the
  // tool box, the menu-bar window and the document windows' auto-hidden parts; hiding all hides
  // the same. toggle_hide_all alternates the two while a document window is current.
  TToolForm* get_tool_form(int command_id) const;
  void toggle_tool_form(TToolForm* form);
  void toggle_all_tool_forms();
  void show_tool_forms();
  void hide_tool_forms();
  void toggle_hide_all();
  bool tool_forms_hidden = false;
  // Window > custom window: the custom-window dialog's panels for the window it names, which
  // replace that custom window (an empty list removes it).
  void create_custom_window_dialog();

  // Layout slots 1 to 4 (layout_slots.cpp): "<data root>/config/layout<N>.cfg", held in memory
  // from their first save or load for the rest of the run. Saving writes every tool window's
  // placement, the tool box, the document windows and the key window into the slot and the slot
  // to its file; loading applies them from the slot, reading the file only when the slot holds
  // nothing yet. A file that cannot be read is reported and leaves the slot empty and the windows
  // as they were.
  static AnsiString layout_slot_path(int n);
  void save_layout_slot(int n);
  void load_layout_slot(int n);
  std::unique_ptr<c_config_file> layout_slots[4];

  // The floating tool windows in their order, and the tool-option window among them (not owned:
  // their builders own them).
  ptrvector<TToolForm> tool_forms;
  TToolForm* tool_option_form = nullptr;
  // The dialog wrappers that live for the whole run (the new-canvas name persists between uses).
  std::unique_ptr<c_new_form> new_form;
  std::unique_ptr<c_tone_curve_form> tone_curve_form;
  std::unique_ptr<c_select_expand_form> select_expand_form;
  std::unique_ptr<c_layer_option_form> layer_option_form;
  std::unique_ptr<c_channel_option_form> channel_option_form;
  std::unique_ptr<c_brush_set_form> brush_set_form;
  std::unique_ptr<c_custom_brush_form> custom_brush_form;
  // The filter a filter dialog previews while it runs; the idle pass advances it.
  Filter* active_filter = nullptr;

  // The note book (note_book.cpp): only in a build with note-book mode on, which this is not
  // (note_book_mode_built). open_note_book leaves the open book on its active page and opens the
  // named one at the page (-1: its stored active page); go_to_page saves the page being left
  // when it changed (staying on it when that fails) and shows the new one.
  void open_note_book(const AnsiString& name, int page);
  void go_to_page(int page);
  void note_prev_page();
  void note_next_page();
  std::unique_ptr<c_note> note;

 private:
  std::unique_ptr<c_app_parts, c_app_parts_deleter> parts_;
  std::unique_ptr<app_hooks> hooks_;
};

// The application object; null before it is created and after it is deleted.
c_paint_app* get_app();

// The registry hooks of the canvas view: the index of its record (-1 without an application),
// and marking that record dead.
int register_canvas_view(CanvasView* view);
void mark_canvas_view_dead(int index);

// Accessors over the active view; null without one (get_current_pic is the document's, through
// the current-view hook).
c_view* get_active_view();
CPicture* get_active_view_pic();
CPicture* get_current_cpicture();
CLayer* get_active_layer(CPicture* pic);

// How the application reaches into a view (view_picture, view_canvas, new_document_view,
// set_view_cursor) is declared with the document view (view/doc_view.h).

// Queues a message run (and deleted) at the start of the next idle pass; deleted at once
// without an application.
void post_app_message(c_app_message* message);
void set_app_topmost(bool flag);

// The platform message box with "Quorvalin" as caption; true when the answer is not 0.
bool app_message_box(const AnsiString& text, unsigned int flags);
// "ファイルの保存に失敗しました" (in every language) with the error icon.
void save_failed_message();
// The error box of an open or save the user asked for: the file and the reason, in the user's
// language ("Cannot save "<path>": <reason>.").
void open_failed_message(const AnsiString& path, const AnsiString& reason);
void save_failed_message(const AnsiString& path, const AnsiString& reason);

}  // namespace paint
