#pragma once
// Reading the fields of a pen-stroke file: numbers that must be finite, coordinates that must lie
// within reach of a picture, and texts whose length must lie within the file. Each throws
// "error" otherwise.

#include <cmath>

#include "foundation/stream.h"
#include "platform/ansi_string.h"
#include "platform/text_encoding.h"

namespace paint {

inline double read_finite_float(c_stream& in) {
  const double v = read_float(in);
  if (!std::isfinite(v)) throw "error";
  return v;
}

inline double read_finite_double(c_stream& in) {
  const double v = read_double(in);
  if (!std::isfinite(v)) throw "error";
  return v;
}

// How far from the picture a stroke's point or handle may lie: far beyond the largest picture,
// yet no stroke drawn along it can make the brush walk for minutes.
constexpr double max_stroke_coordinate = 1e6;

inline double checked_coordinate(double v) {
  if (!(std::fabs(v) <= max_stroke_coordinate)) throw "error";
  return v;
}

// A 32-bit byte count and the bytes, UTF-8 or (from the Windows version) code page 932.
inline AnsiString read_file_text(c_stream& in) {
  const int n = read_int(in);
  check_remaining(in, n);
  std::string bytes(static_cast<size_t>(n), '\0');
  in.read(bytes.data(), bytes.size());
  return utf8_or_cp932(bytes);
}

}  // namespace paint
