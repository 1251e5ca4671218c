#pragma once
// The execute and enabled handlers of the command blocks. Each handler acts on the current
// picture or view itself; an id it has no case for is disabled and does nothing.

#include "platform/hook.h"

namespace paint {

// The close command (0x8208): the window manager closes the current view with its save prompt.
extern hook<void()> close_current_view_command;

void exec_file_command(int id);  // 0x8200-0x82FE
bool is_file_command_enabled(int id);
void exec_edit_command(int id);  // 0x8300-0x83FE
bool is_edit_command_enabled(int id);
void exec_image_command(int id);  // 0x8400-0x84FE
bool is_image_command_enabled(int id);
void exec_layer_command(int id);  // 0x8500-0x85FE
bool is_layer_command_enabled(int id);
void exec_select_command(int id);  // 0x8600-0x86FE
bool is_select_command_enabled(int id);
void exec_path_command(int id);  // 0x8700-0x87FE
bool is_path_command_enabled(int id);
void exec_sample_brush_command(int id);  // 0x8900-0x89FE, always enabled
void exec_tool_command(int id);          // 0x8C00-0x8CFE
bool is_tool_command_enabled(int id);
void exec_window_command(int id);  // 0x8D00-0x8DFE
bool is_window_command_enabled(int id);
void exec_help_command(int id);  // 0x8E00-0x8EFE
bool is_help_command_enabled(int id);
void exec_option_command(int id);  // every id outside the blocks
bool is_option_command_enabled(int id);

}  // namespace paint
