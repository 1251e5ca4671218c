#pragma once
// The size texts of the preset-size lists.

#include "platform/ansi_string.h"

namespace paint {

// Width and height from the first two digit runs of the text, and a third value from a third run
// when there is one; any non-digit separates. False (outputs untouched) without two runs or when
// a run does not fit an int.
bool parse_size_text(const AnsiString& text, int& width, int& height, int& third);

}  // namespace paint
