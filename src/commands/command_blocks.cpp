#include "commands/command_blocks.h"

#include "commands/block_handlers.h"
#include "commands/command_services.h"

namespace paint {

namespace {

bool always(int) { return true; }
void nothing(int) {}

using exec_hook = hook<void(int)>;
using enabled_hook = hook<bool(int)>;

command_block g_options{-1, exec_hook(exec_option_command), enabled_hook(is_option_command_enabled)};

command_block g_blocks[] = {
    {0x82, exec_hook(exec_file_command), enabled_hook(is_file_command_enabled)},
    {0x83, exec_hook(exec_edit_command), enabled_hook(is_edit_command_enabled)},
    {0x84, exec_hook(exec_image_command), enabled_hook(is_image_command_enabled)},
    {0x85, exec_hook(exec_layer_command), enabled_hook(is_layer_command_enabled)},
    {0x86, exec_hook(exec_select_command), enabled_hook(is_select_command_enabled)},
    {0x87, exec_hook(exec_path_command), enabled_hook(is_path_command_enabled)},
    {0x89, exec_hook(exec_sample_brush_command), enabled_hook(always)},
    {0x8B, exec_hook([](int id) { command_services().exec_view_command(id); }),
     enabled_hook([](int id) { return command_services().is_view_command_enabled(id); })},
    {0x8C, exec_hook(exec_tool_command), enabled_hook(is_tool_command_enabled)},
    {0x8D, exec_hook(exec_window_command), enabled_hook(is_window_command_enabled)},
    {0x8E, exec_hook(exec_help_command), enabled_hook(is_help_command_enabled)},
    {0x91, exec_hook([](int id) { command_services().exec_script_menu_command(id); }), enabled_hook(always)},
    {0x9B, exec_hook(nothing), enabled_hook(always)},  // reserved
    // Reserved as well: enabled, and running one reaches the option handler, which ignores it.
    {0xA0, exec_hook([](int id) { g_options.exec(id); }), enabled_hook(always)},
};

}  // namespace

command_block& find_command_block(int id) {
  if ((id & 0xFF) == 0xFF) return g_options;
  for (command_block& b : g_blocks)
    if (id >> 8 == b.high) return b;
  return g_options;
}

}  // namespace paint
