#pragma once
// The view blits: each draws a destination rectangle (sx, sy, w, h) of a view's picture buffer,
// clipped to it, from a source image sampled along a grid turned by the angle and scaled by
// `step` source pixels per destination pixel, starting at source point (x, y) for the rectangle's
// top-left corner. A horizontal mirror walks the columns backwards, a vertical one the rows.
//
// Sources carry a one-pixel frame: image pixel (x, y) of the composite or of a display cache is
// DIB pixel (x + 1, y + 1), and the work surface is indexed the same way. Samples outside the
// source take the border grey (117, 117, 117). `factor` is picture pixels per source pixel (1 for
// the composite, 2, 4 or 8 for the caches); with `tint` set, pixels move toward the selection tint
// colour by the selection mask read at the picture pixel under them. Mask positions outside the
// mask's bitmap count as unselected. The blits keep no state and never fail.

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/dib.h"

namespace paint {

class c_paper;
using mask_window = c_bitmap_shift<unsigned char>;

// One source pixel per destination pixel, unrotated; (x, y) are whole numbers.
void blt_dib_1to1(c_dib24* target, c_dib24* source, mask_window* mask, double x, double y, int sx,
                  int sy, int w, int h, unsigned char h_mirror, unsigned char v_mirror,
                  uint32_t factor, unsigned char tint);
// The source pixel under each destination pixel's top-left corner.
void blt_dib_nn(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                double x, double y, int sx, int sy, int w, int h, unsigned char h_mirror,
                unsigned char v_mirror, uint32_t factor, unsigned char tint);
// Bilinear through the weight table (256 weights of the right or lower neighbour, by the top
// eight bits of a position's fraction).
void blt_dib_aa(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                unsigned char h_mirror, unsigned char v_mirror, uint32_t factor, unsigned char tint);
// The mean of n x n bilinear samples over each destination pixel's footprint, taken from `finer`:
// the same picture at n times the source's size (for the 2 x 2 form also at the source's own
// size, told by equal widths). Without a finer image they draw as blt_dib_aa.
void blt_dib_aa_2(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                  const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                  unsigned char h_mirror, unsigned char v_mirror, uint32_t factor,
                  unsigned char tint, c_dib24* finer);
void blt_dib_aa_4(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                  const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                  unsigned char h_mirror, unsigned char v_mirror, uint32_t factor,
                  unsigned char tint, c_dib24* finer);
// 8 x 8 samples, or 4 x 4 (as blt_dib_aa_4) while the tint is on.
void blt_dib_aa_8(c_dib24* target, c_dib24* source, mask_window* mask, double angle, double step,
                  const uint32_t* weights, double x, double y, int sx, int sy, int w, int h,
                  unsigned char h_mirror, unsigned char v_mirror, uint32_t factor,
                  unsigned char tint, c_dib24* finer);
// From the work surface, each pixel shown over white: nearest and plain bilinear.
void blt_paper_nn(c_dib24* target, c_paper* paper, double angle, double step, double x, double y,
                  int sx, int sy, int w, int h, unsigned char h_mirror, unsigned char v_mirror);
void blt_paper_aa(c_dib24* target, c_paper* paper, double angle, double step, double x, double y,
                  int sx, int sy, int w, int h, unsigned char h_mirror, unsigned char v_mirror);

// Makes the document's view blit dispatch draw with the blits above.
void install_view_blits();

}  // namespace paint
