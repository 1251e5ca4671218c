// The block handlers whose commands are not built yet: every id is disabled and does nothing.
// Each pair moves out of here into a file of its own as its commands arrive.

#include "commands/block_handlers.h"
#include "commands/command_services.h"

namespace paint {

// Recent files (0x8210) and exit (0x8220) are carried out by the main menu itself; the block only
// says whether they may run: whenever no stroke or drag is going on.
void exec_file_command(int) {}
bool is_file_command_enabled(int id) {
  return (id == 0x8210 || id == 0x8220) && !command_services().is_active_view_left_down();
}
void exec_edit_command(int) {}
bool is_edit_command_enabled(int) { return false; }
void exec_image_command(int) {}
bool is_image_command_enabled(int) { return false; }
void exec_layer_command(int) {}
bool is_layer_command_enabled(int) { return false; }
void exec_select_command(int) {}
bool is_select_command_enabled(int) { return false; }
void exec_path_command(int) {}
bool is_path_command_enabled(int) { return false; }
void exec_sample_brush_command(int) {}
void exec_tool_command(int) {}
bool is_tool_command_enabled(int) { return false; }
void exec_window_command(int) {}
bool is_window_command_enabled(int) { return false; }
void exec_help_command(int) {}
bool is_help_command_enabled(int) { return false; }
void exec_option_command(int) {}
bool is_option_command_enabled(int) { return false; }

}  // namespace paint
