// Kernels that write tags and selection bytes instead of colour.

#include <algorithm>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_pixels.h"
#include "brush/kernels/stroke_tags.h"

namespace paint {

void kernel_serial_stamp(c_span* span) {
  const uint8_t serial = static_cast<uint8_t>(g_stroke_tags.serial);
  dab::each_pixel(span, [serial](paper_pixel& p, uint32_t c) {
    if (c != 0) p.tag = serial;
  });
}

void kernel_selection_add(c_span* span) {
  const uint16_t* cov = span->coverage;
  uint8_t* m = span->mask;
  for (int i = 0; i < span->count; ++i)
    m[i] = static_cast<uint8_t>(std::min(255, m[i] + (cov[i] >> 8)));
}

void kernel_selection_subtract(c_span* span) {
  const uint16_t* cov = span->coverage;
  uint8_t* m = span->mask;
  for (int i = 0; i < span->count; ++i)
    m[i] = static_cast<uint8_t>(std::max(0, m[i] - (cov[i] >> 8)));
}

}  // namespace paint
