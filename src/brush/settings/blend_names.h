#pragma once
// Which dab kernel a brush's blend-mode name selects. The brush record keeps the kernel's id next
// to the name; the kernels themselves (functions over one row span) live with the dab kernels,
// which map each id to its function.

#include <cstdint>

#include "platform/ansi_string.h"

namespace paint {

// Every kernel a blend-mode name can select. The kernels used only by the engine and the brush
// types (line eraser, selection add and subtract, serial stamp, alpha mix, partial erase, border
// inner) have no name and no id here.
enum class blend_kernel : uint8_t {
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
  // Wet mixing (mix mode 5): the brush carries paint and trades it with the canvas.
  mix5_normal,
  mix5_multiply,
  mix5_screen,
};

constexpr int blend_kernel_count = static_cast<int>(blend_kernel::mix5_screen) + 1;

// The kernel for a blend-mode name (compared exactly, case and all) and a mix mode. A name that
// is not in the table gives the normal kernel; mix mode 5 knows only normal, multiply and screen.
blend_kernel blend_kernel_for_name(const AnsiString& name, int mix_mode);

// One row of the name table: the kernel and the names that select it (Japanese first where the
// brush files usually hold that one).
struct blend_name_entry {
  blend_kernel kernel;
  const char* names[3];  // unused entries are null
};

// The name table for every mix mode but 5, in the order the blend-mode list shows it.
const blend_name_entry* blend_name_table(int* count);

}  // namespace paint
