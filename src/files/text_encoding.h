#pragma once
// Texts at the file boundary. Inside the program every text is UTF-8; the file formats store
// Shift-JIS (code page 932) in their 8-bit fields and UTF-16 big-endian in their Unicode fields.
// Conversions never throw: a character the target cannot hold becomes "?".

#include <string>

#include "platform/ansi_string.h"

// Whether the bytes form valid UTF-8 (ASCII included).
bool is_valid_utf8(const std::string& bytes);

// An 8-bit text read from a file: kept when it is valid UTF-8, else read as code page 932.
AnsiString legacy_text_to_utf8(const std::string& bytes);
// The code page 932 form of a text, for the 8-bit fields of the files we write.
std::string utf8_to_cp932(const AnsiString& text);
// How many leading bytes of a code page 932 text fit in at most limit bytes without splitting
// a two-byte character.
size_t cp932_prefix_length(const std::string& bytes, size_t limit);

// UTF-16 big-endian code units (two bytes each) to UTF-8, and back.
AnsiString utf16be_to_utf8(const std::string& units);
std::string utf8_to_utf16be(const AnsiString& text);
