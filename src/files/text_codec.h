#pragma once
// Texts written at the file boundary, and the Unicode fields of files. Inside the program every
// text is UTF-8; the file formats store Shift-JIS (code page 932) in their 8-bit fields (read
// back through platform/text_encoding.h) and UTF-16 big-endian in their Unicode fields.
// Conversions never throw: a character the target cannot hold becomes "?".

#include <string>

#include "platform/ansi_string.h"

// The code page 932 form of a text, for the 8-bit fields of the files we write.
std::string utf8_to_cp932(const AnsiString& text);
// How many leading bytes of a code page 932 text fit in at most limit bytes without splitting
// a two-byte character.
size_t cp932_prefix_length(const std::string& bytes, size_t limit);

// UTF-16 big-endian code units (two bytes each) to UTF-8, and back.
AnsiString utf16be_to_utf8(const std::string& units);
std::string utf8_to_utf16be(const AnsiString& text);
