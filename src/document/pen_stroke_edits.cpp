// Pen strokes taken off and put on their layers with undo.

#include <memory>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/undo/undo_pen_stroke.h"

namespace paint {

c_redo_vec_brush* Pic::RemovePenStroke(Layer* layer, c_pen_points* stroke) {
  if (!layer || !stroke) throw "error";
  auto record = std::make_unique<c_redo_vec_brush>(layer, nullptr);
  layer->pen_strokes.remove(stroke);
  record->stroke = stroke;
  if (c_vec_object* object = stroke->image_object) {
    layer->DetachObject(object);
    stroke->image_object = nullptr;
    delete object;
  }
  return record.release();
}

}  // namespace paint
