// The blend-then-over kernels: one frame, a blend value per mode.

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_pixels.h"

namespace paint {

using namespace dab;

namespace {

template <class B>
void blend_over_span(c_span* span) {
  each_pixel_with_source(span, [](paper_pixel& p, uint32_t c, const uint16_t* src) {
    if (c == 0) return;
    bgr out;
    const uint32_t alpha = blend_over<B>(p, c, read_bgr(src), out);
    write_bgr(p, out);
    p.a = static_cast<uint16_t>(alpha);
  });
}

}  // namespace

void kernel_multiply(c_span* span) { blend_over_span<blend_multiply>(span); }
void kernel_screen(c_span* span) { blend_over_span<blend_screen>(span); }
void kernel_linear_burn(c_span* span) { blend_over_span<blend_linear_burn>(span); }
void kernel_darken(c_span* span) { blend_over_span<blend_darken>(span); }
void kernel_lighten(c_span* span) { blend_over_span<blend_lighten>(span); }
void kernel_difference(c_span* span) { blend_over_span<blend_difference>(span); }
void kernel_linear_light(c_span* span) { blend_over_span<blend_linear_light>(span); }
void kernel_add(c_span* span) { blend_over_span<blend_add>(span); }
void kernel_overlay(c_span* span) { blend_over_span<blend_overlay>(span); }
void kernel_hard_light(c_span* span) { blend_over_span<blend_hard_light>(span); }
void kernel_pin_light(c_span* span) { blend_over_span<blend_pin_light>(span); }

}  // namespace paint
