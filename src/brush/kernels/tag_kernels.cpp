// Kernels that write tags and selection bytes instead of colour.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_simd.h"
#include "brush/kernels/kernels_avx512.h"
#include "brush/kernels/kernel_pixels.h"
#include "brush/kernels/stroke_tags.h"

namespace paint {

void kernel_serial_stamp(c_span* span) {
  const uint8_t serial = static_cast<uint8_t>(g_stroke_tags.serial);
  // As for the normal kernel, a span under one 512-bit group is quicker by the fours below.
  if (g_dab_kernel_level >= 3 && span->count >= 16) {
    serial_stamp_avx512(span, serial);
    return;
  }
  const uint16_t* cov = span->coverage;
  paper_pixel* p = span->dest;
  const int n = span->count;
  int i = 0;
  // Four coverage words at a time: a dab's inside is covered throughout and its corners not at
  // all, so only its rim needs a look at each pixel.
  for (; i + 4 <= n; i += 4) {
    uint64_t c4;
    std::memcpy(&c4, cov + i, sizeof c4);
    if (c4 == 0) continue;
    constexpr uint64_t low = 0x0001000100010001u, high = 0x8000800080008000u;
    if (((c4 - low) & ~c4 & high) == 0) {  // no word is 0
      p[i].tag = p[i + 1].tag = p[i + 2].tag = p[i + 3].tag = serial;
      continue;
    }
    for (int j = i; j < i + 4; ++j)
      if (cov[j] != 0) p[j].tag = serial;
  }
  for (; i < n; ++i)
    if (cov[i] != 0) p[i].tag = serial;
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
