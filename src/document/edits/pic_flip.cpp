// Mirroring a layer's pixels across the canvas. Pixels beyond the canvas edge inside an edge tile
// stay where they are; a block left fully transparent gives its data back to the pool.

#include <algorithm>
#include <cstring>
#include <memory>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_layer.h"
#include "foundation/bitmap.h"

namespace paint {

namespace {

struct c_rev_pixel {
  uint8_t b, g, r, a;
};

constexpr c_rev_pixel empty_pixel{255, 255, 255, 0};

}  // namespace

// A float still up comes down first, as for every other layer operation: flipped under it, the
// layer would no longer match the tiles its move record keeps, and undoing everything would not
// lead back to the start.
void Pic::FlipLayerHorizontal(Layer* layer) {
  if (paint_kind || stroke_record || IndexOfLayer(layer) < 0) return;
  if (float_object) DropFloat();
  PushUndo(DoFlipLayerHorizontal(layer));
  FlushPaper();
}

void Pic::FlipLayerVertical(Layer* layer) {
  if (paint_kind || stroke_record || IndexOfLayer(layer) < 0) return;
  if (float_object) DropFloat();
  PushUndo(DoFlipLayerVertical(layer));
  FlushPaper();
}

UndoData* Pic::DoFlipLayerHorizontal(Layer* layer) {
  auto record = std::make_unique<UndoHReverseLayer>(layer);
  flip_layer(layer, true);
  return record.release();
}

UndoData* Pic::DoFlipLayerVertical(Layer* layer) {
  auto record = std::make_unique<UndoVReverseLayer>(layer);
  flip_layer(layer, false);
  return record.release();
}

// One strip holds a row of tiles (horizontal) or a column of tiles (vertical) side by side. The
// mirrored tiles are all made in a grid of their own before the layer gives up one of its tiles,
// so running out of memory leaves the layer as it was.
void Pic::flip_layer(Layer* layer, bool horizontal) {
  const int strips = horizontal ? tiles_y : tiles_x;
  const int tiles_along = horizontal ? tiles_x : tiles_y;
  c_bitmap<c_rev_pixel> strip(horizontal ? static_cast<unsigned>(tiles_x) * 64 : 64u,
                              horizontal ? 64 : tiles_y * 64);
  const int extent = horizontal ? width : height;
  Tiles& grid = *layer->image->image;
  Tiles flipped(grid.mgr(), grid.cols(), grid.rows());
  for (int s = 0; s < strips; ++s) {
    auto tile_at = [&](Tiles& g, int k) { return horizontal ? g.get(k, s) : g.get(s, k); };
    // Block k of the strip: its top-left pixel and its row length.
    auto block_origin = [&](int k) { return horizontal ? strip.row(0) + k * 64 : strip.row(k * 64); };
    for (int k = 0; k < tiles_along; ++k) {
      c_tile_r view(tile_at(grid, k));
      c_rev_pixel* origin = block_origin(k);
      for (int y = 0; y < 64; ++y) {
        c_rev_pixel* row = origin + static_cast<size_t>(y) * strip.width;
        if (view.data())
          std::memcpy(row, view.data() + static_cast<size_t>(y) * 256, 256);
        else
          std::fill(row, row + 64, empty_pixel);
      }
    }
    if (horizontal) {
      for (int y = 0; y < 64; ++y) std::reverse(strip.row(y), strip.row(y) + extent);
    } else {
      for (int y = 0; y < extent / 2; ++y) std::swap_ranges(strip.row(y), strip.row(y) + 64, strip.row(extent - 1 - y));
    }
    for (int k = 0; k < tiles_along; ++k) {
      const c_rev_pixel* origin = block_origin(k);
      bool visible = false;
      for (int y = 0; y < 64 && !visible; ++y) {
        const c_rev_pixel* row = origin + static_cast<size_t>(y) * strip.width;
        for (int x = 0; x < 64; ++x)
          if (row[x].a) {
            visible = true;
            break;
          }
      }
      if (!visible) continue;
      tile4* out_tile = tile_at(flipped, k);
      out_tile->set_kind_color(tile_at(grid, k)->kind_color());
      flipped.mgr()->alloc(out_tile);
      c_tile_w out(out_tile);
      for (int y = 0; y < 64; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * 256, origin + static_cast<size_t>(y) * strip.width, 256);
    }
  }
  InvalidateLayer(layer);
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      tile4* tile = grid.get(c, r);
      grid.mgr()->release(tile);
      if (tile_has_data(flipped.get(c, r))) tile->exchange(*flipped.get(c, r));
      InvalidateTile(layer, c, r);
    }
  InvalidateLayer(layer);
}

}  // namespace paint
