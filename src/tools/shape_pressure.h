#pragma once
// The shape pressure of the multi-click tools: 4096 x setting 10501 / 100 in integers, the pen
// scale's pressure their path items' factors multiply.

#include "foundation/config_globals.h"

namespace paint {

inline double shape_pressure() { return static_cast<double>(4096 * g_shape_pressure / 100); }

}  // namespace paint
