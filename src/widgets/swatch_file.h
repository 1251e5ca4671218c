#pragma once
// Swatch files (".act"): 256 entries of red, green, blue bytes, 768 bytes, no header; the Adobe
// colour tables other programs write may add 4 bytes, the number of colours and the index of the
// transparent one (each 16 bits, high byte first). Reading takes the first 768 bytes; an entry a
// shorter file does not hold completely is white, as are all entries of a missing file. The HSV
// of every entry is computed on reading, never stored. Writing goes through a temporary file and a
// rename (the replaced file stays as ".bak"), so an interrupted save leaves the old file whole,
// and puts back the 4 bytes a file had. This file needs no window and is compiled alone into the
// swatch fuzz target.

#include <cstddef>
#include <cstdint>

#include "foundation/color_helpers.h"
#include "platform/ansi_string.h"

constexpr int swatch_entry_count = 256;
constexpr size_t swatch_file_size = 768;
constexpr size_t swatch_file_size_with_count = 772;

// What reading a swatch file found: enough to write it back only when its colours changed, and
// then as it was.
struct swatch_file_read {
  enum class kind { missing, whole, damaged, unreadable };
  kind state = kind::missing;
  // A 772-byte file's colour count and transparent index, written back with it.
  bool has_count = false;
  uint16_t count = 0;
  uint16_t transparent = 0;
  Rgb entries[swatch_entry_count];  // as read; white where the file held none
};

// Fills 256 entries from the bytes (any length).
void read_swatch_bytes(const unsigned char* data, size_t size, RgbHsv* palette);
// The palette from the file at path, white where it holds none. A file that cannot be read, or is
// neither 768 nor 772 bytes long, is said once on stderr.
swatch_file_read load_swatch_file(const AnsiString& path, RgbHsv* palette);
// Whether the palette differs from what the file gave.
bool swatch_colours_changed(const swatch_file_read& read, const RgbHsv* palette);
// Writes the 768 bytes safely, and the count and transparent index when kept has them; false with
// the reason in *error when the file could not be replaced.
bool save_swatch_file(const AnsiString& path, const RgbHsv* palette, AnsiString* error,
                      const swatch_file_read* kept = nullptr);
// The data root's "config/cols0<tab>.act".
AnsiString swatch_file_path(int tab);
