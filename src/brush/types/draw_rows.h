#pragma once
// The rows of one dab: what every row of it shares (read-only while the rows run) and the task
// that paints one row on the worker pool. Rows of one dab are disjoint: each task writes its own
// work-surface row, its own row of the colour-mixing buffers and its own alpha-mix sums.

#include "brush/kernels/alpha_mix.h"
#include "brush/kernels/span.h"
#include "brush/types/brush_type.h"
#include "foundation/task_mgr.h"

namespace paint {

class c_brush_color_data;
class c_brush_data;
class c_paper;

// What combine_span decides once per dab rather than per row: the selection modes, the kernel,
// the partial erase, the serial stamp and the alpha mix.
struct span_plan {
  bool skip = true;  // no brush or engine: nothing is painted
  int select = 0;    // 1: selection add, 2: selection subtract
  span_kernel kernel = nullptr;
  bool own_kernel = false;  // the given kernel alone, nothing else
  bool paint = false;       // the stroke's kernel runs (the erase curve is below full)
  uint32_t erase = 0, erase_strength = 0;
  bool stamp = false;
  bool alpha_mix = false;
};

struct dab_rows {
  c_brush_type* type = nullptr;
  // Every row's span before its own fields (pointers, count, position) are set.
  c_span proto;
  span_plan plan;
  // Rows are cut to their covered stretch: every kernel the plan runs leaves pixels of coverage
  // 0 alone and nothing per pixel (colour mixing, alpha-mix sums) sees the uncovered ones.
  bool trim = false;
  c_paper* paper = nullptr;
  const c_brush* brush = nullptr;
  c_brush_data* tip_data = nullptr;
  c_brush_color_data* colour_data = nullptr;
  span_kernel kernel_override = nullptr;
  dab_colour colour{};
  int left = 0, top = 0;  // the dab square's top-left pixel
  int x0 = 0, x1 = 0;     // the columns of every row, end exclusive
  int mix_mode = 0;
  int texture_effect = 0;
  const uint16_t* gradient = nullptr;

  // Paints row y; the alpha mix adds what it saw to sums.
  void paint_row(int y, alpha_mix_sums& sums) const;
};

class c_draw_bitmap2 : public c_task {
 public:
  c_draw_bitmap2() : c_task(false) {}
  void run() override;

  const dab_rows* rows = nullptr;
  int y = 0;
  alpha_mix_sums sums;
};

}  // namespace paint
