#pragma once
// The limits every PNG reader of the program sets before it reads a byte.

#include <png.h>

namespace paint {

// Pixels are all the program takes from a PNG: the chunks it does not keep (texts, suggested
// palettes, calibrations, colour profiles, private chunks) are skipped unread instead of being
// allocated and decoded, and a chunk that claims more than a few megabytes is refused. So a chunk
// that claims gigabytes in a file of a few dozen bytes costs nothing.
void limit_png_reading(png_structp png);

}  // namespace paint
