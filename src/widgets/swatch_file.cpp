#include "widgets/swatch_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/safe_save.h"
#include "platform/data_root.h"
#include "platform/file_system.h"

void read_swatch_bytes(const unsigned char* data, size_t size, RgbHsv* palette) {
  const size_t whole = (size < swatch_file_size ? size : swatch_file_size) / 3;
  for (size_t i = 0; i < static_cast<size_t>(swatch_entry_count); ++i) {
    RgbHsv& e = palette[i];
    if (i < whole) e.rgb = Rgb(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    else e.rgb = Rgb(255, 255, 255);
    e.hsv = rgb_to_hsv(e.rgb.r + 256u * e.rgb.g + 65536u * e.rgb.b);
  }
}

bool load_swatch_file(const AnsiString& path, RgbHsv* palette) {
  unsigned char bytes[swatch_file_size];
  size_t got = 0;
  bool found = false;
  if (file_exists(path)) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (in) {
      found = true;
      in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(swatch_file_size));
      got = static_cast<size_t>(in.gcount());
    }
  }
  read_swatch_bytes(bytes, got, palette);
  return found;
}

bool save_swatch_file(const AnsiString& path, const RgbHsv* palette, AnsiString* error) {
  unsigned char bytes[swatch_file_size];
  for (int i = 0; i < swatch_entry_count; ++i) {
    bytes[3 * i] = palette[i].rgb.r;
    bytes[3 * i + 1] = palette[i].rgb.g;
    bytes[3 * i + 2] = palette[i].rgb.b;
  }
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path.c_str()).parent_path(), ignored);
  try {
    c_write_stream_temp out(path);
    out.stream()->write(bytes, sizeof bytes);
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
