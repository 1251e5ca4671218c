// The size texts of the preset-size lists: digit runs separated by anything else. Kept apart
// from the key routing so that the preset file's fuzz target links it alone.

#include <climits>

#include "app/size_text.h"

namespace paint {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The next digit run from pos on: false when there is none or it overflows an int.
bool next_number(const AnsiString& text, size_t& pos, bool& found, int& value) {
  while (pos < text.size() && !is_digit(text[pos])) ++pos;
  found = pos < text.size();
  if (!found) return true;
  long long v = 0;
  for (; pos < text.size() && is_digit(text[pos]); ++pos) {
    v = v * 10 + (text[pos] - '0');
    if (v > INT_MAX) return false;
  }
  value = static_cast<int>(v);
  return true;
}

}  // namespace

bool parse_size_text(const AnsiString& text, int& width, int& height, int& third) {
  size_t pos = 0;
  bool found = false;
  int w = 0, h = 0, t = 0;
  if (!next_number(text, pos, found, w) || !found) return false;
  if (!next_number(text, pos, found, h) || !found) return false;
  bool has_third = false;
  if (!next_number(text, pos, has_third, t)) return false;
  width = w;
  height = h;
  if (has_third) third = t;
  return true;
}

}  // namespace paint
