#pragma once
// Text from files written on Windows: our texts are UTF-8, files of the Windows version hold
// Shift-JIS (code page 932). Readers accept UTF-8 and fall back to CP932 for bytes that are not.

#include <string_view>

#include "platform/ansi_string.h"

bool is_valid_utf8(std::string_view bytes);
// The byte count of the well-formed UTF-8 character that starts at byte i; 0 when the bytes there
// are not one (a stray continuation byte, a cut-off or overlong sequence) or i is past the end.
size_t utf8_sequence_length(std::string_view bytes, size_t i);
// The CP932 bytes as UTF-8. A byte sequence CP932 does not define becomes "?" and decoding goes
// on after it, so the result is always valid UTF-8.
AnsiString cp932_to_utf8(std::string_view bytes);
// The bytes as they are when they are valid UTF-8, else decoded from CP932.
AnsiString utf8_or_cp932(std::string_view bytes);
