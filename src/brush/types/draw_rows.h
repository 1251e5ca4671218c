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

struct dab_rows {
  c_brush_type* type = nullptr;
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
