#pragma once
// The program's 8-bit text type. It holds UTF-8 (the Linux counterpart of the Windows ANSI code
// page); it is a std::string with the few VCL-style conveniences the code base is written against.
// Positions in SubString and Pos are 1-based, as in VCL.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

class AnsiString : public std::string {
 public:
  using std::string::string;
  AnsiString() = default;
  AnsiString(const std::string& s) : std::string(s) {}
  AnsiString(std::string&& s) noexcept : std::string(std::move(s)) {}
  AnsiString(std::string_view s) : std::string(s) {}
  // A null pointer gives the empty text, as with VCL.
  AnsiString(const char* s) : std::string(s ? s : "") {}

  int Length() const { return static_cast<int>(size()); }
  bool IsEmpty() const { return empty(); }

  // Up to count bytes from the 1-based position start; out-of-range parts are cut off.
  AnsiString SubString(int start, int count) const;
  // 1-based position of the first occurrence of part, 0 when absent.
  int Pos(std::string_view part) const;

  AnsiString LowerCase() const;  // ASCII letters only; other bytes are kept
  AnsiString UpperCase() const;
  AnsiString Trim() const;       // strips bytes up to 32 at both ends
  AnsiString TrimLeft() const;
  AnsiString TrimRight() const;

  // Conversions raise EConvertError on malformed text.
  int ToInt() const;
  int ToIntDef(int fallback) const;
  double ToDouble() const;
};

template <>
struct std::hash<AnsiString> {
  size_t operator()(const AnsiString& s) const noexcept { return std::hash<std::string>()(s); }
};

// The platform's base exception and the conversion exception raised for malformed numbers.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  AnsiString Message() const { return what(); }
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
