#pragma once
// The tags a PSD layer name carries for what the format has no field for: "[1bit]" or "[8bit]"
// (the layer's colour type) followed by "[#r,g,b]" (its drawing colour). The reader takes them off
// the name; the writer puts them back on.

#include <cstdint>
#include <string>

#include "platform/ansi_string.h"

namespace paint {

struct psd_name_tags {
  AnsiString name;       // the name as the layer shows it
  int color_type = 0;    // 0 full colour, 1 one-bit, 2 eight-bit
  bool has_color = false;
  unsigned char red = 0, green = 0, blue = 0;
  // Colour type in the low byte, then red, green and blue: the layer's colour word.
  uint32_t color_word() const {
    return static_cast<uint32_t>(color_type) | static_cast<uint32_t>(red) << 8 | static_cast<uint32_t>(green) << 16 |
           static_cast<uint32_t>(blue) << 24;
  }
};

// Reads the tags of a stored name. A colour tag is "[#" and three decimal numbers separated by
// commas or blanks (each taken modulo 256); one that does not hold three numbers sets no colour.
// The shown name ends before "[1bit]" or, without it, before "[8bit]", whatever follows; a name
// with neither keeps all its text, a colour tag included.
psd_name_tags parse_psd_layer_name(const AnsiString& stored);

// The name without the tags a stored name would lose: the text before "[1bit]" or "[8bit]".
AnsiString psd_shown_name(const AnsiString& stored);

// The 8-bit name the writer stores (code page 932): the name, then for colour type 1 or 2 the
// type tag and colour tag unless the name already holds that type tag. The name is cut at a
// character boundary so that it and the tags fit in 255 bytes.
std::string psd_stored_name(const AnsiString& name, uint32_t color_word);

}  // namespace paint
