// Pen strokes taken off, put back on, re-shaped and re-styled on their layers, each as one undo
// step, and the records of those steps applied.
//
// Every edit here is whole: the new pixels are rendered first (see pen_stroke_render.h), and only
// when that has succeeded does anything the user can see or undo change; a failure leaves the
// picture, its current layer and both stacks as they were, and the caller keeps what it offered
// to hand over (a path, a brush, a saved stroke).

#include <algorithm>
#include <memory>
#include <utility>

#include "document/brush_engine_ref.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pen_points.h"
#include "document/pen_stroke_render.h"
#include "document/pic.h"
#include "document/undo/undo_pen_stroke.h"

namespace paint {

namespace {

constexpr int command_reshape_stroke = 36900;
constexpr int command_delete_stroke = 36901;

// Makes the stroke's layer current for an edit; the layer that was current before comes back
// unless the edit commits.
class current_layer_scope {
 public:
  current_layer_scope(Pic& pic, Layer* layer) : pic_(pic), before_(pic.GetCurrentLayer()) {
    try {
      pic.SetCurrentLayer(layer);
      if (pic.GetCurrentLayer() != layer) throw "error";  // not listed, or a stroke still open
    } catch (...) {
      restore();
      throw;
    }
  }
  current_layer_scope(const current_layer_scope&) = delete;
  current_layer_scope& operator=(const current_layer_scope&) = delete;
  ~current_layer_scope() {
    if (!committed_) restore();
  }
  void commit() { committed_ = true; }

 private:
  void restore() noexcept {
    if (!before_) return;
    try {
      pic_.SetCurrentLayer(before_);
    } catch (...) {
      // Only redrawing in show-active-layer mode can fail here; the views catch up later.
    }
  }

  Pic& pic_;
  Layer* before_;
  bool committed_ = false;
};

// The points and their bounds.
void exchange_points(c_pen_points& a, c_pen_points& b) noexcept {
  std::swap(a.left, b.left);
  std::swap(a.top, b.top);
  std::swap(a.right, b.right);
  std::swap(a.bottom, b.bottom);
  a.raw_points.swap(b.raw_points);
  a.working_points.swap(b.working_points);
}

// The geometry a re-shape exchanges: the points, their bounds and the path they were made from.
void exchange_geometry(c_pen_points& a, c_pen_points& b) noexcept {
  exchange_points(a, b);
  std::swap(a.path, b.path);
}

// Index i of a list of n for an insert, -1 (or any index past the end) meaning the end.
unsigned insert_index(int i, int n) { return static_cast<unsigned>(i < 0 || i > n ? n : i); }

CBrushEngine& application_engine() {
  CBrushEngine* engine = get_brush_engine();
  if (!engine) throw "error";
  return *engine;
}

}  // namespace

c_redo_vec_brush* Pic::RemovePenStroke(Layer* layer, c_pen_points* stroke) {
  if (!layer || !stroke) throw "error";
  const int index = layer->pen_strokes.index_of(stroke);
  if (index < 0) throw "error";
  auto record = std::make_unique<c_redo_vec_brush>(layer, nullptr);
  record->stroke_index = index;
  if (c_vec_object* object = stroke->image_object) {
    record->object_index = layer->image->objects.index_of(object);
    layer->DetachObject(object);
    stroke->image_object = nullptr;
    delete object;
  }
  layer->pen_strokes.erase(static_cast<unsigned>(index));
  record->stroke = stroke;
  notify_pen_stroke_gone(stroke);
  return record.release();
}

void Pic::DeletePenStroke(Layer* layer, c_pen_points* stroke) {
  if (float_object) DropFloat();
  c_pic_set_cmd command(this, command_delete_stroke);
  PushUndo(RemovePenStroke(layer, stroke));
}

c_undo_vec_brush* Pic::DrawPenStroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke) {
  return draw_pen_stroke_at(engine, layer, stroke, -1, -1);
}

c_undo_vec_brush* Pic::draw_pen_stroke_at(CBrushEngine* engine, Layer* layer, c_pen_points* stroke, int stroke_index,
                                          int object_index) {
  if (!engine || !layer || !stroke || layer_has_stroke(layer, stroke)) throw "error";
  auto record = std::make_unique<c_undo_vec_brush>(layer, stroke);
  current_layer_scope current(*this, layer);
  rendered_stroke render = render_pen_stroke(*this, *engine, *layer, nullptr, *stroke);
  try {
    layer->pen_strokes.insert(insert_index(stroke_index, layer->pen_strokes.size()), stroke);
  } catch (...) {
    discard_render(*layer, render);
    throw;
  }
  // The render's object is the last; it goes back to the place the stroke's pixels had (the list
  // had room for it already, so nothing here allocates).
  ptrvector<c_vec_object>& objects = layer->image->objects;
  c_vec_object* object = std::exchange(render.object, nullptr);
  objects.pop_back();
  objects.insert(insert_index(object_index, objects.size()), object);
  stroke->image_object = object;
  // The stroke takes the points as the replay painted them.
  if (c_pen_points* recorded = render.recorded.get()) exchange_points(*stroke, *recorded);
  current.commit();
  FlushPaper();
  return record.release();
}

