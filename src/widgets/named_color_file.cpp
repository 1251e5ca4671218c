#include "widgets/named_color_file.h"

#include <cstdint>

#include "foundation/start_file_report.h"
#include "platform/text_encoding.h"

namespace paint {

namespace {

// A hex digit's value; any other character counts as its code less 48.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return static_cast<signed char>(c) - 48;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of digits from pos; false when it is empty or passes the 32-bit range.
bool digit_run(std::string_view s, size_t& pos, uint8_t* out) {
  int64_t v = 0;
  const size_t start = pos;
  while (pos < s.size() && is_digit(s[pos])) {
    v = v * 10 + (s[pos] - '0');
    if (v > INT32_MAX) return false;
    ++pos;
  }
  if (pos == start) return false;
  *out = static_cast<uint8_t>(v & 0xFF);
  return true;
}

}  // namespace

bool parse_named_color(std::string_view raw, uint32_t* rgb, AnsiString* name) {
  // In UTF-8, and so in CP932 turned into it, "#" and "@" never sit inside a character: a trail
  // byte of the code of "@" stays part of its name.
  const AnsiString text = utf8_or_cp932(raw);
  const std::string_view line = text;
  const size_t mark = line.find_first_of("#@");
  if (mark == std::string_view::npos) return false;
  uint8_t c[3] = {0, 0, 0};
  const std::string_view rest = line.substr(mark + 1);
  if (line[mark] == '#') {
    if (rest.size() < 6) return false;
    for (int i = 0; i < 3; ++i)
      c[i] = static_cast<uint8_t>((16 * digit_value(rest[2 * i]) + digit_value(rest[2 * i + 1])) & 0xFF);
  } else {
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
      if (i > 0)
        while (pos < rest.size() && !is_digit(rest[pos])) ++pos;
      if (!digit_run(rest, pos, &c[i])) return false;
    }
  }
  *rgb = c[0] | (c[1] << 8) | (static_cast<uint32_t>(c[2]) << 16);
  *name = AnsiString(line.substr(0, mark));
  return true;
}

void for_each_named_color_line(std::string_view bytes, const std::function<void(std::string_view)>& line) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    line(bytes.substr(start, end - start));
    start = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
  }
}

std::string read_named_color_head(const AnsiString& path) {
  return read_start_file(path, "the named colour list starts without it and the file is left as it is",
                         named_color_byte_limit)
      .value_or(std::string());
}

}  // namespace paint
