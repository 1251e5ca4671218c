#pragma once
// The tool and help commands' helpers that other code reads: the title texts of a pending brush
// polyline or curve, and the version box's text.

#include "platform/ansi_string.h"

namespace paint {

// "連続直線" for the polyline command, "曲線" for the curve command, "" otherwise.
AnsiString brush_submode_caption(int id);
// The click hint shown beside the caption of a pending polyline or curve, "" otherwise.
AnsiString brush_submode_hint(int id);
// The version box's text in the current language.
AnsiString version_box_text();

}  // namespace paint
