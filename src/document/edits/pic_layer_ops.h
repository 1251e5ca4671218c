#pragma once
// The picture's undoable layer operations: property changes, moving, deleting, duplicating and
// merging down. Owned by the picture, which it only refers to; no state of its own.
//
// Each edit has a record form (Do...), which changes the picture, notifies the listeners and
// returns the record that takes the change back (or null), pushing nothing; applying undo records
// uses only these. The public form checks its arguments, puts a floating selection down where it
// must and pushes the record. A run of changes of one property of one layer leaves one record:
// the record form returns null while the undo stack's top record already covers that property of
// that layer.

#include <cstdint>

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class Pic;
class Layer;

// False: merge down reads and writes every tile through the tile views, as it did before it read
// plain blocks in place (tests compare the two). Set it only while no merge runs.
extern bool g_merge_down_direct;

class UndoData;
struct c_blend_func_data;

class PicLayerOps {
 public:
  explicit PicLayerOps(Pic* owner) : pic(owner) {}
  virtual ~PicLayerOps() = default;
  PicLayerOps(const PicLayerOps&) = delete;
  PicLayerOps& operator=(const PicLayerOps&) = delete;

  // Public forms.
  void SetVisible(Layer* layer, int flag);
  // Values outside 0..255 are clamped.
  void SetOpacity(Layer* layer, int opacity, void* unused = nullptr);
  void SetBlendMode(Layer* layer, uint32_t key, c_blend_func_data* plugin);
  void SetClipping(Layer* layer, int flag);
  // No record: the flag only steers painting. The layer must not be null.
  void SetPreserveTransparency(Layer* layer, int flag);
  void SetName(Layer* layer, const AnsiString& name);
  // A folder's end marker is refused: it moves with its folder.
  void MoveLayer(Layer* layer, int index);
  bool CanDelete(Layer* layer);
  // Refuses whatever CanDelete refuses (an end marker, the only layer, a folder spanning the list).
  void DeleteLayer(Layer* layer);
  Layer* DuplicateLayer(Layer* layer);
  void DuplicateFolder(Layer* folder, int visible_only);
  bool CanMergeDown(Layer* layer);
  bool MergeDown(Layer* layer);

  // Record forms.
  UndoData* DoSetVisible(Layer* layer, int flag);
  UndoData* DoSetOpacity(Layer* layer, int opacity);
  UndoData* DoSetBlendMode(Layer* layer, uint32_t key, c_blend_func_data* plugin);
  UndoData* DoSetClipping(Layer* layer, int flag);
  UndoData* DoSetName(Layer* layer, const AnsiString& name);
  UndoData* DoMoveLayer(Layer* layer, int index);
  UndoData* DoMoveFolder(Layer* folder, int index);
  UndoData* DoDeleteLayer(Layer* layer);
  UndoData* DoDeleteLayers(const ptrvector<Layer>& list, Layer* previous_current);
  UndoData* DoDuplicateLayer(Layer* layer);
  UndoData* DoDuplicateFolder(Layer* folder, int visible_only);
  // push_opacity: the public form pushes the lower layer's opacity change as a record of its
  // own; applying a record must push nothing, and the merge record restores the opacity itself.
  UndoData* DoMergeDown(Layer* upper, bool push_opacity = false);

  // Forwarders to the picture.
  void InvalidateLayer(Layer* layer);
  void RebuildTree();
  void FlushPaper();
  void InvalidateTile(Layer* layer, int col, int row);
  void SetCurrentLayer(Layer* layer);
  Layer* GetCurrentLayer();
  int GetLayerCount();
  Layer* GetLayer(int index);
  int IndexOfLayer(Layer* layer);
  void FinishPaint();

  // Makes a layer current without notification. The work surface is bound to it, so the next
  // stroke loads that layer's pixels, not those of the layer current before.
  void SetCurrentDirectly(Layer* layer);
  // Takes a layer out of the list (invalidating it first); the caller owns it afterwards.
  void RemoveFromList(Layer* layer);
  // Puts a layer into the list at the index, clamped into it.
  void InsertIntoList(Layer* layer, int index);

  Pic* pic;

 private:
  // The record unless the top undo record of the same kind already names the layer.
  UndoData* coalesce(UndoData* record, Layer* layer);
  void notify_changed(Layer* layer, int what);
  void notify_removed_and_current(Layer* removed, Layer* current);
  // Copies what makes a layer look as it does (not its name or kind), its tiles and its pen strokes.
  void copy_layer(Layer* copy, Layer* source);
  void invalidate_all_tiles(Layer* layer);
};

}  // namespace paint
