#pragma once
// Records of canvas size changes. An UndoCanvasSize keeps only what shifting back cannot give:
// copies of the layer tiles (and mask tiles) the change cropped, the selection mask from before a
// crop and the alpha channels' former grids; the rest of the old picture is rebuilt by shifting
// the new one back. Its layer entries refer to the layers (the undo order guarantees the list is
// the one the change saw) and own their grids. While a change is being built, each layer entry
// also owns the grids prepared for the target size, until they are installed into the layer.
// A RedoCanvasSize holds only the margins.

#include <cstdint>
#include <memory>

#include "document/tiles/tiles.h"
#include "document/undo/undo_data.h"
#include "foundation/bitmap.h"
#include "foundation/ptrvector.h"

namespace paint {

class Layer;
class LayerTilesInfo;

constexpr uint8_t undo_kind_canvas_size = 3;
constexpr uint8_t undo_kind_redo_canvas_size = 4;

class UndoCanvasSize : public UndoData {
 public:
  class c_layer_data {
   public:
    explicit c_layer_data(Layer* l);
    virtual ~c_layer_data();
    c_layer_data(const c_layer_data&) = delete;
    c_layer_data& operator=(const c_layer_data&) = delete;

    Layer* layer;  // not owned
    std::unique_ptr<Tiles> saved_image;   // old size; copies of the cropped tiles only
    std::unique_ptr<ScTiles> saved_mask;  // old size; null when the layer had no mask
    // Prepared for the target size; null once installed.
    std::unique_ptr<Tiles> new_image;
    std::unique_ptr<Tiles> new_composed;
    std::unique_ptr<ScTiles> new_mask;
    std::unique_ptr<LayerTilesInfo> new_tile_info;
  };

  UndoCanvasSize(int l, int t, int r, int b);
  // Layer entries, then channel grids, then the saved selection.
  ~UndoCanvasSize() override;

  int32_t left, top, right, bottom;
  ptrvector<c_layer_data> layer_data;                          // owned, in layer-list order
  std::unique_ptr<c_bitmap_shift<unsigned char>> selection;    // set only by a crop
  ptrvector<ScTiles> channel_tiles;                            // owned, in channel order
};

class RedoCanvasSize : public UndoData {
 public:
  RedoCanvasSize(int l, int t, int r, int b) : left(l), right(r), top(t), bottom(b) {
    kind = undo_kind_redo_canvas_size;
  }
  int32_t left, right, top, bottom;
};

}  // namespace paint
