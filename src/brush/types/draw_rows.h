#pragma once
// The rows of one dab: what every row of it shares (read-only while the rows run) and the task
// that paints rows on the worker pool. Rows of one dab are disjoint: each row writes its own
// work-surface row and its own row of the colour-mixing buffers, and each task its own alpha-mix
// sums (whole numbers, so the order they are added in does not matter).

#include <atomic>
#include <cstdint>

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

// How a dab's rows are shared out on the pool: tasks 1 draws them in place on the calling thread;
// otherwise that many tasks claim chunk rows at a time until none are left.
struct row_split {
  int tasks = 1;
  int chunk = 0;
};

// The split for rows x width pixels of work on a pool of workers threads (the calling thread
// works too). Handing rows out costs a few microseconds however small the dab, so a dab splits
// only when its work is a good deal larger, into no more tasks than each has enough work for;
// a few chunks per task let threads that start late, or not at all, leave their rows to others.
row_split split_dab_rows(int rows, int width, int workers);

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
  int y1 = 0;             // the end of the rows, exclusive
  int chunk = 1;          // the rows a task claims at a time
  int mix_mode = 0;
  int texture_effect = 0;
  const uint16_t* gradient = nullptr;
  // The first row not yet claimed; on a cache line of its own, as every task writes it.
  alignas(64) std::atomic<int> next_row{0};

  // Paints row y and returns how many of its pixels it painted; the alpha mix adds what it saw
  // to sums.
  int paint_row(int y, alpha_mix_sums& sums) const;
  // Claims and paints chunks of rows until every row is claimed; returns the pixels painted.
  int64_t paint_claimed_rows(alpha_mix_sums& sums);
};

// A task of the batch "drawbitmap2". Aligned to a cache line: its sums and done flag are written
// by the thread that runs it while the others work on theirs.
class alignas(64) c_draw_bitmap2 : public c_task {
 public:
  c_draw_bitmap2() : c_task(false) {}
  void run() override;

  dab_rows* rows = nullptr;
  alpha_mix_sums sums;
  // The pixels this task painted and how long that took it (nanoseconds).
  int64_t pixels = 0;
  int64_t took_ns = 0;
};

}  // namespace paint
