#pragma once
// An image filter on one layer, previewed tile by tile at idle time. The filter keeps an
// untouched copy of the layer's image grid taken when it is made, and every tile it processes is
// recomputed from that copy into the layer's tile, so the layer always holds, per tile, either
// the original pixels or the result for the tables as they were when the tile was done. With a
// selection, results are blended with the original pixel by the selection mask. The owner (the
// filter dialog) writes the tables, calls ResetTiles after each change, and ends with Commit (one
// undo record holding the originals) or Revert (originals back); it then deletes the filter. The
// filter owns the copy and the tile flags; it refers to its layer and picture.

#include <cstdint>
#include <memory>

#include "document/tiles/tile_info.h"
#include "document/tiles/tiles.h"
#include "foundation/color_helpers.h"

namespace paint {

class Pic;
class Layer;

struct c_filter_tile_info {
  uint8_t done = 0;     // the layer's tile shows the result for the current tables
  uint8_t changed = 0;  // the filter has written the layer's tile at least once
};

class c_filter_tiles_info : public t_tile_info<c_filter_tile_info> {
 public:
  using t_tile_info::t_tile_info;
};

// The lookup tables, identity when made (byte entry i = i, hue i = i for 0..359), so a new
// filter changes nothing.
struct c_filter_tables {
  c_filter_tables();
  unsigned char master[256];  // applied to every colour channel after its own table
  unsigned char red[256];
  unsigned char green[256];
  unsigned char blue[256];
  unsigned char alpha[256];
  unsigned char saturation[256];
  unsigned char value[256];
  int32_t hue[361];  // by hue in degrees 0..359; entry 360 is never read
};

class Filter : public c_filter_tables {
 public:
  // Copies the layer's image tiles from the application's 4-byte pool; identity tables.
  explicit Filter(Layer* layer);
  virtual ~Filter();
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // Recomputes the target tile (the layer's) from the source tile (the copy's).
  virtual void filter_tile(tile4* target, const tile4* source, int col, int row);

  // Processes whole tile rows of tiles not done until more than budget - 10 ms has passed
  // (at least one row per call); then clears done and sets the budget to 0 when work remains.
  void PreviewStep(int& budget, bool& done);
  // The preview of the tiles a view shows, ahead of PreviewStep: processes the tiles not done in
  // columns c0..c1 and rows r0..r1 (clipped to the picture) row by row under PreviewStep's budget
  // rule. When it processed a tile it writes the work surface back and, while other tiles wait,
  // clears done and returns true, so that the pass shows these before the rest is begun; the
  // budget is set to 0 only when it ran out. False when the rectangle had nothing to do.
  bool PreviewFirst(int c0, int r0, int c1, int r1, int& budget, bool& done);
  // Whether a tile still waits for the current tables.
  bool HasWork() const;
  // After a change of the tables: every tile is computed again from the copy.
  void ResetTiles();
  // Finishes every tile and pushes one paint record holding the original tiles.
  void Commit();
  // Puts the original pixels back into every tile the filter changed; records nothing.
  void Revert();

  std::unique_ptr<c_filter_tiles_info> tile_info;
  std::unique_ptr<Tiles> source;
  Pic* pic;
  Layer* layer;

 protected:
  using kernel_fn = void (*)(const c_filter_tables&, const unsigned char*, unsigned char*, const unsigned char*,
                             size_t);
  // Runs a pixel kernel from the source tile into the target through views, with the selection.
  void apply_kernel(tile4* target, const tile4* source, int col, int row, kernel_fn kernel) const;
  // How the selection applies to a tile: no mask without a selection; false when the tile's
  // block of the selection is empty, so nothing is written.
  bool selection_block(int col, int row, const unsigned char*& mask, size_t& stride) const;
  tile4* image_tile(int col, int row) const;
  // Whether filtering the tile writes the layer's block where it lies (a plain block of whole
  // pixels) and takes or gives back no block: such tiles may be filtered side by side.
  bool in_place(int col, int row) const;
  // Filters one tile and marks it done and changed; process also invalidates it.
  void process_silently(int col, int row);
  void process(int col, int row);
};

// Maps hue, saturation and value through the hue, saturation and value tables; never alpha.
class c_filter_hsv : public Filter {
 public:
  using Filter::Filter;
  void filter_tile(tile4* target, const tile4* source, int col, int row) override;
};

// The pixel kernels of one 64 x 64 tile (blue, green, red, alpha pixels); mask null without a
// selection, else 64 rows of selection bytes stride apart.
// rgb_to_hsv of the colour helpers without its divisions; the same result for every colour.
Hsv filter_rgb_to_hsv(int red, int green, int blue);

void filter_table_pixels(const c_filter_tables& f, const unsigned char* src, unsigned char* dst, const unsigned char* mask,
                         size_t stride);
void filter_hsv_pixels(const c_filter_tables& f, const unsigned char* src, unsigned char* dst, const unsigned char* mask,
                       size_t stride);

}  // namespace paint
