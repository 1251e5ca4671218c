// The tool block (tool selection and the brush sub-modes) and the help block.

#include "commands/tool_commands.h"

#include <thread>

#include "commands/block_handlers.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "platform/language.h"
#include "platform/message_box_codes.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

struct tool_row {
  int id;
  int tool;
};

constexpr tool_row k_tool_rows[] = {
    {cmd_tool_brush, 2},  {cmd_tool_eraser, 3},  {cmd_tool_selection_brush, 5},  {cmd_tool_selection_eraser, 6},  {cmd_tool_eyedropper, 11}, {cmd_tool_bucket, 8},
    {cmd_tool_magic_wand, 7},  {cmd_tool_lasso, 13}, {cmd_tool_rect_select, 15}, {cmd_tool_gradation, 17}, {cmd_tool_hand, 1},  {cmd_tool_zoom, 9},
    {cmd_tool_rotate, 10}, {cmd_tool_move, 4},  {cmd_tool_path, 12}, {cmd_tool_vector, 16}, {cmd_tool_koma_guide, 29},
};


bool view_busy() { return command_services().is_active_view_left_down(); }

}  // namespace

void exec_tool_command(int id) {
  if (id >= cmd_brush_mode_freehand && id <= cmd_brush_mode_rectangle) {
    set_brush_mode_of(get_tool_data(), id - cmd_brush_mode_freehand + 1);
    return;
  }
  for (const tool_row& row : k_tool_rows)
    if (row.id == id) {
      command_services().select_tool(row.tool);
      return;
    }
}

bool is_tool_command_enabled(int) { return !view_busy(); }

void exec_help_command(int id) {
  // Without the application the services' message box shows nothing.
  if (id == cmd_help_version) command_services().app_message_box(version_box_text(), MB_OK | MB_ICONINFORMATION);
}

bool is_help_command_enabled(int id) { return id == cmd_help_version ? !view_busy() : true; }

AnsiString version_box_text() {
  AnsiString text = tr("Quorvalin version 1.0\nCopyright (C) the Quorvalin authors. All rights reserved.",
                       "Quorvalin バージョン 1.0\nCopyright (C) the Quorvalin authors. All rights reserved.");
  if (std::thread::hardware_concurrency() > 1)
    text += tr("\n\nDrawing runs on several threads.", "\n\nマルチスレッドで描画します。");
  return text;
}

}  // namespace paint
