#include "document/undo/undo_paint.h"

#include "document/tiles/tile_pack.h"
#include "foundation/config_globals.h"
#include "platform/clock.h"

namespace paint {

UndoPaintData::UndoPaintData(TileMgr* pool, int tiles_x, int tiles_y)
    : image_copies(std::make_unique<Tiles>(pool, tiles_x, tiles_y)),
      image_marks(std::make_unique<TileProp>(tiles_x, tiles_y)) {
  kind = undo_kind_paint;
}

UndoPaintData::~UndoPaintData() = default;

void UndoPaintData::EnsureMaskStore(ScTileMgr* pool) {
  if (mask_copies && mask_marks) return;
  auto copies = std::make_unique<ScTiles>(pool, image_marks->cols(), image_marks->rows());
  auto marks = std::make_unique<TileProp>(image_marks->cols(), image_marks->rows());
  mask_copies = std::move(copies);
  mask_marks = std::move(marks);
}

void UndoPaintData::PackTiles(uint32_t deadline) {
  if (!g_pack_undo) return;
  for (int r = 0; r < image_copies->rows(); ++r) {
    if (static_cast<int32_t>(timeGetTime() - deadline) > 0) return;
    for (int c = 0; c < image_copies->cols(); ++c) pack_tile(image_copies->get(c, r));
  }
}

UndoSelectData::UndoSelectData(ScTileMgr* pool, int tiles_x, int tiles_y)
    : copies(std::make_unique<ScTiles>(pool, tiles_x, tiles_y)),
      marks(std::make_unique<TileProp>(tiles_x, tiles_y)) {
  kind = undo_kind_select;
}

UndoSelectData::~UndoSelectData() = default;

}  // namespace paint
