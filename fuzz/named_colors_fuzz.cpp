// The named-colour file is text a user writes by hand: any bytes give lines, each line a colour
// and a name or nothing, the name always UTF-8 and free of the marks that end it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text_encoding.h"
#include "widgets/named_color_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t covered = 0;
  paint::for_each_named_color_line(bytes, [&](std::string_view line) {
    if (line.find_first_of("\r\n") != std::string_view::npos) __builtin_trap();
    covered += line.size();
    uint32_t rgb = 0;
    AnsiString name;
    if (!paint::parse_named_color(line, &rgb, &name)) return;
    if (rgb > 0xFFFFFF) __builtin_trap();
    if (!is_valid_utf8(name)) __builtin_trap();
    if (std::string_view(name).find_first_of("#@") != std::string_view::npos) __builtin_trap();
  });
  if (covered > size) __builtin_trap();
  return 0;
}
