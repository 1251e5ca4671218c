#pragma once
// The letter brush: every dab prints the next character of a text as its tip, scaled to the dab.
// The text is the letter-text list's next line at every stroke set-up (cycling), else the text
// kept from before; with repeat off the brush stops drawing once the text is used up. Characters
// are whole UTF-8 characters: a multi-byte character is never split.

#include <memory>

#include "brush/tips/brush_bitmap.h"
#include "brush/types/brush_type.h"
#include "foundation/dib.h"
#include "platform/ansi_string.h"

namespace paint {

class c_bt_letter : public c_brush_type {
 public:
  c_bt_letter();
  ~c_bt_letter() override;

  void render(c_paper* paper, double x, double y, double r, dab_colour colour) override;
  void setup() override;

  std::unique_ptr<c_dib24> glyph_image;  // the last character drawn, white with black ink
  std::unique_ptr<BrushBitmap> glyph_tip;
  AnsiString text;
  int position = 0;    // byte index of the next character
  int line_index = 0;  // the next line of the letter-text list
};

}  // namespace paint
