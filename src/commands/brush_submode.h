#pragma once
// Title texts of the pending curve commands (cmd_brush_mode_polyline, cmd_brush_mode_curve), shown after a
// document window's title while one is registered with the picture; Japanese in both languages.

#include "platform/ansi_string.h"

namespace paint {

AnsiString brush_submode_caption(int id);
AnsiString brush_submode_hint(int id);

}  // namespace paint
