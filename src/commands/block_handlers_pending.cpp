// The block handlers whose commands are not built yet: every id is disabled and does nothing.
// Each pair moves out of here into a file of its own as its commands arrive.
//
// Of the window block only the tool-window toggles and Tab work so far.

#include "commands/block_handlers.h"
#include "panels/tool_form.h"

namespace paint {

void exec_window_command(int id) {
  if (id == 0x8D06) toggle_hide_all_tool_windows();
  else if (!tool_window_key(id).IsEmpty()) toggle_tool_window(id);
}

bool is_window_command_enabled(int id) {
  if (id == 0x8D06) return true;
  if (id >= 0x8D11 && id <= 0x8D14) return tool_window_exists(id);
  // The layer view belongs with panel 1.
  if (id == 0x8D28) return tool_window_exists(0x8D1B);
  return !tool_window_key(id).IsEmpty();
}

}  // namespace paint
