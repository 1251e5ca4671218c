#pragma once
// The default entries of the command table, in table order.

namespace paint {

struct default_shortcut {
  int id;
  const char* name;
  const char* keys;  // combination 1 as key_combo_to_text writes it; "" for none
};

extern const default_shortcut default_shortcuts[];
extern const int default_shortcut_count;

}  // namespace paint
