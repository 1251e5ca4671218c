#pragma once
// The normal kernel sixteen pixels at a time in 512-bit registers: the form of dab kernel level 3.

#include "brush/kernels/span.h"

namespace paint {

// The normal kernel over the whole span, whose paint has a stride of 0 or 4. Only on a processor
// with AVX-512 F, BW, DQ and VL (best_dab_kernel_level() 3). Reads and writes no pixel, coverage
// or paint word outside the span.
void normal_groups_avx512(c_span* span);

}  // namespace paint
