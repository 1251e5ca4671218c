#pragma once
// Dab kernels sixteen pixels at a time in 512-bit registers: their forms at dab kernel level 3.

#include <cstddef>
#include <cstdint>

#include "brush/kernels/span.h"

namespace paint {

// The normal kernel over the whole span, whose paint has a stride of 0 or 4. Only on a processor
// with AVX-512 F, BW, DQ and VL (best_dab_kernel_level() 3). Reads and writes no pixel, coverage
// or paint word outside the span.
void normal_groups_avx512(c_span* span);

// The normal kernel and then the serial stamp, in one pass. The same processor needs (and BMI2).
void normal_stamp_groups_avx512(c_span* span, uint8_t serial);

// The normal kernel (with stamp, the serial stamp after it) over the rows of one dab in one colour
// (blue, green, red words at colour): row r's coverage starts at coverage + r x coverage_stride and
// its pixels at rows[r] + column, count of each. The same pixels as a span per row, with the
// constants made once for every row and no row trimmed to its covered stretch (pixels of coverage
// 0 stay as they are either way). The same processor needs (and BMI2).
void normal_dab_rows_avx512(const uint16_t* coverage, size_t coverage_stride, paper_pixel* const* rows, int column,
                            int row_count, int count, const uint16_t* colour, bool stamp, uint8_t serial);

// The serial stamp: the tag byte of every pixel with coverage above 0 becomes serial. The same
// processor needs (and BMI2).
void serial_stamp_avx512(c_span* span, uint8_t serial);

// floor(n[i] / q[i]) for sixteen lanes by the normal kernel's own quotient steps (single precision
// when every q is 4096 or more, else double); n below 2^32, q from 1 to 2^17 (the kernel's divisors
// reach 131072). The same processor needs.
void quotients_avx512(const uint32_t* n, const uint32_t* q, uint32_t* out);

}  // namespace paint
