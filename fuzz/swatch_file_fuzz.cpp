// Swatch files come from the user's settings folder and from other programs: any bytes give 256
// entries, whole entries from the first 768 bytes and white after them; reading the same bytes
// from a file gives the same palette, tells a whole file (768 or 772 bytes) from a damaged one,
// and a whole file written back unchanged is the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "own_data_root.h"
#include "widgets/swatch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RgbHsv palette[swatch_entry_count + 1];
  palette[swatch_entry_count].rgb = Rgb(1, 2, 3);  // a guard entry the reader must not touch
  read_swatch_bytes(data, size, palette);
  if (palette[swatch_entry_count].rgb.r != 1 || palette[swatch_entry_count].rgb.b != 3) __builtin_trap();
  const size_t whole = (size < swatch_file_size ? size : swatch_file_size) / 3;
  for (size_t i = 0; i < static_cast<size_t>(swatch_entry_count); ++i) {
    const Rgb& c = palette[i].rgb;
    if (i < whole) {
      if (c.r != data[3 * i] || c.g != data[3 * i + 1] || c.b != data[3 * i + 2]) __builtin_trap();
    } else if (c.r != 255 || c.g != 255 || c.b != 255) {
      __builtin_trap();
    }
    if (palette[i].hsv.h < 0 || palette[i].hsv.h > 359) __builtin_trap();
  }

  const std::string path = fuzzing::own_data_root("qv_swatch_fuzz") + "/config/cols00.act";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    RgbHsv from_file[swatch_entry_count];
    const swatch_file_read read = load_swatch_file(path.c_str(), from_file);
    const bool whole = size == swatch_file_size || size == swatch_file_size_with_count;
    if (read.state != (whole ? swatch_file_read::kind::whole : swatch_file_read::kind::damaged)) __builtin_trap();
    if (read.has_count != (size == swatch_file_size_with_count)) __builtin_trap();
    if (swatch_colours_changed(read, from_file)) __builtin_trap();
    for (int i = 0; i < swatch_entry_count; ++i) {
      const Rgb& a = palette[i].rgb;
      const Rgb& b = from_file[i].rgb;
      if (a.r != b.r || a.g != b.g || a.b != b.b) __builtin_trap();
    }
    // A whole file written back as read is the same bytes, the colour count included.
    if (whole) {
      if (!save_swatch_file(path.c_str(), from_file, nullptr, &read)) __builtin_trap();
      FILE* back = std::fopen(path.c_str(), "rb");
      if (!back) __builtin_trap();
      unsigned char bytes[swatch_file_size_with_count + 1];
      const size_t got = std::fread(bytes, 1, sizeof bytes, back);
      std::fclose(back);
      if (got != size || std::memcmp(bytes, data, size) != 0) __builtin_trap();
    }
  }
  return 0;
}
