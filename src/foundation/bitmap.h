#pragma once
// Plain pixel arrays: every 8-bit mask of the program (selection, channel copies, fill results,
// the grow/shrink disc), the 16-bit colour data of a brush and the 32-bit work buffers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/task_mem.h"

namespace paint {

// width x height elements, rows top to bottom, each directly after the previous one. One spare row
// lies in front of row 0 (buffer = data - width); nothing here reads or writes it. Contents are
// not initialised: every user fills the bitmap first. pitch and stride always equal width. Memory
// comes from task_mem_alloc so that bitmaps may be made while a worker batch runs; exhaustion
// throws qv_bad_alloc. Offsets are size_t: a bitmap of a large canvas passes 4 GiB.
template <typename T>
class c_bitmap {
  static_assert(std::is_trivially_copyable_v<T>, "bitmap elements are raw memory");

 public:
  static constexpr int block = 64;  // the block size of the tile helpers

  c_bitmap(unsigned w, int h) : width(w), height(h), pitch(static_cast<int>(w)), stride(static_cast<int>(w)) {
    const size_t rows = static_cast<size_t>(h > 0 ? h : 0) + 1;
    buffer = static_cast<T*>(task_mem_alloc(static_cast<size_t>(w) * rows * sizeof(T)));
    if (!buffer) throw qv_bad_alloc();
    data = buffer + w;
  }
  // Every element 0; a large bitmap's zero pages cost nothing until they are used.
  struct zeroed_t {};
  static constexpr zeroed_t zeroed{};
  c_bitmap(unsigned w, int h, zeroed_t) : width(w), height(h), pitch(static_cast<int>(w)), stride(static_cast<int>(w)) {
    const size_t rows = static_cast<size_t>(h > 0 ? h : 0) + 1;
    buffer = static_cast<T*>(task_mem_alloc_zeroed(static_cast<size_t>(w) * rows * sizeof(T)));
    if (!buffer) throw qv_bad_alloc();
    data = buffer + w;
  }
  virtual ~c_bitmap() {
    task_mem_free(buffer);
    buffer = nullptr;
    data = nullptr;
  }
  c_bitmap(const c_bitmap&) = delete;
  c_bitmap& operator=(const c_bitmap&) = delete;

  T* row(int y) const { return data + static_cast<size_t>(y) * width; }
  T& at(int x, int y) const { return row(y)[x]; }

  // Sets the part of the rectangle that lies inside the bitmap.
  void fill_rect(int x, int y, int w, int h, T value) {
    const long long x0 = std::max(x, 0), y0 = std::max(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, width);
    const long long y1 = std::min<long long>(static_cast<long long>(y) + h, height);
    if (x0 >= x1 || y0 >= y1) return;
    for (long long r = y0; r < y1; ++r) {
      T* p = row(static_cast<int>(r));
      std::fill(p + x0, p + x1, value);
    }
  }

  // The disc of radius r about (r, r): 1 inside or on the circle, 0 elsewhere. Callers make the
  // bitmap (2r + 1) x (2r + 1).
  void fill_disc(int r) {
    const long long rr = static_cast<long long>(r) * r;
    for (int y = 0; y < height; ++y) {
      T* p = row(y);
      const long long dy = y - static_cast<long long>(r);
      for (unsigned x = 0; x < width; ++x) {
        const long long dx = static_cast<long long>(x) - r;
        p[x] = static_cast<T>(dx * dx + dy * dy <= rr ? 1 : 0);
      }
    }
  }

  // No non-zero element in the 64 x 64 block (col, row), clipped to the bitmap.
  bool is_tile_empty(int col, int row_) const {
    const long long x0 = static_cast<long long>(col) * block, y0 = static_cast<long long>(row_) * block;
    const long long x1 = std::min<long long>(width, x0 + block), y1 = std::min<long long>(height, y0 + block);
    for (long long y = std::max(0LL, y0); y < y1; ++y) {
      const T* p = row(static_cast<int>(y));
      for (long long x = std::max(0LL, x0); x < x1; ++x)
        if (p[x] != T{}) return false;
    }
    return true;
  }

  // Copies source with its top-left element at (x, y), clipped to this bitmap.
  void paste(int x, int y, const c_bitmap& source) {
    const long long first = std::max(0LL, -static_cast<long long>(y));
    const long long last = std::min<long long>(static_cast<long long>(height) - y, source.height);
    const long long from_x = std::max(0LL, -static_cast<long long>(x)), to_x = std::max(0, x);
    const long long n = std::min<long long>(static_cast<long long>(width) - x, source.width) - from_x;
    if (n <= 0) return;
    for (long long i = first; i < last; ++i) {
      std::memcpy(row(static_cast<int>(y + i)) + to_x, source.row(static_cast<int>(i)) + from_x,
                  static_cast<size_t>(n) * sizeof(T));
    }
  }

  // This = max(a, b) over the rectangle clipped to a; this may be a itself (union in place).
  void combine_max(const c_bitmap& a, const c_bitmap& b, int x0, int y0, int x1, int y1) {
    const long long c0 = std::max(0, x0), c1 = std::min<long long>(a.width, x1);
    const long long r1 = std::min<long long>(a.height, y1);
    for (long long y = std::max(0, y0); y < r1; ++y) {
      const T* pa = a.row(static_cast<int>(y));
      const T* pb = b.row(static_cast<int>(y));
      T* out = row(static_cast<int>(y));
      for (long long x = c0; x < c1; ++x) out[x] = std::max(pa[x], pb[x]);
    }
  }

