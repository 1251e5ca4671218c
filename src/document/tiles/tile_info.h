#pragma once
// One record per tile of a picture-sized grid, row-major. The array is allocated once with the
// pixel-buffer allocator, so running out of memory is paint::qv_bad_alloc like any tile; the
// object owns the array and frees it with itself.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/task_mem.h"

namespace paint {

template <typename T>
class t_tile_info {
  static_assert(std::is_trivially_copyable_v<T>, "tile records are plain words");

 public:
  // Every entry starts as `initial`.
  t_tile_info(int columns, int rows, const T& initial = T()) : columns_(columns), rows_(rows) {
    count_ = static_cast<size_t>(columns > 0 ? columns : 0) * static_cast<size_t>(rows > 0 ? rows : 0);
    entries_ = static_cast<T*>(task_mem_alloc(count_ * sizeof(T)));
    if (!entries_) throw qv_bad_alloc();
    for (size_t i = 0; i < count_; ++i) new (&entries_[i]) T(initial);
  }
  virtual ~t_tile_info() { task_mem_free(entries_); }
  t_tile_info(const t_tile_info&) = delete;
  t_tile_info& operator=(const t_tile_info&) = delete;

  // No bounds check: callers pass tiles of the grid.
  T& get(int col, int row) { return entries_[static_cast<size_t>(row) * columns_ + col]; }
  const T& get(int col, int row) const { return entries_[static_cast<size_t>(row) * columns_ + col]; }
  T& operator[](size_t i) { return entries_[i]; }
  const T& operator[](size_t i) const { return entries_[i]; }

  int cols() const { return columns_; }
  int rows() const { return rows_; }
  size_t count() const { return count_; }

 private:
  T* entries_ = nullptr;
  size_t count_ = 0;
  int columns_;
  int rows_;
};

}  // namespace paint
