/*
 * Changes the properties, order and number of the picture's layers and builds the undo records for
 * those changes. An edit saves the old value or position, alters the layer or the list, then has
 * tiles invalidated, the tree rebuilt where the structure or visibility needs it, and listeners
 * told. Layers taken out of the list pass to the undo record, while copies are finished before
 * they enter it. Folder edits treat the span from the folder down to its end marker as one unit,
 * which keeps the pair together. Property changes and single-layer moves go through coalesce,
 * which looks at the top of the undo stack, so a record has to be pushed before the next change is
 * made.
 */
#include "document/edits/pic_layer_ops.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/compose/blend_mode.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pen_stroke_copy.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_copy.h"
#include "document/undo/undo_layer.h"
#include "foundation/language.h"

namespace paint {

namespace {

// The layer a coalescing record refers to, null for other records.
Layer* coalescing_layer(const UndoData* record) {
  // The kind decides which class the cast assumes, so a kind and its record class must stay paired
  // here. Renames and folder moves fall to the default and therefore never coalesce.
  switch (record->kind) {
    case undo_kind_layer_visible: return static_cast<const UndoLayerVisible*>(record)->layer;
    case undo_kind_layer_clipping: return static_cast<const UndoLayerGroupPrev*>(record)->layer;
    case undo_kind_layer_opacity: return static_cast<const UndoLayerOpacity*>(record)->layer;
    case undo_kind_layer_blend_mode: return static_cast<const UndoLayerBlendMode*>(record)->layer;
    case undo_kind_move_layer: return static_cast<const UndoMoveLayer*>(record)->layer;
    default: return nullptr;
  }
}

AnsiString copy_suffix() { return tr(" copy", " のコピー"); }

}  // namespace

// ---- forwarders ----

void PicLayerOps::InvalidateLayer(Layer* layer) { pic->InvalidateLayer(layer); }
void PicLayerOps::RebuildTree() { pic->RebuildTree(); }
void PicLayerOps::FlushPaper() { pic->FlushPaper(); }
void PicLayerOps::InvalidateTile(Layer* layer, int col, int row) { pic->InvalidateTile(layer, col, row); }
void PicLayerOps::SetCurrentLayer(Layer* layer) { pic->SetCurrentLayer(layer); }
Layer* PicLayerOps::GetCurrentLayer() { return pic->GetCurrentLayer(); }
int PicLayerOps::GetLayerCount() { return pic->GetLayerCount(); }
Layer* PicLayerOps::GetLayer(int index) { return pic->GetLayer(index); }
int PicLayerOps::IndexOfLayer(Layer* layer) { return pic->IndexOfLayer(layer); }
void PicLayerOps::FinishPaint() { pic->FinishPaint(); }

void PicLayerOps::SetCurrentDirectly(Layer* layer) {
  pic->current_layer = layer;
  pic->work->bind_layer(layer);
}

void PicLayerOps::RemoveFromList(Layer* layer) {
  pic->InvalidateLayer(layer);
  pic->layers->layers.remove(layer);
}

void PicLayerOps::InsertIntoList(Layer* layer, int index) {
  // The count itself is a valid index and appends on top. When a layer is being moved, the count
  // is already one lower because it was removed first.
  index = std::clamp(index, 0, GetLayerCount());
  pic->layers->layers.insert(static_cast<unsigned>(index), layer);
}

UndoData* PicLayerOps::coalesce(UndoData* record, Layer* layer) {
  // Takes ownership at once, so a record that is not needed is deleted on the null return.
  std::unique_ptr<UndoData> held(record);
  const UndoData* top = pic->undo_stack.empty() ? nullptr : pic->undo_stack.back();
  // The earlier record already holds the value from before the run. For opacity 255 to 200 to 150,
  // the top record keeps 255 and the one holding 200 is dropped, so a single undo returns to 255.
  if (top && top->kind == record->kind && coalescing_layer(top) == layer) return nullptr;
  return held.release();
}

// The codes sent in what are 0 visibility, 1 opacity, 2 blend mode, 3 clipping, 4 name and 5
// preserve transparency; listeners depend on these numbers.
void PicLayerOps::notify_changed(Layer* layer, int what) {
  pic->notify_listeners([&](PicListener* l) { l->OnLayerChanged(layer, what); });
}

void PicLayerOps::notify_removed_and_current(Layer* removed, Layer* current) {
  pic->notify_listeners([&](PicListener* l) { l->OnLayerRemoved(removed); });
  pic->notify_listeners([&](PicListener* l) { l->OnCurrentLayerChanged(current, current); });
}

// ---- properties ----

void PicLayerOps::SetVisible(Layer* layer, int flag) {
  // Both sides are reduced to true or false, so a flag of 5 on a layer that is already visible
  // counts as no change.
  if (!layer || (flag != 0) == (layer->visible != 0)) return;
  // The float comes down before the record form runs, so coalesce compares against the stack as
  // DropFloat leaves it.
  if (pic->float_object) pic->DropFloat();
  pic->PushUndo(DoSetVisible(layer, flag));
}

UndoData* PicLayerOps::DoSetVisible(Layer* layer, int flag) {
  if (!layer) return nullptr;
  const uint8_t old = layer->visible;
  // Invalidated here under the old state and again after the rebuild under the new one.
  InvalidateLayer(layer);
  layer->visible = flag ? 1 : 0;
  RebuildTree();
  InvalidateLayer(layer);
  notify_changed(layer, 0);
  FlushPaper();
  return coalesce(new UndoLayerVisible(layer, old), layer);
}

void PicLayerOps::SetOpacity(Layer* layer, int opacity, void*) {
  // Compares the clamped value: asking for 300 on a layer at 255 changes nothing and leaves no
  // record.
  if (!layer || std::clamp(opacity, 0, 255) == layer->opacity) return;
  if (pic->float_object) pic->DropFloat();
  pic->PushUndo(DoSetOpacity(layer, opacity));
}

UndoData* PicLayerOps::DoSetOpacity(Layer* layer, int opacity) {
  if (!layer) return nullptr;
  const uint8_t old = layer->opacity;
  layer->opacity = static_cast<uint8_t>(std::clamp(opacity, 0, 255));
  layer->apd_opacity = -1;
  // The tree computes the effective opacity and refills the opacity table from it.
  RebuildTree();
  InvalidateLayer(layer);
  notify_changed(layer, 1);
  FlushPaper();
  return coalesce(new UndoLayerOpacity(layer, old), layer);
}

void PicLayerOps::SetBlendMode(Layer* layer, uint32_t key, c_blend_func_data* plugin) {
  if (!layer || (key == layer->blend_key && plugin == layer->blend_plugin)) return;
  if (pic->float_object) pic->DropFloat();
  pic->PushUndo(DoSetBlendMode(layer, key, plugin));
}

UndoData* PicLayerOps::DoSetBlendMode(Layer* layer, uint32_t key, c_blend_func_data* plugin) {
  if (!layer) return nullptr;
  // Built before the fields are overwritten, because it takes the old key and plug-in from the
  // layer.
  auto record = std::make_unique<UndoLayerBlendMode>(layer, layer->blend_key, layer->blend_plugin);
  layer->blend_key = key;
  layer->blend_plugin = plugin;
  InvalidateLayer(layer);
  notify_changed(layer, 2);
  FlushPaper();
  // pass_through follows from the key. It affects the tree's structure, so the tree is rebuilt
  // only when the flag flips, not for every change of mode.
  const unsigned char pass = key == blend_key_pass ? 1 : 0;
  if (layer->pass_through != pass) {
    layer->pass_through = pass;
    RebuildTree();
    InvalidateLayer(layer);
  }
  return coalesce(record.release(), layer);
}

void PicLayerOps::SetClipping(Layer* layer, int flag) {
  if (!layer || (flag != 0) == (layer->clipping != 0)) return;
  pic->PushUndo(DoSetClipping(layer, flag));
}

UndoData* PicLayerOps::DoSetClipping(Layer* layer, int flag) {
  if (!layer) return nullptr;
  const uint8_t old = layer->clipping;
  layer->clipping = flag ? 1 : 0;
  // Clipping changes how layers group, so composites cached under the old grouping cannot be kept.
  pic->DropAllTileCaches();
  RebuildTree();
  InvalidateLayer(layer);
  notify_changed(layer, 3);
  FlushPaper();
  return coalesce(new UndoLayerGroupPrev(layer, old), layer);
}

void PicLayerOps::SetPreserveTransparency(Layer* layer, int flag) {
  if (!layer || (flag != 0) == (layer->preserve_transparency != 0)) return;
  layer->preserve_transparency = flag ? 1 : 0;
  // Tiles loaded under the old rule would be written back under the new one.
  pic->work->reset_tile_states(paper_not_loaded);
  notify_changed(layer, 5);
}

void PicLayerOps::SetName(Layer* layer, const AnsiString& name) {
  if (!layer) return;
  pic->PushUndo(DoSetName(layer, name));
}

UndoData* PicLayerOps::DoSetName(Layer* layer, const AnsiString& name) {
  if (!layer) throw "error";
  // Must come before the assignment, while the layer still has its old name. Each rename keeps a
  // record of its own.
  auto record = std::make_unique<UndoLayerName>(layer->name, layer);
  layer->name = name;
  notify_changed(layer, 4);
  return record.release();
}

// ---- order ----

void PicLayerOps::MoveLayer(Layer* layer, int index) {
  const int at = IndexOfLayer(layer);
  // An end marker moves only with its folder.
  if (at < 0 || at == index || layer->IsFolderEnd()) return;
  if (layer->IsFolder()) {
    const int bottom = pic->FolderEnd(layer);
    // A target within the folder's own span is no move. With the folder at 5 and its marker at 2,
    // targets 2 to 5 are ignored, while 1 and 6 go on.
    if (index >= bottom && index <= at) return;
    pic->PushUndo(DoMoveFolder(layer, index));
    return;
  }
  pic->PushUndo(DoMoveLayer(layer, index));
}

UndoData* PicLayerOps::DoMoveLayer(Layer* layer, int index) {
  const int old = IndexOfLayer(layer);
  if (old < 0 || layer->IsFolderEnd()) return nullptr;
  RemoveFromList(layer);
  // The index counts in the list without the layer, which makes it the final position: moving A to
  // 2 in A B C D gives B C A D. Moving it back to old therefore restores the order.
  InsertIntoList(layer, index);
  RebuildTree();
  InvalidateLayer(layer);
  pic->notify_listeners([&](PicListener* l) { l->OnLayerMoved(layer); });
  FlushPaper();
  return coalesce(new UndoMoveLayer(layer, old), layer);
}

// Moves the folder, its contents and its marker together. A target above the span says where the
// folder itself lands; a target below it says where the marker lands.
UndoData* PicLayerOps::DoMoveFolder(Layer* folder, int index) {
  const int top = IndexOfLayer(folder);
  const int bottom = top < 0 ? -1 : pic->FolderEnd(folder);
  if (bottom < 0 || (index >= bottom && index <= top)) return nullptr;
  const int count = top - bottom + 1;
  std::vector<Layer*> range;  // lowest first
  for (int i = 0; i < count; ++i) {
    // Always reads at bottom, since each removal slides the next layer of the span down into that
    // place.
    Layer* l = GetLayer(bottom);
    RemoveFromList(l);
    range.push_back(l);
  }
  const bool up = top < index;
  // For a span 2..4 and target 6, at is 6 - 3 + 1 = 4, so the span ends up at 4..6 with the folder
  // at 6. For target 1 it becomes 1..3.
  const int at = up ? index - count + 1 : index;
  // Goes in from the top layer down, all at one index: each insert pushes the earlier ones up,
  // which restores their order.
  for (auto it = range.rbegin(); it != range.rend(); ++it) InsertIntoList(*it, at);
  RebuildTree();
  for (Layer* l : range) InvalidateLayer(l);
  pic->notify_listeners([&](PicListener* l) { l->OnLayerMoved(folder); });
  FlushPaper();
  // The stored index follows the same convention as the argument. A span moved up from 2..4
  // returns by targeting 2, where its marker goes; one moved down returns by targeting 4, where
  // the folder goes.
  return new UndoMoveFolder(folder, up ? bottom : top);
}

// ---- deletion ----

bool PicLayerOps::CanDelete(Layer* layer) {
  const int at = IndexOfLayer(layer);
  if (at < 0 || layer->IsFolderEnd() || GetLayerCount() <= 1) return false;
  // A folder in the top place with its marker at index 0 holds the whole list.
  return !(layer->IsFolder() && at == GetLayerCount() - 1 && pic->FolderEnd(layer) == 0);
}

// Refuses what CanDelete refuses: an end marker alone would break its folder, and a folder
// spanning the whole list would leave a picture without layers.
void PicLayerOps::DeleteLayer(Layer* layer) {
  if (!CanDelete(layer)) return;
  if (pic->float_object) pic->DropFloat();
  pic->PushUndo(DoDeleteLayer(layer));
}

UndoData* PicLayerOps::DoDeleteLayer(Layer* layer) {
  // Checked again because the record form can be called without DeleteLayer.
  if (!CanDelete(layer)) return nullptr;
  const int at = IndexOfLayer(layer);
  Layer* current = GetCurrentLayer();
  std::unique_ptr<UndoData> result;
  if (layer->IsFolder()) {
    const int end = pic->FolderEnd(layer);
    if (end < 0) return nullptr;
    auto record = std::make_unique<UndoDelLayer2>(current, end);
    // Going downward keeps the lower indexes valid while layers leave the list, and the record
    // receives them topmost first.
    for (int i = at; i >= end; --i) {
      Layer* l = GetLayer(i);
      RemoveFromList(l);
      record->layers.push_back(l);
    }
    // Only a current layer that went with the folder needs a replacement. The search starts at the
    // entry that slid into the marker's old place and goes down to a listed one.
    if (IndexOfLayer(current) < 0) {
      int i = std::min(end, GetLayerCount() - 1);
      while (i > 0 && !GetLayer(i)->listed) --i;
      // The downward search stops at 0 even if that entry is not listed, so end markers there are
      // stepped over upward.
      if (i == 0)
        while (i < GetLayerCount() - 1 && GetLayer(i)->IsFolderEnd()) ++i;
      SetCurrentDirectly(GetLayer(std::clamp(i, 0, GetLayerCount() - 1)));
    }
    RebuildTree();
    notify_removed_and_current(layer, current);
    result = std::move(record);
  } else {
    RemoveFromList(layer);
    auto record = std::make_unique<UndoDelLayer>(current, layer, at);
    Layer* next = GetLayer(GetLayerCount() - 1);
    // Starts with the layer just below the deleted one and then goes up: after deleting index 3 it
    // tries 2, then 3, which was 4 before. The top entry is the fallback when none of them is
    // listed.
    for (int i = std::max(0, at - 1); i < GetLayerCount(); ++i)
      if (GetLayer(i)->listed) {
        next = GetLayer(i);
        break;
      }
    // Binds a layer the list still holds before listeners are told and the tree is rebuilt.
    SetCurrentDirectly(next);
    notify_removed_and_current(layer, current);
    RebuildTree();
    result = std::move(record);
  }
  FlushPaper();
  SetCurrentLayer(current);
  return result.release();
}

UndoData* PicLayerOps::DoDeleteLayers(const ptrvector<Layer>& list, Layer* previous_current) {
  // Deleting as many layers as the list holds would leave the picture empty, so that is refused.
  if (list.empty() || list.size() >= GetLayerCount()) return nullptr;
  Layer* current = GetCurrentLayer();
  // The index must be read before the removals. With the list topmost first, as DoDeleteLayer
  // stores it, the last entry is the lowest and its index is where the layers go back.
  auto record = std::make_unique<UndoDelLayer2>(current, IndexOfLayer(list.back()));
  for (Layer* l : list) {
    RemoveFromList(l);
    record->layers.push_back(l);
  }
  RebuildTree();
  // The current layer stays one the list holds.
  Layer* next = previous_current;
  if (IndexOfLayer(next) < 0) next = IndexOfLayer(current) >= 0 ? current : GetLayer(GetLayerCount() - 1);
  SetCurrentDirectly(next);
  notify_removed_and_current(list[0], current);
  FlushPaper();
  SetCurrentLayer(current);
  return record.release();
}

// ---- duplication ----

// Made whole before it joins the list: running out of memory for its tiles leaves the list alone.
void PicLayerOps::copy_layer(Layer* copy, Layer* source) {
  copy->visible = source->visible;
  copy->preserve_transparency = source->preserve_transparency;
  copy->clipping = source->clipping;
  copy->blend_key = source->blend_key;
  copy->blend_plugin = source->blend_plugin;
  copy->pass_through = source->pass_through;
  copy->opacity = source->opacity;
  copy->color_word = source->color_word;
  copy->vector = source->vector;
  copy->pen_stroke = source->pen_stroke;
  // The table derives from opacity, so it is refreshed after that has been copied.
  copy->UpdateOpacityTable();
  copy_grid(*copy->image->image, *source->image->image);
  copy_pen_strokes(*copy, *source);
  if (source->mask) {
    // The copy gets a mask object and grid of its own, so later edits to either mask leave the
    // other alone.
    copy->mask = std::make_unique<LayerMask>(copy);
    copy->mask->default_value = source->mask->default_value;
    copy->mask->flag1 = source->mask->flag1;
    copy->mask->flag2 = source->mask->flag2;
    copy_grid(*copy->mask->grid, *source->mask->grid);
  }
}

void PicLayerOps::invalidate_all_tiles(Layer* layer) {
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) InvalidateTile(layer, c, r);
}

