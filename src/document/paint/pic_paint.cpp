// The painting sequence: opening an operation, preparing the tiles it touches on the work surface
// (saving each tile's prior content into the open record on first touch), writing the painted
// tiles back into the layer and closing the operation with its record.

#include <algorithm>
#include <cstring>
#include <memory>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/paint_services.h"
#include "document/paint/paper.h"
#include "document/paint/prepare_rect.h"
#include "document/paint/write_back.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/selection/selection_tiles.h"
#include "document/paint/stroke_opacity.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_paint.h"
#include "foundation/tool_kinds.h"

namespace paint {

namespace {

constexpr unsigned short kind_brush = 2;

bool layer_kind(int16_t kind) { return is_layer_paint(static_cast<unsigned short>(kind)); }
bool select_kind(int16_t kind) { return is_select_paint(static_cast<unsigned short>(kind)); }

// Moves a layer's tile into an empty slot of a record: the slot takes the tile's kind and colour,
// then block, size, mode, kind and colour trade places.
template <typename Tile>
void move_into_slot(Tile* slot, Tile* tile) {
  if (slot->data) throw "error";
  slot->set_kind_color(tile->kind_color());
  slot->exchange(*tile);
}

}  // namespace

void Pic::SetPaperTileStates(int value) { work->reset_tile_states(value); }

void Pic::BeginOperation(PicView* view, int kind) {
  if (stroke_record) throw "error";
  if (float_object) DropFloat();
  ++operation_counter;
  // Stroke opacity composites against the prior tiles of a record, which an operation without
  // one does not have: its tiles are painted on the layer's own pixels.
  stroke_opacity_mode = 0;
  paint_kind = static_cast<int16_t>(kind);
  paint_view = view;
}

void Pic::BeginPaint(PicView* view, int kind) {
  if (g_mask_edit_mode != mask_edit) {
    mask_edit = g_mask_edit_mode;
    SetPaperTileStates(paper_not_loaded);
  }
  if (stroke_record) throw "error";
  if (float_object) DropFloat();
  ++operation_counter;
  const stroke_brush brush = current_stroke_brush();
  stroke_opacity_mode = kind == kind_brush && brush.present && brush.ps_opacity < 256 && !transparent_color_on();
  if (stroke_opacity_mode) SetPaperTileStates(paper_not_loaded);
  const int16_t k = static_cast<int16_t>(kind);
  if (layer_kind(k)) {
    auto record = std::make_unique<UndoPaintData>(tile_mgr, tiles_x, tiles_y);
    record->layer = current_layer;
    paint_record = record.get();
    stroke_record = record.release();
  } else if (select_kind(k)) {
    auto record = std::make_unique<UndoSelectData>(sc_tile_mgr, tiles_x, tiles_y);
    record->has_selection = has_selection;
    stroke_record = record.release();
  } else {
    throw "error";
  }
  paint_kind = k;
  paint_view = view;
  // The redo stack is cleared when the record is pushed: a stroke taken back leaves it as it was.
}

void Pic::load_reference_tile(int col, int row) {
  Layer* reference = GetReferenceLayer();
  if (!reference) return;
  const int stamp = reference->tile_info->get(col, row).change_count;
  const c_pic_tile_info& loaded = tile_info->peek(col, row);
  if (loaded.reference_layer == reference && loaded.reference_stamp == stamp) return;
  work->load_reference_alpha(reference->GetImageTile(col, row), col * 64, row * 64);
  c_pic_tile_info& e = tile_info->get(col, row);
  e.reference_layer = reference;
  e.reference_stamp = stamp;
}

template <typename F>
void Pic::for_each_rect_tile(int x, int y, int w, int h, F prepare) {
  const int x0 = std::max(0, std::min(x, width)), y0 = std::max(0, std::min(y, height));
  const int x1 = std::max(0, std::min(x + w, width)), y1 = std::max(0, std::min(y + h, height));
  const int c1 = std::min(tiles_x - 1, (x1 - 1) / 64), r1 = std::min(tiles_y - 1, (y1 - 1) / 64);
  for (int r = y0 / 64; r <= r1; ++r)
    for (int c = x0 / 64; c <= c1; ++c) {
      load_reference_tile(c, r);
      prepare(c, r);
    }
}

bool g_prepare_rect_tile_by_tile = false;
bool g_write_back_clears_fresh_tiles = false;
bool g_recompose_whole_tiles = false;

bool Pic::prepare_notes(const c_paper* paper) const { return paper == work.get() && layer_kind(paint_kind); }

void Pic::PrepareRect(int x, int y, int w, int h) {
  // The rectangle is where the caller will write.
  if (prepare_notes(work.get())) work->note_written(x, y, w, h);
  // A stroke prepares the rectangle of every short segment, nearly all of it over tiles this
  // operation has already painted: those are passed over here, as BeginTilePaint would (it only
  // stamps them again), while a reference layer's tiles are still checked one by one below.
  if (!g_prepare_rect_tile_by_tile && layer_kind(paint_kind) && !mask_edit && current_layer &&
      !GetReferenceLayer()) {
    const int x0 = std::max(0, std::min(x, width)), y0 = std::max(0, std::min(y, height));
    const int x1 = std::max(0, std::min(x + w, width)), y1 = std::max(0, std::min(y + h, height));
    const int c1 = std::min(tiles_x - 1, (x1 - 1) / 64), r1 = std::min(tiles_y - 1, (y1 - 1) / 64);
    for (int r = y0 / 64; r <= r1; ++r)
      for (int c = x0 / 64; c <= c1; ++c) {
        const c_paper_tile_info& s = work->states->get(c, r);
        if (s.state != paper_painted || s.stamp != operation_counter) begin_tile_paint(c, r);
      }
    return;
  }
  for_each_rect_tile(x, y, w, h, [this](int c, int r) {
    if (layer_kind(paint_kind))
      begin_tile_paint(c, r);
    else if (select_kind(paint_kind))
      BeginTileSelect(c, r);
  });
}

void Pic::LoadRect(int x, int y, int w, int h) {
  for_each_rect_tile(x, y, w, h, [this](int c, int r) {
    LoadTile(c, r);
    c_paper_tile_info& s = work->states->get(c, r);
    if (s.state != paper_painted) s.state = paper_clean;
  });
}

void Pic::LoadTile(int col, int row) {
  if (col < 0 || row < 0 || col >= tiles_x || row >= tiles_y || !current_layer) return;
  if (work->states->get(col, row).state != paper_not_loaded) return;
  work->load_tile(current_layer->GetImageTile(col, row), col * 64, row * 64);
}

void Pic::BeginTilePaint(int col, int row) {
  // The caller may write anywhere in the tile.
  if (col >= 0 && row >= 0 && col < tiles_x && row < tiles_y) work->note_whole(col, row);
  begin_tile_paint(col, row);
}

void Pic::begin_tile_paint(int col, int row) {
  if (mask_edit) {
    BeginMaskTilePaint(col, row);
    return;
  }
  if (col < 0 || row < 0 || col >= tiles_x || row >= tiles_y || !current_layer) return;
  c_paper_tile_info& s = work->states->get(col, row);
  if (s.state == paper_painted && !g_prepare_rect_tile_by_tile) {
    // Already loaded and saved by this stroke: the common case, every segment over its tiles.
    work->stamp_tile(col, row, operation_counter);
    return;
  }
  tile4* tile = current_layer->GetImageTile(col, row);
  if (s.state == paper_not_loaded) {
    // In stroke-opacity mode the stroke is painted alone and composited at the flush.
    work->load_tile(stroke_opacity_mode ? nullptr : tile, col * 64, row * 64);
    if (col == 0) work->clear_left_margin(row * 64, 64);
    if (row == 0) work->clear_top_margin(col * 64, 64);
  }
  work->stamp_tile(col, row, operation_counter);
  if (s.state == paper_painted) return;
  if (paint_record && !paint_record->HasImageTile(col, row)) {
    move_into_slot(paint_record->image_copies->get(col, row), tile);
    paint_record->image_marks->Set(col, row, 1);
  }
  s.state = paper_painted;
}

bool Pic::PaintTileDirect(int col, int row,
                          const std::function<void(const tile4* prior, unsigned char* pixels)>& paint) {
  if (mask_edit || stroke_opacity_mode || !paint_record || !current_layer || !tile_mgr) return false;
  if (col < 0 || row < 0 || col >= tiles_x || row >= tiles_y) return false;
  c_paper_tile_info& s = work->states->get(col, row);
  if (s.state == paper_painted || paint_record->HasImageTile(col, row)) return false;
  tile4* tile = current_layer->GetImageTile(col, row);
  if (tile->kind != tile_kind_full) return false;
  tile4 fresh;
  fresh.set_kind_color(tile->kind_color());
  try {
    tile_mgr->alloc(&fresh);
  } catch (const qv_bad_alloc&) {
    return false;
  }
  tile4* prior = paint_record->image_copies->get(col, row);
  move_into_slot(prior, tile);
  tile->exchange(fresh);
  paint(prior, tile->data);
  if (current_layer->preserve_transparency) {
    // As the write-back keeps the prior alpha: colour only where it is not 0.
    c_tile_r before(prior);
    const unsigned char* old = before.data();
    unsigned char* p = tile->data;
    for (int i = 0; i < tile4::pixels; ++i, p += 4) {
      const unsigned char a = old ? old[i * 4 + 3] : 0;
      if (!a) p[0] = p[1] = p[2] = 0;
      p[3] = a;
    }
  }
  paint_record->image_marks->Set(col, row, 1);
  work->stamp_tile(col, row, operation_counter);
  s.state = paper_not_loaded;
  tile_info->get(col, row).dirty = 3;
  current_layer->FlagTile(col, row, 1);
  return true;
}

void Pic::BeginMaskTilePaint(int col, int row) {
  if (col < 0 || row < 0 || col >= tiles_x || row >= tiles_y || !current_layer) return;
  if (!current_layer->mask) {
    current_layer->mask = std::make_unique<LayerMask>(current_layer);
    if (paint_record) paint_record->made_mask = true;
  }
  c_paper_tile_info& s = work->states->get(col, row);
  tile1* tile = current_layer->mask->grid->get(col, row);
  if (s.state == paper_not_loaded) {
    work->load_mask_tile(tile, col * 64, row * 64, 255);
    if (col == 0) work->clear_left_margin(row * 64, 64);
    if (row == 0) work->clear_top_margin(col * 64, 64);
  }
  if (s.state == paper_painted) return;
  if (paint_record && !paint_record->HasMaskTile(col, row)) {
    paint_record->EnsureMaskStore(sc_tile_mgr);
    move_into_slot(paint_record->mask_copies->get(col, row), tile);
    paint_record->mask_marks->Set(col, row, 1);
  }
  s.state = paper_painted;
}

void Pic::BeginTileSelect(int col, int row) {
  if (col < 0 || row < 0 || col >= tiles_x || row >= tiles_y) return;
  auto* record = select_kind(paint_kind) ? static_cast<UndoSelectData*>(stroke_record) : nullptr;
  if (record && !record->marks->Get(col, row)) {
    tile1* slot = record->copies->get(col, row);
    if (!sc_tile_mgr) throw "error";
    sc_tile_mgr->alloc(slot);
    mask_block_to_tile(*work->selection, col, row, slot);
    record->marks->Set(col, row, 1);
  }
  tile_info->get(col, row).counter++;
}

void Pic::FlushPaper() { FlushPaperToLayer(); }

// Writes every painted tile back with store (layer, col, row); each becomes clean, stale for
// display and changed in the layer.
template <typename F>
void Pic::flush_painted_tiles(F store) {
  Layer* layer = current_layer;
  if (!layer) return;
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      c_paper_tile_info& s = work->states->get(c, r);
      if (s.state != paper_painted) continue;
      store(layer, c, r);
      s.state = paper_clean;
      tile_info->get(c, r).dirty = 3;
      layer->FlagTile(c, r, 1);
    }
}

