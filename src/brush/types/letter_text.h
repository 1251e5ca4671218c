#pragma once
// What the letter brush reads from above the brush library: the text options the text panel
// keeps, and the font rasteriser of the window platform that draws one character into an image.

#include <optional>
#include <vector>

#include "foundation/dib.h"
#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint {

// Set by the text options panel; before the panel is used: no list, the default face, neither bold
// nor italic.
struct letter_text_options {
  // Made when the panel's text box is first edited; each stroke writes the next line.
  std::optional<std::vector<AnsiString>> lines;
  AnsiString face;  // empty: the platform's default face
  bool bold = false;
  bool italic = false;
};

extern letter_text_options g_letter_options;

// One character (a whole UTF-8 character) as the font draws it.
struct glyph_request {
  AnsiString character;
  AnsiString face;
  int height = 0;  // pixels
  bool bold = false;
  bool italic = false;
};

// Draws the character in black with its top-left corner at (0, 0) of the image, which is white.
// Without a window platform nothing is drawn: the glyph stays blank and its dab paints nothing.
extern hook<void(const glyph_request& request, c_dib24_base& image)> draw_glyph;

}  // namespace paint
