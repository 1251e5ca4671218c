#pragma once
// Whole-tile pastes at any pixel offset into a grid (canvas size changes) and the drawing of an
// object's offset tile lattice over one grid tile (image objects).

#include "document/tiles/tiles.h"

namespace paint {

// Overwrites the part of the grid that the 64x64 source square at (x, y) covers, transparent
// pixels included; touched empty tiles get cleared blocks first. Nothing for an empty source.
// Throws qv_bad_alloc when a block cannot be had.
void paste_tile_at(t_tiles<64, 4>* grid, const tile4* src, int x, int y);
void paste_sc_tile_at(t_tiles<64, 1>* grid, const tile1* src, int x, int y);

// Draws, source over, the four object tiles that lie over dst when the object's lattice cuts it
// at (ox, oy), 0-63: top-left, top-right, bottom-left, bottom-right. Any source may be null or
// empty; dst must have a block ("error" otherwise).
void composite_offset_tiles(tile4* dst, const tile4* top_left, const tile4* top_right, const tile4* bottom_left,
                            const tile4* bottom_right, int ox, int oy);

}  // namespace paint
