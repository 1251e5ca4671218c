#pragma once
// Swatch files (".act"): 256 entries of red, green, blue bytes, 768 bytes, no header. Reading
// takes the first 768 bytes; an entry a shorter file does not hold completely is white, as are
// all entries of a missing file. The HSV of every entry is computed on reading, never stored.
// Writing goes through a temporary file and a rename, so an interrupted save leaves the old
// file whole. This file needs no window and is compiled alone into the swatch fuzz target.

#include <cstddef>

#include "foundation/color_helpers.h"
#include "platform/ansi_string.h"

constexpr int swatch_entry_count = 256;
constexpr size_t swatch_file_size = 768;

// Fills 256 entries from the bytes (any length).
void read_swatch_bytes(const unsigned char* data, size_t size, RgbHsv* palette);
// The palette from the file at path; white when there is none (false then).
bool load_swatch_file(const AnsiString& path, RgbHsv* palette);
// Writes the 768 bytes safely; false with the reason in *error when the file could not be replaced.
bool save_swatch_file(const AnsiString& path, const RgbHsv* palette, AnsiString* error);
// The data root's "config/cols0<tab>.act".
AnsiString swatch_file_path(int tab);