void Pic::FlushPaperToLayer() {
  if (mask_edit) {
    FlushPaperToMask();
    return;
  }
  flush_painted_tiles([this](Layer* layer, int c, int r) {
    tile4* tile = layer->GetImageTile(c, r);
    // The whole store writes every byte of a full tile's block in place, so a fresh one needs no
    // clearing; the store keeping alpha leaves the colour of transparent pixels as it finds it
    // (0 in a fresh block), and other kinds and modes are expanded from their block before it.
    const bool whole = stroke_opacity_mode || !layer->preserve_transparency;
    // The plain whole store writes what the layer's tile holds already outside the box written
    // since its last such store (the paper's own record of it); where the tile's composite is
    // current, the recompose that follows takes that box alone.
    const bool plain = whole && !stroke_opacity_mode;
    uint8_t box[4];
    if (box_flush_ && plain && !g_recompose_whole_tiles && work->written_box(c, r, box)) {
      c_pic_tile_info& e = tile_info->get(c, r);
      if (e.dirty == 0 && !e.boxed) {
        e.boxed = 1;
        std::memcpy(e.box, box, sizeof box);
        boxed_tiles_.push_back(r * tiles_x + c);
      }
    }
    if (!tile->data) {
      tile_mgr->alloc(tile);
      const bool in_place = tile->kind == tile_kind_full && tile->mode <= tile_mode_refused;
      if (!whole || !in_place || g_write_back_clears_fresh_tiles) fill_tile(tile, 0, 0, 0, 0);
    }
    if (whole) {
      work->store_tile(tile, c * 64, r * 64);
      work->mark_stored(c, r, plain);
      if (stroke_opacity_mode) ApplyStrokeOpacity(c, r);
      return;
    }
    work->mark_stored(c, r, false);
    // The prior alpha is the saved tile's; without one (no record, as after BeginOperation) the
    // layer tile still holds its own pixels.
    const tile4* prior =
        paint_record && paint_record->HasImageTile(c, r) ? paint_record->image_copies->get(c, r) : tile;
    work->store_tile_keep_alpha(tile, c * 64, r * 64, prior);
  });
}

