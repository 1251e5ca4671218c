#pragma once
// One signed 32-bit value per tile of a grid (per-tile marks of undo records, validity of
// display caches). Owns its row-major array; accessors trust the caller to stay inside.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace paint {

class TileProp {
 public:
  TileProp(int cols, int rows);

  int32_t Get(int col, int row) const { return values_[index(col, row)]; }
  void Set(int col, int row, int32_t value) { values_[index(col, row)] = value; }
  void Fill(int32_t value);

  int cols() const { return cols_; }
  int rows() const { return rows_; }

 private:
  size_t index(int col, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
  }

  int cols_;
  int rows_;
  std::unique_ptr<int32_t[]> values_;
};

}  // namespace paint
