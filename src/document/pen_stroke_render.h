#pragma once
// Rendering a pen stroke anew for the pen-stroke edits: along its path when it has one, else by
// replaying its raw points through the brush engine.
//
// The stroke is painted alone, on an empty stand-in for the layer's own image grid, with the
// selection, the mask-edit mode and the eraser set aside, so that its pixels depend on the stroke
// only (the layer's own pixels never move into the stroke's object). A replay paints through the
// painting sequence, which pushes a paint record and records a stroke of its own; both are taken
// back before the render returns, with redo clearing and the undo limit held off meanwhile, so
// the history is as it was.
//
// All or nothing: when the engine fails (out of memory, say), the open paint is closed, whatever
// the replay left on the layer and the undo stack is taken off again, and the picture is as before.

#include <memory>

#include "document/pen_points.h"

namespace paint {

class CBrushEngine;
class Layer;
class Pic;
class PicView;
class c_vec_object;

struct rendered_stroke {
  rendered_stroke() = default;
  rendered_stroke(rendered_stroke&&) = default;
  rendered_stroke& operator=(rendered_stroke&&) = default;

  c_vec_object* object = nullptr;  // the new pixels: attached last to the layer, which owns it
  // What a replay recorded: the stroke's points as painted and their bounds (null for a path).
  std::unique_ptr<c_pen_points> recorded;
  c_vec_object* previous_current = nullptr;  // the layer's current object before the render
};

// Renders the stroke on its layer, which must be the picture's current layer, with no painting
// open ("error" otherwise). The stroke itself need not be on the layer and is not changed.
rendered_stroke render_pen_stroke(Pic& pic, CBrushEngine& engine, Layer& layer, PicView* view,
                                  c_pen_points& stroke);

// Takes a render's object off the layer again and deletes it (a later step of an edit failed).
void discard_render(Layer& layer, rendered_stroke& render);

// Gives the stroke the render's pixels: its attached image object takes them over in place, so the
// stroke keeps its object and its place in the drawing order, and the render's object, now holding
// the former pixels, is deleted. A stroke without an object takes the render's. Cannot fail.
void take_render(Layer& layer, c_pen_points& stroke, rendered_stroke& render);

}  // namespace paint
