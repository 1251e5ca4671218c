#pragma once
// Whole-tile operations, all through the scope views, so they work on every storage form.

#include "document/tiles/tile.h"

namespace paint {

// Both tiles must have blocks ("error" otherwise); the destination view's length is copied.
void copy_tile(tile4* dst, const tile4* src);
void copy_sc_tile(tile1* dst, const tile1* src);
// As copy_tile, but an empty or null source clears the destination to zeros.
void copy_or_clear_tile(tile4* dst, const tile4* src);

// Every pixel set to one colour; nothing for an empty tile.
void fill_tile(tile4* t, unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
void fill_sc_tile(tile1* t, unsigned char value);

// True when every alpha is 0 (an empty tile is). A null tile throws "error".
bool tile_is_transparent(const tile4* t);
// The first / last column (or row) 0-63 holding a pixel with alpha other than 0; -1 when there
// is none or the tile is empty. A null tile throws "error".
int tile_content_left(const tile4* t);
int tile_content_right(const tile4* t);
int tile_content_top(const tile4* t);
int tile_content_bottom(const tile4* t);

}  // namespace paint
