#pragma once
// Whole-tile pastes at any pixel offset into a grid (canvas size changes) and the drawing of an
// object's offset tile lattice over one grid tile (image objects).

#include "document/tiles.h"

namespace paint {

// Overwrites the part of the grid that the 64x64 source square at (x, y) covers, transparent
// pixels included; touched empty tiles get cleared blocks first. Nothing for an empty source.
// Throws qv_bad_alloc when a block cannot be had.
void paste_tile_at(t_tiles<64, 4>* grid, const tile4* src, int x, int y);
void paste_sc_tile_at(t_tiles<64, 1>* grid, const tile1* src, int x, int y);

}  // namespace paint
