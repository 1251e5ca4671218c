// Copy, cut, erase and paste of the selected pixels, and the floating selection: lifting the
// selected pixels of a layer (or a folder) into a floating object, moving it, and putting it down
// again, with the layer's tiles as they were before kept in the move record.

#include <memory>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_move.h"

namespace paint {

namespace {

// A loose tile whose block goes back to the pool however the scope ends.
struct scratch_tile {
  explicit scratch_tile(TileMgr* p) : pool(p) {}
  ~scratch_tile() { pool->release(&tile); }
  scratch_tile(const scratch_tile&) = delete;
  scratch_tile& operator=(const scratch_tile&) = delete;
  TileMgr* pool;
  tile4 tile;
};

// Saves a copy of the layer tile into the record, once per position.
void save_copy(UndoPaintData* record, TileMgr* pool, int col, int row, const tile4* tile) {
  if (record->HasImageTile(col, row)) return;
  tile4* slot = record->image_copies->get(col, row);
  slot->set_kind_color(tile->kind_color());
  pool->alloc(slot);
  copy_tile(slot, tile);
  record->image_marks->Set(col, row, 1);
}

// The pixels of one tile row: blue, green, red, alpha.
inline unsigned char* pixel_row(const c_tile_w& view, int y) { return view.data() + static_cast<size_t>(y) * 64 * 4; }

const unsigned char* mask_row(const c_bitmap_shift<unsigned char>& mask, int col, int row, int y) {
  return mask.row(row * 64 + y) + col * 64;
}

}  // namespace

bool layer_in_folder(const Layer* folder, const Layer* layer) {
  if (!folder || !layer) return false;
  for (const Layer* f = layer->parent_folder; f; f = f->parent_folder)
    if (f == folder) return true;
  return false;
}

// A fully opaque, fully selected pixel keeps alpha 255: the product is divided by 255 with
// rounding, so copying and pasting never wears the opacity down.
ClipObject* Pic::CopySelection() {
  if (!current_layer) throw "error";
  if (!has_selection) return nullptr;
  const c_bitmap_shift<unsigned char>& mask = *work->selection;
  auto clip = std::make_unique<ClipObject>(this);
  clip->layer = current_layer;
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      c_tile_r in(current_layer->GetImageTile(c, r));
      if (!in.data() || !work->mask_tile_used(c, r)) continue;
      tile4* out_tile = clip->grid->get(c, r);
      tile_mgr->alloc(out_tile);
      c_tile_w out(out_tile);
      for (int y = 0; y < 64; ++y) {
        const unsigned char* m = mask_row(mask, c, r, y);
        const unsigned char* s = in.data() + static_cast<size_t>(y) * 64 * 4;
        unsigned char* d = pixel_row(out, y);
        for (int x = 0; x < 64; ++x) {
          d[x * 4] = s[x * 4];
          d[x * 4 + 1] = s[x * 4 + 1];
          d[x * 4 + 2] = s[x * 4 + 2];
          d[x * 4 + 3] = static_cast<unsigned char>((s[x * 4 + 3] * m[x] + 127) / 255);
        }
      }
    }
  return clip.release();
}

void Pic::EraseSelection() {
  if (!current_layer) throw "error";
  const c_bitmap_shift<unsigned char>& mask = *work->selection;
  auto record = std::make_unique<UndoPaintData>(tile_mgr, tiles_x, tiles_y);
  record->layer = current_layer;
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      tile4* tile = current_layer->GetImageTile(c, r);
      if (!tile_has_data(tile) || !work->mask_tile_used(c, r)) continue;
      save_copy(record.get(), tile_mgr, c, r, tile);
      InvalidateTile(current_layer, c, r);
      c_tile_w view(tile);
      for (int y = 0; y < 64; ++y) {
        const unsigned char* m = mask_row(mask, c, r, y);
        unsigned char* p = pixel_row(view, y);
        for (int x = 0; x < 64; ++x) p[x * 4 + 3] = static_cast<unsigned char>(p[x * 4 + 3] * (255 - m[x]) / 255);
      }
    }
  PushUndo(record.release());
}

