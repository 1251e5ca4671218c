// Wall masks for the seed fill, built tile by tile over the whole picture: the selection's walls
// first (when asked for), then the source's colour rule adds to them.

#include <algorithm>

#include "brush/fill/seed_fill.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"

namespace paint {

namespace {

constexpr int side = 64;
// The composite route tests the selection against this value and not the tolerance: selection 32
// stays open, 33 is a wall.
constexpr int composite_selection_threshold = 32;

struct tile_box {
  int x0, x1, y0, y1;
};

// Half-open and cut at the picture's edge: at width 100, column 1 covers [64, 100).
tile_box box_of(const Pic* pic, int col, int row) {
  return {col * side, std::min(pic->width, col * side + side), row * side, std::min(pic->height, row * side + side)};
}

// Clears the tile's part of the wall mask, then makes selected pixels walls when asked to.
void start_tile(Pic* pic, const tile_box& b, bool use_selection, int threshold, c_bitmap<unsigned char>& walls) {
  const bool selection_walls = use_selection && pic->has_selection && pic->work && pic->work->selection;
  for (int y = b.y0; y < b.y1; ++y) {
    unsigned char* w = walls.row(y);
    if (!selection_walls) {
      std::memset(w + b.x0, 0, static_cast<size_t>(b.x1 - b.x0));
      continue;
    }
    const unsigned char* s = pic->work->selection->row(y);
    // Writes 0 as well as 255, so whatever the mask held before is gone and the source's rule can
    // add walls to it.
    for (int x = b.x0; x < b.x1; ++x) w[x] = s[x] > threshold ? 255 : 0;
  }
}

template <typename F>
void each_tile(Pic* pic, F f) {
  // Rounds up so that a partly covered tile counts: width 100 gives 163 / 64 = 2 columns, width
  // 128 gives 191 / 64 = 2.
  const int cols = (pic->width + side - 1) / side, rows = (pic->height + side - 1) / side;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) f(c, r);
}

}  // namespace

void alpha_tile_walls(Pic* pic, AlphaChannel* channel, int col, int row, int tolerance, bool use_selection,
                      c_bitmap<unsigned char>& walls) {
  const tile_box b = box_of(pic, col, row);
  start_tile(pic, b, use_selection, tolerance, walls);
  // Where the channel has no tile or the tile has no data, no walls are added and those from
  // start_tile stand.
  const tile1* tile = channel && channel->grid ? channel->grid->get(col, row) : nullptr;
  if (!tile_has_data(tile)) return;
  const c_sc_tile_r view(tile);
  if (!view.data()) return;
  for (int y = b.y0; y < b.y1; ++y) {
    // Tile rows are 64 bytes apart even where the box is cut short by the picture's right edge.
    const unsigned char* p = view.data() + static_cast<size_t>(y - b.y0) * side;
    unsigned char* w = walls.row(y);
    for (int x = b.x0; x < b.x1; ++x)
      if (p[x - b.x0] > tolerance) w[x] = 255;
  }
}

void alpha_walls(Pic* pic, AlphaChannel* channel, int tolerance, bool use_selection, c_bitmap<unsigned char>& walls) {
  each_tile(pic, [&](int c, int r) { alpha_tile_walls(pic, channel, c, r, tolerance, use_selection, walls); });
}

void layer_tile_walls(Pic* pic, Layer* layer, int col, int row, const unsigned char* seed_rgba, int tolerance,
                      bool use_selection, c_bitmap<unsigned char>& walls) {
  const tile_box b = box_of(pic, col, row);
  start_tile(pic, b, use_selection, tolerance, walls);
  // Tile bytes are blue, green, red, alpha.
  int lo[4], hi[4];
  const int seed[4] = {seed_rgba[2], seed_rgba[1], seed_rgba[0], seed_rgba[3]};
  for (int i = 0; i < 4; ++i) {
    // Each channel gets its own range, cut to a byte's limits: seed 250 at tolerance 16 accepts
    // 234 to 255.
    lo[i] = std::max(0, seed[i] - tolerance);
    hi[i] = std::min(255, seed[i] + tolerance);
  }
  // True when the seed's alpha doesn't exceed the tolerance: at tolerance 16, alpha 16 gives a low
  // end of 0 and alpha 17 gives 1.
  const bool transparent_open = lo[3] == 0;
  const tile4* tile = layer ? layer->GetImageTile(col, row) : nullptr;
  const bool has_data = tile_has_data(tile);
  if (!has_data) {
    // An empty tile is transparent: a wall unless the seed's range takes alpha 0.
    if (!transparent_open)
      for (int y = b.y0; y < b.y1; ++y) std::memset(walls.row(y) + b.x0, 255, static_cast<size_t>(b.x1 - b.x0));
    return;
  }
  const c_tile_r view(tile);
  const unsigned char* data = view.data();
  if (!data) return;
  for (int y = b.y0; y < b.y1; ++y) {
    const unsigned char* p = data + static_cast<size_t>(y - b.y0) * side * 4;
    unsigned char* w = walls.row(y);
    for (int x = b.x0; x < b.x1; ++x, p += 4) {
      // The colour of a fully transparent pixel isn't compared. A seed of red 200 and alpha 10 at
      // tolerance 16 asks for red from 184 up, which a pixel of all zeros would fail although
      // nothing is visible there.
      if (transparent_open && p[3] == 0) {
        w[x] = 0;
        continue;
      }
      // The ranges are tested channel by channel, so one channel outside is enough for a wall, and
      // differences aren't summed.
      if (p[0] < lo[0] || p[0] > hi[0] || p[1] < lo[1] || p[1] > hi[1] || p[2] < lo[2] || p[2] > hi[2] ||
          p[3] < lo[3] || p[3] > hi[3])
        w[x] = 255;
    }
  }
}

void layer_walls(Pic* pic, Layer* layer, const unsigned char* seed_rgba, int tolerance, bool use_selection,
                 c_bitmap<unsigned char>& walls) {
  each_tile(pic,
            [&](int c, int r) { layer_tile_walls(pic, layer, c, r, seed_rgba, tolerance, use_selection, walls); });
}

void composite_tile_walls(Pic* pic, int col, int row, const unsigned char* seed_rgb, int tolerance, bool use_selection,
                          c_bitmap<unsigned char>& walls) {
  const tile_box b = box_of(pic, col, row);
  // Must run before the colour loop, since it overwrites the tile's part of the mask and the loop
  // only adds walls.
  start_tile(pic, b, use_selection, composite_selection_threshold, walls);
  const c_src_dib24 source(pic->composite.get(), pic->width, pic->height);
  const c_src_dib24::bound_check_col_range check(seed_rgb, tolerance);
  for (int y = b.y0; y < b.y1; ++y) {
    const c_src_dib24::row_type r = source.row(y);
    unsigned char* w = walls.row(y);
    for (int x = b.x0; x < b.x1; ++x)
      if (check.wall(r, x)) w[x] = 255;
  }
}

void composite_walls(Pic* pic, const unsigned char* seed_rgb, int tolerance, bool use_selection,
                     c_bitmap<unsigned char>& walls) {
  each_tile(pic, [&](int c, int r) { composite_tile_walls(pic, c, r, seed_rgb, tolerance, use_selection, walls); });
}

}  // namespace paint
