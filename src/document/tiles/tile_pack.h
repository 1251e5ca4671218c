#pragma once
// Conversions between the compact forms of a tile's block and the full 64x64 pixel array that
// views present, and the packing of raw 4-byte tiles at idle time. 1-byte tiles are never
// packed; their pack and unpack do nothing.

#include "document/tiles/tile.h"

namespace paint {

// Every conversion does nothing for a tile without data. Full arrays are 16384 bytes (blue,
// green, red, alpha per pixel) or 4096 bytes for 1-byte tiles.
void expand_bit_mask(const tile4* t, unsigned char* pixels);
void expand_bit_mask(const tile1* t, unsigned char* values);
void compact_bit_mask(tile4* t, const unsigned char* pixels);
void compact_bit_mask(tile1* t, const unsigned char* values);
void expand_alpha_plane(const tile4* t, unsigned char* pixels);
void compact_alpha_plane(tile4* t, const unsigned char* pixels);

// Decodes a tile in mode 3 or 4 into a full array; other modes write nothing. The tile is not
// changed. Short or inconsistent packed data (a damaged swap file or document) throws "error".
void unpack_tile_to(const tile4* t, unsigned char* pixels);
// Makes a tile in mode 3 or 4 raw (mode 0, 16384 bytes); its old block goes back through the
// application's 4-byte pool. On "error" or qv_bad_alloc the tile is left as it was.
void unpack_tile(tile4* t);
inline void unpack_tile(tile1*) {}
// Packs a raw (kind 0, mode 0) tile with data into mode 4, or marks it mode 1 when the packed
// planes would take 8192 bytes or more. Anything else returns at once, so packing is idempotent.
// Throws qv_bad_alloc, tile unchanged, when no block can be had.
void pack_tile(tile4* t);
inline void pack_tile(tile1*) {}

// Packing is refused at this many bytes or more.
constexpr int tile_pack_limit = 8192;

}  // namespace paint
