// The undo and redo stacks: pushing records under the undo limit, undoing and redoing across the
// saved markers, the saved state, idle packing, and applying a record by its kind.

#include <memory>
#include <utility>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/selection/selection_tiles.h"
#include "document/undo/undo_canvas.h"
#include "document/undo/undo_channel.h"
#include "document/undo/undo_layer.h"
#include "document/undo/undo_move.h"
#include "document/undo/undo_paint.h"
#include "document/undo/undo_pen_stroke.h"
#include "document/undo/undo_swap.h"
#include "foundation/config_globals.h"

namespace paint {

namespace {

bool is_saved_marker(const UndoData* record) { return record && record->kind == undo_kind_saved; }

}  // namespace

void Pic::discard_record(UndoData* record) {
  // The move record of the last lift is only referred to; a single-inheritance record starts at
  // its base, so the addresses compare.
  if (record && static_cast<const void*>(record) == static_cast<const void*>(last_lift)) last_lift = nullptr;
  delete record;
}

void Pic::PushUndo(UndoData* record, int) {
  if (!record) return;
  std::unique_ptr<UndoData> held(record);
  notify_listeners([&](PicListener* l) { l->OnUndoRecord(); });
  // A float still up is put down into its move record: the trim stops there, and the stack runs
  // over the limit until the float is down and the next push trims it. A replay's record is taken
  // back at once and pushes nothing out.
  while (!rerendering && undo_stack.size() > g_undo_limit) {
    UndoData* bottom = undo_stack.front();
    if (float_object && bottom == last_lift) break;
    undo_stack.erase(0);
    discard_record(bottom);
  }
  undo_swap_register(this, record);
  undo_stack.push_back(held.get());  // the record stays owned here until the list holds it
  held.release();
  if (record->kind != undo_kind_saved) ClearRedo();
}

void Pic::ClearRedo() {
  if (rerendering) return;
  for (UndoData* record : redo_stack) discard_record(record);
  redo_stack.clear();
}

void Pic::ClearHistory() {
  const bool saved = IsSaved();
  ClearRedo();
  if (rerendering) return;
  // The float comes down first, while the move record it goes into still exists.
  if (float_object) DropFloat();
  for (UndoData* record : undo_stack) discard_record(record);
  undo_stack.clear();
  undo_stack.push_back(new c_undo_none);
  sentinel_serial = saved ? save_serial : -1;
}

bool Pic::IsSaved() const {
  if (undo_stack.empty()) return false;
  const UndoData* top = undo_stack.back();
  if (top->kind == undo_kind_none) return sentinel_serial == save_serial;
  return is_saved_marker(top) && static_cast<const c_undo_saved*>(top)->serial == save_serial;
}

// A save of a picture that is saved already changes nothing the history needs to know, and a
// marker costs an undo step: the marker on top (or the sentinel) is made the latest save's instead.
// Listeners hear of every save, marker or not, since the saved state may have changed.
void Pic::MarkSaved() {
  ++save_serial;
  UndoData* top = undo_stack.empty() ? nullptr : undo_stack.back();
  if (top && (top->kind == undo_kind_none || is_saved_marker(top))) {
    if (top->kind == undo_kind_none)
      sentinel_serial = save_serial;
    else
      static_cast<c_undo_saved*>(top)->serial = save_serial;
    notify_listeners([&](PicListener* l) { l->OnUndoRecord(); });
    return;
  }
  PushUndo(new c_undo_saved(save_serial));
}

// Takes the top record off one stack and puts its inverse on the other (no listener call, no
// limit, no redo clearing). Saved markers on the way move across first. Returns the kind applied,
// 0 when nothing was.
int Pic::apply_top(ptrvector<UndoData>& from, ptrvector<UndoData>& to) {
  for (;;) {
    if (from.empty()) return 0;
    UndoData* top = from.back();
    if (is_saved_marker(top)) {
      from.pop_back();
      to.push_back(top);
      continue;
    }
    if (!undo_swap_restore(top) || top->kind == undo_kind_none) return 0;
    from.pop_back();
    const int kind = top->kind;
    std::unique_ptr<UndoData> inverse;
    try {
      inverse.reset(ApplyUndoRecord(top));
    } catch (...) {
      // Applying a record is all or nothing: one that fails (out of memory, say) changed nothing
      // and stays where it was, to be tried again.
      from.push_back(top);
      throw;
    }
    discard_record(top);
    if (inverse) {
      undo_swap_register(this, inverse.get());
      to.push_back(inverse.release());
    }
    return kind;
  }
}

int Pic::Undo() {
  if (paint_kind) return 0;
  if (float_object) DropFloat();
  return apply_top(undo_stack, redo_stack);
}

int Pic::Redo() {
  if (paint_kind) return 0;
  if (float_object) throw "logical_error";
  const int kind = apply_top(redo_stack, undo_stack);
  // A marker that followed the record redone goes back above it.
  if (kind && !redo_stack.empty() && is_saved_marker(redo_stack.back())) {
    undo_stack.push_back(redo_stack.back());
    redo_stack.pop_back();
  }
  return kind;
}

void Pic::PackTilesIdle(uint32_t deadline) {
  for (Layer* l : layers->layers) l->PackTiles(deadline);
  for (UndoData* record : undo_stack) record->PackTiles(deadline);
}

void Pic::DropTileCache(Layer* layer, int col, int row) {
  c_pic_tile_info& e = tile_info->get(col, row);
  if (IndexOfLayer(e.cached_layer) < IndexOfLayer(layer)) return;
  e.cached_layer = nullptr;
  tile_mgr->release(cached_composite->get(col, row));
}

UndoData* Pic::ApplyUndoRecord(UndoData* record) {
  switch (record->kind) {
    case undo_kind_set:
      return apply_set(record);
    case undo_kind_paint:
      return apply_paint(record);
    case undo_kind_select:
      return apply_select(record);
    case undo_kind_select_reverse:
      return DoInvertSelection();
    case undo_kind_channel_name:
    case undo_kind_alpha_save_select:
    case undo_kind_new_alpha:
    case undo_kind_del_alpha:
      return apply_channel_record(record);
    case undo_kind_move_select:
    case undo_kind_move_select2:
      return apply_move_select(record);
    case undo_kind_redo_move_select:
    case undo_kind_redo_move_select2:
      return apply_redo_move_select(record);
    case undo_kind_canvas_size:
      if (auto* undo = dynamic_cast<UndoCanvasSize*>(record)) return RestoreCanvasSize(undo);
      throw "error";
    case undo_kind_redo_canvas_size:
      if (auto* redo = dynamic_cast<RedoCanvasSize*>(record))
        return ResizeCanvasCore(redo->left, redo->top, redo->right, redo->bottom);
      throw "error";
    case undo_kind_undo_vec_brush:
    case undo_kind_redo_vec_brush:
    case undo_kind_vec_brush_transform:
    case undo_kind_vec_transform3:
      return apply_pen_stroke_record(record);
    case undo_kind_vec_object_swap: {
      auto* swap = dynamic_cast<c_undo_vec_object_swap*>(record);
      if (!swap || !swap->layer || !swap->object || !swap->held || !swap->layer->image ||
          swap->layer->image->objects.index_of(swap->object) < 0)
        throw "error";
      auto inverse = std::make_unique<c_undo_vec_object_swap>(swap->layer, swap->object, nullptr);
      swap->layer->SwapObjects(swap->object, swap->held);
      inverse->held = std::exchange(swap->held, nullptr);
      return inverse.release();
    }
    default:
      if (is_layer_undo_kind(record->kind)) return apply_layer_undo(this, record);
      throw "error";
  }
}

// The children are applied last first, so the inverses stand in the reverse order. Each child is
// all or nothing; should one fail, those applied before it are taken back through their inverses,
// so the set is all or nothing too.
UndoData* Pic::apply_set(UndoData* record) {
  auto* set = static_cast<UndoSet*>(record);
  auto inverse = std::make_unique<UndoSet>();
  try {
    for (int i = set->children.size() - 1; i >= 0; --i) {
      UndoData* child = set->children[static_cast<size_t>(i)];
      if (!child) continue;
      std::unique_ptr<UndoData> back(ApplyUndoRecord(child));
      if (back) {
        inverse->children.push_back(back.get());
        back.release();
      }
    }
  } catch (...) {
    for (int i = inverse->children.size() - 1; i >= 0; --i)
      std::unique_ptr<UndoData> again(ApplyUndoRecord(inverse->children[static_cast<size_t>(i)]));
    throw;
  }
  return inverse.release();
}

UndoData* Pic::apply_paint(UndoData* record) {
  auto* paint = static_cast<UndoPaintData*>(record);
  // A paint record that drew a pen stroke is undone by taking the stroke (and with it the pixels
  // it drew, which live in its image object) off its layer.
  if (paint->pen_stroke) {
    UndoData* removed = RemovePenStroke(paint->layer, paint->pen_stroke);
    FlushPaper();
    return removed;
  }
  auto inverse = std::make_unique<UndoPaintData>(tile_mgr, tiles_x, tiles_y);
  inverse->layer = paint->layer;
  if (paint->layer)
    for (int r = 0; r < tiles_y; ++r)
      for (int c = 0; c < tiles_x; ++c) {
        if (!paint->HasImageTile(c, r) && !paint->HasMaskTile(c, r)) continue;
        DropTileCache(paint->layer, c, r);
        ExchangeStrokeTile(c, r, paint, inverse.get());
      }
  FlushPaper();
  return inverse.release();
}

// The inverse takes a copy of every block the record will replace before the first block changes,
// so running out of memory leaves the selection as it was.
UndoData* Pic::apply_select(UndoData* record) {
  auto* select = static_cast<UndoSelectData*>(record);
  auto inverse = std::make_unique<UndoSelectData>(sc_tile_mgr, tiles_x, tiles_y);
  c_bitmap_shift<unsigned char>& mask = *work->selection;
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!select->marks->Get(c, r)) continue;
      inverse->marks->Set(c, r, 1);
      tile1* slot = inverse->copies->get(c, r);
      if (!sc_tile_mgr) throw "error";
      sc_tile_mgr->alloc(slot);
      mask_block_to_tile(mask, c, r, slot);
    }
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!select->marks->Get(c, r)) continue;
      tile_to_mask_block(select->copies->get(c, r), mask, c, r);
      tile_info->get(c, r).counter++;
    }
  inverse->has_selection = has_selection;
  has_selection = select->has_selection;
  FlushPaper();
  return inverse.release();
}

}  // namespace paint
