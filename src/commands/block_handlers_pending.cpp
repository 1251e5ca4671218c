// The block handlers whose commands are not built yet: every id is disabled and does nothing.
// Each pair moves out of here into a file of its own as its commands arrive.

#include "commands/block_handlers.h"

namespace paint {

void exec_file_command(int) {}
bool is_file_command_enabled(int) { return false; }
void exec_edit_command(int) {}
bool is_edit_command_enabled(int) { return false; }
void exec_image_command(int) {}
bool is_image_command_enabled(int) { return false; }
void exec_window_command(int) {}
bool is_window_command_enabled(int) { return false; }

}  // namespace paint
