#pragma once
// The tool state as the application's hooks read it. The tool library's brush-mode accessor and
// the brush engine's brush-mode hook share one name, so no source can see both: the hooks reach
// the tool state through these.

namespace paint {

int tool_brush_mode();
// The cursor kind of the tool in effect.
int current_tool_ui_mode();

}  // namespace paint
