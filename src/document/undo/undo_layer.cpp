// Applying the layer records: most go back through the layer operations' record forms; putting
// removed layers back and taking a merge back are done here. Nothing here pushes a record.

#include "document/undo/undo_layer.h"

#include <memory>

#include "document/layer_list.h"
#include "document/pic.h"
#include "document/edits/pic_layer_ops.h"
#include "document/pic_listener.h"

namespace paint {

namespace {

void notify_added(Pic* pic, Layer* layer) {
  pic->notify_listeners([&](PicListener* l) { l->OnLayerAdded(layer); });
}

// Makes the layer current without the checks of SetCurrentLayer and tells the listeners.
void make_current(Pic* pic, Layer* layer) {
  Layer* before = pic->current_layer;
  pic->layer_ops->SetCurrentDirectly(layer);
  pic->notify_listeners([&](PicListener* l) { l->OnCurrentLayerChanged(layer, before); });
}

UndoData* put_layer_back(Pic* pic, UndoDelLayer* record) {
  Layer* layer = record->layer.get();
  auto inverse = std::make_unique<UndoNewLayer>(layer, pic->current_layer);
  pic->layer_ops->InsertIntoList(record->layer.release(), record->index);
  pic->RebuildTree();
  pic->InvalidateLayer(layer);
  notify_added(pic, layer);
  pic->FlushPaper();
  make_current(pic, layer);
  return inverse.release();
}

UndoData* put_layers_back(Pic* pic, UndoDelLayer2* record) {
  auto inverse = std::make_unique<UndoNewLayer2>(pic->current_layer);
  for (Layer* l : record->layers) {
    pic->layer_ops->InsertIntoList(l, record->index);
    inverse->layers.push_back(l);
  }
  record->layers.clear();
  pic->RebuildTree();
  for (Layer* l : inverse->layers) pic->InvalidateLayer(l);
  if (!inverse->layers.empty()) notify_added(pic, inverse->layers[0]);
  pic->FlushPaper();
  make_current(pic, record->current_before);
  return inverse.release();
}

UndoData* take_merge_back(Pic* pic, UndoMergeDown* record) {
  Layer* lower = record->lower;
  Layer* upper = record->upper.get();
  auto inverse = std::make_unique<RedoMergeDown>(upper);
  // Setting the opacity back rebuilds the tree, which invalidates both layers wherever they have
  // content; a tile the lower layer gets back empty is invalidated here.
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) {
      if (!record->marks->Get(c, r)) continue;
      tile4* tile = lower->GetImageTile(c, r);
      tile->exchange(*record->saved->get(c, r));
      record->marks->Set(c, r, 0);
      if (!tile->data) pic->InvalidateTile(lower, c, r);
    }
  if (record->lower_mask) lower->mask = std::move(record->lower_mask);
  pic->layer_ops->InsertIntoList(record->upper.release(), record->upper_index);
  // The record form: applying a record must leave the redo stack alone.
  delete pic->layer_ops->DoSetOpacity(lower, record->lower_opacity);
  notify_added(pic, upper);
  make_current(pic, record->current_before);
  return inverse.release();
}

}  // namespace

bool is_layer_undo_kind(int kind) {
  switch (kind) {
    case undo_kind_new_layer: case undo_kind_duplicate_layer: case undo_kind_del_layer:
    case undo_kind_merge_down: case undo_kind_redo_merge_down: case undo_kind_layer_opacity:
    case undo_kind_layer_blend_mode: case undo_kind_layer_visible: case undo_kind_layer_clipping:
    case undo_kind_layer_name: case undo_kind_move_layer: case undo_kind_new_layers:
    case undo_kind_del_layers: case undo_kind_move_folder: case undo_kind_flip_horizontal:
    case undo_kind_flip_vertical:
      return true;
    default:
      return false;
  }
}

UndoData* apply_layer_undo(Pic* pic, UndoData* record) {
  PicLayerOps& ops = *pic->layer_ops;
  switch (record->kind) {
    case undo_kind_new_layer: {
      auto* r = static_cast<UndoNewLayer*>(record);
      ops.SetCurrentDirectly(r->previous_current);
      return ops.DoDeleteLayer(r->layer);
    }
    case undo_kind_duplicate_layer: {
      auto* r = static_cast<UndoDuplicateLayer*>(record);
      ops.SetCurrentDirectly(r->source);
      return ops.DoDeleteLayer(r->copy);
    }
    case undo_kind_del_layer:
      return put_layer_back(pic, static_cast<UndoDelLayer*>(record));
    case undo_kind_merge_down:
      return take_merge_back(pic, static_cast<UndoMergeDown*>(record));
    case undo_kind_redo_merge_down:
      return ops.DoMergeDown(static_cast<RedoMergeDown*>(record)->upper);
    case undo_kind_layer_opacity: {
      auto* r = static_cast<UndoLayerOpacity*>(record);
      return ops.DoSetOpacity(r->layer, r->value);
    }
    case undo_kind_layer_blend_mode: {
      auto* r = static_cast<UndoLayerBlendMode*>(record);
      return ops.DoSetBlendMode(r->layer, r->blend_key, r->blend_plugin);
    }
    case undo_kind_layer_visible: {
      auto* r = static_cast<UndoLayerVisible*>(record);
      return ops.DoSetVisible(r->layer, r->value);
    }
    case undo_kind_layer_clipping: {
      auto* r = static_cast<UndoLayerGroupPrev*>(record);
      return ops.DoSetClipping(r->layer, r->value);
    }
    case undo_kind_layer_name: {
      auto* r = static_cast<UndoLayerName*>(record);
      return ops.DoSetName(r->layer, r->name);
    }
    case undo_kind_move_layer: {
      auto* r = static_cast<UndoMoveLayer*>(record);
      return ops.DoMoveLayer(r->layer, r->value);
    }
    case undo_kind_new_layers: {
      auto* r = static_cast<UndoNewLayer2*>(record);
      return ops.DoDeleteLayers(r->layers, r->previous_current);
    }
    case undo_kind_del_layers:
      return put_layers_back(pic, static_cast<UndoDelLayer2*>(record));
    case undo_kind_move_folder: {
      auto* r = static_cast<UndoMoveFolder*>(record);
      return ops.DoMoveFolder(r->layer, r->value);
    }
    case undo_kind_flip_horizontal:
      return pic->DoFlipLayerHorizontal(static_cast<UndoHReverseLayer*>(record)->layer);
    case undo_kind_flip_vertical:
      return pic->DoFlipLayerVertical(static_cast<UndoVReverseLayer*>(record)->layer);
    default:
      throw "error";
  }
}

}  // namespace paint