void Pic::FlushPaperToMask() {
  flush_painted_tiles([this](Layer* layer, int c, int r) {
    if (!layer->mask) {
      layer->mask = std::make_unique<LayerMask>(layer);
      if (paint_record) paint_record->made_mask = true;
    }
    tile1* tile = layer->mask->grid->get(c, r);
    if (!tile->data) {
      if (!sc_tile_mgr) throw "error";
      sc_tile_mgr->alloc(tile);
      fill_sc_tile(tile, 0);
    }
    work->store_mask_tile(tile, c * 64, r * 64);
    work->mark_stored(c, r, false);
  });
}

void Pic::ApplyStrokeOpacity(int col, int row) {
  const stroke_brush brush = current_stroke_brush();
  stroke_opacity = brush.present ? brush.ps_opacity : 256;
  if (!paint_record || !current_layer) return;
  tile4* stroke = current_layer->GetImageTile(col, row);
  const tile4* prior = paint_record->image_copies->get(col, row);
  c_tile_w p(stroke);
  if (!p.data()) return;
  c_tile_r o(prior);
  const bool keep_alpha = current_layer->preserve_transparency;
  if (o.data()) {
    stroke_over_prior(p.data(), o.data(), stroke_opacity, brush.blend, tile4::pixels);
    if (keep_alpha) copy_alpha(p.data(), o.data(), tile4::pixels);
  } else if (keep_alpha) {
    copy_alpha(p.data(), nullptr, tile4::pixels);
  } else {
    stroke_over_empty(p.data(), stroke_opacity, brush.blend, tile4::pixels);
  }
}

