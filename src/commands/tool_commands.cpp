// The tool block (tool selection and the brush sub-modes) and the help block.

#include "commands/tool_commands.h"

#include <thread>

#include "commands/block_handlers.h"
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
    {0x8C01, 2},  {0x8C02, 3},  {0x8C03, 5},  {0x8C04, 6},  {0x8C10, 11}, {0x8C20, 8},
    {0x8C21, 7},  {0x8C22, 13}, {0x8C23, 15}, {0x8C24, 17}, {0x8C30, 1},  {0x8C31, 9},
    {0x8C32, 10}, {0x8C40, 4},  {0x8C50, 12}, {0x8C51, 16}, {0x8C60, 29},
};


bool view_busy() { return command_services().is_active_view_left_down(); }

}  // namespace

void exec_tool_command(int id) {
  if (id >= 0x8CA1 && id <= 0x8CA6) {
    set_brush_mode_of(get_tool_data(), id - 0x8CA0);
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
  if (id == 0x8E10) command_services().app_message_box(version_box_text(), MB_OK | MB_ICONINFORMATION);
}

bool is_help_command_enabled(int id) { return id == 0x8E10 ? !view_busy() : true; }

AnsiString version_box_text() {
  AnsiString text = tr("Quorvalin version 1.0\nCopyright (C) the Quorvalin authors. All rights reserved.",
                       "Quorvalin バージョン 1.0\nCopyright (C) the Quorvalin authors. All rights reserved.");
  if (std::thread::hardware_concurrency() > 1)
    text += tr("\n\nDrawing runs on several threads.", "\n\nマルチスレッドで描画します。");
  return text;
}

}  // namespace paint
