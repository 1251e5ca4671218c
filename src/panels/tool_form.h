#pragma once
// The floating tool windows: small stay-on-top windows that hold panels, either one predefined
// panel (colour, layer, brush, brush set, layer view, navigator, tool option, panel 1, panel 2)
// or a page control built from a panels text ("layer color brush1"), one page per keyword found
// in it, always in the keyword order.
//
// A window remembers its bounds, closed state, fold state and active page under its key in the
// layout file: InitLayout places it once after it is built (a window without keys starts hidden
// at its builder's size), SaveLayoutTo writes the keys (the working layout at destruction, a
// layout slot on demand) and LoadLayoutFrom applies a slot's. Bounds read from a file are moved,
// and shrunk where they must be, into the screen's work area (the file keeps them until it is
// written again); a window the file gives no place stands where the window system puts a new one.
//
// The window owns its panel objects and frees them before the form; the panel controls are its
// children. Closing hides the window and sets `closed`; it is destroyed only at shutdown. Folding
// to a strip at the top screen edge is the application's idle work (update_auto_fold): while
// folded, fold_bounds holds the width, height and top the window returns to.
//
// Keys: the form answers WM_GETDLGCODE with DLGC_WANTARROWS | DLGC_WANTTAB, so Tab and the arrows
// reach the key routers (route_key_down / route_key_up) instead of moving the focus.

#include <memory>

#include "platform/gui/forms.h"

class TPageControl;
class TTabSheet;
class TQVUIObject;
class TLayerCtrl1Object;
class TChannelCtrl1Object;
class TColorCtrl1Object;
class TNaviPanelObject;
class TKeyCtrlObject;
class TTextCtrlObject;
class TRulerCtrlObject;
class TPageCtrlObject;
class TBrushBitmapCtrl2;
class TTextureCtrl2;

namespace paint {
class c_config_file;
class TQVPanel;
class TSimplePanel1;
}  // namespace paint

class TBrushCtrl1Object;
class TBrushCtrl2Object;

class TToolForm : public TForm {
 public:
  explicit TToolForm(TComponent* owner);
  ~TToolForm() override;

  // The panel object of a single-panel window (null otherwise; not a second owner).
  TQVUIObject* main_object = nullptr;
  unsigned char closed = 0;
  int custom_index = -1;
  paint::TSimplePanel1* simple_panel = nullptr;  // child
  paint::TQVPanel* column = nullptr;             // child
  int column_index = 100;
  // The panel objects the window owns.
  std::unique_ptr<TLayerCtrl1Object> layer_object;
  std::unique_ptr<TChannelCtrl1Object> channel_object;
  std::unique_ptr<TColorCtrl1Object> color_object;
  std::unique_ptr<TNaviPanelObject> navi_object;
  std::unique_ptr<TKeyCtrlObject> key_object;
  std::unique_ptr<TTextCtrlObject> text_object;
  std::unique_ptr<TRulerCtrlObject> ruler_object;
  std::unique_ptr<TPageCtrlObject> page_object;
  // The brush and brush-set pages: the brush parameter panel and the brush list panel.
  std::unique_ptr<TBrushCtrl1Object> brush_object;
  std::unique_ptr<TBrushCtrl2Object> brush_list_object;
  // The navigator's view of the picture, and the layer view of the layer-view window (children).
  TControl* navi_ctrl = nullptr;
  TControl* layer_view_ctrl = nullptr;
  TTextureCtrl2* texture_ctrl = nullptr;       // child
  TBrushBitmapCtrl2* bitmap_ctrl = nullptr;    // child
  TPageControl* page_control = nullptr;        // child
  // The page that hosts the current tool's option panel; null when the window has none.
  TWinControl* tool_option_sheet = nullptr;
  TTabSheet* text_sheet = nullptr;
  AnsiString key;
  AnsiString panels;
  unsigned char auto_fold = 1;
  unsigned char fold = 0;
  // The layer-view window with this set is freed by the idle pass once it is hidden.
  unsigned char release = 0;
  struct {
    int left = 0, top = 0, width = 0, height = 0;
  } fold_bounds;

  static constexpr int kKeep = 0x7FFFFFFF;

  void FormCreate();
  void FormClose(TCloseAction& action);
  void FormResize();
  void WndProc(TMessage& msg) override;

