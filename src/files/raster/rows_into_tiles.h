#pragma once
// The one-layer picture of an image that a decoder hands over row by row: each row (blue, green,
// red and maybe alpha, from the top) goes at once into the tiles of the layer "layer1", a band of 64 rows
// at a time, so the image is never held whole. Pixels past the image's right side and bottom are
// transparent black, as pasting a whole image into new tiles leaves them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tiles.h"
#include "files/block_prefault.h"

namespace paint {

// n pixels of blue, green, red as blue, green, red, 255. `in` may be read one byte past its end.
inline void expand_bgr(unsigned char* out, const unsigned char* in, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, in + static_cast<size_t>(i) * 3, 4);
    v = (v & 0x00FFFFFFu) | 0xFF000000u;  // little-endian: the fourth byte is alpha
    std::memcpy(out + static_cast<size_t>(i) * 4, &v, 4);
  }
}

// next_row(unsigned char* row) writes the next row (w x channels bytes: blue, green, red and, with
// four channels, alpha; three take alpha 255) and returns false when the image cannot be had after
// all; the picture is then dropped and null returned.
template <typename NextRow>
std::unique_ptr<Pic> picture_from_rows(TileMgr* pool, int w, int h, int channels, NextRow next_row) {
  constexpr int side = 64;
  auto pic = std::make_unique<Pic>(pool, w, h);
  Layer* layer = pic->layers->new_layer(0);
  layer->name = "layer1";
  Tiles& grid = *layer->image->image;
  const int cols = (w + side - 1) / side;
  const size_t row_bytes = static_cast<size_t>(side) * 4;
  std::vector<unsigned char> row(static_cast<size_t>(w) * channels + 1);
  std::vector<unsigned char*> blocks(static_cast<size_t>(cols));
  for (int band = 0; band * side < h; ++band) {
    const int rows = std::min(side, h - band * side);
    for (int c = 0; c < cols; ++c) {
      tile4* t = grid.get(c, band);
      pool->alloc(t);
      blocks[static_cast<size_t>(c)] = t->data;
    }
    prefault_blocks(blocks.data(), blocks.size(), tile4::full_size);
    for (int r = 0; r < rows; ++r) {
      if (!next_row(row.data())) return nullptr;
      for (int c = 0; c < cols; ++c) {
        const int n = std::min(side, w - c * side);
        unsigned char* out = blocks[static_cast<size_t>(c)] + row_bytes * static_cast<size_t>(r);
        if (channels == 4)
          std::memcpy(out, row.data() + static_cast<size_t>(c) * row_bytes, static_cast<size_t>(n) * 4);
        else
          expand_bgr(out, row.data() + static_cast<size_t>(c) * side * 3, n);
        if (n < side) std::memset(out + static_cast<size_t>(n) * 4, 0, static_cast<size_t>(side - n) * 4);
      }
    }
    if (rows < side)
      for (int c = 0; c < cols; ++c)
        std::memset(blocks[static_cast<size_t>(c)] + row_bytes * static_cast<size_t>(rows), 0,
                    row_bytes * static_cast<size_t>(side - rows));
  }
  pic->InvalidateLayer(layer);
  pic->SetCurrentLayer(layer);
  return pic;
}

}  // namespace paint
