#pragma once
// The execute and enabled handlers of the command blocks. Each handler acts on the current
// picture or view itself; an id it has no case for is disabled and does nothing.

namespace paint {

void exec_file_command(int id);  // block 0x82
bool is_file_command_enabled(int id);
void exec_edit_command(int id);  // block 0x83
bool is_edit_command_enabled(int id);
void exec_image_command(int id);  // block 0x84
bool is_image_command_enabled(int id);
void exec_layer_command(int id);  // block 0x85
bool is_layer_command_enabled(int id);
void exec_select_command(int id);  // block 0x86
bool is_select_command_enabled(int id);
void exec_path_command(int id);  // block 0x87
bool is_path_command_enabled(int id);
void exec_sample_brush_command(int id);  // block 0x89, always enabled
void exec_tool_command(int id);          // block 0x8C
bool is_tool_command_enabled(int id);
void exec_window_command(int id);  // block 0x8D
bool is_window_command_enabled(int id);
void exec_help_command(int id);  // block 0x8E
bool is_help_command_enabled(int id);
void exec_option_command(int id);  // every id outside the blocks
bool is_option_command_enabled(int id);

}  // namespace paint
