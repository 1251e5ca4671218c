/*
 * Turns swatch files into palettes of 256 colours and back. Loading reads at most 772 bytes,
 * settles the state of the read from what was found at the path and from the file's length, fills
 * the whole palette and keeps a copy of its colours. The change check compares a palette with that
 * copy, and saving takes the same record to put back the 4 trailing bytes, so a caller keeps the
 * record from loading until it saves.
 */
#include "widgets/swatch_file.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/safe_save.h"
#include "foundation/start_file_report.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

void read_swatch_bytes(const unsigned char* data, size_t size, RgbHsv* palette) {
  // Only complete entries count: 300 and 301 bytes both give 100, and 1024 bytes are cut to 768
  // and give 256.
  const size_t whole = (size < swatch_file_size ? size : swatch_file_size) / 3;
  for (size_t i = 0; i < static_cast<size_t>(swatch_entry_count); ++i) {
    RgbHsv& e = palette[i];
    if (i < whole) e.rgb = Rgb(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    else e.rgb = Rgb(255, 255, 255);
    // The packed value has red in the low byte, so (255, 0, 0) goes in as 255.
    e.hsv = rgb_to_hsv(e.rgb.r + 256u * e.rgb.g + 65536u * e.rgb.b);
  }
}

swatch_file_read load_swatch_file(const AnsiString& path, RgbHsv* palette) {
  constexpr const char* kept = "the palette starts white and the file is left as it is unless its colours change";
  swatch_file_read read;
  unsigned char bytes[swatch_file_size_with_count];
  size_t got = 0;
  long long size = 0;
  if (file_exists(path)) {
    try {
      TFileStream file(path, fmOpenRead);
      got = static_cast<size_t>(file.Read(bytes, static_cast<long long>(sizeof bytes)));
      // Thrown so that a failed read ends in the same handler as a failed open.
      if (file.LastError() != 0) throw EReadError(file_error_reason(file.LastError()));
      size = file.Size();
      read.state = swatch_file_read::kind::whole;
    } catch (const std::exception& e) {
      report_unreadable_once(path, unreadable_reason(path, e), kept);
      read.state = swatch_file_read::kind::unreadable;
      // Drops a partial read, so an unreadable file gives an all white palette.
      got = 0;
    }
  } else if (directory_exists(path)) {
    report_unreadable_once(path, unreadable_reason(path), kept);
    read.state = swatch_file_read::kind::unreadable;
  }
  // The file's own length decides, since got stops at 772 for any longer file.
  if (read.state == swatch_file_read::kind::whole && size == static_cast<long long>(swatch_file_size_with_count)) {
    read.has_count = true;
    read.count = static_cast<uint16_t>(bytes[768] << 8 | bytes[769]);
    read.transparent = static_cast<uint16_t>(bytes[770] << 8 | bytes[771]);
  } else if (read.state == swatch_file_read::kind::whole && size != static_cast<long long>(swatch_file_size)) {
    read.state = swatch_file_read::kind::damaged;
    report_file_once(path, "holds " + std::to_string(size) +
                               " bytes, not the 768 or 772 of a swatch file; the palette takes its whole "
                               "entries, white for the rest, and the file is left as it is unless its colours change");
  }
  // Runs in every state; with got at 0 it never touches the unfilled buffer.
  read_swatch_bytes(bytes, got, palette);
  // Copied after the white filling, so a short file whose palette was not touched compares as
  // unchanged.
  for (int i = 0; i < swatch_entry_count; ++i) read.entries[i] = palette[i].rgb;
  return read;
}

// Compares only red, green and blue; a difference in HSV alone does not count, as the file holds
// none.
bool swatch_colours_changed(const swatch_file_read& read, const RgbHsv* palette) {
  for (int i = 0; i < swatch_entry_count; ++i) {
    const Rgb& a = read.entries[i];
    const Rgb& b = palette[i].rgb;
    if (a.r != b.r || a.g != b.g || a.b != b.b) return true;
  }
  return false;
}

bool save_swatch_file(const AnsiString& path, const RgbHsv* palette, AnsiString* error, const swatch_file_read* kept) {
  unsigned char bytes[swatch_file_size_with_count];
  for (int i = 0; i < swatch_entry_count; ++i) {
    bytes[3 * i] = palette[i].rgb.r;
    bytes[3 * i + 1] = palette[i].rgb.g;
    bytes[3 * i + 2] = palette[i].rgb.b;
  }
  size_t size = swatch_file_size;
  if (kept && kept->has_count) {
    bytes[768] = static_cast<unsigned char>(kept->count >> 8);
    bytes[769] = static_cast<unsigned char>(kept->count);
    bytes[770] = static_cast<unsigned char>(kept->transparent >> 8);
    bytes[771] = static_cast<unsigned char>(kept->transparent);
    size = swatch_file_size_with_count;
  }
  // A folder that cannot be made does not throw here; the outcome rests on the write and commit
  // below.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path.c_str()).parent_path(), ignored);
  try {
    c_write_stream_temp out(path);
    out.stream()->write(bytes, size);
    if (out.commit()) return true;
    if (error) *error = out.error();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  return false;
}

AnsiString swatch_file_path(int tab) {
  return get_exe_dir() + "/config/cols0" + AnsiString(std::to_string(tab)) + ".act";
}
