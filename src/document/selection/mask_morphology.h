#pragma once
// Grey dilation and erosion of 8-bit masks by a disc, block by block so that empty 64 x 64 blocks
// cost nothing. The fill tools grow, close and smooth their masks with these; the selection's
// grow and shrink share the per-pixel stamp.

#include <cstddef>
#include <memory>

#include "document/tiles/tile_prop.h"
#include "foundation/bitmap.h"

namespace paint {

using mask8 = c_bitmap<unsigned char>;

// A rectangle of bytes addressed row by row: a whole bitmap, or the canvas part of a window.
// Its width and height bound everything done through it.
struct mask_plane {
  unsigned char* data;
  size_t stride;
  int width;
  int height;

  unsigned char* row(int y) const { return data + static_cast<size_t>(y) * stride; }
};

inline mask_plane plane_of(const mask8& bitmap) {
  return {bitmap.data, bitmap.width, static_cast<int>(bitmap.width), bitmap.height};
}

// One source pixel's step of the grey dilation: stamps its value v over the disc around (x, y)
// into target wherever target is lower, inside the rectangle bounded by the first neighbour of
// value >= v along its row and column (the pixels beyond are closer to that neighbour, whose own
// stamp covers them). The source's width and height bound the walks and so the stamp; target
// must be at least as large. disc is fill_disc (r). Erosion is the mirror image.
void stamp_dilate(const mask_plane& source, int x, int y, int r, const mask8& disc, const mask_plane& target);
void stamp_erode(const mask_plane& source, int x, int y, int r, const mask8& disc, const mask_plane& target);

// A (2r + 1) x (2r + 1) bitmap holding fill_disc (r).
std::unique_ptr<mask8> make_disc(int r);

// Stamps every source pixel of block (col, row), clipped to the source; target has the source's
// size and may be written within r outside the block.
void dilate_block(const mask8& source, int r, int col, int row, const mask8& disc, mask8& target);
void erode_block(const mask8& source, int r, int col, int row, const mask8& disc, mask8& target);

// Whether (col, row) lies in the grid and one of the up to nine blocks around it is marked.
bool neighbourhood_has_content(int col, int row, const TileProp& grid);
// Block (col, row), clipped to the bitmap, set to 0.
void clear_block(mask8& bitmap, int col, int row);

// 1 for each block of the bitmap holding a non-zero byte.
TileProp block_content_grid(const mask8& bitmap);

// bitmap = its dilation by the disc of radius r; scratch has the bitmap's size and is clobbered.
void dilate_in_place(mask8& bitmap, int r, mask8& scratch);
// As dilate_in_place, with only the blocks meeting (x0, y0) - (x1, y1) (x1, y1 exclusive) as
// sources; every other byte comes out 0 unless a stamp reached it.
void dilate_rect_in_place(mask8& bitmap, int r, mask8& scratch, int x0, int y0, int x1, int y1);
// The erosion over the same block range; bytes outside it come out 255 unless a stamp reached them.
// Blocks whose neighbourhood is empty are zero and stay zero without being visited.
void erode_rect_in_place(mask8& bitmap, int r, mask8& scratch, int x0, int y0, int x1, int y1);
// target = dilation of source over the blocks from (x0, y0) to the block holding (x1, y1); target
// bytes outside them are left alone unless a stamp reaches them. Throws "error" when the sizes
// differ.
void dilate(mask8& target, const mask8& source, int r, int x0, int y0, int x1, int y1);

}  // namespace paint
