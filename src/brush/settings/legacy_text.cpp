/*
 * Turns the bytes of a brush file or text into UTF-8 lines and feeds those of a settings file to a
 * c_config_file.
 */
#include "brush/settings/legacy_text.h"

#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"

namespace paint {

std::vector<AnsiString> split_outside_text(std::string_view bytes, char extra_separator) {
  const AnsiString text = utf8_or_cp932(bytes);
  std::vector<AnsiString> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n' && (!extra_separator || c != extra_separator)) continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF is one break. Empty lines are kept, but a final break adds none: "a\r\n\nb\n" gives
    // "a", "" and "b".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool load_outside_config(c_config_file& file, const AnsiString& path) {
  if (!file_exists(path)) return false;
  if (!file.parse_lines(split_outside_text(read_whole_file(path), 0)))
    throw Exception(path + ": most lines are not key=value settings");
  return true;
}

}  // namespace paint
