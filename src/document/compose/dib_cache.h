#pragma once
// A reduced display copy of a picture's composite image (factor 2, 4 or 8) for views zoomed out.
// Owns its DIB and its per-tile change counters; refers to the picture, which owns the cache.

#include <memory>

#include "document/tiles/tile_info.h"
#include "foundation/dib.h"

namespace paint {

class Pic;

class c_dib_cache {
 public:
  // Every tile starts stale. When the DIB's pixel memory cannot be had, has_pixels() is false.
  c_dib_cache(Pic* pic, int width, int height, int factor);
  virtual ~c_dib_cache();
  c_dib_cache(const c_dib_cache&) = delete;
  c_dib_cache& operator=(const c_dib_cache&) = delete;

  bool has_pixels() const { return !dib.is_null(); }
  // Throws "error" unless the DIB fits a picture of that size.
  void check_size(int width, int height) const;
  // When the picture's change counter of tile (col, row) differs from the one stored, stores it
  // and reduces that tile of the composite image into the DIB (each pixel the mean of a factor x
  // factor block). Tiles outside the picture are ignored; a factor other than 2, 4 or 8 throws
  // "error". Different tiles may be updated at once on several threads.
  void update_tile(int col, int row);

  Pic* pic;
  int factor;
  t_tile_info<int> counters;  // the picture tile counters last reduced into the DIB
  c_dib24 dib;
};

// White with grey (117, 117, 117) lines in column 0, the last two columns, row 0 and the last two
// rows: the frame of the composite image and of its reduced copies.
void draw_dib_frame(c_dib24& dib);

}  // namespace paint
