// The block handlers whose commands are not built yet: every id is disabled and does nothing.
// Each pair moves out of here into a file of its own as its commands arrive.

#include "commands/block_handlers.h"

namespace paint {

void exec_window_command(int) {}
bool is_window_command_enabled(int) { return false; }

}  // namespace paint
