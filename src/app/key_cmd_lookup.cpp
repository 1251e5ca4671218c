#include "app/key_cmd_lookup.h"

#include "app/app.h"
#include "app/key_cmd.h"
#include "foundation/key_state.h"

namespace paint {

c_key_cmd2* find_key_cmd(int key) {
  c_paint_app* app = get_app();
  if (!app || key < 0 || key > 255) return nullptr;
  const int table = g_key_state.alt ? 0 : (g_key_state.shift || g_key_state.ctrl) ? 1 : 0;
  if (app->key_tables[table].size() <= key) return nullptr;
  c_key_cmd2* record = app->key_tables[table][key];
  return record && record->enabled ? record : nullptr;
}

}  // namespace paint
