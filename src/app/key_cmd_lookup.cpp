/*
 * Lookup goes straight to the application's own record, not a copy, so what a caller changes
 * through the pointer is what gets saved.
 */
#include "app/key_cmd_lookup.h"

#include "app/app.h"
#include "app/key_cmd.h"
#include "foundation/key_state.h"

namespace paint {

int key_cmd_table_for(bool alt, bool shift, bool ctrl) { return alt ? 0 : (shift || ctrl) ? 1 : 0; }

c_key_cmd2* find_key_cmd(int key) {
  c_paint_app* app = get_app();
  if (!app || key < 0 || key > 255) return nullptr;
  const int table = key_cmd_table_for(g_key_state.alt, g_key_state.shift, g_key_state.ctrl);
  // The tables are empty once saving has freed them.
  if (app->key_tables[table].size() <= key) return nullptr;
  c_key_cmd2* record = app->key_tables[table][key];
  return record && record->enabled ? record : nullptr;
}

}  // namespace paint