Layer* PicLayerOps::DuplicateLayer(Layer* layer) {
  if (!layer) return nullptr;
  if (pic->float_object) pic->DropFloat();
  // The cast holds because DoDuplicateLayer returns no other record class; it throws on null
  // instead of returning null.
  auto* record = static_cast<UndoDuplicateLayer*>(DoDuplicateLayer(layer));
  Layer* copy = record->copy;
  pic->PushUndo(record);
  return copy;
}

UndoData* PicLayerOps::DoDuplicateLayer(Layer* layer) {
  if (!layer) throw "error";
  auto made = std::make_unique<Layer>(pic);
  made->name = layer->name + copy_suffix();
  copy_layer(made.get(), layer);
  Layer* copy = made.get();
  InsertIntoList(made.release(), IndexOfLayer(layer) + 1);
  invalidate_all_tiles(copy);
  RebuildTree();
  pic->notify_listeners([&](PicListener* l) { l->OnLayerAdded(layer); });
  // Takes the current layer before the next line switches to the copy, so undo can go back to it.
  auto record = std::make_unique<UndoDuplicateLayer>(copy, layer, GetCurrentLayer());
  SetCurrentLayer(copy);
  return record.release();
}

void PicLayerOps::DuplicateFolder(Layer* folder, int visible_only) {
  if (!folder) return;
  if (pic->float_object) pic->DropFloat();
  pic->PushUndo(DoDuplicateFolder(folder, visible_only));
}

