#include "document/selection/selection_tiles.h"

#include <algorithm>
#include <cstring>

#include "document/tiles/tile_view.h"

namespace paint {

namespace {

struct block_span {
  int x0, y0, columns, rows;
};

block_span clip_block(const c_bitmap_shift<unsigned char>& mask, int col, int row) {
  const int x0 = col * 64, y0 = row * 64;
  return {x0, y0, std::max(0, std::min(64, mask.width - x0)), std::max(0, std::min(64, mask.height - y0))};
}

}  // namespace

void mask_block_to_tile(const c_bitmap_shift<unsigned char>& mask, int col, int row, tile1* tile) {
  c_sc_tile_w view(tile);
  if (!view.data()) throw "error";
  const block_span s = clip_block(mask, col, row);
  for (int j = 0; j < s.rows; ++j)
    std::memcpy(view.data() + static_cast<size_t>(j) * 64, mask.row(s.y0 + j) + s.x0, static_cast<size_t>(s.columns));
}

void tile_to_mask_block(const tile1* tile, c_bitmap_shift<unsigned char>& mask, int col, int row) {
  c_sc_tile_r view(tile);
  const block_span s = clip_block(mask, col, row);
  for (int j = 0; j < s.rows; ++j) {
    unsigned char* dst = mask.row(s.y0 + j) + s.x0;
    if (view.data())
      std::memcpy(dst, view.data() + static_cast<size_t>(j) * 64, static_cast<size_t>(s.columns));
    else
      std::memset(dst, 0, static_cast<size_t>(s.columns));
  }
}

}  // namespace paint
