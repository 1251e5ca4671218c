#include "document/undo/undo_pen_stroke.h"

#include "document/brush_ref.h"
#include "document/image_object.h"
#include "document/vec_path.h"

namespace paint {

c_undo_vec_brush::c_undo_vec_brush(Layer* stroke_layer, c_pen_points* drawn) : layer(stroke_layer), stroke(drawn) {
  kind = undo_kind_undo_vec_brush;
}

c_redo_vec_brush::c_redo_vec_brush(Layer* stroke_layer, c_pen_points* removed) : layer(stroke_layer), stroke(removed) {
  kind = undo_kind_redo_vec_brush;
}

c_redo_vec_brush::~c_redo_vec_brush() { delete stroke; }

c_undo_vec_brush_transform::c_undo_vec_brush_transform(Layer* stroke_layer, c_pen_points* former,
                                                       c_pen_points* reshaped)
    : layer(stroke_layer), saved_stroke(former), stroke(reshaped) {
  kind = undo_kind_vec_brush_transform;
}

c_undo_vec_brush_transform::~c_undo_vec_brush_transform() { delete saved_stroke; }

c_undo_vec_transform3::c_undo_vec_transform3() { kind = undo_kind_vec_transform3; }

c_undo_vec_transform3::~c_undo_vec_transform3() {
  delete old_path;
  delete_brush(old_brush);
}

c_undo_vec_object_swap::c_undo_vec_object_swap(Layer* object_layer, c_vec_object* on_layer, c_vec_object* former)
    : layer(object_layer), object(on_layer), held(former) {
  kind = undo_kind_vec_object_swap;
}

c_undo_vec_object_swap::~c_undo_vec_object_swap() { delete held; }

}  // namespace paint
