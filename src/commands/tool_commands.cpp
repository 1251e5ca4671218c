// The tool block (tool selection and the brush sub-modes) and the help block.

#include "commands/tool_commands.h"

#include <thread>

#include "commands/block_handlers.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "foundation/tool_kinds.h"
#include "platform/language.h"
#include "platform/message_box_codes.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

// Pairs a command id with the tool number handed to select_tool.
struct tool_row {
  int id;
  int tool;
};

// Searched from the top by id, so each id needs a single row; a second one would never be reached.
constexpr tool_row k_tool_rows[] = {
    {cmd_tool_brush, tool_id::brush},
    {cmd_tool_eraser, tool_id::eraser},
    {cmd_tool_selection_brush, tool_id::selection_brush},
    {cmd_tool_selection_eraser, tool_id::selection_eraser},
    {cmd_tool_eyedropper, tool_id::eyedropper},
    {cmd_tool_bucket, tool_id::bucket},
    {cmd_tool_magic_wand, tool_id::magic_wand},
    {cmd_tool_lasso, tool_id::lasso},
    {cmd_tool_rect_select, tool_id::shape},
    {cmd_tool_gradation, tool_id::gradation},
    {cmd_tool_hand, tool_id::hand},
    {cmd_tool_zoom, tool_id::zoom},
    {cmd_tool_rotate, tool_id::rotate},
    {cmd_tool_move, tool_id::move},
    {cmd_tool_path, tool_id::path},
    {cmd_tool_vector, tool_id::vector},
    {cmd_tool_koma_guide, tool_id::koma_guide},
};


bool view_busy() { return command_services().is_active_view_left_down(); }

}  // namespace

// Sub-mode ids are handled first and leave the selected tool alone; other ids go through the
// table, and an id without a row does nothing.
void exec_tool_command(int id) {
  // The sub-mode ids must stay consecutive and in mode order, because the mode is computed from
  // the distance: 0x8CA1 gives 1 and 0x8CA6 gives 6.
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

// The id is ignored: here only a held left button disables a tool command.
bool is_tool_command_enabled(int) { return !view_busy(); }

void exec_help_command(int id) {
  // Without the application the services' message box shows nothing.
  if (id == cmd_help_version) command_services().app_message_box(version_box_text(), MB_OK | MB_ICONINFORMATION);
}

// Only the version box waits for the button to be released; other help ids stay enabled.
bool is_help_command_enabled(int id) { return id == cmd_help_version ? !view_busy() : true; }

AnsiString version_box_text() {
  AnsiString text = tr("Quorvalin version 1.0\nCopyright (C) the Quorvalin authors. All rights reserved.",
                       "Quorvalin バージョン 1.0\nCopyright (C) the Quorvalin authors. All rights reserved.");
  // hardware_concurrency() may return 0 when the count is unknown, and the sentence is then left
  // out as on a single thread.
  if (std::thread::hardware_concurrency() > 1)
    text += tr("\n\nDrawing runs on several threads.", "\n\nマルチスレッドで描画します。");
  return text;
}

}  // namespace paint
