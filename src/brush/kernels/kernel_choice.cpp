#include "brush/kernels/kernel_choice.h"

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_names.h"

namespace paint {

span_kernel dab_kernel(dab_kernel_id id) {
  switch (id) {
    case dab_kernel_id::normal: return kernel_normal;
    case dab_kernel_id::multiply: return kernel_multiply;
    case dab_kernel_id::screen: return kernel_screen;
    case dab_kernel_id::linear_burn: return kernel_linear_burn;
    case dab_kernel_id::darken: return kernel_darken;
    case dab_kernel_id::lighten: return kernel_lighten;
    case dab_kernel_id::difference: return kernel_difference;
    case dab_kernel_id::linear_light: return kernel_linear_light;
    case dab_kernel_id::add: return kernel_add;
    case dab_kernel_id::overlay: return kernel_overlay;
    case dab_kernel_id::hard_light: return kernel_hard_light;
    case dab_kernel_id::pin_light: return kernel_pin_light;
    case dab_kernel_id::hsv: return kernel_hsv;
    case dab_kernel_id::flat: return kernel_flat;
    case dab_kernel_id::border: return kernel_border;
    case dab_kernel_id::none: return kernel_none;
    case dab_kernel_id::erase: return kernel_erase;
    case dab_kernel_id::alpha_add: return kernel_alpha_add;
    case dab_kernel_id::mix5_normal: return kernel_mix5_normal;
    case dab_kernel_id::mix5_multiply: return kernel_mix5_multiply;
    case dab_kernel_id::mix5_screen: return kernel_mix5_screen;
    case dab_kernel_id::line_eraser: return kernel_line_eraser;
    case dab_kernel_id::border_inner: return kernel_border_inner;
    case dab_kernel_id::serial_stamp: return kernel_serial_stamp;
    case dab_kernel_id::selection_add: return kernel_selection_add;
    case dab_kernel_id::selection_subtract: return kernel_selection_subtract;
  }
  return kernel_normal;
}

dab_kernel_id dab_kernel_id_for_name(std::string_view name, int mix_mode) {
  dab_kernel_id id = dab_kernel_id::normal;
  for (const dab_kernel_name& n : g_dab_kernel_names)
    if (name == n.name) {
      id = n.id;
      break;
    }
  if (mix_mode != wet_mix_mode) return id;
  if (id == dab_kernel_id::multiply) return dab_kernel_id::mix5_multiply;
  if (id == dab_kernel_id::screen) return dab_kernel_id::mix5_screen;
  return dab_kernel_id::mix5_normal;
}

span_kernel blend_kernel_for_name(std::string_view name, int mix_mode) {
  return dab_kernel(dab_kernel_id_for_name(name, mix_mode));
}

}  // namespace paint
