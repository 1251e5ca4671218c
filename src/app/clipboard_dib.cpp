/*
 * Copies a DIB row by row, cutting each row into runs of at most 64 pixels, one per tile, widened
 * to four bytes a pixel.
 */
#include "app/clipboard_dib.h"

#include <algorithm>
#include <cstring>

#include "document/tiles/tiles.h"

namespace paint {

void dib_into_tiles(const unsigned char* block, const packed_dib_layout& d, Tiles& grid, int width, int height,
                    bool keep_alpha) {
  if (!dib_bits_drawn(d.bits)) return;
  // Capping by the grid's own size keeps x0 / 64 below cols and y / 64 below rows.
  const int w = std::min({d.width, width, grid.cols() * 64}), h = std::min({d.height, height, grid.rows() * 64});
  const size_t step = static_cast<size_t>(d.bits / 8);
  for (int y = 0; y < h; ++y) {
    const unsigned char* in = d.row(block, y);
    for (int x0 = 0; x0 < w; x0 += 64) {
      tile4* tile = grid.get(x0 / 64, y / 64);
      if (!tile->data) {
        grid.mgr()->alloc(tile);
        // A run may cover only part of the tile, so the rest must start as zeros.
        std::memset(tile->data, 0, tile4::full_size);
      }
      unsigned char* out = tile->data + static_cast<size_t>(y % 64) * 64 * 4;
      const unsigned char* s = in + static_cast<size_t>(x0) * step;
      // With w = 100 the runs are 64 and 36 pixels.
      const int n = std::min(64, w - x0);
      for (int i = 0; i < n; ++i, out += 4, s += step) {
        if (step == 1) {
          out[0] = out[1] = out[2] = s[0];
          out[3] = 255;
        } else {
          out[0] = s[0];
          out[1] = s[1];
          out[2] = s[2];
          // A 24-bit pixel has no fourth byte; s[3] would belong to the next pixel.
          out[3] = step == 4 && keep_alpha ? s[3] : 255;
        }
      }
    }
  }
}

}  // namespace paint
