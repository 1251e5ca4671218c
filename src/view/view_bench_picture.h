#pragma once
// The picture the view benchmarks draw: a layer whose every pixel differs from its neighbours
// (so that no cache or run shortcut helps), made tile by tile from the benchmark's own pools.

#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"

namespace qvbench {

// Tile (c, r) of the layer, allocated from the pools and filled with the pattern; alpha 255, or
// with varied_alpha 128 .. 255 along the diagonals.
inline void fill_pattern_tile(pools& p, paint::Layer* layer, int c, int r, bool varied_alpha) {
  paint::tile4* t = layer->image->image->get(c, r);
  p.mgr.alloc(t);
  c_tile_w tile(t);
  unsigned char* px = tile.data();
  for (int i = 0; i < 64 * 64; ++i, px += 4) {
    const int x = c * 64 + i % 64, y = r * 64 + i / 64;
    px[0] = static_cast<unsigned char>(x * 3 + y);
    px[1] = static_cast<unsigned char>(x ^ y);
    px[2] = static_cast<unsigned char>(y * 5);
    px[3] = varied_alpha ? static_cast<unsigned char>(128 + (x + y) % 128) : 255;
  }
}

}  // namespace qvbench
