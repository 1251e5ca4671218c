#pragma once
// The main menu as data: every item in menu order with its depth, command, the field that keeps it
// and its tick, walked by TQuorMenu::Build. A command item takes its captions from the command
// table's row; titles, submenus and the items that are not commands carry their own.

#include "commands/quor_menu.h"

namespace paint {

// The OnClick handler an item gets: ItemClick, or the opening handler of its list.
enum class menu_open : unsigned char { item, file, layer, select, view, window, script, alpha };

// Items built from something other than their entry.
enum class menu_special : unsigned char {
  none,
  sizes,         // the new-picture size, then one item per line of the preset-size file
  recent_slots,  // a separator (when there are slots), then the recent-file slots
  auto_save,     // one of the five auto-save items, in order
};

struct menu_entry {
  int depth;       // 0 for a title in the menu bar
  int id;          // the command; 0 for a list without one, cmd_none for a separator
  const char* ja;  // null: the command row's captions
  const char* en;  // null: the Japanese caption serves both
  menu_open open = menu_open::item;
  TMenuItem* TQuorMenu::*keep = nullptr;  // the field that keeps the item
  bool full_only = false;                 // a title the reduced menu leaves out, with its items
  menu_special special = menu_special::none;
  // The item's tick, set when the Layer, Select, View or α list opens; null for an item without
  // one. The five auto-save items tick as a radio group, one for the minutes in use.
  bool (*ticked)() = nullptr;
};

extern const menu_entry main_menu_entries[];
extern const int main_menu_entry_count;

// The entry of a ticked item with this command id; null for none.
const menu_entry* find_ticked_entry(int id);

}  // namespace paint
