#pragma once
// Pen-stroke layer editing on the canvas: the join decision of two strokes, path points and
// pressures of selected strokes, and the stroke edits the view's keys run. The view's handlers
// (CanvasView::VecLayer*) live in canvas_view_vec.cpp beside these.
//
// Coordinates: picture pixels unless named client; zoom is the view's. Main thread only.

#include "document/pen_points.h"
#include "foundation/geometry.h"

namespace vec {
class Path;
class c_path_item;
}  // namespace vec

namespace paint {

class CanvasView;
class Layer;
class Pic;
class PicView;
class c_brush;
struct c_item_pick;

// Whether the later stroke n continues the earlier stroke p: n's start heads along p near where it
// starts, or p is retraced. Distances are measured on screen at the zoom; direction differences
// are wrapped into -180..180 degrees. No for strokes of fewer than two points.
bool join_decision(const c_pen_points* p, const c_pen_points* n, double zoom);
// The view's decision for the layer's last stroke: the earlier one is continue_stroke while the
// layer holds it, else the second-to-last; no with fewer than two strokes.
bool should_join_strokes(CanvasView& view, Layer* layer);

// The first selected stroke (in selection order) with an anchor (or handle: first before second)
// whose client point lies in [x0, x1] x [y0, y1]; an empty pick otherwise.
c_item_pick find_selected_anchor(CanvasView& view, double x0, double y0, double x1, double y1);
c_item_pick find_selected_handle(CanvasView& view, double x0, double y0, double x1, double y1);

// Sets the item's pressure and the quarter pressures of the segments on both sides of it.
void set_item_pressure(vec::Path* path, vec::c_path_item* item, double pressure);

// A new path fitted to the stroke's raw points, its ends trimmed at the zoom; null when nothing
// could be fitted.
vec::Path* fit_stroke_path(const c_pen_points* stroke, double zoom);
// Replaces the stroke's path (the old one is deleted) and invalidates the view.
void set_stroke_path(CanvasView& view, c_pen_points* stroke, vec::Path* path);
// Splits the nearest segment of the path of the current layer's stroke nearest to the point.
// The stroke gets the new path as one undo step (its former path, points and pixels come back).
void insert_stroke_point(CanvasView& view, const Pos2d& point);
// Draws the stroke anew from its path and points: its pixels are rendered again in place.
void re_render_stroke(CanvasView& view, c_pen_points* stroke);
// Gives the stroke a new path, brush (both taken over) and colour as one undo step (0x9024).
void apply_pen_stroke_change(Pic* pic, Layer* layer, c_pen_points* stroke, vec::Path* path, c_brush* brush,
                             short3 color);
// The stroke's geometry was changed in place since `before` was copied from it: the change becomes
// one undo step (0x9024) whose undo gives back `before`'s points, bounds and path. `before` is
// taken over. Nothing (before deleted) when the stroke left its layer.
void commit_stroke_edit(Pic* pic, PicView* view, Layer* layer, c_pen_points* stroke, c_pen_points* before);

}  // namespace paint