  void InitLayout(const AnsiString& key, int left = kKeep, int top = kKeep, int width = -1, int height = -1);
  void SaveLayout();
  void SaveLayoutTo(paint::c_config_file* file);
  void LoadLayoutFrom(paint::c_config_file* file);
  void OnPageChange(TObject* sender);
  void OnAppMessage(const AnsiString& name, void* data);

  // A panel asks for this client height: the window takes it, moved up and cut where the screen's
  // work area ends (the brush panel's scroll pane then scrolls what is cut); a folded window keeps
  // its strip and returns to the new height when it unfolds.
  void TakeClientHeight(int height);
  // The folded window's strip: at the top screen edge, at most 135 wide, showing 10 pixels of the
  // client area under the frame's top (the frame of this platform has no invisible border above
  // the screen's edge to hide, so the strip starts at 0).
  void SetFoldedBounds();

  // The caption of the active page, empty when there is none.
  AnsiString active_page_caption() const;
  // Adds a page with that caption to the page control and returns it.
  TTabSheet* add_page(const AnsiString& caption);

 protected:
  // Bounds fitted to the screen before the window manager's frame was known (every window shown
  // at start-up) are fitted again by the frame it draws.
  void window_system_frame_changed(TFormBorderStyle style) override;

 private:
  void select_page_named(const AnsiString& caption);
  void load_panel_keys(paint::c_config_file* file);
  void save_panel_keys(paint::c_config_file* file);
};

namespace paint {

TToolForm* create_tool_form(const AnsiString& key, const AnsiString& panels);
TToolForm* create_panel1_form();
TToolForm* create_panel2_form();
TToolForm* create_color_form();
TToolForm* create_layer_form();
TToolForm* create_brush_form();
TToolForm* create_brush_set_form();
TToolForm* create_layer_view_form();
TToolForm* create_navi_form();
TToolForm* create_tool_option_form();
TToolForm* new_tool_form();
bool is_tool_form_visible(TToolForm* form);

// --- the application's tool windows ------------------------------------------------------------
//
// The windows of the window commands, by command id: 0x8D01 brush, 0x8D02 layer, 0x8D03 colour,
// 0x8D04 navigator, 0x8D07 brush set, 0x8D08 tool option, 0x8D11-0x8D14 custom1-4, 0x8D1B panel 1,
// 0x8D1C panel 2, 0x8D28 layer view. The layout key of a command's window (empty for other ids).
AnsiString tool_window_key(int command_id);
// The application's tool window with that key; null when it does not exist.
TToolForm* find_tool_form(const AnsiString& key);
// The predefined window with that key, made and appended to the application's tool windows when it
// does not exist yet (null for any other key or without an application).
TToolForm* open_tool_form(const AnsiString& key);
// Start-up: opens the brush, layer, colour, navigator, panel-1, panel-2 and layer-view windows, in
// that order, each only when its ".closed" in the file is 0.
void open_default_tool_forms(c_config_file* file);
// The window of a window command exists.
bool tool_window_exists(int command_id);
// Makes the window when it is a predefined one that does not exist yet, then toggles it: a hidden
// window is shown (closed cleared, focused), a shown one hidden (closed set).
void toggle_tool_window(int command_id);
// Tab: hides every tool window and the UI manager's auto-hidden parts, or shows again those not
// closed one by one; only while a main window exists.
void toggle_hide_all_tool_windows();
bool tool_windows_hidden();

// The tool windows' part of a layout slot (in the slot order: after every tool window come the
// tool box, the UI manager and the key settings window). Loading opens the predefined windows
// whose ".closed" is 0, replaces a custom window whose stored panels text differs (the old one is
// hidden and freed at shutdown), then applies every window's keys.
void save_tool_forms_layout(c_config_file* file);
void load_tool_forms_layout(c_config_file* file);
// Custom slot index (0 to 4) gets a window of the panels text: its old window, if any, leaves the
// list with its placement saved and is hidden (freed with the replaced ones); an empty text only
// clears the slot. The new window is shown.
void replace_custom_tool_form(int index, const AnsiString& text);
// Frees the custom windows that layout slots replaced (at shutdown, after the windows' keys).
void free_retired_tool_forms();
// The idle work of the tool windows' panels (the layer, channel and navigator panels).
void idle_tool_form_panels(int& budget, bool& done);

}  // namespace paint