// A record is pushed only once the stroke is in the layer: a flush that runs out of memory takes
// the whole stroke back. Recomposing what changed only refreshes the display: when it runs out of
// memory the tiles stay stale and the views compose them when they draw them.
void Pic::EndPaint() {
  const bool layer_stroke = layer_kind(paint_kind);
  if (!layer_stroke && !select_kind(paint_kind)) throw "error";
  if (layer_stroke && !stroke_record) throw "error";
  box_flush_ = true;
  try {
    FlushPaperToLayer();
  } catch (...) {
    drop_boxes();
    AbortPaint();
    throw;
  }
  try {
    RecomposeTiles(0, 0, tiles_x - 1, tiles_y - 1, 2);
  } catch (const qv_bad_alloc&) {
  } catch (...) {
    drop_boxes();
    throw;
  }
  drop_boxes();
  notify_listeners([&](PicListener* l) { l->OnPicUpdate(); });
  paint_kind = 0;
  paint_view = nullptr;
  UndoData* record = stroke_record;
  stroke_record = nullptr;
  paint_record = nullptr;
  PushUndo(record);
  // The surface holds the stroke alone, not the layer.
  if (layer_stroke && stroke_opacity_mode) SetPaperTileStates(paper_not_loaded);
}

void Pic::AbortPaint() {
  if (!paint_kind) return;
  std::unique_ptr<UndoData> record(stroke_record);
  UndoPaintData* paint = paint_record;
  stroke_record = nullptr;
  paint_record = nullptr;
  paint_kind = 0;
  paint_view = nullptr;
  SetPaperTileStates(paper_not_loaded);
  auto changed = [this](Layer* layer, int c, int r) {
    c_pic_tile_info& e = tile_info->get(c, r);
    e.dirty = 1;
    e.counter++;
    if (layer) layer->FlagTile(c, r, 1);
  };
  if (paint) {
    Layer* layer = paint->layer;
    if (!layer) return;
    for (int r = 0; r < tiles_y; ++r)
      for (int c = 0; c < tiles_x; ++c) {
        if (paint->HasImageTile(c, r)) {
          tile4* tile = layer->GetImageTile(c, r);
          tile_mgr->release(tile);
          tile->exchange(*paint->image_copies->get(c, r));
          changed(layer, c, r);
        }
        if (paint->HasMaskTile(c, r) && layer->mask) {
          tile1* tile = layer->mask->grid->get(c, r);
          release_tile(sc_tile_mgr, tile);
          tile->exchange(*paint->mask_copies->get(c, r));
          changed(layer, c, r);
        }
      }
    if (paint->made_mask) layer->mask.reset();
    return;
  }
  if (auto* select = dynamic_cast<UndoSelectData*>(record.get())) {
    for (int r = 0; r < tiles_y; ++r)
      for (int c = 0; c < tiles_x; ++c) {
        if (!select->marks->Get(c, r)) continue;
        tile_to_mask_block(select->copies->get(c, r), *work->selection, c, r);
        changed(nullptr, c, r);
      }
    has_selection = select->has_selection;
  }
}

