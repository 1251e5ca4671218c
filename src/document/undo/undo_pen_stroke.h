#pragma once
// Records of pen strokes taken off their layer. The record owns the stroke it holds (with its
// points, path and brush) until applying it gives the stroke back to a layer.

#include "document/undo/undo_data.h"

namespace paint {

class Layer;
class c_pen_points;

constexpr uint8_t undo_kind_redo_vec_brush = 33;

// A stroke removed from its layer (its drawing undone); redoing draws it again.
class c_redo_vec_brush : public UndoData {
 public:
  c_redo_vec_brush(Layer* stroke_layer, c_pen_points* removed);
  ~c_redo_vec_brush() override;

  Layer* layer;           // not owned
  c_pen_points* stroke;   // owned while set
};

}  // namespace paint
