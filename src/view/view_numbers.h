#pragma once
// Double-to-integer conversions for positions, sizes and fixed-point values. View positions come
// from drags, scripts and settings, so a value may be huge or not a number; converting such a value
// with a plain cast is undefined. These give 0 for NaN and the nearest end of the range otherwise.

#include <cmath>
#include <cstdint>
#include <limits>

namespace paint {

// Truncated toward zero, kept inside the range of int.
inline int trunc_to_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Rounded toward minus infinity, kept inside the range of int.
inline int floor_to_int(double v) { return trunc_to_int(std::floor(v)); }

// Truncated toward zero, kept inside +-2^62 so that sums of a few such values cannot overflow.
inline int64_t trunc_to_int64(double v) {
  constexpr double limit = 4611686018427387904.0;  // 2^62
  if (!(v == v)) return 0;
  if (v >= limit) return static_cast<int64_t>(limit);
  if (v <= -limit) return -static_cast<int64_t>(limit);
  return static_cast<int64_t>(v);
}

}  // namespace paint
