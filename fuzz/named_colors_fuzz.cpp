// The named-colour file is text a user writes by hand: any bytes give lines, each line a colour
// and a name or nothing, the name always UTF-8 and free of the marks that end it; a list reads no
// more of a file than its head of whole lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "own_data_root.h"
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

  // From a file: no more than the head a list reads, whole lines of the bytes' start.
  const std::string path = fuzzing::own_data_root("qv_named_colors_fuzz") + "/config/col.txt";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::string head = paint::read_named_color_head(path.c_str());
    if (head.size() > paint::named_color_byte_limit || head.size() > size) __builtin_trap();
    if (bytes.substr(0, head.size()) != head) __builtin_trap();
    if (head.size() < size && size <= paint::named_color_byte_limit) __builtin_trap();
    if (head.size() < size && !head.empty() && head.back() != '\n' && head.back() != '\r') __builtin_trap();
  }
  return 0;
}
