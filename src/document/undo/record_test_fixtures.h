#pragma once
// Undo-record grids for the swap-file tests and the swap-file fuzz target (tiles of every form a
// record can hold), and snapshots of a layer's pixels for the tests of edits that records undo.

#include <cstring>
#include <vector>

#include "document/undo/temp_file.h"
#include "document/tiles/tile_test_fixtures.h"
#include "document/layer.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"

namespace tiletest {

// Packable line art, refused noise, a bit mask, an alpha plane and empty slots, on 3 x 3.
inline void fill_paint_grid(paint::Tiles& g, paint::TileMgr& mgr) {
  set_raw(*g.get(0, 0), mgr, line_art_pixels());
  set_raw(*g.get(2, 0), mgr, noise_pixels(3));
  paint::tile4* bits = g.get(1, 1);
  bits->set_kind_color(paint::tile_kind_bits | 0x30201000u);
  mgr.alloc(bits);
  for (int i = 0; i < bits->size; ++i) bits->data[i] = static_cast<unsigned char>(i * 7);
  paint::tile4* alpha = g.get(2, 2);
  alpha->set_kind_color(paint::tile_kind_alpha | 0x00ff0000u);
  mgr.alloc(alpha);
  for (int i = 0; i < alpha->size; ++i) alpha->data[i] = static_cast<unsigned char>(i);
}

// A full tile and a bit mask, on 2 x 2.
inline void fill_select_grid(paint::ScTiles& g, paint::ScTileMgr& mgr) {
  paint::tile1* full = g.get(1, 0);
  mgr.alloc(full);
  for (int i = 0; i < full->size; ++i) full->data[i] = static_cast<unsigned char>(i * 13);
  paint::tile1* bits = g.get(0, 1);
  bits->kind = paint::tile_kind_bits;
  mgr.alloc(bits);
  std::memset(bits->data, 0xa5, static_cast<size_t>(bits->size));
}

template <class Grid>
int tiles_with_data(const Grid& g) {
  int n = 0;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) n += paint::tile_has_data(g.get(c, r)) ? 1 : 0;
  return n;
}

// Every image tile's pixels as a read view shows them, row-major; empty for a tile without data.
inline std::vector<bytes> layer_tile_pixels(paint::Layer* layer, int cols, int rows) {
  std::vector<bytes> out;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      paint::c_tile_r view(layer->GetImageTile(c, r));
      out.push_back(view.data() ? bytes(view.data(), view.data() + view.size()) : bytes());
    }
  return out;
}

// Writes a swap copy whole into a stream and frees its tiles, as the store does.
inline void swap_out(paint::c_temp_file& entry, TStream& out) {
  int budget = 1 << 30;
  bool done = true;
  entry.state = 1;
  entry.WriteChunk(out, budget, done);
  entry.state = 3;
  entry.FreeData();
}

}  // namespace tiletest
