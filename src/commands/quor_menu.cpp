/*
 * Turns the flat menu description table into a tree of platform menu items and answers their
 * clicks. Build walks the table once, and add_entry makes the item or items of a row and stores
 * the pointers the handlers use later. Opening a list and choosing an item both arrive as a click:
 * except for the Script menu, an opening handler refreshes its ticks or captions and then hands
 * over to ItemClick, which updates the children and acts on the item's Tag. Recent files and
 * picture sizes share one Tag per group, so a slot is told by its position in recent_items and a
 * size by its caption.
 */
#include "commands/quor_menu.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/startup.h"
#include "app/tool_box.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/cmd_info_list.h"
#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "commands/command_table.h"
#include "commands/main_menu_items.h"
#include "commands/preset_sizes.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/tool_form.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "widgets/simple_panel.h"

namespace paint {

// The form is looked up at the time of the call, so a window that has not been made counts as
// hidden.
hook<bool(int)> tool_window_visible([](int id) {
  c_paint_app* app = get_app();
  TToolForm* form = app ? app->get_tool_form(id) : nullptr;
  return form && form->Visible();
});
hook<bool()> toolbox_shows_color_strip([] {
  TToolBoxForm* box = get_tool_box();
  return box && box->IsColorStripVisible();
});
hook<int(int)> panel1_shows_part([](int id) {
  if (!app_simple_panel()) return -1;
  return simple_panel_part_visible(id) ? 1 : 0;
});

namespace {

constexpr int max_recent_slots = 20;
// An entry of depth d writes parents[d + 1] in Build, and that array has max_menu_depth + 1
// places. Depths 0 to 2 fit; a deeper level in the description needs a larger value here.
constexpr int max_menu_depth = 3;

// The slot count of the last menu built; a settings file without the key keeps it.
int g_recent_slots = 10;

// Puts the key code in the low byte and adds a flag per modifier: Ctrl with S gives scCtrl | 'S'.
// The mask keeps higher bits of the key out of the modifier flags.
TShortCut shortcut_of(const c_key_combo& combo) {
  TShortCut sc = static_cast<TShortCut>(combo.key & 0xFF);
  if (combo.shift) sc |= scShift;
  if (combo.ctrl) sc |= scCtrl;
  if (combo.alt) sc |= scAlt;
  return sc;
}

// The host form keeps the paths the slots show, for the parts of the program that read them there.
TStringList* host_recent_paths() {
  TMainForm* host = get_main_form();
  return host ? host->recent_paths.get() : nullptr;
}

}  // namespace

int recent_file_slot_count() {
  try {
    g_recent_slots = config_read_int(get_main_config(), "r010253", g_recent_slots);
  } catch (...) {
    // A damaged value keeps the count in use.
  }
  // The stored count is clamped, not just the result, so a later fallback starts in range: after a
  // setting of 100000 the count in use is 20.
  g_recent_slots = std::clamp(g_recent_slots, 0, max_recent_slots);
  return g_recent_slots;
}

AnsiString recent_file_caption(const AnsiString& path) {
  // Paths are UTF-8: their length is counted in characters, so a name in Japanese is not cut
  // sooner than one in English.
  auto characters = [](const AnsiString& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them
    // alone. The other bytes start a character: "絵" has three bytes and counts once.
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  AnsiString shown = path;
  if (characters(path) > 50) {
    const size_t slash = path.find_last_of('/');
    const AnsiString name = slash == AnsiString::npos ? path : AnsiString(path.substr(slash + 1));
    const AnsiString shortened = "/.../" + name;
    // The prefix may save nothing: "/a/b/" and "/.../" both have five characters, so a long name
    // in such a folder keeps its real path. The same test rejects the prefix for a path without a
    // slash.
    if (characters(shortened) < characters(path)) shown = shortened;
  }
  AnsiString caption;
  for (char c : shown) {
    caption += c;
    if (c == '&') caption += '&';
  }
  return caption;
}

// Without a current brush the parameters read as 0, which clears the ticks. The correction levels
// are compared for equality, so a level of 5 ticks medium alone and a level of 3 ticks none of the
// three.
void update_brush_menu_checks(TMenuItem* item) {
  if (!item) return;
  const c_brush* brush = get_cur_brush();
  auto param = [brush](int id) { return brush ? brush->slots[id].d : 0.0; };
  switch (item->Tag) {
    case cmd_correction_low: item->SetChecked(param(bp_correct_level) == 1); break;
    case cmd_correction_medium: item->SetChecked(param(bp_correct_level) == 5); break;
    case cmd_correction_high: item->SetChecked(param(bp_correct_level) == 10); break;
    case cmd_brush_pressure_jitter: item->SetChecked(param(bp_prs_jitter) != 0); break;
    case cmd_brush_pressure_lattice: item->SetChecked(param(bp_prs_lattice) != 0); break;
    case cmd_brush_pressure_supplement: item->SetChecked(param(bp_prs_supplement) != 0); break;
    case cmd_brush_pressure_spacing: item->SetChecked(param(bp_prs_spacing) != 0); break;
    case cmd_brush_layer_opacity_jitter: item->SetChecked(param(bp_layer_opacity_jitter) != 0); break;
    default: break;
  }
}

TQuorMenu::~TQuorMenu() {
  for (c_script_menu* record : script_menus) delete record;
}

TMenuItem* TQuorMenu::AddItem(TMenuItem* parent, const AnsiString& caption, int id) {
  auto* item = new TMenuItem(parent);
  // Manual keeps the menu from putting accelerator letters of its own into captions, which matters
  // where a caption is read back, as in new_picture_of_size.
  item->AutoHotkeys = maManual;
  parent->Add(item);
  item->SetCaption(caption);
  SetCommand(item, id);
  return item;
}

// The flag is read while the item is made, so a change of language shows in menus built
// afterwards.
TMenuItem* TQuorMenu::AddItem2(TMenuItem* parent, const AnsiString& japanese, const AnsiString& english, int id) {
  return AddItem(parent, g_language_english ? english : japanese, id);
}

TMenuItem* TQuorMenu::AddSeparator(TMenuItem* parent) { return AddItem(parent, "-", cmd_none); }

// Must run before a title gets its opening handler in add_entry, because it replaces whatever
// OnClick the item had.
void TQuorMenu::SetCommand(TMenuItem* item, int id) {
  item->OnClick = [this](TObject* sender) { ItemClick(sender); };
  item->Tag = id;
}

TMainMenu* TQuorMenu::Build(TCustomForm* host, bool reduced) {
  auto* menu = new TMainMenu(host);
  Build(host, menu, reduced);
  host->SetMenu(menu);
  return menu;
}

void TQuorMenu::Build(TCustomForm* host, TMainMenu* menu, bool reduced) {
  form = host;
  // The list each depth adds to: the menu bar, then the last item built one level up.
  TMenuItem* parents[max_menu_depth + 1] = {menu->Items()};
  int skipped_depth = -1;  // the depth of a title the reduced menu leaves out, while in it
  for (int i = 0; i < main_menu_entry_count; ++i) {
    const menu_entry& entry = main_menu_entries[i];
    // Deeper entries belong to the skipped title. The next entry at its depth or above ends the
    // skip and is then judged itself: after a title skipped at depth 0, entries at 1 and 2 are
    // passed over until the next 0.
    if (skipped_depth >= 0 && entry.depth > skipped_depth) continue;
    skipped_depth = reduced && entry.full_only ? entry.depth : -1;
    if (skipped_depth >= 0) continue;
    // Overwrites the last item of this depth, so children go to the nearest entry above them.
    // Entries that make several items store null here and therefore can have no children.
    parents[entry.depth + 1] = add_entry(parents[entry.depth], entry);
  }
}

TMenuItem* TQuorMenu::add_entry(TMenuItem* parent, const menu_entry& entry) {
  switch (entry.special) {
    case menu_special::sizes:
      size_parent = parent;
      // The settings size is written as text like the file's lines, so a click on it goes through
      // the same caption parser.
      AddItem(parent, std::to_string(g_new_pic_width) + " x " + std::to_string(g_new_pic_height), entry.id);
      for (const AnsiString& line : load_preset_sizes()) AddItem(parent, line, entry.id);
      return nullptr;
    case menu_special::recent_slots: {
      const int slots = recent_file_slot_count();
      if (slots > 0) AddSeparator(parent);
      // The slots stay without captions until refresh_recent_files fills them when the File menu
      // opens.
      for (int i = 0; i < slots; ++i) recent_items.push_back(AddItem(parent, "", entry.id));
      return nullptr;
    }
    default:
      break;
  }
  const char* japanese = entry.ja;
  const char* english = entry.en;
  // An entry without a caption of its own takes both texts from the command table. Without a row
  // there the caption is empty, and a missing English text falls back to the Japanese one.
  if (!japanese) {
    const command_row* row = find_command_row(entry.id);
    japanese = row && row->menu_ja ? row->menu_ja : "";
    english = row ? row->menu_en : nullptr;
  }
  TMenuItem* item = AddItem2(parent, japanese, english ? english : japanese, entry.id);
  switch (entry.open) {
    case menu_open::item: break;
    case menu_open::file: item->OnClick = [this](TObject* sender) { OnFileMenu(sender); }; break;
    case menu_open::layer: item->OnClick = [this](TObject* sender) { OnLayerMenu(sender); }; break;
    case menu_open::select: item->OnClick = [this](TObject* sender) { OnSelectMenu(sender); }; break;
    case menu_open::view: item->OnClick = [this](TObject* sender) { OnViewMenu(sender); }; break;
    case menu_open::window: item->OnClick = [this](TObject* sender) { OnWindowMenu(sender); }; break;
    case menu_open::script: item->OnClick = [this](TObject* sender) { OnScriptMenu(sender); }; break;
    case menu_open::alpha: item->OnClick = [this](TObject* sender) { OnAlphaMenu(sender); }; break;
  }
  if (entry.keep) this->*entry.keep = item;
  // The index is the distance from cmd_auto_save_off, so the five auto-save ids must be
  // consecutive and in the order of the array.
  if (entry.special == menu_special::auto_save) auto_save_items[entry.id - cmd_auto_save_off] = item;
  return item;
}

void TQuorMenu::ItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  if (item == exit_item) {
    // Posted rather than carried out here, so that this click has returned before the window and
    // its menu can go.
    if (form) PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    return;
  }
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    child->SetEnabled(is_command_enabled(child->Tag));
    update_brush_menu_checks(child);
    const c_cmd_info* info = find_cmd_info(child->Tag);
    // Setting scNone also clears a shortcut shown earlier when its command has lost the first
    // combination.
    child->SetShortCut(info && info->combo1.key ? shortcut_of(info->combo1) : scNone);
  }
  switch (item->Tag) {
    case 0: break;
    case cmd_file_recent: open_recent_file(item); break;
    case cmd_file_new_of_size: new_picture_of_size(item); break;
    default: exec_command(item->Tag); break;
  }
}