ClipObject* Pic::CutSelection() {
  if (!current_layer) throw "error";
  std::unique_ptr<ClipObject> clip(CopySelection());
  EraseSelection();
  return clip.release();
}

Layer* Pic::PasteAsLayer(ClipObject* clip) {
  if (!current_layer || !clip) throw "error";
  Layer* layer = NewLayer(IndexOfLayer(current_layer) + 1);
  const int cols = std::min(clip->grid->cols(), tiles_x), rows = std::min(clip->grid->rows(), tiles_y);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const tile4* from = clip->grid->get(c, r);
      if (!tile_has_data(from)) continue;
      tile4* to = layer->GetImageTile(c, r);
      tile_mgr->alloc(to);
      copy_tile(to, from);
      InvalidateTile(layer, c, r);
    }
  SetCurrentLayer(layer);
  return layer;
}

void Pic::lift_into(Layer* layer, FloatObject* object, UndoPaintData* record) {
  const c_bitmap_shift<unsigned char>& mask = *work->selection;
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      tile4* tile = layer->GetImageTile(c, r);
      if (!tile_has_data(tile)) continue;
      tile4* part = object->grid->get(c, r);
      if (!has_selection) {
        if (record) save_copy(record, tile_mgr, c, r, tile);
        part->set_kind_color(tile->kind_color());
        part->exchange(*tile);
        continue;
      }
      if (!work->mask_tile_used(c, r)) continue;
      if (record) save_copy(record, tile_mgr, c, r, tile);
      part->set_kind_color(tile->kind_color());
      tile_mgr->alloc(part);
      c_tile_w from(tile);
      c_tile_w to(part);
      for (int y = 0; y < 64; ++y) {
        const unsigned char* m = mask_row(mask, c, r, y);
        unsigned char* s = pixel_row(from, y);
        unsigned char* d = pixel_row(to, y);
        for (int x = 0; x < 64; ++x) {
          const int a = s[x * 4 + 3];
          d[x * 4] = s[x * 4];
          d[x * 4 + 1] = s[x * 4 + 1];
          d[x * 4 + 2] = s[x * 4 + 2];
          d[x * 4 + 3] = static_cast<unsigned char>(m[x] * a / 255);
          s[x * 4 + 3] = static_cast<unsigned char>(a * (255 - m[x]) / 255);
        }
      }
    }
}

// The record keeps the layer tile as the lift (or the first drop onto it) found it; the tile
// the composition replaces is released with the scratch tile.
void Pic::put_down(Layer* layer, const ImageObject* object, UndoPaintData* record) {
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      tile4* tile = layer->GetImageTile(c, r);
      scratch_tile result(tile_mgr);
      if (compose_object_tile(tile_mgr, &result.tile, tile, c, r, object) != &result.tile) continue;
      if (!record->HasImageTile(c, r)) {
        tile4* slot = record->image_copies->get(c, r);
        slot->set_kind_color(tile->kind_color());
        slot->exchange(*tile);
        record->image_marks->Set(c, r, 1);
      }
      tile->exchange(result.tile);
      InvalidateTile(layer, c, r);
    }
}

void Pic::LiftSelection() {
  if (!current_layer) return;
  if (current_layer->IsFolder()) {
    LiftFolder();
    return;
  }
  PushUndo(LiftRaster());
}

// A float still up is put down first: replacing it would lose the pixels it carries.
UndoMoveSelect* Pic::LiftRaster() {
  if (!current_layer) throw "error";
  if (float_object) DropFloat();
  auto record = std::make_unique<UndoMoveSelect>(tile_mgr, tiles_x, tiles_y);
  record->layer = current_layer;
  auto object = std::make_unique<FloatObject>(this);
  object->layer = current_layer;
  lift_into(current_layer, object.get(), record.get());
  float_object = std::move(object);
  last_lift = record.get();
  InvalidateLayer(current_layer);
  return record.release();
}

void Pic::LiftFolder() {
  if (!current_layer) return;
  if (float_object) DropFloat();
  auto object = std::make_unique<FloatObject>(this);
  object->layer = current_layer;
  lift_into(current_layer, object.get(), nullptr);
  float_object = std::move(object);
  last_lift = nullptr;
  InvalidateLayer(current_layer);
}

