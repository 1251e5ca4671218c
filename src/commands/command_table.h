#pragma once
// The command table: one row per command with everything the program knows of it besides its
// handler. The shortcut table's defaults, the menu captions, the sounds, the recorded and
// pen-stroke-layer flags, the enabled rules made of plain conditions and the command objects all
// read the row. Adding a command is its id (command_ids.h), one row here, an entry in the menu
// description when it has a menu item (main_menu_items.cpp), and its handler (a command object,
// or a case in its block's handler).
//
// Rows are in the order of the shortcut file (the rows with cf_shortcut keep the order their
// entries had in the shipped shortcut table); the rows without a shortcut entry follow by block.
// The table is constant and lives for the whole run.

#include <memory>

namespace paint {

class Command;

enum command_flag : unsigned {
  cf_recorded = 1u << 0,       // the id is the picture's current command while its handler runs
  cf_pen_stroke_ok = 1u << 1,  // stays enabled while the current layer is a pen-stroke layer
  cf_shortcut = 1u << 2,       // has an entry in the shortcut table (with or without a name)

  // The enabled rule, when the row holds it: every condition set must hold, then the row's
  // enabled function, if it has one. cf_always is the rule with no condition.
  cf_always = 1u << 3,
  cf_idle = 1u << 4,           // the left button is not held on the active canvas view
  cf_pic = 1u << 5,            // a current picture
  cf_view = 1u << 6,           // a current canvas view
  cf_selection = 1u << 7,      // the current picture has a selection
  cf_visible_layer = 1u << 8,  // the current picture's current layer is shown
  cf_folder_layer = 1u << 9,   // the current layer is a folder
  cf_raster_layer = 1u << 10,  // the current layer has pixels of its own: no folder, vector or pen-stroke layer
};

// The flags that make up an enabled rule.
constexpr unsigned cf_rule_mask =
    cf_always | cf_idle | cf_pic | cf_view | cf_selection | cf_visible_layer | cf_folder_layer | cf_raster_layer;

struct command_row {
  int id;
  const char* name;     // the shortcut file's name; "" for none
  const char* keys;     // default combination 1, as key_combo_to_text writes it; "" for none
  const char* menu_ja;  // the menu caption with the language flag off; null without a menu item
  const char* menu_en;  // with the flag on; null: the Japanese caption serves both
  const char* sound;    // "<data root>/wav/<sound>.wav" played before the handler; null for none
  unsigned flags;       // command_flag
  bool (*enabled)();    // the part of the enabled rule that is more than flags; null for none
  std::unique_ptr<Command> (*make)();  // the command object; null when the block handler runs it
};

extern const command_row command_rows[];
extern const int command_row_count;

// The row of id; null for an id without one.
const command_row* find_command_row(int id);

// The flags of an id without a row: those of its block (command_blocks.h).
unsigned block_command_flags(int id);
// The row's flags, or the block's for an id without a row.
unsigned command_flags(int id);

// Whether the row holds the enabled rule of its command.
inline bool has_enabled_rule(const command_row& row) { return (row.flags & cf_rule_mask) != 0 || row.enabled; }
// Evaluates the row's rule against the current picture, view and button state.
bool row_enabled(const command_row& row);

// For a block handler: true when id's row holds its enabled rule, with the rule's answer in
// enabled; false (enabled untouched) when the block decides.
bool enabled_by_row(int id, bool& enabled);

}  // namespace paint