void TQuorMenu::open_recent_file(TMenuItem* item) {
  // The slots show the application's list last first.
  const int index = recent_items.index_of(item);
  c_paint_app* app = get_app();
  const TStringList* recent = app ? app->recent_files.get() : nullptr;
  // Covers an item that is not a slot, and a slot beyond the end of a list that is shorter than
  // the menu.
  if (index < 0 || !recent || index >= recent->Count()) return;
  // With three files, slot 0 maps to index 2 and slot 2 to index 0.
  const AnsiString path = (*recent)[recent->Count() - 1 - index];
  // A file that is gone is reported and stays in the list; an open one comes forward.
  app->open_document(path);
}

void TQuorMenu::new_picture_of_size(TMenuItem* item) {
  int width = 0, height = 0, resolution = 0;
  // "1024 x 768 x 350" brings its own resolution, "640x480" takes the setting, and "1024" has no
  // height, so its click does nothing.
  if (!preset_size_of(item->Caption(), static_cast<int>(g_new_pic_resolution), width, height, resolution)) return;
  g_preset_size = {width, height, resolution};
  exec_command(cmd_file_new_of_size);
}

void TQuorMenu::refresh_recent_files() {
  c_paint_app* app = get_app();
  const TStringList* recent = app ? app->recent_files.get() : nullptr;
  // Counts down from the newest file; -1 means that nothing is left, or that there was no list at
  // all.
  int k = recent ? recent->Count() - 1 : -1;
  if (recent_separator) recent_separator->SetVisible(k >= 0);
  TStringList* paths = host_recent_paths();
  if (paths) paths->Clear();
  for (TMenuItem* slot : recent_items) {
    if (k < 0) {
      slot->SetVisible(false);
      continue;
    }
    const AnsiString& path = (*recent)[k];
    slot->SetVisible(true);
    slot->SetCaption(recent_file_caption(path));
    // The host gets the full path, since the caption may be shortened or have its "&" doubled.
    if (paths) paths->Add(path);
    --k;
  }
}

