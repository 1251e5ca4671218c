// The shortcut file is edited by hand and may come from the Windows version: any bytes must read
// without a crash, and every line read must be written back as a line that reads as the same
// command, name and keys.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = key_file_lines(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const AnsiString& text : lines) {
    key_file_line line;
    if (!parse_key_file_line(text, line)) continue;
    if (line.id < 0x8000) __builtin_trap();
    key_file_line back;
    if (!parse_key_file_line(key_file_line_text(line.id, line.name, line.combos), back)) __builtin_trap();
    if (back.id != line.id || back.name != line.name) __builtin_trap();
    for (int g = 0; g < 3; ++g)
      if (!(back.combos[g] == line.combos[g])) __builtin_trap();
  }
  return 0;
}