UndoData* PicLayerOps::DoDuplicateFolder(Layer* folder, int visible_only) {
  if (!folder || !folder->IsFolder() || IndexOfLayer(folder) < 0) throw "error";
  if (!pic->root) RebuildTree();  // the effective visibility comes from the tree
  auto record = std::make_unique<UndoNewLayer2>(GetCurrentLayer());
  const int top = IndexOfLayer(folder);
  const int bottom = pic->FolderEnd(folder);
  // Every copy is made before the first joins the list; each then goes in at top + 1, so they
  // keep their order and the whole copy stands directly above the source folder.
  std::vector<std::unique_ptr<Layer>> copies;
  for (int i = top; i >= bottom; --i) {
    Layer* l = GetLayer(i);
    if (visible_only && l->IsFolder() && !l->visible) {
      // Jumps to the hidden folder's marker, and the loop's decrement then passes it: with the
      // folder at 6 and its marker at 4, the next entry looked at is 3.
      i = pic->FolderEnd(l);
      continue;
    }
    // Folders and markers are kept even when not effectively visible, since dropping one of them
    // would break the pair.
    if (visible_only && !l->eff_visible && !l->IsFolder() && !l->IsFolderEnd()) continue;
    auto copy = std::make_unique<Layer>(pic);
    copy->name = l->name;
    if (copies.empty()) copy->name += copy_suffix();
    // Set here because copy_layer leaves the kind alone; without it, folders and markers would be
    // copied as ordinary layers.
    copy->kind = l->kind;
    copy_layer(copy.get(), l);
    copies.push_back(std::move(copy));
  }
  // Sized up front, so the record need not grow while copies are being released from their
  // unique_ptrs.
  record->layers.resize(static_cast<unsigned>(copies.size()));
  for (size_t i = 0; i < copies.size(); ++i) {
    Layer* copy = copies[i].release();
    record->layers[i] = copy;
    // With top at 4 and three copies, the folder goes in first and is pushed up to 7, while the
    // marker goes in last and stays at 5.
    InsertIntoList(copy, top + 1);
    invalidate_all_tiles(copy);
  }
  pic->DiscardTree();
  RebuildTree();
  pic->notify_listeners([&](PicListener* l) { l->OnLayerAdded(GetLayer(top + 1)); });
  return record.release();
}

}  // namespace paint
