#pragma once
// The letter brush's font rasteriser: the window platform's text drawing (Qt's fonts behind the
// device-context calls) puts each character of the brush's text into its glyph image.

namespace paint {

// Installs the rasteriser in the brush library's glyph hook; the application calls it at start.
void install_letter_glyphs();

}  // namespace paint
