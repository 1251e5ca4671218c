// Settings files come from the user's folder and from the clipboard: any bytes must parse into
// a map without a crash, and the map must survive its own text form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/config_file.h"
#include "platform/text_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringList lines;
  lines.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  paint::c_config_file file(1);
  for (const AnsiString& line : lines.lines()) file.parse_line(line);

  // The saved form loads back as the same map, except keys that begin with "#" (read from a line
  // that began with a blank), which come back as comments.
  TStringList written;
  size_t expected = 0;
  for (const auto& [key, item] : file.items()) {
    written.Add(key + "=" + item->value);
    if (key.empty() || key[0] != '#') ++expected;
  }
  paint::c_config_file back(1);
  for (const AnsiString& line : written.lines()) back.parse_line(line);
  if (back.items().size() != expected) __builtin_trap();
  for (const auto& [key, item] : back.items())
    if (file.get_string(key, "\x01missing") != item->value) __builtin_trap();

  for (const auto& [key, item] : file.items()) {
    try {
      file.get_int(key, 0);
      file.get_double(key, 0);
    } catch (const EConvertError&) {
    }
  }
  (void)file.to_text();
  return 0;
}
