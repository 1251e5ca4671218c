#pragma once
// A reduced display copy of a picture's composite image (factor 2, 4 or 8) for views zoomed out.
// Owns its DIB and its per-tile change counters; refers to the picture, which owns the cache.
// Each level halves the next finer one (the composite for factor 2, then the factor-2 and the
// factor-4 caches), truncating at each step, so the picture updates a tile's caches in the order
// 2, 4, 8. A tile's reduced pixels come from that tile's pixels of the finer image only, and the
// last ones of a picture whose size is no multiple of the factor also take in the finer image's
// grey frame.

#include <cstddef>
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
  // and reduces that tile of the finer image into the DIB. Tiles outside the picture are ignored;
  // a factor other than 2, 4 or 8 throws "error". Different tiles may be updated at once on
  // several threads.
  void update_tile(int col, int row);
  // As update_tile after a recompose of tile (col, row) that changed only the box of its composite
  // (tile coordinates, right and bottom exclusive) and raised its change counter from before:
  // where this copy had reduced the composite as it stood at before and the finer images are
  // right outside the box (finer_stood), only the box reduced. Returns whether both held, which
  // the next coarser copy is given.
  bool update_tile_box(int col, int row, int before, const uint8_t box[4], bool finer_stood);
  // Reduced pixels of tile (col, row): x from 64 / factor x col up to the picture's width divided
  // by the factor, rounded up (likewise y), each the mean of the 2 x 2 finer pixels under it.
  void reduce_tile_2(int col, int row);
  void reduce_tile_4(int col, int row);
  void reduce_tile_8(int col, int row);

  Pic* pic;
  int factor;
  t_tile_info<int> counters;  // the picture tile counters last reduced into the DIB
  c_dib24 dib;

 private:
  // The next finer image of the picture, or null when it is missing or of another size.
  const c_dib24* finer_image() const;
  void reduce_tile(int col, int row);
  // The reduced pixels over the tile's box (tile coordinates of the composite).
  void reduce_box(int col, int row, const uint8_t box[4]);
};

// The reduction of one row piece: n pixels of 3 bytes into q, each channel byte the truncated mean
// of that channel in the 2 x 2 pixels under it, input rows a and b (6 n bytes each). Vector form
// at kernel level 2 and above (g_blend_kernel_level), the plain statements below.
void reduce_dib_pixels(const unsigned char* a, const unsigned char* b, unsigned char* q, size_t n);

// White with grey (117, 117, 117) lines in column 0, the last two columns, row 0 and the last two
// rows: the frame of the composite image and of its reduced copies.
void draw_dib_frame(c_dib24& dib);
// Only the grey lines of the frame.
void draw_dib_frame_lines(c_dib24& dib);
// Creates the DIB white with the frame's lines, in one pass over its memory; false when it cannot
// be made.
bool create_framed_dib(c_dib24& dib, int w, int h);

}  // namespace paint
