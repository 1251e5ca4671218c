#pragma once
// Which dab kernel a brush paints with: an id per kernel, the kernel function of an id, and the
// choice by blend-mode name and mix mode that the brush record makes whenever either changes.

#include <string_view>

#include "brush/kernels/span.h"

namespace paint {

enum class dab_kernel_id {
  normal,
  multiply,
  screen,
  linear_burn,
  darken,
  lighten,
  difference,
  linear_light,
  add,
  overlay,
  hard_light,
  pin_light,
  hsv,
  flat,
  border,
  none,
  erase,
  alpha_add,
  // Chosen for mix mode 5 only.
  mix5_normal,
  mix5_multiply,
  mix5_screen,
  // Used by the engine and the brush types directly, never chosen by name.
  line_eraser,
  border_inner,
  serial_stamp,
  selection_add,
  selection_subtract,
};

// The brush's mix mode that paints with the wet-mixing kernels.
inline constexpr int wet_mix_mode = 5;

span_kernel dab_kernel(dab_kernel_id id);

// The kernel id for a blend-mode name (compared exactly, case included). For mix mode 5 the names
// of normal, multiply and screen give their wet-mixing kernels and every other name the
// wet-mixing normal one; for other mix modes an unknown name gives normal.
dab_kernel_id dab_kernel_id_for_name(std::string_view name, int mix_mode);

span_kernel blend_kernel_for_name(std::string_view name, int mix_mode);

}  // namespace paint
