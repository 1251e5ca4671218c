#pragma once
// Records of layer-list and layer-property edits. A record refers to the layers it names; the
// layers it has taken out of the picture (a deleted layer or range, the upper layer of a merge) it
// owns until applying it puts them back, which clears the field. Applying never deletes the
// record; it returns the inverse, built by the layer operations' record forms.

#include <cstdint>
#include <memory>

#include "document/layer.h"
#include "document/tiles/tile_prop.h"
#include "document/tiles/tiles.h"
#include "document/undo/undo_data.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class Pic;
struct c_blend_func_data;

enum layer_undo_kind : uint8_t {
  undo_kind_new_layer = 9,
  undo_kind_duplicate_layer = 10,
  undo_kind_del_layer = 14,
  undo_kind_merge_down = 15,
  undo_kind_redo_merge_down = 16,
  undo_kind_layer_opacity = 17,
  undo_kind_layer_blend_mode = 18,
  undo_kind_layer_visible = 19,
  undo_kind_layer_clipping = 20,
  undo_kind_layer_name = 21,
  undo_kind_move_layer = 27,
  undo_kind_new_layers = 36,
  undo_kind_del_layers = 37,
  undo_kind_move_folder = 38,
  undo_kind_flip_horizontal = 39,
  undo_kind_flip_vertical = 40,
};

class UndoNewLayer : public UndoData {
 public:
  UndoNewLayer(Layer* added, Layer* previous) : layer(added), previous_current(previous) {
    kind = undo_kind_new_layer;
  }
  Layer* layer;
  Layer* previous_current;
};

class UndoDuplicateLayer : public UndoData {
 public:
  UndoDuplicateLayer(Layer* made, Layer* from, Layer* before) : copy(made), source(from), current_before(before) {
    kind = undo_kind_duplicate_layer;
  }
  Layer* copy;
  Layer* source;
  Layer* current_before;
};

class UndoDelLayer : public UndoData {
 public:
  UndoDelLayer(Layer* before, Layer* removed, int at) : current_before(before), layer(removed), index(at) {
    kind = undo_kind_del_layer;
  }
  Layer* current_before;
  std::unique_ptr<Layer> layer;
  int index;
};

// The layers a new folder or a duplicated folder added, top first; the picture owns them.
class UndoNewLayer2 : public UndoData {
 public:
  explicit UndoNewLayer2(Layer* previous) : previous_current(previous) { kind = undo_kind_new_layers; }
  ptrvector<Layer> layers;
  Layer* previous_current;
};

// A removed range of the list, top first; owned until applying gives it back.
class UndoDelLayer2 : public UndoData {
 public:
  UndoDelLayer2(Layer* before, int lowest) : current_before(before), index(lowest) { kind = undo_kind_del_layers; }
  ~UndoDelLayer2() override { delete_all(layers); }
  Layer* current_before;
  ptrvector<Layer> layers;
  int index;
};

// The lower layer's former tiles (marked 1), its mask when the merge baked it in, its former
// opacity, and the upper layer, which the record owns while the merge stands.
class UndoMergeDown : public UndoData {
 public:
  UndoMergeDown(TileMgr* pool, int tiles_x, int tiles_y)
      : saved(std::make_unique<Tiles>(pool, tiles_x, tiles_y)), marks(std::make_unique<TileProp>(tiles_x, tiles_y)) {
    kind = undo_kind_merge_down;
  }
  std::unique_ptr<Tiles> saved;
  std::unique_ptr<TileProp> marks;
  Layer* current_before = nullptr;
  Layer* lower = nullptr;
  std::unique_ptr<LayerMask> lower_mask;
  int32_t lower_opacity = 255;
  std::unique_ptr<Layer> upper;
  int upper_index = 0;
};

class RedoMergeDown : public UndoData {
 public:
  explicit RedoMergeDown(Layer* merged) : upper(merged) { kind = undo_kind_redo_merge_down; }
  Layer* upper;
};

// One property of one layer before a run of changes to it.
template <uint8_t Kind, typename Value>
class t_undo_layer_value : public UndoData {
 public:
  t_undo_layer_value(Layer* changed, Value before) : layer(changed), value(before) { kind = Kind; }
  Layer* layer;
  Value value;
};

using UndoLayerVisible = t_undo_layer_value<undo_kind_layer_visible, uint8_t>;
using UndoLayerGroupPrev = t_undo_layer_value<undo_kind_layer_clipping, uint8_t>;
using UndoLayerOpacity = t_undo_layer_value<undo_kind_layer_opacity, uint8_t>;
using UndoMoveLayer = t_undo_layer_value<undo_kind_move_layer, int>;
using UndoMoveFolder = t_undo_layer_value<undo_kind_move_folder, int>;

class UndoLayerBlendMode : public UndoData {
 public:
  UndoLayerBlendMode(Layer* changed, uint32_t key, c_blend_func_data* plugin)
      : layer(changed), blend_key(key), blend_plugin(plugin) {
    kind = undo_kind_layer_blend_mode;
  }
  Layer* layer;
  uint32_t blend_key;
  c_blend_func_data* blend_plugin;
};

class UndoLayerName : public UndoData {
 public:
  UndoLayerName(const AnsiString& before, Layer* changed) : name(before), layer(changed) { kind = undo_kind_layer_name; }
  AnsiString name;
  Layer* layer;
};

template <uint8_t Kind>
class t_undo_flip : public UndoData {
 public:
  explicit t_undo_flip(Layer* flipped) : layer(flipped) { kind = Kind; }
  Layer* layer;
};

using UndoHReverseLayer = t_undo_flip<undo_kind_flip_horizontal>;
using UndoVReverseLayer = t_undo_flip<undo_kind_flip_vertical>;

// Whether the kind is one of the records above.
bool is_layer_undo_kind(int kind);
// Applies one of the records above to its picture and returns the inverse (or null).
UndoData* apply_layer_undo(Pic* pic, UndoData* record);

}  // namespace paint
