// The vector tools: the vector curve with its point insert, the vector freehand drawn through the
// curve fitter, the point edit of vector objects, the vector brush move that reshapes a pen
// stroke, and the delete-stroke press.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/types/bisector.h"
#include "document/cmd_scope.h"
#include "commands/command_ids.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_pen_stroke.h"
#include "foundation/geometry.h"
#include "foundation/key_state.h"
#include "platform/clock.h"
#include "platform/gui/controls.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "vector/conv_vec.h"
#include "vector/fill_path.h"
#include "vector/sub_path_geometry.h"
#include "view/canvas_view.h"

namespace paint {

namespace {

// The canvas control's client origin on the screen, where the tablet's packets are placed.
TPoint client_origin(const c_ctools& t) {
  // Tablet packets carry screen coordinates, so their readers subtract this origin before calling
  // to_picture. Without a control the origin is (0, 0) and packet positions pass through
  // unchanged.
  if (t.view && t.view->control) return t.view->control->ClientToScreen(TPoint(0, 0));
  return TPoint(0, 0);
}

// A missing or empty tile counts as transparent, so a point outside the painted area never hits.
bool opaque_at(const c_vec_object* o, int px, int py) {
  tile4* tile = o->TileAt(px, py);
  if (!tile_has_data(tile)) return false;
  c_tile_r view(tile);
  if (!view.data()) return false;
  // The % operator keeps the sign of its left side, so 64 is added before the second %. An offset
  // of -3 gives 61, and 70 gives 6.
  const int x = ((px - o->x) % 64 + 64) % 64, y = ((py - o->y) % 64 + 64) % 64;
  return view.data()[(static_cast<size_t>(y) * 64 + x) * 4 + 3] != 0;
}

// The handles of segment s (items s, s + 1) of a smooth run, the point standing in for a missing
// next anchor and the bisector reflection for a missing previous one.
void smooth_segment(SubPath* sub, int s, const Pos2d& point) {
  // Segments off either end are skipped silently; the loop in insert_object_point relies on this
  // near the ends of the outline.
  if (s < 0 || s + 1 >= sub->items.size()) return;
  const Pos2d p1 = sub->items[static_cast<unsigned>(s)]->anchor, p2 = sub->items[static_cast<unsigned>(s + 1)]->anchor;
  const Pos2d p3 = s + 2 < sub->items.size() ? sub->items[static_cast<unsigned>(s + 2)]->anchor : point;
  const Pos2d p0 = s > 0 ? sub->items[static_cast<unsigned>(s - 1)]->anchor : reflect_on_bisector(p1, p2, p3);
  curve_handles(p0, p1, p2, p3, sub->items[static_cast<unsigned>(s)]->out_handle,
                sub->items[static_cast<unsigned>(s + 1)]->in_handle);
}

// A point inserted into the current vector object's outline, its fill made anew at the opacity.
// With no current object, pick_when_none makes the topmost object opaque under the point current.
void insert_object_point(c_ctools& t, int x, int y, int opacity, bool pick_when_none) {
  Layer* layer = t.pic ? t.pic->GetCurrentLayer() : nullptr;
  if (!layer || !layer->image || !t.view) return;
  const Pos2d p = t.to_picture(x, y);
  c_vec_object* object = layer->image->current_object;
  // Picking and inserting take separate presses: a press that finds no current object at most
  // selects one and returns, and the next press inserts.
  if (!object) {
    if (!pick_when_none) return;
    ptrvector<c_vec_object>& objects = layer->image->objects;
    // Later objects lie on top, so the search runs from the end and stops at the first hit.
    for (int i = objects.size() - 1; i >= 0; --i) {
      c_vec_object* o = objects[static_cast<unsigned>(i)];
      if (opaque_at(o, static_cast<int>(p.x), static_cast<int>(p.y))) {
        layer->image->current_object = o;
        break;
      }
    }
    return;
  }
  if (!object->sub_path) return;
  // The work is done on a clone, so the object keeps its outline and pixels on every early return,
  // and an exception before the swap leaves it as it was.
  std::unique_ptr<SubPath> copy(object->sub_path->Clone());
  const int s = NearestSegment(copy.get(), p);
  if (s < 0) return;
  // The new point becomes item s + 1 and pushes the former one to s + 2. Both handles start on the
  // anchor until the smoothing below sets them.
  c_path_item* item = copy->InsertItem(s + 1, p, p, p, 1.0);
  item->smooth = 1;
  // The handles of segment j depend on items j - 1 to j + 2, so exactly the segments s - 1 to s +
  // 2 see the new item s + 1. The rest of the outline keeps its handles.
  for (int j = s - 1; j <= s + 2; ++j) smooth_segment(copy.get(), j, p);
  c_fill_path_data fill(t.view);
  fill.add_sub_path(copy.get());
  auto made = std::make_unique<c_vec_object>(t.pic);
  fill.fill_tiles(made->grid.get(), static_cast<int>(get_draw_color()), opacity, 1);
  made->sub_path = copy.release();
  // The object takes the new outline and pixels; the detached one, now holding the former ones,
  // goes into the undo record, so the insert is one undo step.
  auto record = std::make_unique<c_undo_vec_object_swap>(layer, object, nullptr);
  // Contents are exchanged rather than the object replaced, so current_object and the layer's list
  // still point at the same object.
  layer->SwapObjects(object, made.get());
  record->held = made.release();
  c_pic_set_cmd command(t.pic, cmd_tool_vector);
  t.pic->PushUndo(record.release());
}

}  // namespace

// --- vector curve and point edit ---

void c_ctools::vec_curve_down(int x, int y, int extra) {
  // Ctrl and Shift have their special meaning only before a curve is started. Once tool_sub_path
  // exists, each press goes on to curve_down.
  if (pic && !pic->tool_sub_path) {
    if (match_modifier_keys("ctrl")) return;
    if (match_modifier_keys("shift")) {
      vec_insert_point(x, y);
      return;
    }
  }
  curve_down(x, y, extra);
}

void c_ctools::vec_insert_point(int x, int y, int) { insert_object_point(*this, x, y, 256, false); }

// Unlike vec_insert_point, this may pick an object first, and it refills at 128, half the other's
// opacity value.
void c_ctools::vec_point_edit_down(int x, int y, int) { insert_object_point(*this, x, y, 128, true); }

// --- vector freehand ---

void c_ctools::vec_freehand_down(int x, int y, int) {
  if (!view) return;
  c_tablet* tablet = view->GetTablet();
  if (c_brush* brush = get_cur_brush())
    tablet->configure(brush->slots[bp_correct].w1 - 1, brush->slots[bp_correct_strength].w1,
                      brush->slots[bp_stroke_correct].w1 != 0);
  // The source is fixed at the press, so the drags and the release of one stroke never mix packets
  // with mouse positions, even if pen_near changes meanwhile.
  stroke_from_tablet = view->pen_near;
  tablet->read_packets(x, y);
  tablet->begin();
  tablet->holding = 1;
  // Drag and release do nothing unless this is set. No point goes to the fitter at the press
  // itself, so a mouse curve starts at the first drag.
  view->tablet_stroke = 1;
}

void c_ctools::vec_freehand_feed_packets() {
  if (!view || !curve_fitter) return;
  c_tablet* tablet = view->GetTablet();
  const TPoint origin = client_origin(*this);
  while (tablet->next_packet()) {
    const int pressure = static_cast<int>(tablet->pressure);
    // Packets without pressure are dropped; vec_freehand_up adds the closing point itself.
    if (pressure <= 0) continue;
    const Pos2d p = to_picture(tablet->x - origin.x, tablet->y - origin.y);
    curve_fitter->add_point(p.x, p.y, pressure);
  }
}

void c_ctools::vec_freehand_drag(int x, int y, int) {
  if (!view || !view->tablet_stroke || !curve_fitter) return;
  view->GetTablet()->read_packets(x, y);
  if (stroke_from_tablet) {
    vec_freehand_feed_packets();
  } else {
    const Pos2d p = to_picture(x, y);
    // A mouse has no pressure, so its points get the fixed value 4096.
    curve_fitter->add_point(p.x, p.y, 4096);
  }
}

void c_ctools::vec_freehand_up(int x, int y, int) {
  if (!view || !view->tablet_stroke || !curve_fitter) return;
  c_tablet* tablet = view->GetTablet();
  tablet->holding = 0;
  tablet->read_packets(x, y);
  if (stroke_from_tablet) vec_freehand_feed_packets();
  const Pos2d p = to_picture(x, y);
  // The release position always ends the curve, with pressure 0, whichever source fed the stroke.
  curve_fitter->add_point(p.x, p.y, 0);
  tablet->end();
  view->tablet_stroke = 0;
  BrushEngine* e = get_paint_engine();
  // The fitter is emptied even when nothing can be painted, or the next stroke would begin with
  // these points.
  if (!pic || !e) {
    curve_fitter->clear();
    return;
  }
  e->BeginPaint(pic, view, 2);
  pic->SetCurrentCommand(cmd_brush_mode_freehand, nullptr);
  try {
    // The fitted coordinates are in 1/256 of a picture unit: 3072 becomes 12.0. Each curve is
    // drawn at 512 at both ends, so the pressures gathered above do not vary the line. One
    // BeginPaint and EndPaint pair encloses all curves, which makes them one stroke.
    curve_fitter->convert();
    for (const c_cv_bezier* b : curve_fitter->segments)
      brush_engine_draw_bezier(e, Pos2d(b->x0 / 256.0, b->y0 / 256.0), Pos2d(b->x1 / 256.0, b->y1 / 256.0),
                               Pos2d(b->x2 / 256.0, b->y2 / 256.0), Pos2d(b->x3 / 256.0, b->y3 / 256.0), 512, 512);
  } catch (...) {
    // The paint is closed and the command reset before the exception goes on, as on the normal
    // path.
    e->EndPaint();
    curve_fitter->clear();
    pic->SetCurrentCommand(0, nullptr);
    throw;
  }
  e->EndPaint();
  curve_fitter->clear();
  pic->SetCurrentCommand(0, nullptr);
}

// --- vector brush move ---

void move_stroke_points(c_pen_points& copy, const c_pen_points& stroke, int mode, int moved_index, const Pos2d& target,
                        int pressure) {
  const int n = copy.raw_points.size();
  if (n == 0) return;
  // In mode 0 the centre is searched for again on each call, in the unchanged stroke rather than
  // the copy, so earlier pulls do not shift the choice. Other modes keep the index from the press.
  int e = mode == 0 ? stroke.nearest_point_index(target.x, target.y) : moved_index;
  if (e < 0) return;
  e = std::min(e, n - 1);
  // The centre moves 1 / h of the way to the target. Pressure 999 gives 500 / 1000 + 1.5 = 2, half
  // the way; pressures up to 199 give 4, a quarter.
  const double h = 500.0 / std::max(200, pressure + 1) + 1.5;
  // The divisor grows by g with each point away from the centre. Pressure 1000 gives 1.1, a wide
  // pull; 20 or less gives 6, which fades within a few points.
  const double g = 100.0 / std::max(20, pressure) + 1;
  auto pull = [&](int i, double by) {
    c_pen_point* q = copy.raw_points[static_cast<unsigned>(i)];
    q->x += (target.x - q->x) / by;
    q->y += (target.y - q->y) / by;
  };
  double o = h;
  for (int i = e; i < n; ++i) {
    pull(i, o);
    // The cap keeps the divisor finite on long strokes: at g = 6 it would leave the range of a
    // double after about 400 points.
    if (o < 1e8) o *= g;
  }
  // Starting one step out pulls both sides alike and the centre only once.
  double t = g * h;
  for (int i = e - 1; i >= 0; --i) {
    pull(i, t);
    if (t < 1e8) t *= g;
  }
  // The weights depend on the distance from the centre only: worked out once for the 50 passes,
  // which run over plain arrays.
  std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    xs[static_cast<size_t>(i)] = copy.raw_points[static_cast<unsigned>(i)]->x;
    ys[static_cast<size_t>(i)] = copy.raw_points[static_cast<unsigned>(i)]->y;
  }
  std::vector<double> wu(static_cast<size_t>(n)), wv(static_cast<size_t>(n)), wd(static_cast<size_t>(n));
  for (int k = 1; k + 1 < n; ++k) {
    // u weighs the point itself and v each neighbour. At the centre u = 0, so the point becomes
    // the mean of its neighbours. With n = 1000, five points away both are 1000, a plain average;
    // from ten points away v is 1 against 2000 or more, and the point hardly moves.
    const double u = std::abs(e - k) * 200.0;
    const double v = std::max(1.0, 2.0 * n - u);
    wu[static_cast<size_t>(k)] = u;
    wv[static_cast<size_t>(k)] = v;
    wd[static_cast<size_t>(k)] = u + 2 * v;
  }
  for (int pass = 0; pass < 50; ++pass) {
    for (size_t k = 1; k + 1 < static_cast<size_t>(n); ++k) {
      // The pass works in place: k - 1 already has this pass's value and k + 1 the former one's.
      // Separate output arrays would change the result.
      xs[k] = (wv[k] * xs[k - 1] + wu[k] * xs[k] + wv[k] * xs[k + 1]) / wd[k];
      ys[k] = (wv[k] * ys[k - 1] + wu[k] * ys[k] + wv[k] * ys[k + 1]) / wd[k];
    }
  }
  for (int i = 0; i < n; ++i) {
    copy.raw_points[static_cast<unsigned>(i)]->x = xs[static_cast<size_t>(i)];
    copy.raw_points[static_cast<unsigned>(i)]->y = ys[static_cast<size_t>(i)];
  }
  // The second list follows the first.
  for (int i = 0; i < n && i < copy.working_points.size(); ++i) {
    copy.working_points[static_cast<unsigned>(i)]->x = copy.raw_points[static_cast<unsigned>(i)]->x;
    copy.working_points[static_cast<unsigned>(i)]->y = copy.raw_points[static_cast<unsigned>(i)]->y;
  }
}

