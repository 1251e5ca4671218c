#pragma once
// Records of pixel edits. A paint record owns the former tiles of every layer tile (and mask tile)
// the edit touched, marked 1 in its marks; a tile gets there by exchanging blocks with the layer,
// never by copying, and a slot takes a tile at most once. The layer and the pen stroke are only
// referred to. A selection record owns copies of the selection blocks it saved.

#include <cstdint>
#include <memory>

#include "document/tiles/tile_prop.h"
#include "document/tiles/tiles.h"
#include "document/undo/undo_data.h"

namespace paint {

class Layer;
class c_pen_points;

class UndoPaintData : public UndoData {
 public:
  UndoPaintData(TileMgr* pool, int tiles_x, int tiles_y);
  ~UndoPaintData() override;

  // Packs the image copies row by row until the deadline; nothing when undo packing is off.
  void PackTiles(uint32_t deadline) override;
  // Creates the mask copies and their marks on first use.
  void EnsureMaskStore(ScTileMgr* pool);

  bool HasImageTile(int col, int row) const { return image_marks->Get(col, row) != 0; }
  bool HasMaskTile(int col, int row) const { return mask_marks && mask_marks->Get(col, row) != 0; }

  std::unique_ptr<Tiles> image_copies;
  std::unique_ptr<TileProp> image_marks;
  std::unique_ptr<ScTiles> mask_copies;  // null until a mask tile is saved
  std::unique_ptr<TileProp> mask_marks;
  c_pen_points* pen_stroke = nullptr;  // not owned
  Layer* layer = nullptr;
  bool made_mask = false;  // the open stroke gave the layer its mask (a stroke taken back removes it)
};

class UndoSelectData : public UndoData {
 public:
  UndoSelectData(ScTileMgr* pool, int tiles_x, int tiles_y);
  ~UndoSelectData() override;

  std::unique_ptr<ScTiles> copies;
  std::unique_ptr<TileProp> marks;
  uint8_t has_selection = 0;  // the picture's flag before the edit
};

}  // namespace paint
