#pragma once
// Pixel exchange between 4-byte tile grids (blue, green, red, alpha) and cx_image pictures
// (blue, green, red with an optional alpha plane, lines counted from the top): the raster import,
// the layer export and the resampled layer copy. Tiles take blocks from the grid's pool.

namespace paint {

class cx_image;
class Layer;
class TileMgr;
class Tiles;

// Grid point (x + t, y + u) takes image point (sx + t, sy + u) over the w x h rectangle, clipped
// to the grid's extent (whole tiles), to the image and at negative offsets. Tiles the rectangle
// touches that have no data get a cleared block (transparent black) first; alpha comes from the
// image's alpha plane, else 255. Tiles outside the rectangle stay as they are. A null mgr means
// the grid's own pool. Throws qv_bad_alloc when a block cannot be had (the tiles filled so far
// keep their new pixels).
void paste_image_into_tiles(TileMgr* mgr, Tiles* grid, int x, int y, int w, int h, const cx_image& image, int sx,
                            int sy);

// The layer's pixels into an image of the canvas size: blue, green and red into the pixels,
// alpha into the alpha plane when the image has one; a tile without data writes 0 into all four.
// as_shown takes each tile as the layer shows it (pen strokes and other objects drawn in), else
// the layer's own image grid. Throws "error" when the image is not of the canvas size.
void copy_tiles_to_image(cx_image& image, Layer* layer, bool as_shown);

// The image, placed at (0, 0), into an empty grid with its alpha: tiles whose covered pixels are
// all transparent stay empty, every other tile it covers gets a cleared block and the image's
// pixels. Throws qv_bad_alloc as paste_image_into_tiles does.
void paste_image_with_alpha(TileMgr* mgr, Tiles* grid, const cx_image& image);

}  // namespace paint
