#include "foundation/key_file.h"

#include <climits>

#include "foundation/key_names.h"
#include "platform/text_encoding.h"
#include "platform/text_list.h"

namespace {

constexpr int first_command_id = 0x8000;

// A group is present only when the cursor stands on "{"; it runs to the next "}" or, unclosed,
// to the end of the line. Reading goes on after the "}"; pos becomes npos after an unclosed group,
// so no further group is read.
c_key_combo read_key_combo_group(std::string_view line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '{') return c_key_combo();
  const size_t close = line.find('}', pos + 1);
  const std::string_view text = line.substr(pos + 1, close == std::string_view::npos ? close : close - pos - 1);
  pos = close == std::string_view::npos ? std::string_view::npos : close + 1;
  return parse_key_combo(AnsiString(text));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parse_key_file_line(std::string_view line, key_file_line& out) {
  size_t pos = 0;
  while (pos < line.size() && !is_digit(line[pos])) ++pos;
  if (pos == line.size()) return false;
  long long n = 0;
  for (; pos < line.size() && is_digit(line[pos]); ++pos) {
    n = n * 10 + (line[pos] - '0');
    if (n > INT_MAX - first_command_id) return false;
  }
  const size_t brace = line.find('{', pos);
  const size_t name_end = brace == std::string_view::npos ? line.size() : brace;
  out.id = static_cast<int>(n) + first_command_id;
  out.name = AnsiString(line.substr(pos, name_end - pos)).Trim();
  pos = name_end;
  for (int g = 0; g < 3; ++g) {
    if (g > 0 && pos != std::string_view::npos) pos = line.find('{', pos);
    out.combos[g] = pos == std::string_view::npos ? c_key_combo() : read_key_combo_group(line, pos);
  }
  return true;
}

AnsiString key_file_line_text(int id, const AnsiString& name, const c_key_combo (&combos)[3]) {
  AnsiString text = std::to_string(id - first_command_id) + " " + name;
  int last = -1;
  for (int g = 0; g < 3; ++g)
    if (combos[g] != c_key_combo()) last = g;
  for (int g = 0; g <= last; ++g) text += " {" + key_combo_to_text(combos[g]) + "} ";
  return text;
}

std::vector<AnsiString> key_file_lines(std::string_view bytes) {
  TStringList lines;
  lines.SetText(utf8_or_cp932(bytes));
  return lines.lines();
}
