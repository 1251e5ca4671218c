#pragma once
// The scan-line seed fill behind the magic wand and the bucket. One class template walks the
// region of fillable pixels around a seed inside a window; a source gives rows of pixels, a bound
// check says which pixels are walls, and a target receives every filled span. A visited mask
// keeps each pixel from being written twice: a target writes only unvisited pixels and marks them.
// Pending runs wait on an explicit stack that doubles when full; when it cannot grow the fill
// stops with qv_bad_alloc, and the caller takes back whatever the target wrote.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "brush/fill/seed_fill_hooks.h"
#include "document/paint/paper.h"
#include "foundation/bitmap.h"
#include "foundation/dib.h"
#include "foundation/wait_cursor.h"

namespace paint {

class Layer;
class AlphaChannel;

// Pending runs (x1, x2 end exclusive, y). Runs are taken oldest first, so that a fill moves
// through the picture row by row: taken newest first, it walks each tooth of a comb from top to
// bottom, a new row (and page) of every buffer at each pixel, several times slower for the same
// region. Starts with room for 10000 entries; when full it moves the pending entries to the front
// if taken ones free half the block, else doubles. A failed growth keeps the old block, writes
// "memory alloc error" to the debug output and throws qv_bad_alloc.
class seed_fill_stack {
 public:
  struct entry {
    int32_t x1, x2, y;
  };
  static constexpr int initial_capacity = 10000;

  seed_fill_stack();  // throws qv_bad_alloc
  virtual ~seed_fill_stack();
  seed_fill_stack(const seed_fill_stack&) = delete;
  seed_fill_stack& operator=(const seed_fill_stack&) = delete;

  void push(int x1, int x2, int y) {
    if (top == capacity) grow();
    items[top++] = entry{x1, x2, y};
  }
  bool empty() const { return top == head; }
  entry pop() {
    const entry e = items[head++];
    if (head == top) head = top = 0;
    return e;
  }

  entry* items = nullptr;
  int capacity = 0;
  int top = 0;
  int head = 0;  // the oldest pending entry

 private:
  void grow();
};

// The composite's 24-bit copy (one margin pixel around, blue, green, red per pixel).
struct c_src_dib24 {
  using row_type = const unsigned char*;
  c_src_dib24(const c_dib24* d, int w, int h) : dib(d), width(w), height(h) {}
  row_type row(int y) const { return dib->pixel_address(1, y + 1); }

  // Fillable where each of blue, green, red lies within tolerance of the seed's.
  struct bound_check_col_range {
    bound_check_col_range(const unsigned char* seed_rgb, int tolerance);
    bool wall(row_type r, int x) const {
      const unsigned char* p = r + static_cast<ptrdiff_t>(x) * 3;
      return p[0] < lo[0] || p[0] > hi[0] || p[1] < lo[1] || p[1] > hi[1] || p[2] < lo[2] || p[2] > hi[2];
    }
    unsigned char lo[3], hi[3];  // blue, green, red
  };

  const c_dib24* dib;
  int width, height;
};

// The work surface's 16-bit pixels (the current layer once its tiles are loaded).
struct c_src_color_bitmap {
  using row_type = const paper_pixel*;
  c_src_color_bitmap(const be_bitmap* b, int w, int h) : buffer(b), width(w), height(h) {}
  row_type row(int y) const { return buffer->row(y); }

  // The seed's 8-bit red, green, blue, alpha on the 16-bit scale, each with tolerance x 256 either
  // side; transparent pixels are walls unless the seed itself is transparent, in which case only
  // alpha counts and everything up to tolerance x 256 is fillable.
  struct bound_check_col_range {
    bound_check_col_range(const unsigned char* seed_rgba, int tolerance);
    bool wall(row_type r, int x) const {
      const paper_pixel& p = r[x];
      if (p.a < lo_a || p.a > hi_a) return true;
      if (alpha_only) return false;
      return p.r < lo_r || p.r > hi_r || p.g < lo_g || p.g > hi_g || p.b < lo_b || p.b > hi_b;
    }
    int lo_r, hi_r, lo_g, hi_g, lo_b, hi_b, lo_a, hi_a;
    bool alpha_only;
  };