  T* buffer = nullptr;
  T* data = nullptr;
  uint32_t width;
  int32_t height;
  int32_t pitch;
  int32_t stride;
};

// A rectangular window onto a bitmap, used where a mask is addressed without its margin or where
// a whole bitmap is handed to code that expects a window. The window is not clipped: its creator
// keeps it inside the bitmap. An owning window deletes the bitmap with itself.
template <typename T>
class c_bitmap_shift {
 public:
  static constexpr int block = 64;

  c_bitmap_shift(c_bitmap<T>* bm, int l, int t, int w, int h, bool own)
      : bitmap(bm), left(l), top(t),
        data(bm ? bm->data + static_cast<ptrdiff_t>(t) * static_cast<ptrdiff_t>(bm->width) + l : nullptr),
        width(w), height(h), stride(bm ? static_cast<int32_t>(bm->width) : 0), owns(own) {}
  virtual ~c_bitmap_shift() {
    if (owns && bitmap) delete bitmap;
    bitmap = nullptr;
  }
  c_bitmap_shift(const c_bitmap_shift&) = delete;
  c_bitmap_shift& operator=(const c_bitmap_shift&) = delete;

  T* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }  // y may lie above the view

  // First and last rows and columns holding a non-zero element; -1 when there is none.
  int bound_top() const {
    for (int y = 0; y < height; ++y)
      if (!row_empty(y, 0, width)) return y;
    return -1;
  }
  int bound_bottom() const {
    for (int y = height - 1; y >= 0; --y)
      if (!row_empty(y, 0, width)) return y;
    return -1;
  }
  int bound_left() const {
    int best = -1;
    for (int y = 0; y < height; ++y) {
      const T* p = row(y);
      const int end = best < 0 ? width : best;
      for (int x = 0; x < end; ++x)
        if (p[x] != T{}) {
          best = x;
          break;
        }
    }
    return best;
  }
  int bound_right() const {
    int best = -1;
    for (int y = 0; y < height; ++y) {
      const T* p = row(y);
      for (int x = width - 1; x > best; --x)
        if (p[x] != T{}) {
          best = x;
          break;
        }
    }
    return best;
  }

  // A non-zero element in the 64 x 64 block (col, row), clipped to the window; a block outside it
  // (negative or huge indices included) holds nothing.
  bool block_has_content(int col, int row_) const {
    int x0, x1, y0, y1;
    if (!clip_block(col, row_, x0, x1, y0, y1)) return false;
    for (int y = y0; y < y1; ++y)
      if (!row_empty(y, x0, x1)) return true;
    return false;
  }
  bool is_tile_empty(int col, int row_) const { return !block_has_content(col, row_); }

  // Whole blocks only: both sides extend over full 64 x 64 blocks.
  bool block_differs(const c_bitmap<T>& other, int col, int row_) const {
    const int x0 = col * block, y0 = row_ * block;
    for (int y = y0; y < y0 + block; ++y)
      if (std::memcmp(row(y) + x0, other.row(y) + x0, block * sizeof(T)) != 0) return true;
    return false;
  }
  void copy_block_from(const c_bitmap<T>& other, int col, int row_) {
    const int x0 = col * block, y0 = row_ * block;
    for (int y = y0; y < y0 + block; ++y) std::memcpy(row(y) + x0, other.row(y) + x0, block * sizeof(T));
  }

  // Window = max(0, window - source) over the block (col, row) clipped to the source window.
  void subtract_block(const c_bitmap_shift* source, int col, int row_) {
    if (!source || !data || !source->data) return;
    int x0, x1, y0, y1;
    if (!source->clip_block(col, row_, x0, x1, y0, y1)) return;
    for (int y = y0; y < y1; ++y) {
      T* p = row(y);
      const T* s = source->row(y);
      for (int x = x0; x < x1; ++x) p[x] = p[x] > s[x] ? static_cast<T>(p[x] - s[x]) : T{};
    }
  }

  // bitmap = max(bitmap, window) over the part both cover.
  void merge_max_into(c_bitmap<T>& other) const {
    const long long w = std::min<long long>(width, other.width);
    const int h = std::min(height, other.height);
    for (int y = 0; y < h; ++y) {
      const T* p = row(y);
      T* out = other.row(y);
      for (long long x = 0; x < w; ++x) out[x] = std::max(out[x], p[x]);
    }
  }

  c_bitmap<T>* bitmap;
  int32_t left;
  int32_t top;
  T* data;
  int32_t width;
  int32_t height;
  int32_t stride;
  bool owns;

 private:
  // The block's columns [x0, x1) and rows [y0, y1) inside the window; false when none are.
  bool clip_block(int col, int row_, int& x0, int& x1, int& y0, int& y1) const {
    const long long bx = static_cast<long long>(col) * block, by = static_cast<long long>(row_) * block;
    const long long cx0 = std::max(0LL, bx), cx1 = std::min<long long>(width, bx + block);
    const long long cy0 = std::max(0LL, by), cy1 = std::min<long long>(height, by + block);
    if (cx0 >= cx1 || cy0 >= cy1) return false;
    x0 = static_cast<int>(cx0), x1 = static_cast<int>(cx1);
    y0 = static_cast<int>(cy0), y1 = static_cast<int>(cy1);
    return true;
  }
  bool row_empty(int y, int x0, int x1) const {
    const T* p = row(y);
    for (int x = x0; x < x1; ++x)
      if (p[x] != T{}) return false;
    return true;
  }
};

}  // namespace paint
