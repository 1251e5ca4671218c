#pragma once
// Plotting of the view's overlays into a client-size 24-bit DIB: thin Bezier curves and straight
// lines in one colour, and the selection's marching ants. Coordinates are client pixels with y
// down (the DIB's rows are bottom-up in memory; pixel_address hides that). Colours are packed
// with red in the low byte, as the platform's colours are. Nothing here keeps state or fails:
// whatever lies outside the DIB is left out, and non-finite coordinates draw nothing.

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/dib.h"
#include "foundation/geometry.h"

namespace paint {

using mask_window = c_bitmap_shift<unsigned char>;

constexpr uint32_t overlay_rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r & 255) | static_cast<uint32_t>(g & 255) << 8 | static_cast<uint32_t>(b & 255) << 16;
}

// The cubic Bezier p[0] (anchor), p[1], p[2] (handles), p[3] (anchor), halved until its two
// anchors lie within one pixel of each other; each such piece sets the pixel under its first
// anchor. Pieces whose control points all lie beyond one side of the DIB are dropped whole, so a
// curve far outside costs next to nothing.
void draw_dib_bezier(c_dib24_base* dib, const Pos2d p[4], uint32_t colour);

// A line from (x0, y0) to (x1, y1), one pixel per step along its longer axis (step 1 is solid, a
// larger step dotted; a step below 1 counts as 1). The far endpoint is not drawn, nor is anything
// when the endpoints coincide.
void draw_dib_line(c_dib24_base* dib, double x0, double y0, double x1, double y1, uint32_t colour, int step);

// Draws the selection's marching ants over the destination rectangle (sx, sy, w, h), clipped to
// the destination. Destination pixel (sx + i, sy + j) samples the selection at picture point
// (px, py) + i column steps + j row steps, the steps being 1 / zoom picture pixels turned by the
// angle (mirrors reverse them), as the view blits walk the composite. A pixel is selected when
// its sample lies on the composite image (one-pixel frame included) and the mask there is 64 or
// more; a selected pixel with an unselected neighbour (left, right, above, below) is on the edge
// and turns white where bit 2 of x + y + phase is set and black elsewhere. Everything else is
// left untouched. A null or empty mask means nothing is selected.
void blt_select_edge(c_dib24_base* dest, const c_dib24_base* composite, const mask_window* mask, double angle,
                     double px, double py, int sx, int sy, int w, int h, unsigned char h_mirror,
                     unsigned char v_mirror, double zoom, int phase);

}  // namespace paint
