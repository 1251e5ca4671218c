/*
 * Searches, cuts, trims, folds and parses text byte by byte. The text operations return new
 * strings and leave the original as it was. Number parsing trims first and then demands that the
 * whole remainder be used up; ToIntDef builds on ToInt and turns its exception into the fallback.
 */
#include "platform/ansi_string.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/language.h"

AnsiString AnsiString::SubString(int start, int count) const {
  if (count <= 0) return AnsiString();
  long first = std::max(start, 1) - 1;
  // The end counts from the unclamped start, so SubString(-1, 4) yields only the first two bytes.
  // The sum is made in long, which is 64 bits on Linux, so a huge count cannot overflow.
  long last = static_cast<long>(start) - 1 + count;  // exclusive
  if (first >= Length() || last <= first) return AnsiString();
  last = std::min<long>(last, Length());
  return AnsiString(substr(static_cast<size_t>(first), static_cast<size_t>(last - first)));
}

int AnsiString::Pos(std::string_view part) const {
  size_t at = find(part);
  // An empty part is found at once and gives 1.
  return at == npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString AnsiString::LowerCase() const {
  AnsiString r(*this);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

AnsiString AnsiString::UpperCase() const {
  AnsiString r(*this);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Without the unsigned cast, UTF-8 bytes from 128 up could be negative and be trimmed as blanks.
static bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

AnsiString AnsiString::TrimLeft() const {
  size_t i = 0;
  while (i < size() && is_blank((*this)[i])) ++i;
  return AnsiString(substr(i));
}

AnsiString AnsiString::TrimRight() const {
  size_t n = size();
  while (n > 0 && is_blank((*this)[n - 1])) --n;
  return AnsiString(substr(0, n));
}

AnsiString AnsiString::Trim() const { return TrimLeft().TrimRight(); }

namespace {

// The bad value as the message quotes it: at most a short prefix, cut before a UTF-8 sequence
// rather than inside one, so a long line of garbage never becomes a long message.
AnsiString quoted(const AnsiString& text) {
  constexpr size_t limit = 32;
  size_t n = text.size();
  if (n > limit) {
    // text[n] is the first byte dropped. If a three-byte character starts at 30, n steps back from
    // 32 to 30 and the character is left out whole.
    n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  AnsiString out("'");
  out.append(text, 0, n);
  out += n < text.size() ? "...'" : "'";
  return out;
}

}  // namespace

int AnsiString::ToInt() const {
  AnsiString t = Trim();
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;  // from_chars takes '-' only
  int v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // Trailing text such as "12px" leaves p short of e, and a number outside int sets ec; both are
  // refused.
  if (t.empty() || ec != std::errc() || p != e)
    throw EConvertError(quoted(*this) + tr(" is not a valid integer value", " は正しい整数ではありません"));
  return v;
}

int AnsiString::ToIntDef(int fallback) const {
  try {
    return ToInt();
  } catch (const EConvertError&) {
    return fallback;
  }
}

double AnsiString::ToDouble() const {
  AnsiString t = Trim();
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  double v = 0;
  // Takes plain and exponent forms, with a point as the decimal sign in any locale.
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::general);
  // Infinities and NaN are refused: no stored setting or curve may carry one.
  if (t.empty() || ec != std::errc() || p != e || !std::isfinite(v))
    throw EConvertError(quoted(*this) + tr(" is not a valid floating point value", " は正しい数値ではありません"));
  return v;
}
