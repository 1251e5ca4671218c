// The seed fill's stack, bound checks and targets, and the five fills the wand and bucket run.

#include "brush/fill/seed_fill.h"

#include <algorithm>

#include "document/pic.h"
#include "foundation/task_mem.h"
#include "platform/debug_output.h"

namespace paint {

// If the allocation fails, the constructor throws before the object exists, so the destructor does
// not run and there is no block to free.
seed_fill_stack::seed_fill_stack() {
  items = static_cast<entry*>(task_mem_alloc(sizeof(entry) * initial_capacity));
  if (!items) throw qv_bad_alloc();
  capacity = initial_capacity;
}

seed_fill_stack::~seed_fill_stack() { task_mem_free(items); }

// Reached from push only when top equals capacity; either way out leaves at least one free slot,
// which push then writes without checking again.
void seed_fill_stack::grow() {
  // With capacity 10000 and head 6000, the 4000 pending entries move to the front and top becomes
  // 4000; with head 4999 the block doubles to 20000 instead.
  if (head >= capacity / 2) {
    // Room freed at the front by taken entries is used before the block grows, once it is at
    // least half the block: moving less each time would cost a move per push.
    std::memmove(items, items + head, sizeof(entry) * static_cast<size_t>(top - head));
    top -= head;
    head = 0;
    return;
  }
  const size_t bigger = static_cast<size_t>(capacity) * 2;
  auto* block = static_cast<entry*>(task_mem_alloc(sizeof(entry) * bigger));
  if (!block) {
    // A dropped run would leave part of the region unfilled while the fill reports success.
    OutputDebugStringA("memory alloc error");
    // No member has changed yet, so the old block still belongs to the stack and its destructor
    // frees it.
    throw qv_bad_alloc();
  }
  // Entries already taken are copied too, which keeps head and top valid as indices into the new
  // block.
  std::memcpy(block, items, sizeof(entry) * static_cast<size_t>(top));
  task_mem_free(items);
  items = block;
  capacity = static_cast<int>(bigger);
}

c_src_dib24::bound_check_col_range::bound_check_col_range(const unsigned char* seed_rgb, int tolerance) {
  // Memory order is blue, green, red.
  for (int i = 0; i < 3; ++i) {
    // The seed comes as red, green, blue, so its index runs backwards to match the order of the
    // bounds.
    const int c = seed_rgb[2 - i];
    // Clamping keeps the cast to a byte from wrapping: a seed of 250 with tolerance 32 gives 218
    // to 255, not 218 to 26.
    lo[i] = static_cast<unsigned char>(std::max(0, c - tolerance));
    hi[i] = static_cast<unsigned char>(std::min(255, c + tolerance));
  }
}

c_src_color_bitmap::bound_check_col_range::bound_check_col_range(const unsigned char* seed_rgba, int tolerance) {
  // A seed value of 100 with tolerance 32 becomes 25600 plus or minus 8192, so 17408 to 33792 is
  // fillable.
  const int t = tolerance * 256;
  auto range = [t](int c, int& lo, int& hi) {
    lo = std::max(0, c * 256 - t);
    hi = std::min(65535, c * 256 + t);
  };
  range(seed_rgba[0], lo_r, hi_r);
  range(seed_rgba[1], lo_g, hi_g);
  range(seed_rgba[2], lo_b, hi_b);
  alpha_only = seed_rgba[3] == 0;
  if (alpha_only) {
    lo_a = 0;
    hi_a = std::min(65535, t);
  } else {
    // The floor of 1 keeps fully transparent pixels as walls even when the tolerance reaches below
    // zero: alpha 20 with tolerance 32 would otherwise start at -3072 and clamp to 0.
    lo_a = std::max(1, seed_rgba[3] * 256 - t);
    hi_a = std::min(65535, seed_rgba[3] * 256 + t);
  }
}

void c_fill_select_obj::span(int x1, int x2, int y, unsigned char* visited) {
  pic->has_selection = 1;
  // Must come before the writes below, so that the record takes the selection as it was. The end
  // x2 is exclusive, hence the plain difference as width.
  pic->PrepareRect(x1, y, x2 - x1, 1);
  unsigned char* o = mask->row(y);
  for (int x = x1; x < x2; ++x)
    if (!visited[x]) {
      visited[x] = 1;
      o[x] = value;
    }
}

namespace {

void take_box(int x0, int x1, int y0, int y1, seed_fill_param& param) {
  param.result_x0 = x0;
  param.result_x1 = x1;
  param.result_y0 = y0;
  param.result_y1 = y1;
}

}  // namespace

// The target writes only 255 and never 0, so out must arrive cleared and be at least as large as
// walls. The window and contiguity come from the arguments; param only receives the box.
void fill_mask_from_walls(c_set_cursor* cursor, const c_bitmap<unsigned char>& walls, int x, int y,
                          c_bitmap<unsigned char>& out, seed_fill_param& param, bool use_size, int size,
                          bool contiguous) {
  c_src_bitmap_byte source(&walls, static_cast<int>(walls.width), walls.height);
  bound_check_bitmap check;
  c_fill_bitmap_obj target{&out};
  c_seed_fill<c_src_bitmap_byte, bound_check_bitmap, c_fill_bitmap_obj> fill(&source, &check, &target);
  fill.fill(cursor, x, y, use_size, size, contiguous);
  // A contiguous fill whose seed is on a wall still reports a one-pixel box at the seed, though
  // nothing was written; a non-contiguous fill reports its whole window, whatever matched.
  take_box(fill.bx0, fill.bx1, fill.by0, fill.by1, param);
}

void fill_mask_from_composite(c_set_cursor* cursor, Pic* pic, int x, int y, c_bitmap<unsigned char>& out,
                              seed_fill_param& param) {
  unsigned char rgb[3];
  // The colour is read at the seed itself, so (x, y) must lie inside the picture.
  pic->GetCompositeColor(x, y, rgb);
  c_src_dib24 source(pic->composite.get(), pic->width, pic->height);
  c_src_dib24::bound_check_col_range check(rgb, param.tolerance);
  c_fill_bitmap_obj target{&out};
  c_seed_fill<c_src_dib24, c_src_dib24::bound_check_col_range, c_fill_bitmap_obj> fill(&source, &check, &target);
  fill.fill(cursor, x, y, param.use_size, param.size, param.contiguous);
  take_box(fill.bx0, fill.bx1, fill.by0, fill.by1, param);
}

// The work surface must already hold the layer's pixels, since they are read here as they stand.
// The caller supplies the seed colour, which the bounds are built around.
void fill_mask_from_paper(c_set_cursor* cursor, Pic* pic, const unsigned char* seed_rgba, int x, int y,
                          c_bitmap<unsigned char>& out, seed_fill_param& param) {
  c_src_color_bitmap source(static_cast<const be_bitmap*>(pic->GetPaperBuffer()), pic->width, pic->height);
  c_src_color_bitmap::bound_check_col_range check(seed_rgba, param.tolerance);
  c_fill_bitmap_obj target{&out};
  c_seed_fill<c_src_color_bitmap, c_src_color_bitmap::bound_check_col_range, c_fill_bitmap_obj> fill(&source, &check,
                                                                                                     &target);
  fill.fill(cursor, x, y, param.use_size, param.size, param.contiguous);
  take_box(fill.bx0, fill.bx1, fill.by0, fill.by1, param);
}

void select_from_composite(c_set_cursor* cursor, Pic* pic, int x, int y, unsigned char value, int tolerance,
                           bool use_size, int size, bool contiguous) {
  unsigned char rgb[3];
  pic->GetCompositeColor(x, y, rgb);
  c_src_dib24 source(pic->composite.get(), pic->width, pic->height);
  c_src_dib24::bound_check_col_range check(rgb, tolerance);
  // Value replaces what the selection held at each filled pixel, so the same path can add to or
  // remove from it.
  c_fill_select_obj target{value, pic, static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask())};
  c_seed_fill<c_src_dib24, c_src_dib24::bound_check_col_range, c_fill_select_obj> fill(&source, &check, &target);
  fill.fill(cursor, x, y, use_size, size, contiguous);
}

void select_from_paper(c_set_cursor* cursor, Pic* pic, const unsigned char* seed_rgba, int x, int y,
                       unsigned char value, int tolerance, bool use_size, int size, bool contiguous) {
  c_src_color_bitmap source(static_cast<const be_bitmap*>(pic->GetPaperBuffer()), pic->width, pic->height);
  c_src_color_bitmap::bound_check_col_range check(seed_rgba, tolerance);
  c_fill_select_obj target{value, pic, static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask())};
  c_seed_fill<c_src_color_bitmap, c_src_color_bitmap::bound_check_col_range, c_fill_select_obj> fill(&source, &check,
                                                                                                     &target);
  // With use_size, size 10 at x = 100 limits the fill to columns 90 to 109, cut at the picture's
  // edges.
  fill.fill(cursor, x, y, use_size, size, contiguous);
}

}  // namespace paint
