#pragma once
// Area resampling of a tip raster: every source element of width h (in 1/256 of an output cell)
// starting at position start + index x h adds its value times its overlap to the cells it
// covers, in both directions, and each output element is the sum shifted down by 16. All sums are
// unsigned 32-bit and wrap; a sum of products modulo 2^32 does not depend on the order of its
// terms, so the two forms below give the same elements for every input.

#include <cstdint>

#include "brush/tips/brush_bitmap.h"
#include "foundation/bitmap.h"

namespace paint {

struct resample_job {
  const BrushBitmap* from = nullptr;
  uint32_t h = 0;                     // source element width, 1/256 of a cell
  uint32_t x_start = 0, y_start = 0;  // where element 0 starts, 1/256 of a cell
  int len = 0;                        // the output's side
};

// The plain statements: each source row across into acc_h, then the rows of acc_h down into
// acc_v. Any h. acc_h needs the source's side + 1 rows, both need len + 1 columns and acc_v len + 1
// rows. Writes elements 0 .. len - 1 of rows 0 .. len - 1 of out.
void area_resample_plain(const resample_job& job, c_bitmap<unsigned int>& acc_h, c_bitmap<unsigned int>& acc_v,
                         BrushBitmap& out);

// The same elements by whole lines: the source rows down into acc_h, turned over into acc_v,
// whose rows (the source columns) go across into acc_h again, which is turned back into the tip.
// Every line adds to at most two output lines (h up to 256, a reduction; larger h, and sources
// under 8 elements a side, take the plain statements), and the additions run along contiguous rows. Both buffers need the larger of the
// source's side and len + 1 in rows and columns.
void area_resample(const resample_job& job, c_bitmap<unsigned int>& acc_h, c_bitmap<unsigned int>& acc_v,
                   BrushBitmap& out);

// The same small reduction (a source and tip of at most 16 elements a side) in two halves, for
// tips that come back at the same horizontal offset (the dabs of a stroke): every source row
// across once for a source, width and x_start, kept by the caller, then the rows down for each
// tip's y_start. Sixteen output columns a source row.
struct across_rows {
  // Where every sum fits 16 bits (a tip's elements up to 255 always do), the rows are kept as
  // words, in half the memory; else as the 32-bit sums.
  union {
    alignas(64) uint32_t rows[16][16];
    alignas(64) uint16_t words[16][16];
  };
  bool narrow = false;
};
// The source rows of job across into out (y_start and len are not read); false, with nothing
// written, where the processor or the job does not allow it.
bool resample_across(const resample_job& job, across_rows& out);
// The tip of job from the rows resample_across made for its source, h and x_start: elements
// 0 .. len - 1 of rows 0 .. len - 1 of out, the elements area_resample makes, each times scale
// (the low 16 bits of the product, as a dab's coverage takes its tip times the opacity). False,
// with nothing written, where the job does not allow it (len, or an element past the last cell).
// Two forms give the same elements: by output row (each from the few source rows it takes), and
// by source row (each added to the two output rows it lands on as it comes), which also takes the
// jobs where more than three source rows start in one output row.
enum class down_form { by_output_row, streamed };
bool resample_down(const resample_job& job, const across_rows& across, BrushBitmap& out, uint32_t scale = 1,
                   down_form form = down_form::by_output_row);

// The rows down by output row in two halves, for tips that come back at the same vertical offset:
// which source rows each output row takes and their weights, worked out once for a source, h and
// y_start (len is not read), then the tip from the rows across and these. resample_down_rows is
// false, with nothing kept, where the processor or the job does not allow it (an output row
// taking more than three rows that start in it, h under 86); resample_down then as above.
struct down_rows {
  static constexpr int most_terms = 4;
  alignas(64) uint32_t weight[most_terms][16];  // term k of output row y
  int terms = 0;                                // in one cache line with the rows of three terms
  uint8_t row[most_terms][16];
};
bool resample_down_rows(const resample_job& job, down_rows& plan);
bool resample_down(const resample_job& job, const across_rows& across, const down_rows& plan, BrushBitmap& out,
                   uint32_t scale = 1);

}  // namespace paint
