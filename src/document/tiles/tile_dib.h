#pragma once
// Pixel exchange between a 4-byte tile grid and DIBs (clipboard, image import and export), and
// between a 1-byte grid and a byte bitmap (the selection). Rectangles are clipped to the part
// where both the grid point and the DIB point exist; grid tiles under the rectangle that are
// empty get cleared blocks before a DIB is copied in.

#include "document/tiles/tiles.h"
#include "foundation/bitmap.h"
#include "foundation/dib.h"

namespace paint {

// DIB into grid: grid point (x + t, y + u) takes DIB point (sx + t, sy + u). Alpha is 255 except
// where a 32-bit DIB's fourth byte is taken. Throws qv_bad_alloc when a block cannot be had.
// Every exchange throws "error" for a DIB without pixels or with top-down rows.
void tiles_from_dib8(t_tile_mgr<64, 4>* mgr, t_tiles<64, 4>* grid, int x, int y, int w, int h,
                     const c_dib8b_base& dib, int sx, int sy);
void tiles_from_dib24(t_tile_mgr<64, 4>* mgr, t_tiles<64, 4>* grid, int x, int y, int w, int h,
                      const c_dib24_base& dib, int sx, int sy);
void tiles_from_dib32(t_tile_mgr<64, 4>* mgr, t_tiles<64, 4>* grid, int x, int y, int w, int h,
                      const c_dib32b_base& dib, int sx, int sy, bool with_alpha);

// Grid into DIB: DIB point (x + t, y + u) takes grid point (sx + t, sy + u).
void tiles_to_dib32(c_dib32b_base& dib, int x, int y, int w, int h, const t_tiles<64, 4>& grid, int sx, int sy);
// The grid composited over white; empty tiles give white.
void tiles_to_dib24_on_white(c_dib24_base& dib, int x, int y, int w, int h, const t_tiles<64, 4>& grid, int sx,
                             int sy);

// Copies every tile of the grid into the bitmap block at (64 x column, 64 x row), clipped to
// the bitmap; blocks of empty tiles become 0.
void sc_tiles_to_bitmap(const t_tiles<64, 1>& grid, c_bitmap<unsigned char>& bitmap);

}  // namespace paint