void Pic::FinishPaint() {
  if (float_object) DropFloat();
  if (paint_kind) EndPaint();
}

void Pic::ExchangeStrokeTile(int col, int row, UndoPaintData* from, UndoPaintData* into) {
  Layer* layer = from->layer;
  if (!layer) return;
  auto exchanged = [&] {
    work->states->get(col, row).state = paper_not_loaded;
    tile_info->get(col, row).dirty = 1;
    layer->FlagTile(col, row, 1);
  };
  if (from->mask_copies || into->mask_copies) {
    from->EnsureMaskStore(sc_tile_mgr);
    into->EnsureMaskStore(sc_tile_mgr);
    if (!layer->mask) layer->mask = std::make_unique<LayerMask>(layer);
    if (from->HasMaskTile(col, row)) {
      if (into->HasMaskTile(col, row)) throw "error";
      tile1* current = layer->mask->grid->get(col, row);
      move_into_slot(into->mask_copies->get(col, row), current);
      into->mask_marks->Set(col, row, 1);
      current->exchange(*from->mask_copies->get(col, row));
      from->mask_marks->Set(col, row, 0);
      exchanged();
    }
  }
  if (from->HasImageTile(col, row)) {
    if (into->HasImageTile(col, row)) throw "error";
    tile4* current = layer->GetImageTile(col, row);
    move_into_slot(into->image_copies->get(col, row), current);
    into->image_marks->Set(col, row, 1);
    current->exchange(*from->image_copies->get(col, row));
    from->image_marks->Set(col, row, 0);
    exchanged();
  }
}

void* Pic::GetSelectionMask() { return work->selection.get(); }

void* Pic::GetPaperBuffer() { return work->buffer.get(); }

}  // namespace paint
