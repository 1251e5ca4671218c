// The File menu's picture sizes come from a text file the user edits: any bytes give one caption
// a line, and only a caption with at least two digit runs names a size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/preset_sizes.h"

namespace {

int digit_runs(const AnsiString& text) {
  int runs = 0;
  bool in_run = false;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !in_run) ++runs;
    in_run = digit;
  }
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t breaks = 0;
  for (size_t i = 0; i < size; ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'))) ++breaks;
  const auto lines = paint::preset_size_lines(text);
  // Every line is a caption; a final line break adds none.
  const bool open_end = size > 0 && text.back() != '\n' && text.back() != '\r';
  if (lines.size() != breaks + (open_end ? 1 : 0)) __builtin_trap();
  for (const AnsiString& line : lines) {
    if (line.find_first_of("\r\n") != AnsiString::npos) __builtin_trap();
    int width = -1, height = -1, resolution = -1;
    const bool sized = paint::preset_size_of(line, 72, width, height, resolution);
    if (sized && (digit_runs(line) < 2 || width < 0 || height < 0 || resolution < 0)) __builtin_trap();
    if (!sized && (width != -1 || height != -1 || resolution != -1)) __builtin_trap();
  }
  return 0;
}