void TQuorMenu::OnFileMenu(TObject* sender) {
  refresh_recent_files();
  ItemClick(sender);
  if (file_menu) file_menu->SetEnabled(true);
}

void TQuorMenu::OnLayerMenu(TObject* sender) {
  tick_items(sender);
  ItemClick(sender);
}

void TQuorMenu::OnSelectMenu(TObject* sender) {
  tick_items(sender);
  ItemClick(sender);
}

void TQuorMenu::OnViewMenu(TObject* sender) {
  tick_items(sender);
  ItemClick(sender);
}

// Ticks direct children alone. The tool box and panel 1 parts lie one level deeper and are ticked
// when their own submenu opens.
void TQuorMenu::OnWindowMenu(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item && get_app()) {
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* child = item->Items(i);
      switch (child->Tag) {
        case cmd_window_panel1_colour:
        case cmd_window_panel1_brush_1:
        case cmd_window_panel1_brush_2:
          if (const int shown = panel1_shows_part(child->Tag); shown >= 0) child->SetChecked(shown != 0);
          break;
        case cmd_window_toolbox_colour: child->SetChecked(toolbox_shows_color_strip()); break;
        default: child->SetChecked(tool_window_visible(child->Tag)); break;
      }
    }
  }
  ItemClick(sender);
}

