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
  AnsiString s(buf);
  size_t e = s.find('E');
  if (e == std::string::npos) return s;
  AnsiString mant = s.substr(0, e);
  AnsiString exp = s.substr(e + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + exp;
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
