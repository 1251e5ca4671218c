#include "document/tiles/tile_prop.h"

#include <algorithm>

namespace paint {

TileProp::TileProp(int cols, int rows) : cols_(cols), rows_(rows) {
  if (cols < 0 || rows < 0) throw "error";
  values_ = std::make_unique<int32_t[]>(static_cast<size_t>(cols) * static_cast<size_t>(rows));
}

void TileProp::Fill(int32_t value) {
  std::fill_n(values_.get(), static_cast<size_t>(cols_) * static_cast<size_t>(rows_), value);
}

}  // namespace paint
