#pragma once
// The new-canvas dialog's reading of its preset text (a picked preset line or what the user
// types): the first run of decimal digits is the width, the next the height, any other character
// separates. The runs are kept as typed (leading zeros stay) for the size fields. This file needs
// no window: the preset-size fuzz target compiles it alone.

#include "platform/ansi_string.h"

namespace paint {

struct c_preset_texts {
  bool apply = false;  // both sizes above 0: the size fields take the texts
  AnsiString width;
  AnsiString height;
};

// Converts the width run strictly and, only when it is above 0, the height run: an empty run or
// one too long for an int raises EConvertError. A width or height of 0 gives apply false.
c_preset_texts scan_preset_text(const AnsiString& text);

}  // namespace paint
