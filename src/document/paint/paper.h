#pragma once
// The work surface strokes are painted on, one per picture (which owns it). It holds the current
// layer's pixels at 16 bits per channel for whole tiles, a copy of the reference layer's alpha in
// each pixel's tag byte, the selection mask and the brush types' tile snapshots. Per tile it keeps
// whether its pixels are the current layer's: every change behind its back (another current layer,
// a layer operation, a paper colour, undo) sets tiles back to not loaded, and the next operation
// reloads them. Everything here is owned by the surface and freed with it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/tiles/tile.h"
#include "document/tiles/tile_info.h"
#include "foundation/bitmap.h"

namespace paint {

class Pic;
class Layer;

struct c_paper_tile_info {
  int32_t state = 0;  // 0 not loaded, 1 painted in the open operation, 2 loaded and clean
  int32_t stamp = 0;
  // 1 while the current layer's tile holds exactly what storing this tile's work pixels as a
  // whole (store_tile) gives, apart from the box written since: set by such a store, cleared by a
  // load and by every other store.
  uint8_t stored = 0;
  uint8_t whole = 0;  // written where no box was noted: anywhere in the tile
  // The box of the pixels written since the last store or load, tile coordinates, right and
  // bottom exclusive; empty while right is 0.
  uint8_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr int32_t paper_not_loaded = 0;
constexpr int32_t paper_painted = 1;
constexpr int32_t paper_clean = 2;

class c_paper_tiles_info : public t_tile_info<c_paper_tile_info> {
 public:
  using t_tile_info::t_tile_info;
};

// One work pixel: colour words are the 8-bit value << 8.
struct paper_pixel {
  uint16_t a, b, g, r;
  uint8_t acc0, acc1;  // accumulators of the brush kernels, 0 after loading
  uint8_t tag;         // stroke serial stamps; the reference alpha after a reference load
  uint8_t spare;
};
static_assert(sizeof(paper_pixel) == 12, "work pixels are 12 bytes");

// The pixel buffer: width x height pixels with one margin pixel around, so rows -1 .. height
// and columns -1 .. width are addressable. Every byte of every pixel starts at 0.
class be_bitmap {
 public:
  be_bitmap(int width, int height);  // throws qv_bad_alloc
  ~be_bitmap();
  be_bitmap(const be_bitmap&) = delete;
  be_bitmap& operator=(const be_bitmap&) = delete;

  // Pixel 0 of row y (-1 <= y <= height); [-1] is the left margin.
  paper_pixel* row(int y) const { return rows[y]; }

  paper_pixel* block = nullptr;             // one allocation for every row
  std::unique_ptr<paper_pixel*[]> row_table;  // row_count entries
  paper_pixel** rows = nullptr;             // row_table + 1, so rows[-1] is the top margin
  int width, height;
  int row_count;   // height + 2
  int row_length;  // width + 2
};

// The brush types' copy of a tile's 64 x 64 work pixels (49152 bytes), made before tentative dabs.
struct CanvasTile {
  unsigned char* block = nullptr;  // task_mem block or null
};

class CPaper {
 public:
  virtual ~CPaper();
  virtual Pic* get_pic() = 0;
  virtual CanvasTile* get_canvas_tile(int col, int row) = 0;
  virtual bool mask_tile_used(int col, int row) = 0;
  virtual void reset_tile_states(int value) = 0;

  std::unique_ptr<c_bitmap_shift<unsigned char>> selection;  // owns its bitmap
  std::unique_ptr<be_bitmap> buffer;
};

class c_paper : public CPaper {
 public:
  c_paper(Pic* pic, int width, int height);
  ~c_paper() override;
  c_paper(const c_paper&) = delete;
  c_paper& operator=(const c_paper&) = delete;

  Pic* get_pic() override { return pic; }
  CanvasTile* get_canvas_tile(int col, int row) override;
  bool mask_tile_used(int col, int row) override;
  void reset_tile_states(int value) override;

  // Throws "error" unless the surface fits a picture of that size.
  void check_size(int width, int height) const;
  // Every tile becomes not loaded; the bound layer is never recorded, so every rebinding reloads.
  void bind_layer(Layer* layer);
  void stamp_tile(int col, int row, int counter);

  // Each works on the 64 x 64 block whose top-left pixel is (x, y). A tile without data loads
  // as white with alpha 0 (a mask tile as the default value) and stores nothing; storing needs a
  // tile with a block.
  void load_tile(const tile4* tile, int x, int y);
  void load_mask_tile(const tile1* tile, int x, int y, int default_value);
  // The tile's alpha into the tag bytes; 0 without data.
  void load_reference_alpha(const tile4* tile, int x, int y);
  void store_tile(tile4* tile, int x, int y) const;
  void store_mask_tile(tile1* tile, int x, int y) const;
  // Colour from the buffer where the prior tile's alpha is not 0; the alpha is always the prior
  // tile's (0 where it has no data). The prior tile may be the stored tile itself.
  void store_tile_keep_alpha(tile4* tile, int x, int y, const tile4* prior) const;
  // Clears alpha and colour of margin pixels: the left margin of count rows from first_row, the
  // top margin of count columns from first_column.
  void clear_left_margin(int first_row, int count);
  void clear_top_margin(int first_column, int count);

  // Where the work pixels have been written, so that the display need not compose a whole tile
  // again after a store that changed a small part of it. Every writer notes its rectangle (the
  // picture's preparing of a rectangle and every dab do it for theirs); a writer that cannot say
  // where it writes in a tile marks it whole. Rectangles are clipped to the surface.
  void note_written(int x, int y, int w, int h) {
    // Most rectangles (small dabs) lie in one tile inside the surface.
    const int c = x >> 6, r = y >> 6;
    if (x >= 0 && y >= 0 && w > 0 && h > 0 && c == (int64_t{x} + w - 1) >> 6 && r == (int64_t{y} + h - 1) >> 6 &&
        c < tiles_x && r < tiles_y) {
      note_in_tile(states->get(c, r), static_cast<uint8_t>(x & 63), static_cast<uint8_t>(y & 63),
                   static_cast<uint8_t>((x & 63) + w), static_cast<uint8_t>((y & 63) + h));
      return;
    }
    note_spread(x, y, w, h);
  }
  void note_whole(int col, int row) { states->get(col, row).whole = 1; }
  // The tile's box written since its last whole store, when the layer's tile held everywhere
  // else, before this store, what the store writes there (false: unknown, or a load came between).
  // Asked before the store.
  bool written_box(int col, int row, uint8_t box[4]) const;
  // After a store of the tile: the layer's tile is what a whole store gives (stored) or not; no
  // box is noted.
  void mark_stored(int col, int row, bool stored);

  std::unique_ptr<CanvasTile[]> snapshots;
  int tiles_x, tiles_y;
  std::unique_ptr<c_paper_tiles_info> states;
  Layer* bound_layer = nullptr;  // never set: see bind_layer
  Pic* pic;

 private:
  void store_colour(tile4* tile, int x, int y, const unsigned char* kept_alpha) const;
  static void note_in_tile(c_paper_tile_info& s, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    if (s.right == 0) {
      s.left = left;
      s.top = top;
      s.right = right;
      s.bottom = bottom;
      return;
    }
    if (left < s.left) s.left = left;
    if (top < s.top) s.top = top;
    if (right > s.right) s.right = right;
    if (bottom > s.bottom) s.bottom = bottom;
  }
  void note_spread(int x, int y, int w, int h);
  // A load of the tile whose top-left pixel is (x, y): not stored, nothing noted.
  void loaded(int x, int y) { mark_stored(x / 64, y / 64, false); }
};

}  // namespace paint
