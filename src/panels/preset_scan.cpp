#include "panels/preset_scan.h"

#include "foundation/base_helpers.h"

namespace paint {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The next run of digits from pos on, after skipping what is not a digit; pos ends after it.
AnsiString next_digit_run(const AnsiString& text, size_t& pos) {
  while (pos < text.size() && !is_digit(text[pos])) ++pos;
  const size_t begin = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  return text.substr(begin, pos - begin);
}

}  // namespace

c_preset_texts scan_preset_text(const AnsiString& text) {
  size_t pos = 0;
  c_preset_texts out;
  out.width = next_digit_run(text, pos);
  out.height = next_digit_run(text, pos);
  if (str_to_int(out.width) <= 0) return out;
  if (str_to_int(out.height) <= 0) return out;
  out.apply = true;
  return out;
}

}  // namespace paint