void Pic::MoveFloat(int x, int y) {
  if (!float_object || (float_object->x == x && float_object->y == y)) return;
  InvalidateLayer(float_object->layer);
  float_object->x = x;
  float_object->y = y;
  InvalidateLayer(float_object->layer);
  FlushPaper();
  if (last_lift) {
    last_lift->x = x;
    last_lift->y = y;
  }
}

void Pic::DropFloat() {
  if (!float_object) return;
  if (float_object->layer->IsFolder()) {
    drop_folder_float();
  } else {
    UndoPaintData* target = last_lift ? last_lift : paint_record;
    if (!target) throw "error";
    put_down(float_object->layer, float_object.get(), target);
    DiscardFloat();
  }
  FlushPaper();
}

void Pic::drop_folder_float() {
  Layer* folder = float_object->layer;
  const int x = float_object->x, y = float_object->y;
  auto set = std::make_unique<UndoSet>();
  for (int i = 0; i < layers->layers.size(); ++i) {
    Layer* layer = layers->layers[static_cast<size_t>(i)];
    if (!layer_in_folder(folder, layer)) continue;
    std::unique_ptr<UndoData> move(MoveLayerPixels(layer, x, y));
    set->children.push_back(move.get());
    move.release();
  }
  DiscardFloat();
  PushUndo(set.release());
}

UndoMoveSelect* Pic::MoveLayerPixels(Layer* layer, int dx, int dy) {
  if (!layer) throw "error";
  InvalidateLayer(layer);
  auto record = std::make_unique<c_undo_move_select2>(tile_mgr, tiles_x, tiles_y);
  record->layer = layer;
  FloatObject moving(this);
  moving.layer = layer;
  lift_into(layer, &moving, record.get());
  moving.x = record->x = dx;
  moving.y = record->y = dy;
  put_down(layer, &moving, record.get());
  FlushPaper();
  InvalidateLayer(layer);
  return record.release();
}

void Pic::ApplyPreviewObject() {
  if (!preview_object) return;
  if (!paint_record) throw "error";
  put_down(preview_object->layer, preview_object, paint_record);
  DiscardPreview();
  FlushPaper();
}

void Pic::DiscardFloat() {
  if (!float_object) return;
  InvalidateLayer(float_object->layer);
  float_object.reset();
  last_lift = nullptr;
  FlushPaper();
}

void Pic::DiscardPreview() {
  if (!preview_object) return;
  InvalidateLayer(preview_object->layer);
  delete preview_object;
  preview_object = nullptr;
  FlushPaper();
}

UndoData* Pic::apply_move_select(UndoData* record) {
  auto* move = static_cast<UndoMoveSelect*>(record);
  Layer* layer = move->layer;
  std::unique_ptr<RedoMoveSelect> inverse;
  if (move->kind == undo_kind_move_select2)
    inverse = std::make_unique<RedoMoveSelect2>(layer, move->x, move->y);
  else
    inverse = std::make_unique<RedoMoveSelect>(layer, move->x, move->y);
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!move->HasImageTile(c, r)) continue;
      layer->GetImageTile(c, r)->exchange(*move->image_copies->get(c, r));
      work->states->get(c, r).state = paper_not_loaded;
      tile_info->get(c, r).dirty = 1;
      layer->FlagTile(c, r, 1);
    }
  DiscardFloat();
  FlushPaper();
  return inverse.release();
}

UndoData* Pic::apply_redo_move_select(UndoData* record) {
  auto* redo = static_cast<RedoMoveSelect*>(record);
  if (redo->kind == undo_kind_redo_move_select2) return MoveLayerPixels(redo->layer, redo->x, redo->y);
  if (redo->layer != current_layer) SetCurrentLayer(redo->layer);
  std::unique_ptr<UndoMoveSelect> move(LiftRaster());
  MoveFloat(redo->x, redo->y);
  DropFloat();
  return move.release();
}

}  // namespace paint
