#pragma once
// The \u and \U escapes of the scripts' string literals, given as UTF-8. The engine reads script
// text byte by byte (string literals reach the host as typed: UTF-8, the scripts' text encoding),
// and that way takes an escape's code point as one byte, its lowest: "\u540D" was the byte 0x0D.
// So before a text reaches the engine (and the compile checker) each such escape of a character
// past ASCII is written out in the literal as the character's UTF-8 bytes; the engine passes
// bytes of 0x80 and above through as they stand. The text then gives what the engine gives it
// when it reads text as UTF-8. Escapes of ASCII characters, \u with too few hex digits and every
// other escape are the engine's, as before; so is a whole literal in which an escape of too few
// hex digits takes a backslash as the character after them (the engine warns of it, and its
// reading of such a literal is its own).
//
// Only what the engine takes for a string literal is touched: "..." and '...' (the engine reads
// both as strings), not comments and not heredocs ("""..."""), whose escapes the engine leaves as
// typed. The bytes are fewer than the escape's characters: blanks after the literal's closing
// quote make up the difference, so that what follows keeps its row and column in the engine's
// messages. An escape that names no character (a surrogate, or past U+10FFFF) is left out, as
// the engine's UTF-8 reading does, and noted with the literal's place.

#include <string>
#include <string_view>
#include <vector>

namespace paint::vsk {

// Where a string literal starts, as the engine counts in its messages: rows and columns from 1,
// columns in bytes.
struct literal_place {
  int row = 0;
  int column = 0;
  friend bool operator==(const literal_place&, const literal_place&) = default;
};

// The text with its string literals' escapes of characters past ASCII as UTF-8; for each escape of
// no character, the place of its literal goes to `invalid`.
std::string unicode_escapes_as_utf8(std::string_view text, std::vector<literal_place>& invalid);

}  // namespace paint::vsk
