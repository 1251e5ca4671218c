#pragma once
// Copies between 64 x 64 blocks of the selection mask and 1-byte tiles (tile rows are 64 bytes
// apart). Both clip the block to the mask window; the part of the tile outside it is left alone.

#include "document/tiles/tile.h"
#include "foundation/bitmap.h"

namespace paint {

// The tile must have its block ("error" otherwise).
void mask_block_to_tile(const c_bitmap_shift<unsigned char>& mask, int col, int row, tile1* tile);
// A tile without data writes zeros.
void tile_to_mask_block(const tile1* tile, c_bitmap_shift<unsigned char>& mask, int col, int row);

}  // namespace paint