  const be_bitmap* buffer;
  int width, height;
};

// A byte mask of walls.
struct c_src_bitmap_byte {
  using row_type = const unsigned char*;
  c_src_bitmap_byte(const c_bitmap<unsigned char>* b, int w, int h) : bitmap(b), width(w), height(h) {}
  row_type row(int y) const { return bitmap->row(y); }

  const c_bitmap<unsigned char>* bitmap;
  int width, height;
};

// Nonzero is a wall.
struct bound_check_bitmap {
  bool wall(c_src_bitmap_byte::row_type r, int x) const { return r[x] != 0; }
};

// Writes value into the picture's selection, each tile taken into the open selection record first.
struct c_fill_select_obj {
  unsigned char value;
  Pic* pic;
  c_bitmap_shift<unsigned char>* mask;
  void span(int x1, int x2, int y, unsigned char* visited);
};

// Writes 255 into the output mask.
struct c_fill_bitmap_obj {
  c_bitmap<unsigned char>* out;
  void span(int x1, int x2, int y, unsigned char* visited) {
    unsigned char* o = out->row(y);
    for (int x = x1; x < x2; ++x)
      if (!visited[x]) {
        visited[x] = 1;
        o[x] = 255;
      }
  }
};

template <class Source, class BoundCheck, class Target>
class c_seed_fill {
 public:
  c_seed_fill(Source* src, BoundCheck* check, Target* tgt)
      : bound(check),
        target(tgt),
        source(src),
        width(src->width),
        height(src->height),
        visited(static_cast<unsigned>(src->width), src->height),
        y1(src->height),
        x1(src->width) {}
  virtual ~c_seed_fill() = default;
  c_seed_fill(const c_seed_fill&) = delete;
  c_seed_fill& operator=(const c_seed_fill&) = delete;

  // One fill from the seed (inside the source); afterwards the bounding box holds what it covered.
  void fill(c_set_cursor* cursor, int x, int y, bool use_size, int size, bool contiguous);

  BoundCheck* bound;
  Target* target;
  seed_fill_stack stack;
  Source* source;
  int width, height;
  c_bitmap<unsigned char> visited;
  int y0 = 0, y1, x0 = 0, x1;                // the window, ends exclusive
  int bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;    // what was filled, ends exclusive

 private:
  void scan_row(typename Source::row_type r, const unsigned char* seen, int from, int to, int y);
};

template <class Source, class BoundCheck, class Target>
void c_seed_fill<Source, BoundCheck, Target>::scan_row(typename Source::row_type r, const unsigned char* seen,
                                                       int from, int to, int y) {
  // A visited pixel lies in a span that was taken whole, so its run is filled or pending: visited
  // pixels are passed over without reading the source, and a run is pushed when its first pixel
  // is not visited.
  int x = from;
  while (x < to) {
    if (seen[x] || bound->wall(r, x)) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < to && !bound->wall(r, x)) ++x;
    stack.push(start, x, y);
  }
}

