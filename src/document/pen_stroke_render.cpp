#include "document/pen_stroke_render.h"

#include <utility>

#include "document/brush_engine_ref.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/undo/undo_paint.h"
#include "foundation/tool_kinds.h"

namespace paint {

namespace {

bool grid_has_data(const Tiles& grid) {
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c)
      if (grid.get(c, r)->data) return true;
  return false;
}

// The picture and layer as a render finds them, set up for painting the stroke alone, and put back
// when the render ends. Until commit() the render counts as failed: everything it added to the
// layer, the undo stack and the open paint is taken away again. Nothing here allocates on the way
// back, so the destructor cannot fail.
class render_scope {
 public:
  render_scope(Pic& pic, Layer& layer)
      : pic_(pic),
        layer_(layer),
        strokes_before_(layer.pen_strokes.size()),
        objects_before_(layer.image->objects.size()),
        records_before_(pic.undo_stack.size()),
        current_object_(layer.image->current_object),
        selection_(pic.has_selection),
        mask_edit_(pic.mask_edit),
        mask_edit_mode_(g_mask_edit_mode),
        rerendering_(pic.rerendering) {
    auto blank = std::make_unique<Tiles>(layer.image->image->mgr(), pic.tiles_x, pic.tiles_y);
    blank->set_format(layer.color_word);
    own_ = std::exchange(layer.image->image, std::move(blank));
    own_has_data_ = grid_has_data(*own_);
    // The work surface may still hold the layer's own tiles from its last operation: the stroke
    // must be painted on the blank grid, loaded afresh.
    pic.SetPaperTileStates(paper_not_loaded);
    pic.has_selection = 0;
    pic.mask_edit = 0;
    g_mask_edit_mode = 0;
  }

  render_scope(const render_scope&) = delete;
  render_scope& operator=(const render_scope&) = delete;

  ~render_scope() {
    if (!committed_) roll_back();
    // Whatever is left in the stand-in (nothing once the pixels moved into an object) goes.
    layer_.image->image = std::move(own_);
    pic_.SetPaperTileStates(paper_not_loaded);
    if (own_has_data_) flag_own_tiles();
    pic_.has_selection = selection_;
    pic_.mask_edit = mask_edit_;
    g_mask_edit_mode = mask_edit_mode_;
    pic_.rerendering = rerendering_;
  }

  void suppress_redo_clearing() { pic_.rerendering = 1; }
  void commit() { committed_ = true; }
  int records_before() const { return records_before_; }
  c_vec_object* current_object_before() const { return current_object_; }

 private:
  void roll_back() noexcept {
    if (pic_.stroke_record) {
      delete pic_.stroke_record;
      pic_.stroke_record = nullptr;
      pic_.paint_record = nullptr;
    }
    pic_.paint_kind = 0;
    pic_.paint_view = nullptr;
    while (pic_.undo_stack.size() > records_before_) delete pic_.PopUndo();
    ptrvector<c_vec_object>& objects = layer_.image->objects;
    while (objects.size() > objects_before_) {
      c_vec_object* o = objects.back();
      layer_.DetachObject(o);
      delete o;
    }
    layer_.image->current_object = current_object_;
    while (layer_.pen_strokes.size() > strokes_before_) {
      delete layer_.pen_strokes.back();
      layer_.pen_strokes.pop_back();
    }
  }

  // The composite of the layer's tiles was rebuilt without its own pixels meanwhile.
  // Runs once the layer has its own grid back.
  void flag_own_tiles() {
    const Tiles& own = *layer_.image->image;
    for (int r = 0; r < own.rows(); ++r)
      for (int c = 0; c < own.cols(); ++c)
        if (own.get(c, r)->data) pic_.InvalidateTile(&layer_, c, r);
  }

  Pic& pic_;
  Layer& layer_;
  const int strokes_before_, objects_before_, records_before_;
  c_vec_object* const current_object_;
  const unsigned char selection_, mask_edit_, mask_edit_mode_, rerendering_;
  std::unique_ptr<Tiles> own_;
  bool own_has_data_ = false;
  bool committed_ = false;
};

// Runs the replay and takes back the paint record it pushed and the stroke it recorded.
rendered_stroke replay(Pic& pic, CBrushEngine& engine, Layer& layer, PicView* view, c_pen_points& stroke,
                       render_scope& scope) {
  scope.suppress_redo_clearing();
  engine.ReplayStroke(&pic, view, &stroke);
  if (pic.undo_stack.size() != scope.records_before() + 1) throw "error";
  std::unique_ptr<UndoData> pushed(pic.PopUndo());
  auto* paint = dynamic_cast<UndoPaintData*>(pushed.get());
  if (!paint) throw "error";
  rendered_stroke out;
  c_pen_points* recorded = paint->pen_stroke;
  if (recorded) {
    // The engine appends the stroke it records, and its object, to the layer.
    if (layer.pen_strokes.empty() || layer.pen_strokes.back() != recorded || !recorded->image_object) throw "error";
    layer.pen_strokes.pop_back();
    out.recorded.reset(recorded);
    out.object = std::exchange(recorded->image_object, nullptr);
  } else {
    // A brush the engine has no type for paints nothing and records nothing: the stroke gets an
    // empty object, as it had when it was drawn.
    out.object = layer.NewVecObject();
  }
  return out;
}

}  // namespace

rendered_stroke render_pen_stroke(Pic& pic, CBrushEngine& engine, Layer& layer, PicView* view,
                                  c_pen_points& stroke) {
  if (pic.paint_kind || pic.stroke_record || pic.GetCurrentLayer() != &layer) throw "error";
  if (pic.float_object) pic.DropFloat();
  render_scope scope(pic, layer);
  rendered_stroke out;
  if (stroke.path) {
    out.object = engine.DrawPenStroke(&pic, view, &stroke);
    if (!out.object) throw "error";
  } else {
    out = replay(pic, engine, layer, view, stroke, scope);
  }
  out.previous_current = scope.current_object_before();
  scope.commit();
  return out;
}

void discard_render(Layer& layer, rendered_stroke& render) {
  if (!render.object) return;
  layer.DetachObject(render.object);
  delete std::exchange(render.object, nullptr);
  layer.image->current_object = render.previous_current;
}

void take_render(Layer& layer, c_pen_points& stroke, rendered_stroke& render) {
  c_vec_object* fresh = std::exchange(render.object, nullptr);
  if (!stroke.image_object) {
    stroke.image_object = fresh;
    return;
  }
  layer.DetachObject(fresh);
  layer.SwapObjects(stroke.image_object, fresh);
  delete fresh;
  layer.image->current_object = render.previous_current;
}

}  // namespace paint