void c_ctools::move_stroke_points(const Pos2d& target, int pressure) {
  if (!moved_stroke || !moved_copy) return;
  // The qualifier is needed because the member of the same name hides the free function. Only the
  // copy is changed.
  paint::move_stroke_points(*moved_copy, *moved_stroke, vec_brush_move ? vec_brush_move->mode : 0, moved_index, target,
                            pressure);
}

void c_ctools::move_stroke_down(int x, int y, int) {
  Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (!layer || !view) return;
  const Pos2d p = to_picture(x, y);
  // The stroke stays chosen across presses until vec_brush_move_key_up drops it, so it is looked
  // up in the layer again before use.
  if (!moved_stroke || !layer_has_stroke(layer, moved_stroke)) {
    moved_stroke = find_nearest_stroke(layer, p.x, p.y);
    // A stroke without points (read from a file) cannot be reshaped.
    if (moved_stroke && moved_stroke->raw_points.empty()) moved_stroke = nullptr;
  }
  // The former copy is freed before the early return, so a press that finds no stroke leaves drags
  // nothing to move.
  delete moved_copy;
  moved_copy = nullptr;
  if (!moved_stroke) return;
  moved_index = std::max(0, moved_stroke->nearest_point_index(p.x, p.y));
  auto copy = std::make_unique<c_pen_points>();
  for (const c_pen_point* q : moved_stroke->raw_points) copy->add_point(q->x, q->y, q->pressure, q->time);
  moved_copy = copy.release();
  c_tablet* tablet = view->GetTablet();
  stroke_from_tablet = view->pen_near;
  tablet->read_packets(x, y);
  tablet->begin();
}

