#pragma once
// The platform's strict number conversions, in the C locale: malformed text raises
// EConvertError. They are the foundation's conversions under the names the dialogs use.

#include "foundation/base_helpers.h"

inline int StrToInt(const AnsiString& text) { return str_to_int(text); }
inline int StrToIntDef(const AnsiString& text, int fallback) { return text.ToIntDef(fallback); }
inline double StrToFloat(const AnsiString& text) { return str_to_double(text); }
inline AnsiString IntToStr(int n) { return int_to_str(n); }
// General format with at most 15 significant digits ("72", "0.5", "1E20").
inline AnsiString FloatToStr(double x) { return double_to_str(x); }
