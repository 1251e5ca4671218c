// Copy, cut, erase and paste of the selected pixels, and the floating selection: lifting the
// selected pixels of a layer (or a folder) into a floating object, moving it, and putting it down
// again, with the layer's tiles as they were before kept in the move record.

#include <memory>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_layer.h"
#include "document/undo/undo_move.h"

namespace paint {

namespace {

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

// Every tile's copy is made (and every tile put in plain form) before the first pixel changes, so
// running out of memory leaves the layer as it was.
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
      unpack_tile(tile);
    }
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!record->HasImageTile(c, r)) continue;
      InvalidateTile(current_layer, c, r);
      c_tile_w view(current_layer->GetImageTile(c, r));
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

// The new layer gets its pixels before it joins the list, so running out of memory adds nothing.
Layer* Pic::PasteAsLayer(ClipObject* clip) {
  if (!current_layer || !clip) throw "error";
  auto made = std::make_unique<Layer>(this);
  made->name = layers->next_layer_name();
  const int cols = std::min(clip->grid->cols(), tiles_x), rows = std::min(clip->grid->rows(), tiles_y);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const tile4* from = clip->grid->get(c, r);
      if (!tile_has_data(from)) continue;
      tile4* to = made->GetImageTile(c, r);
      tile_mgr->alloc(to);
      copy_tile(to, from);
    }
  Layer* layer = made.get();
  layers->layers.insert(static_cast<unsigned>(IndexOfLayer(current_layer) + 1), made.release());
  RebuildTree();
  notify_listeners([&](PicListener* l) { l->OnLayerAdded(layer); });
  PushUndo(new UndoNewLayer(layer, current_layer));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (tile_has_data(layer->GetImageTile(c, r))) InvalidateTile(layer, c, r);
  SetCurrentLayer(layer);
  return layer;
}

// In two passes: the first makes everything the lift needs (the record's copies, the float's
// blocks, the layer's tiles in plain form) and changes nothing the picture shows; the second splits
// the pixels and allocates nothing. Running out of memory thus leaves the layer as it was.
void Pic::lift_into(Layer* layer, FloatObject* object, UndoPaintData* record) {
  const c_bitmap_shift<unsigned char>& mask = *work->selection;
  auto lifted = [&](int c, int r) {
    return tile_has_data(layer->GetImageTile(c, r)) && (!has_selection || work->mask_tile_used(c, r));
  };
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!lifted(c, r)) continue;
      tile4* tile = layer->GetImageTile(c, r);
      if (record) save_copy(record, tile_mgr, c, r, tile);
      if (!has_selection) continue;
      tile4* part = object->grid->get(c, r);
      part->set_kind_color(tile->kind_color());
      tile_mgr->alloc(part);
      unpack_tile(tile);
    }
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!lifted(c, r)) continue;
      tile4* tile = layer->GetImageTile(c, r);
      tile4* part = object->grid->get(c, r);
      if (!has_selection) {
        part->set_kind_color(tile->kind_color());
        part->exchange(*tile);
        continue;
      }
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

// The record keeps the layer tile as the lift (or the first drop onto it) found it; the tile the
// composition replaces goes with the grid of results. Every result is made before the first tile
// changes hands, so running out of memory leaves layer and record as they were.
void Pic::put_down(Layer* layer, const ImageObject* object, UndoPaintData* record) {
  Tiles results(tile_mgr, tiles_x, tiles_y);
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) compose_object_tile(tile_mgr, results.get(c, r), layer->GetImageTile(c, r), c, r, object);
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      tile4* result = results.get(c, r);
      if (!result->data) continue;
      tile4* tile = layer->GetImageTile(c, r);
      if (!record->HasImageTile(c, r)) {
        tile4* slot = record->image_copies->get(c, r);
        slot->set_kind_color(tile->kind_color());
        slot->exchange(*tile);
        record->image_marks->Set(c, r, 1);
      }
      tile->exchange(*result);
      InvalidateTile(layer, c, r);
    }
}

void Pic::exchange_saved_tiles(UndoPaintData& record) {
  Layer* layer = record.layer;
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!record.HasImageTile(c, r)) continue;
      layer->GetImageTile(c, r)->exchange(*record.image_copies->get(c, r));
      work->states->get(c, r).state = paper_not_loaded;
      tile_info->get(c, r).dirty = 1;
      layer->FlagTile(c, r, 1);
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

// Each layer of the folder is moved in a record of its own; should one run out of memory, the
// layers moved before it are put back from their records and the float stays up.
void Pic::drop_folder_float() {
  Layer* folder = float_object->layer;
  const int x = float_object->x, y = float_object->y;
  auto set = std::make_unique<UndoSet>();
  try {
    for (int i = 0; i < layers->layers.size(); ++i) {
      Layer* layer = layers->layers[static_cast<size_t>(i)];
      if (!layer_in_folder(folder, layer)) continue;
      std::unique_ptr<UndoData> move(MoveLayerPixels(layer, x, y));
      set->children.push_back(move.get());
      move.release();
    }
  } catch (...) {
    for (int i = set->children.size() - 1; i >= 0; --i)
      exchange_saved_tiles(*static_cast<UndoPaintData*>(set->children[static_cast<size_t>(i)]));
    throw;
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
  try {
    put_down(layer, &moving, record.get());
  } catch (...) {
    // The lift saved every tile it changed: they go back, and the layer is as it was.
    exchange_saved_tiles(*record);
    InvalidateLayer(layer);
    throw;
  }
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
  exchange_saved_tiles(*move);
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
  try {
    DropFloat();
  } catch (...) {
    // The drop changed nothing; the lift saved every tile it changed, which go back.
    exchange_saved_tiles(*move);
    DiscardFloat();
    throw;
  }
  return move.release();
}

}  // namespace paint