template <class Source, class BoundCheck, class Target>
void c_seed_fill<Source, BoundCheck, Target>::fill(c_set_cursor* cursor, int x, int y, bool use_size, int size,
                                                   bool contiguous) {
  if (use_size) {
    x0 = std::max(0, x - size);
    x1 = std::min(width, x + size);
    y0 = std::max(0, y - size);
    y1 = std::min(height, y + size);
  } else {
    x0 = 0, x1 = width, y0 = 0, y1 = height;
  }
  for (int j = y0; j < y1; ++j) std::memset(visited.row(j) + x0, 0, static_cast<size_t>(std::max(0, x1 - x0)));
  if (!contiguous) {
    for (int j = y0; j < y1; ++j) {
      const typename Source::row_type r = source->row(j);
      unsigned char* seen = visited.row(j);
      int i = x0;
      while (i < x1) {
        while (i < x1 && bound->wall(r, i)) ++i;
        const int start = i;
        while (i < x1 && !bound->wall(r, i)) ++i;
        if (i > start) target->span(start, i, j, seen);
      }
      if (cursor && (j & 127) == 0) cursor->tick();
    }
    bx0 = x0, bx1 = x1, by0 = y0, by1 = y1;
    return;
  }
  bx0 = x, bx1 = x + 1, by0 = y, by1 = y + 1;
  if (x < x0 || x >= x1 || y < y0 || y >= y1) return;
  int sx1 = x, sx2 = x + 1, sy = y;
  for (;;) {
    const typename Source::row_type r = source->row(sy);
    while (sx1 > x0 && !bound->wall(r, sx1 - 1)) --sx1;
    while (sx2 < x1 && !bound->wall(r, sx2)) ++sx2;
    // A seed on a wall gives an empty span.
    if (sx1 < sx2 && !bound->wall(r, sx1)) {
      bx0 = std::min(bx0, sx1);
      bx1 = std::max(bx1, sx2);
      by0 = std::min(by0, sy);
      by1 = std::max(by1, sy + 1);
      target->span(sx1, sx2, sy, visited.row(sy));
      if (sy + 1 < y1) scan_row(source->row(sy + 1), visited.row(sy + 1), sx1, sx2, sy + 1);
      if (sy - 1 >= y0) scan_row(source->row(sy - 1), visited.row(sy - 1), sx1, sx2, sy - 1);
    }
    // A run pushed again before it was taken (from the row above and the row below, say) is
    // filled by its first taking; taking it again would push its neighbours again, and those
    // copies would multiply row by row.
    bool taken = true;
    while (taken && !stack.empty()) {
      const seed_fill_stack::entry e = stack.pop();
      sx1 = e.x1, sx2 = e.x2, sy = e.y;
      taken = visited.row(sy)[sx1] != 0;
    }
    if (taken) break;
    if (cursor && (sy & 127) == 0) cursor->tick();
  }
}

// The three fills into a mask and the two into the selection, each over the whole source:
// they run one fill and, for the masks, copy its box into the record's result rectangle.
void fill_mask_from_walls(c_set_cursor* cursor, const c_bitmap<unsigned char>& walls, int x, int y,
                          c_bitmap<unsigned char>& out, seed_fill_param& param, bool use_size, int size,
                          bool contiguous);
void fill_mask_from_composite(c_set_cursor* cursor, Pic* pic, int x, int y, c_bitmap<unsigned char>& out,
                              seed_fill_param& param);
void fill_mask_from_paper(c_set_cursor* cursor, Pic* pic, const unsigned char* seed_rgba, int x, int y,
                          c_bitmap<unsigned char>& out, seed_fill_param& param);
void select_from_composite(c_set_cursor* cursor, Pic* pic, int x, int y, unsigned char value, int tolerance,
                           bool use_size, int size, bool contiguous);
void select_from_paper(c_set_cursor* cursor, Pic* pic, const unsigned char* seed_rgba, int x, int y,
                       unsigned char value, int tolerance, bool use_size, int size, bool contiguous);

// Wall masks (255 = wall, 0 = open) over the whole picture, tile by tile; each clears what it
// covers first. With use_selection and a selection present, selected pixels are walls as well
// (above the tolerance for channels and layers, above 32 for the composite).
void alpha_tile_walls(Pic* pic, AlphaChannel* channel, int col, int row, int tolerance, bool use_selection,
                      c_bitmap<unsigned char>& walls);
void alpha_walls(Pic* pic, AlphaChannel* channel, int tolerance, bool use_selection, c_bitmap<unsigned char>& walls);
void layer_tile_walls(Pic* pic, Layer* layer, int col, int row, const unsigned char* seed_rgba, int tolerance,
                      bool use_selection, c_bitmap<unsigned char>& walls);
void layer_walls(Pic* pic, Layer* layer, const unsigned char* seed_rgba, int tolerance, bool use_selection,
                 c_bitmap<unsigned char>& walls);
void composite_tile_walls(Pic* pic, int col, int row, const unsigned char* seed_rgb, int tolerance, bool use_selection,
                          c_bitmap<unsigned char>& walls);
void composite_walls(Pic* pic, const unsigned char* seed_rgb, int tolerance, bool use_selection,
                     c_bitmap<unsigned char>& walls);

// What the hooks of seed_fill_hooks.h do once the application installs them.
c_bitmap<unsigned char>* run_seed_fill_mask(c_set_cursor* cursor, Pic* pic, int x, int y, c_bitmap<unsigned char>* a,
                                            c_bitmap<unsigned char>* b, seed_fill_param& param);
void run_magic_wand_select(Pic* pic, int x, int y);

}  // namespace paint
