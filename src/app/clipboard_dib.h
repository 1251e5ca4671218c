#pragma once
// A checked DIB from the clipboard into a picture's tile grid: what a paste draws. Compiled
// alone into the clipboard DIB fuzz target, so it calls nothing of the window half.

#include "foundation/packed_dib.h"

namespace paint {

class Tiles;

// Paste draws 8-bit (the value as grey, the colour table not applied), 24-bit and 32-bit DIBs;
// any other bit count gives an empty layer.
inline bool dib_bits_drawn(int bits) { return bits == 8 || bits == 24 || bits == 32; }

// Writes the DIB upright with its top-left corner at (0, 0), clipped to width x height, into
// the grid, giving each touched tile a cleared block first; alpha is 255 except for a 32-bit
// DIB's fourth byte with keep_alpha. The layout must have been checked against the block
// (check_packed_dib). Throws qv_bad_alloc when a block cannot be had.
void dib_into_tiles(const unsigned char* block, const packed_dib_layout& layout, Tiles& grid, int width, int height,
                    bool keep_alpha);

}  // namespace paint
