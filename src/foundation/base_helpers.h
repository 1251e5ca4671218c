#pragma once
// Small text and number helpers used everywhere.

#include "platform/ansi_string.h"

// Decimal integer of a text; malformed text raises EConvertError.
int str_to_int(const AnsiString& text);
// Floating-point value of a text ('.' as the decimal separator); malformed text raises EConvertError.
double str_to_double(const AnsiString& text);
AnsiString int_to_str(int n);
// General format, at most 15 significant digits: the form stored in settings files ("0.5", "1E20").
AnsiString double_to_str(double x);

bool str_contains(const AnsiString& text, const AnsiString& part);
AnsiString str_lower(const AnsiString& text);
// Last byte of the text, 0 for the empty text.
char last_char(const AnsiString& text);
// The text unchanged when it ends with c, else text + c.
AnsiString with_last_char(const AnsiString& text, char c);
// Exactly n bytes, zero bytes included; n < 0 gives "".
AnsiString string_from_bytes(const void* bytes, int n);

// On equal values the second argument is returned.
inline int min_int(int a, int b) { return a < b ? a : b; }
inline int max_int(int a, int b) { return a > b ? a : b; }
inline unsigned min_uint(unsigned a, unsigned b) { return a < b ? a : b; }
inline unsigned max_uint(unsigned a, unsigned b) { return a > b ? a : b; }
inline double min_double(double a, double b) { return a >= b ? b : a; }
inline double max_double(double a, double b) { return a > b ? a : b; }
inline const void* min_ptr(const void* a, const void* b) { return a < b ? a : b; }