// Does not go on to ItemClick. The flag is set after the host has answered, so an opening without
// a host is tried again, and entries are not added twice.
void TQuorMenu::OnScriptMenu(TObject* /*sender*/) {
  if (script_menu_built) return;
  std::vector<AnsiString> entries;
  if (!command_services().script_menu_entries(entries)) return;
  script_menu_built = 1;
  for (size_t i = 0; i < entries.size(); ++i) AddScriptItem(entries[i], cmd_script_first + static_cast<int>(i));
}

void TQuorMenu::OnAlphaMenu(TObject* sender) {
  tick_items(sender);
  ItemClick(sender);
}

void TQuorMenu::tick_items(TObject* sender) {
  auto* list = dynamic_cast<TMenuItem*>(sender);
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    TMenuItem* child = list->Items(i);
    // Found by Tag; an item without a tick in the description keeps the state it has.
    if (const menu_entry* entry = find_ticked_entry(child->Tag)) child->SetChecked(entry->ticked());
    // The auto-save radio group sits in a submenu of the α list and ticks with it.
    if (child->Count() > 0) tick_items(child);
  }
}

// Captions are UTF-8, where the byte of "/" never occurs inside another character, so the walk
// goes byte by byte without regard to multi-byte characters.
void TQuorMenu::AddScriptItem(const AnsiString& caption, int id) {
  if (!script_menu) return;
  TMenuItem* parent = script_menu;
  AnsiString path;
  AnsiString segment;
  for (size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '/') {
      // For "filters/blur/strong" the keys are "filters/" and "filters/blur/", and the remaining
      // "strong" becomes the item. The whole path is the key, so equal names under different
      // parents stay apart. A caption ending in "/" leaves an empty segment and so an item without
      // a caption.
      const AnsiString key = path + segment + "/";
      c_script_menu* record = FindScriptSubmenu(key);
      if (!record) {
        record = new c_script_menu{key, AddItem(parent, segment, 0)};
        script_menus.push_back(record);
      }
      parent = record->item;
      path = key;
      segment.clear();
    } else {
      segment += c;
    }
  }
  AddItem(parent, segment, id);
}

TQuorMenu::c_script_menu* TQuorMenu::FindScriptSubmenu(const AnsiString& path) {
  for (c_script_menu* record : script_menus)
    if (record->path == path) return record;
  return nullptr;
}

}  // namespace paint
