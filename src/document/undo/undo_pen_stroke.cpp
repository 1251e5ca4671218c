#include "document/undo/undo_pen_stroke.h"

#include "document/pen_points.h"

namespace paint {

c_redo_vec_brush::c_redo_vec_brush(Layer* stroke_layer, c_pen_points* removed) : layer(stroke_layer), stroke(removed) {
  kind = undo_kind_redo_vec_brush;
}

c_redo_vec_brush::~c_redo_vec_brush() { delete stroke; }

}  // namespace paint
