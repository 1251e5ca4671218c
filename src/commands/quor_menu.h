#pragma once
// The application's main menu, one object per window that shows a menu.
//
// Every item carries its command id in its Tag and clicks through ItemClick, which runs the
// command. A list refreshes its children as it is about to open: the platform calls the OnClick
// of the list's own item first, which is ItemClick or, for the File, Layer, Select, View, Window,
// Script and α titles, an opening handler that sets its own ticks and then calls ItemClick. For
// each child ItemClick sets the enabled state from the dispatcher, the brush ticks and the
// shortcut text of the command table's first combination.
//
// Ownership: the items belong to the platform menu and go with it; the object owns only its
// script-submenu records. The items' handlers call back into the object, so its window keeps it
// until the menu is gone or no longer shown. Item pointers of menus a reduced tree leaves out stay null, and every
// handler skips null items. The tree is fixed once built, except the Script menu's entries (added
// at its first opening with a script host) and the recent-file slots' captions and visibility.

#include <memory>
#include <vector>

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"
#include "platform/gui/component.h"
#include "platform/hook.h"

class TMenuItem;
class TMainMenu;
class TCustomForm;

namespace paint {

struct menu_entry;

class TQuorMenu : public TObject {
 public:
  // One script submenu: its full path ending in "/" ("tools/", "tools/colour/") and its item.
  struct c_script_menu {
    AnsiString path;
    TMenuItem* item = nullptr;  // the menu's, not the record's
  };

  TQuorMenu() = default;
  ~TQuorMenu() override;
  TQuorMenu(const TQuorMenu&) = delete;
  TQuorMenu& operator=(const TQuorMenu&) = delete;

  // Adds the whole tree to the main menu's items, walking the menu description
  // (main_menu_items.h); the reduced tree has no Window, Script, Brush or α menu.
  void Build(TCustomForm* form, TMainMenu* menu, bool reduced);
  // A new main menu owned by the form, built and shown in its menu bar.
  TMainMenu* Build(TCustomForm* form, bool reduced);

  TMenuItem* AddItem(TMenuItem* parent, const AnsiString& caption, int id);
  // The English caption with the language flag set, else the Japanese one.
  TMenuItem* AddItem2(TMenuItem* parent, const AnsiString& japanese, const AnsiString& english, int id);
  TMenuItem* AddSeparator(TMenuItem* parent);
  void SetCommand(TMenuItem* item, int id);
  void ItemClick(TObject* sender);

  void OnFileMenu(TObject* sender);
  void OnLayerMenu(TObject* sender);
  void OnSelectMenu(TObject* sender);
  void OnViewMenu(TObject* sender);
  void OnWindowMenu(TObject* sender);
  void OnScriptMenu(TObject* sender);
  void OnAlphaMenu(TObject* sender);

  void AddScriptItem(const AnsiString& caption, int id);
  c_script_menu* FindScriptSubmenu(const AnsiString& path);

  unsigned char script_menu_built = 0;
  TMenuItem* script_menu = nullptr;
  TMenuItem* file_menu = nullptr;
  TMenuItem* size_parent = nullptr;
  ptrvector<TMenuItem> recent_items;  // not owned, in menu order
  TMenuItem* recent_separator = nullptr;  // below the slots
  TMenuItem* exit_item = nullptr;
  TMenuItem* edit_menu = nullptr;
  TMenuItem* image_menu = nullptr;
  TMenuItem* layer_menu = nullptr;
  TMenuItem* edit_mask_item = nullptr;
  TMenuItem* show_active_layer_item = nullptr;
  TMenuItem* select_menu = nullptr;
  TMenuItem* show_select_item = nullptr;
  TMenuItem* view_menu = nullptr;
  TMenuItem* mirror_item = nullptr;
  TMenuItem* mirror_vert_item = nullptr;
  TMenuItem* antialias_item = nullptr;
  TMenuItem* hq_a_item = nullptr;
  TMenuItem* hq_b_item = nullptr;
  TMenuItem* ruler_item = nullptr;
  TMenuItem* window_menu = nullptr;
  TMenuItem* load_layout_item = nullptr;
  TMenuItem* help_menu = nullptr;
  TMenuItem* brush_menu = nullptr;
  TMenuItem* alpha_menu = nullptr;
  TMenuItem* no_simd_item = nullptr;
  TMenuItem* sse2_item = nullptr;
  TMenuItem* stamp_item = nullptr;
  TMenuItem* multi_touch_item = nullptr;
  TMenuItem* line_eraser_item = nullptr;
  TMenuItem* color_link_item = nullptr;
  TMenuItem* link_h_item = nullptr;
  TMenuItem* link_s_item = nullptr;
  TMenuItem* link_v_item = nullptr;
  TMenuItem* auto_save_items[5] = {};  // none, 5, 10, 15, 20 minutes
  ptrvector<c_script_menu> script_menus;  // owned
  TCustomForm* form = nullptr;

 private:
  // Builds one entry of the menu description below parent; returns the item that later
  // entries one level deeper go into (null for the entries that make several items).
  TMenuItem* add_entry(TMenuItem* parent, const menu_entry& entry);
  // Sets the tick of every item below the list that the menu description gives a tick.
  void tick_items(TObject* list);
  void refresh_recent_files();
  void open_recent_file(TMenuItem* item);
  void new_picture_of_size(TMenuItem* item);
};

// Ticks the Brush menu's option items from the current brush; other items are left alone.
void update_brush_menu_checks(TMenuItem* item);

// A recent file's caption: the path, or "/.../" + its file name for a path of more than 50
// characters, with "&" doubled so that the menu shows it instead of an accelerator.
AnsiString recent_file_caption(const AnsiString& path);

// The number of recent-file slots a menu built now gets (setting "r010253", 0 to 20).
int recent_file_slot_count();

// What the Window menu's ticks read of the tool windows; the UI manager installs the real ones.
// Until then no tool window exists and the tool box shows no colour strip. Panel 1's parts are
// read from the application-wide simple panel (widgets/simple_panel.h); without one the answer
// is -1, which leaves the tick as it is.
extern hook<bool(int id)> tool_window_visible;
extern hook<bool()> toolbox_shows_color_strip;
extern hook<int(int id)> panel1_shows_part;

}  // namespace paint