c_undo_vec_brush_transform* Pic::ReshapePenStroke(CBrushEngine* engine, Layer* layer, PicView* view,
                                                  c_pen_points* stroke, c_pen_points* saved) {
  if (!engine || !layer || !stroke || !saved || saved == stroke || !layer_has_stroke(layer, stroke) ||
      layer_has_stroke(layer, saved))
    throw "error";
  auto record = std::make_unique<c_undo_vec_brush_transform>(layer, nullptr, stroke);
  current_layer_scope current(*this, layer);
  exchange_geometry(*stroke, *saved);
  rendered_stroke render;
  try {
    render = render_pen_stroke(*this, *engine, *layer, view, *stroke);
  } catch (...) {
    exchange_geometry(*stroke, *saved);
    throw;
  }
  take_render(*layer, *stroke, render);
  record->saved_stroke = saved;
  current.commit();
  return record.release();
}

void Pic::TransformPenStroke(CBrushEngine* engine, Layer* layer, PicView* view, c_pen_points* stroke,
                             c_pen_points* saved) {
  if (float_object) DropFloat();
  std::unique_ptr<UndoData> record(ReshapePenStroke(engine, layer, view, stroke, saved));
  c_pic_set_cmd command(this, command_reshape_stroke);
  PushUndo(record.release());
}

c_undo_vec_transform3* Pic::ReplacePenStroke(Layer* layer, c_pen_points* stroke, vec::Path* path, c_brush* brush,
                                             uint16_t blue, uint16_t green, uint16_t red) {
  if (!layer || !stroke || !layer_has_stroke(layer, stroke)) throw "error";
  // The record will own what the stroke has now: handing in the same path or brush would free it
  // twice.
  if ((path && path == stroke->path) || (brush && brush == stroke->brush)) throw "error";
  CBrushEngine& engine = application_engine();
  auto record = std::make_unique<c_undo_vec_transform3>();
  current_layer_scope current(*this, layer);
  // The stroke wears the new style while it is drawn; on failure it gets its own back.
  vec::Path* old_path = std::exchange(stroke->path, path);
  c_brush* old_brush = std::exchange(stroke->brush, brush);
  const short3 old_color = std::exchange(stroke->color, short3(blue, green, red));
  rendered_stroke render;
  try {
    render = render_pen_stroke(*this, engine, *layer, nullptr, *stroke);
  } catch (...) {
    stroke->path = old_path;
    stroke->brush = old_brush;
    stroke->color = old_color;
    throw;
  }
  take_render(*layer, *stroke, render);
  record->layer = layer;
  record->stroke = stroke;
  record->old_path = old_path;
  record->old_brush = old_brush;
  record->old_color = old_color;
  current.commit();
  Update();
  return record.release();
}

UndoData* Pic::apply_pen_stroke_record(UndoData* record) {
  if (auto* drawn = dynamic_cast<c_undo_vec_brush*>(record)) return RemovePenStroke(drawn->layer, drawn->stroke);
  if (auto* removed = dynamic_cast<c_redo_vec_brush*>(record)) {
    UndoData* inverse = draw_pen_stroke_at(&application_engine(), removed->layer, removed->stroke,
                                           removed->stroke_index, removed->object_index);
    removed->stroke = nullptr;  // back on its layer
    return inverse;
  }
  if (auto* reshaped = dynamic_cast<c_undo_vec_brush_transform*>(record)) {
    UndoData* inverse = ReshapePenStroke(&application_engine(), reshaped->layer, nullptr, reshaped->stroke,
                                         reshaped->saved_stroke);
    reshaped->saved_stroke = nullptr;  // the inverse holds it now
    return inverse;
  }
  if (auto* restyled = dynamic_cast<c_undo_vec_transform3*>(record)) {
    const short3 c = restyled->old_color;
    UndoData* inverse = ReplacePenStroke(restyled->layer, restyled->stroke, restyled->old_path,
                                         restyled->old_brush, c.first, c.second, c.third);
    restyled->old_path = nullptr;  // the stroke's again
    restyled->old_brush = nullptr;
    return inverse;
  }
  throw "error";
}

}  // namespace paint