void c_ctools::move_stroke_feed_packets() {
  if (!view) return;
  c_tablet* tablet = view->GetTablet();
  const TPoint origin = client_origin(*this);
  while (tablet->next_packet()) {
    const int pressure = static_cast<int>(tablet->pressure);
    if (pressure <= 0) continue;
    // The pulls add up: each packet reshapes the copy as the previous packet left it.
    move_stroke_points(to_picture(tablet->x - origin.x, tablet->y - origin.y), pressure);
  }
}

void c_ctools::move_stroke_drag(int x, int y, int) {
  if (!view || !moved_copy) return;
  view->GetTablet()->read_packets(x, y);
  if (stroke_from_tablet) move_stroke_feed_packets();
}

void c_ctools::move_stroke_up(int x, int y, int) {
  if (!view) return;
  c_tablet* tablet = view->GetTablet();
  if (moved_copy) {
    tablet->read_packets(x, y);
    if (stroke_from_tablet) move_stroke_feed_packets();
  }
  tablet->end();
  Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (!layer || !moved_stroke || !moved_copy || !layer_has_stroke(layer, moved_stroke)) return;
  c_pen_points* copy = moved_copy;
  // The member lets go of the copy before the call, so the copy has one owner throughout. On an
  // exception it is deleted here; after success it is not touched again.
  moved_copy = nullptr;
  try {
    // The points were moved by writing their coordinates directly, so the bounds must be worked
    // out anew.
    copy->update_bounds();
    pic->TransformPenStroke(get_brush_engine(), layer, view, moved_stroke, copy);
  } catch (...) {
    delete copy;
    throw;
  }
}

void c_ctools::vec_brush_move_key_up(int key) {
  // 16 is the Windows virtual key code of Shift.
  if (key != 16) return;
  moved_stroke = nullptr;
  delete moved_copy;
  moved_copy = nullptr;
}

// --- delete stroke ---

void c_ctools::delete_stroke_down(int x, int y, int) {
  Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (!layer) return;
  const Pos2d p = to_picture(x, y);
  // One press removes at most one stroke, and none if the search finds nothing.
  if (c_pen_points* s = find_nearest_stroke(layer, p.x, p.y)) pic->DeletePenStroke(layer, s);
}

}  // namespace paint
