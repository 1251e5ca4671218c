#include "foundation/base_helpers.h"

#include <cstdio>
#include <cstring>

int str_to_int(const AnsiString& text) { return text.ToInt(); }

double str_to_double(const AnsiString& text) { return text.ToDouble(); }

AnsiString int_to_str(int n) { return AnsiString(std::to_string(n)); }

AnsiString double_to_str(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", x);
  // Write the exponent as "E20" / "E-7": no plus sign, no leading zeros.
  const char* e = std::strchr(buf, 'E');
  if (!e) return AnsiString(buf);
  const char* digits = e + 1;
  bool neg = *digits == '-';
  if (*digits == '+' || *digits == '-') ++digits;
  while (digits[0] == '0' && digits[1] != 0) ++digits;
  std::string out(buf, static_cast<size_t>(e - buf));
  out += neg ? "E-" : "E";
  out += digits;
  return AnsiString(std::move(out));
}

bool str_contains(const AnsiString& text, const AnsiString& part) {
  return text.find(part) != std::string::npos;
}

AnsiString str_lower(const AnsiString& text) { return text.LowerCase(); }

char last_char(const AnsiString& text) { return text.empty() ? 0 : text.back(); }

AnsiString with_last_char(const AnsiString& text, char c) {
  if (!text.empty() && text.back() == c) return text;
  return text + c;
}

AnsiString string_from_bytes(const void* bytes, int n) {
  if (n <= 0 || !bytes) return AnsiString();
  return AnsiString(std::string(static_cast<const char*>(bytes), static_cast<size_t>(n)));
}
