// Kernels that lower alpha and leave colour alone.

#include <algorithm>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_pixels.h"
#include "brush/kernels/stroke_tags.h"

namespace paint {

using namespace dab;

void kernel_erase(c_span* span) {
  each_pixel(span, [](paper_pixel& p, uint32_t c) {
    if (c != 0) p.a = erased_alpha(p.a, c);
  });
}

void kernel_line_eraser(c_span* span) {
  const int target = g_stroke_tags.line_eraser_target;
  if (target < 0) return;  // off or still armed: matches no tag
  each_pixel(span, [target](paper_pixel& p, uint32_t c) {
    if (c != 0 && p.a != 0 && p.tag == target) p.a = erased_alpha(p.a, c);
  });
}

void kernel_partial_erase(c_span* span, uint32_t table_value, uint32_t strength) {
  // The amount saturates: past a table value of 512 at full coverage it would not fit 16 bits,
  // and wrapping would make a harder press erase less.
  const uint64_t scale = uint64_t{table_value} * 8u;
  each_pixel(span, [scale, strength](paper_pixel& p, uint32_t c) {
    const uint32_t e = static_cast<uint32_t>(std::min<uint64_t>(65535u, (c * scale) >> 12));
    if (e == 0) return;
    const uint32_t erased = erased_alpha(p.a, e);
    p.a = static_cast<uint16_t>((uint32_t{p.a} * (256u - strength) + erased * strength) >> 8);
  });
}

}  // namespace paint
