#include "document/undo/undo_canvas.h"

#include "document/layer.h"

namespace paint {

UndoCanvasSize::c_layer_data::c_layer_data(Layer* l) : layer(l) {}

UndoCanvasSize::c_layer_data::~c_layer_data() = default;

UndoCanvasSize::UndoCanvasSize(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {
  kind = undo_kind_canvas_size;
}

UndoCanvasSize::~UndoCanvasSize() {
  delete_all(layer_data);
  layer_data.resize(0);
  delete_all(channel_tiles);
  channel_tiles.resize(0);
  selection.reset();
}

}  // namespace paint
