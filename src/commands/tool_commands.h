#pragma once
// The tool and help commands' helpers that other code reads: the title texts of a pending brush
// polyline or curve, and the version box's text.

#include "commands/brush_submode.h"
#include "platform/ansi_string.h"

namespace paint {

// The version box's text in the current language.
AnsiString version_box_text();

}  // namespace paint
