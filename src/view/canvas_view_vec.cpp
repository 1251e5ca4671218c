// Pen-stroke layer editing on the canvas: drawing, joining, picking and editing the strokes of a
// pen-stroke layer, the keys that work on them, and their overlay.

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/command_services.h"
#include "document/cmd_scope.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "document/pen_stroke_copy.h"
#include "document/pen_stroke_render.h"
#include "document/pic.h"
#include "document/undo/undo_pen_stroke.h"
#include "document/vec_path.h"
#include "foundation/color_helpers.h"
#include "foundation/config_globals.h"
#include "foundation/dprint.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "panels/vec_prs.h"
#include "platform/clock.h"
#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "tools/tool_routes.h"
#include "vector/bezier.h"
#include "vector/stroke_fit.h"
#include "vector/stroke_geometry.h"
#include "vector/stroke_merge.h"
#include "view/canvas_view.h"
#include "view/canvas_view_detail.h"
#include "view/overlay_draw.h"
#include "view/vec_layer_edit.h"

namespace paint {

using namespace canvas_view_detail;

namespace {

constexpr int cmd_join_strokes = 0x8CA2;
constexpr int cmd_change_stroke = 0x9024;
// Limit on how much further a drag message may lag behind the clock than the press did. With a lag
// of 5 ms at the press, a drag handled 120 ms late differs by 115 and is dropped.
constexpr int stale_limit_ms = 100;

// Picture distance times zoom gives screen pixels, so the limits in join_decision mean the same to
// the hand at every magnification.
double screen_distance(const c_pen_point* a, const c_pen_point* b, double zoom) {
  return std::hypot(a->x - b->x, a->y - b->y) * zoom;
}

// Direction of b - a in degrees, -180..180.
double direction(const c_pen_point* a, const c_pen_point* b) {
  return std::atan2(b->y - a->y, b->x - a->x) * 180.0 / 3.14159265358979323846;
}

// The difference of two directions wrapped into -180..180.
double angle_apart(double a1, double a2) {
  // The sign is dropped at the end, so the result lies in 0..180. For 170 and -170 the raw
  // difference of 340 becomes -20 and the answer is 20.
  double d = std::fmod(a1 - a2, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

// Tool 38 counts as navigation at the press only: VecLayerDown passes true, while VecLayerDrag and
// VecLayerUp pass false, so its route's drag and release steps are not run from there.
bool is_navigation_tool(uint16_t tool, bool with_38) {
  switch (tool) {
    case 1: case 10: case 18: case 20: case 26: case 22: case 21: case 9: case 37:
      return true;
    case 38:
      return with_38;
    default:
      return false;
  }
}

// Unlike the dispatch for ordinary layers, this neither asks for a step name nor traces; a step
// with no handler and no action does nothing.
void run_route_step(const tool_step& step, CanvasView& view, int x, int y, int flags) {
  if (step.handler)
    (view.tools->*step.handler)(x, y, flags);
  else if (step.action)
    step.action(view, x, y);
}

const tool_route* navigation_route(uint16_t tool) { return find_tool_route(tool, tool_sub_mode(tool)); }

// The stroke's points, bounds and path exchanged with another stroke's.
void exchange_geometry(c_pen_points& a, c_pen_points& b) noexcept {
  // Running the exchange twice restores both strokes. commit_stroke_edit relies on that, and on
  // noexcept, to put things back while an error is under way. Members other than these stay with
  // their stroke.
  std::swap(a.left, b.left);
  std::swap(a.top, b.top);
  std::swap(a.right, b.right);
  std::swap(a.bottom, b.bottom);
  a.raw_points.swap(b.raw_points);
  a.working_points.swap(b.working_points);
  std::swap(a.path, b.path);
}

bool in_box(const Pos2d& p, double x0, double y0, double x1, double y1) {
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

CBrushEngine* engine_or_null() { return get_brush_engine(); }

}  // namespace

// --- the join decision ---

bool join_decision(const c_pen_points* p, const c_pen_points* n, double zoom) {
  // Decides whether new stroke n carries on earlier stroke p. It compares the direction in which n
  // sets out with the direction of p near that place, then weighs the gaps between their ends in
  // screen pixels.
  if (!p || !n || p->raw_points.size() < 2 || n->raw_points.size() < 2) return false;
  const ptrvector<c_pen_point>& ns = n->raw_points;
  const ptrvector<c_pen_point>& ps = p->raw_points;
  const int nn = ns.size(), m = ps.size();
  // The heading of n is taken between its third point and one further on, skipping the first two.
  // With 100 points these are indexes 2 and 14, with 30 points 2 and 8. With fewer than four
  // points both are the same point, and the next check refuses the join.
  const c_pen_point* s1 = ns[static_cast<unsigned>(std::min(2, nn - 1))];
  const c_pen_point* s2 = ns[static_cast<unsigned>(std::min(nn - 1, std::max(8, nn / 7)))];
  const int k = p->nearest_point_index(s1->x, s1->y);
  const c_pen_point* w = ps[static_cast<unsigned>(k)];
  // The heading of p is measured over three points either side of the one nearest to s1, cut short
  // at the ends of p.
  const c_pen_point* t1 = ps[static_cast<unsigned>(std::max(0, k - 3))];
  const c_pen_point* t2 = ps[static_cast<unsigned>(std::min(m - 1, k + 3))];
  // Equality in one coordinate is enough to refuse, so this covers coinciding points and also
  // chords that are exactly horizontal or vertical. It runs before the end test and overrides it.
  if (t1->x == t2->x || t1->y == t2->y || s1->x == s2->x || s1->y == s2->y) return false;
  const double a1 = direction(t1, t2), a2 = direction(s1, s2);
  // d1 is start to start, d2 is the new start to the earlier end, and d3 is end to end.
  const double d1 = screen_distance(ns[0], ps[0], zoom);
  const double d2 = screen_distance(ns[0], ps.back(), zoom);
  const double d3 = screen_distance(ns.back(), ps.back(), zoom);
  // The new stroke sets out next to the earlier one's last point: a plain continuation, accepted
  // whatever the angle.
  if (w == ps.back()) return true;
  const double apart = angle_apart(a1, a2);
  // When both starts and both ends lie within 16 pixels of each other, the new stroke retraces the
  // old one and is kept apart.
  if (d1 >= 16 || d3 >= 16) {
    // Starting more than 70 pixels from the earlier end, the new stroke must run within 16 degrees
    // of the old one and come within 6 pixels of it somewhere.
    if (d2 > 70) {
      if (apart > 16) {
        dprint("join: far start, directions apart");
        return false;
      }
      double nearest = 1e11;
      for (const c_pen_point* q : ns) nearest = std::min(nearest, p->distance_to(q->x, q->y) * zoom);
      if (nearest <= 6) return true;
      dprint("join: far start, strokes apart");
      return false;
    }
    // The nearer the start is to the earlier end, the more bend is allowed. At 60 degrees apart, a
    // gap of 30 pixels joins and a gap of 55 does not.
    if (apart > (d2 > 40 ? 50 : 90)) {
      dprint("join: directions apart");
      return false;
    }
    return true;
  }
  dprint("join: retraced");
  return false;
}

bool should_join_strokes(CanvasView& view, Layer* layer) {
  if (!layer || layer->pen_strokes.size() < 2) return false;
  const int n = layer->pen_strokes.size();
  // The stroke being continued is used only while the layer still holds it; otherwise the last but
  // one stands in. JoinStrokes chooses the same way, and the two must agree or the test would
  // judge a different pair from the one joined.
  c_pen_points* earlier = layer_has_stroke(layer, view.continue_stroke)
                              ? view.continue_stroke
                              : layer->pen_strokes[static_cast<unsigned>(n - 2)];
  c_pen_points* later = layer->pen_strokes.back();
  if (earlier == later) return false;
  return join_decision(earlier, later, view.GetZoom());
}

// --- picking path points ---

namespace {

template <class Test>
c_item_pick find_selected(CanvasView& view, Test test) {
  // Goes through the selection in order and stops at the first item that passes. The test sets the
  // flag telling which part was hit; the rest of the pick is filled in here. A null item in the
  // result means no hit.
  for (c_pen_points* s : view.selected_strokes) {
    if (!s || !s->path) continue;
    for (vec::c_path_item* item : s->path->items) {
      c_item_pick pick;
      if (test(item, pick)) {
        pick.stroke = s;
        pick.path = s->path;
        pick.item = item;
        return pick;
      }
    }
  }
  return {};
}

}  // namespace

c_item_pick find_selected_anchor(CanvasView& view, double x0, double y0, double x1, double y1) {
  return find_selected(view, [&](vec::c_path_item* item, c_item_pick& pick) {
    if (!in_box(view.PicToScreen(item->anchor.x, item->anchor.y), x0, y0, x1, y1)) return false;
    pick.anchor = 1;
    return true;
  });
}

c_item_pick find_selected_handle(CanvasView& view, double x0, double y0, double x1, double y1) {
  return find_selected(view, [&](vec::c_path_item* item, c_item_pick& pick) {
    // The incoming handle is tried first, so it is the one grabbed when both handles of an item
    // lie in the box.
    if (in_box(view.PicToScreen(item->in_handle.x, item->in_handle.y), x0, y0, x1, y1)) {
      pick.first_handle = 1;
      return true;
    }
    if (in_box(view.PicToScreen(item->out_handle.x, item->out_handle.y), x0, y0, x1, y1)) {
      pick.second_handle = 1;
      return true;
    }
    return false;
  });
}

// Sets the pressure at one anchor and spreads it evenly over the neighbouring segments. A
// segment's three inner pressures are stored on the item that starts it, so a change here touches
// the item before as well. Going from 1000 to 2000 they become 1250, 1500 and 1750.
void set_item_pressure(vec::Path* path, vec::c_path_item* item, double q) {
  if (!path || !item) return;
  const int i = path->items.index_of(item);
  if (i < 0) return;
  item->pressure = q;
  if (i > 0) {
    vec::c_path_item* before = path->items[static_cast<unsigned>(i - 1)];
    const double p = before->pressure;
    before->pressure_q1 = (3 * p + q) / 4;
    before->pressure_q2 = (2 * p + 2 * q) / 4;
    before->pressure_q3 = (p + 3 * q) / 4;
  }
  // The last item starts no segment, so its inner pressures are left as they are.
  if (i + 1 < path->items.size()) {
    const double r = path->items[static_cast<unsigned>(i + 1)]->pressure;
    item->pressure_q1 = (3 * q + r) / 4;
    item->pressure_q2 = (2 * q + 2 * r) / 4;
    item->pressure_q3 = (q + 3 * r) / 4;
  }
}

// Fits a path to the stroke's raw points without touching the stroke. The caller owns the result,
// which is null when the fitter yields no path.
vec::Path* fit_stroke_path(const c_pen_points* stroke, double zoom) {
  if (!stroke) return nullptr;
  vec::c_stroke fitter;
  for (const c_pen_point* p : stroke->raw_points) fitter.AddPoint(p->x, p->y, p->pressure);
  fitter.Finish();
  std::unique_ptr<vec::Path> path = fitter.BuildPath();
  if (!path) return nullptr;
  vec::trim_path_ends(path.get(), zoom);
  return path.release();
}

// The stroke takes over the path and its old one is deleted, so item pointers into the old path
// must not be used afterwards. The path passed in must not be the one the stroke already has.
void set_stroke_path(CanvasView& view, c_pen_points* stroke, vec::Path* path) {
  if (!stroke || !path) return;
  delete std::exchange(stroke->path, path);
  view.InvalidateAll();
}

// Draws the stroke anew from its present state and hands the result to layer and stroke. It pushes
// no undo step itself, which lets a drag call it at every move.
void re_render_stroke(CanvasView& view, c_pen_points* stroke) {
  Pic* pic = view.pic;
  Layer* layer = current_layer(pic);
  CBrushEngine* engine = engine_or_null();
  if (!pic || !layer || !stroke || !engine) return;
  rendered_stroke render = render_pen_stroke(*pic, *engine, *layer, &view, *stroke);
  take_render(*layer, *stroke, render);
}

void apply_pen_stroke_change(Pic* pic, Layer* layer, c_pen_points* stroke, vec::Path* path, c_brush* brush,
                             short3 color) {
  if (!pic || !layer || !stroke) return;
  // The record stays owned here until PushUndo, so an error in between frees it. The command is
  // set before the push.
  std::unique_ptr<UndoData> record(
      pic->ReplacePenStroke(layer, stroke, path, brush, color.first, color.second, color.third));
  c_pic_set_cmd command(pic, cmd_change_stroke);
  pic->PushUndo(record.release());
}

// Turns an edit already made to the stroke into an undo step. The copy in before, taken ahead of
// the edit, belongs to this call from the start and is freed on the early returns, so callers must
// not touch it again.
void commit_stroke_edit(Pic* pic, PicView* view, Layer* layer, c_pen_points* stroke, c_pen_points* before) {
  std::unique_ptr<c_pen_points> saved(before);
  CBrushEngine* engine = engine_or_null();
  if (!pic || !saved || !layer_has_stroke(layer, stroke) || !engine) return;
  // The stroke takes its former geometry back for a moment; the reshape then gives it the edited
  // one and keeps the former in its record.
  exchange_geometry(*stroke, *saved);
  try {
    pic->TransformPenStroke(engine, layer, view, stroke, saved.get());
  } catch (...) {
    // Swapping back leaves the stroke with its edited geometry, as the caller had it; the former
    // geometry is then freed with saved.
    exchange_geometry(*stroke, *saved);
    throw;
  }
  // After success the copy is no longer ours to delete, as the reshape keeps it.
  saved.release();
}

// Adds an anchor to the stroke nearest to the point, which need not be a selected one. The split
// is made on a clone of the path, so the stroke keeps its old path until the new one is complete.
void insert_stroke_point(CanvasView& view, const Pos2d& point) {
  Pic* pic = view.pic;
  Layer* layer = current_layer(pic);
  c_pen_points* stroke = find_nearest_stroke(layer, point.x, point.y);
  if (!stroke || !stroke->path) return;
  const vec::nearest_on_path near = vec::nearest_point_on_sub_path(stroke->path, point);
  const int k = near.item ? stroke->path->items.index_of(near.item) : -1;
  // The nearest item must start a segment; the path's last item has none after it to split.
  if (k < 0 || k + 1 >= stroke->path->items.size()) return;
  std::unique_ptr<c_pen_points> before(copy_pen_stroke(*stroke));
  std::unique_ptr<vec::Path> copy(vec::Path::Clone(*stroke->path));
  vec::c_path_item* a = copy->items[static_cast<unsigned>(k)];
  vec::c_path_item* b = copy->items[static_cast<unsigned>(k + 1)];
  const double t = vec::vec_nearest_parameter(a->anchor, a->out_handle, b->in_handle, b->anchor, near.point);
  auto m = std::make_unique<vec::c_path_item>();
  // The pointer is released only after the insert, so a failing insert still frees the item. With
  // k at 2 the new item goes to index 3 and the old third neighbour moves to 4; a and b stay valid
  // because the list holds pointers.
  copy->items.insert(static_cast<unsigned>(k + 1), m.get());
  vec::c_path_item* mid = m.release();
  vec::vec_split_segment(a, mid, b, t);
  set_stroke_path(view, stroke, copy.release());
  // The points are derived from the path, so they have to follow it before the edit is committed.
  stroke->flatten();
  commit_stroke_edit(view.pic, &view, layer, stroke, before.release());
}

// --- the view's handlers ---

void CanvasView::VecLayerDown(int x, int y, int flags) {
  vec_pick = 0;
  press_tool = get_current_tool();
  if (BrushEngine* engine = get_paint_engine()) engine->tool_number = static_cast<int16_t>(press_tool);
  tools->current = nullptr;
  c_ctools& t = *tools;
  const uint16_t tool = press_tool;
  if (is_navigation_tool(tool, true)) {
    if (const tool_route* route = navigation_route(tool)) {
      if (route->adapter) t.activate(route->adapter(t));
      run_route_step(route->press, *this, x, y, flags);
    }
  } else if (vec_mode == 2 && pressure_edit) {
    press_x = x;
    press_y = y;
    // The box grows a pixel at a time so that the closest anchor wins, not the first in the list:
    // one 1 pixel away is found before one 4 pixels away.
    for (int r = 1; r <= 4; ++r) {
      c_item_pick pick = find_selected_anchor(*this, x - r, y - r, x + r, y + r);
      if (!pick.item) continue;
      picked_item = pick;
      vec_pick = 4;
      // The press's own lag is kept so that drags are compared with it; a constant offset between
      // the two clocks cancels out in the difference.
      pick_lag = static_cast<int32_t>(timeGetTime() - GetMessageTime());
      picked_pressure = pick.item->pressure;
      break;
    }
  } else if (vec_mode == 2) {
    press_x = x;
    press_y = y;
    c_item_pick pick;
    // Anchors are tried at all their sizes before handles, so an anchor 4 pixels off beats a
    // handle 1 pixel off. Handles then get a wider reach of 7.
    for (int r = 1; r <= 4 && !pick.item; ++r) pick = find_selected_anchor(*this, x - r, y - r, x + r, y + r);
    for (int r = 1; r <= 7 && !pick.item; ++r) pick = find_selected_handle(*this, x - r, y - r, x + r, y + r);
    if (pick.item) {
      picked_item = pick;
      vec_pick = 3;
      pick_lag = static_cast<int32_t>(timeGetTime() - GetMessageTime());
    }
  } else if (is_brush_tool(tool)) {
    press_mode = static_cast<unsigned char>(get_brush_mode());
    if (press_mode == brush_sub_mode::curve)
      t.activate(t.curve_tool);
    else
      t.freehand_down(x, y, flags);
    Layer* layer = current_layer(pic);
    // A press may go on from the remembered stroke if it lands within 13 pixels of one of its
    // points, or within 100 of its last one. Otherwise the stroke is forgotten, but continue_count
    // goes to 1, which keeps joining switched on.
    if (continue_stroke && layer_has_stroke(layer, continue_stroke)) {
      bool near = false;
      for (const c_pen_point* p : continue_stroke->raw_points) {
        const Pos2d c = PicToScreen(p->x, p->y);
        if (std::hypot(c.x - x, c.y - y) < 13) {
          near = true;
          break;
        }
      }
      if (!near && !continue_stroke->raw_points.empty()) {
        const c_pen_point* last = continue_stroke->raw_points.back();
        const Pos2d c = PicToScreen(last->x, last->y);
        near = std::hypot(c.x - x, c.y - y) < 100;
      }
      if (!near) {
        continue_count = 1;
        continue_stroke = nullptr;
      }
    }
  }
  if (vec_pick == 3 || vec_pick == 4) {
    // The copy must be taken before the first drag alters the stroke, as it is the former state
    // that the undo step restores. One left from an earlier press is freed first.
    delete edit_before;
    edit_before = copy_pen_stroke(*picked_item.stroke);
  }
  if (t.current) t.current->down(x, y, flags);
}

void CanvasView::VecLayerDrag(int x, int y, int flags) {
  c_ctools& t = *tools;
  if (t.current) {
    t.current->drag(x, y, flags);
    return;
  }
  if (is_navigation_tool(press_tool, false)) {
    if (const tool_route* route = navigation_route(press_tool)) run_route_step(route->drag, *this, x, y, flags);
    return;
  }
  if (vec_pick == 3 || vec_pick == 4) {
    if (!picked_item.stroke || !picked_item.item) return;
    const int32_t lag = static_cast<int32_t>(timeGetTime() - GetMessageTime());
    // A message that has waited too long is skipped whole, so a slow redraw does not make the edit
    // crawl through old positions.
    if (std::abs(pick_lag - lag) >= stale_limit_ms) return;
    c_pen_points* stroke = picked_item.stroke;
    vec::c_path_item* item = picked_item.item;
    if (vec_pick == 4) {
      // Pressure changes by 10 per pixel, rising downwards, and is held to 0..4095. It is counted
      // from the values at the press, so moves do not pile up: from 1000, 30 pixels down gives
      // 1300 and 50 pixels up gives 500.
      const double q = std::clamp(picked_pressure + 10.0 * (y - press_y), 0.0, 4095.0);
      set_item_pressure(picked_item.path, item, q);
    } else {
      const Pos2d p = ScreenToPic(x, y);
      const Pos2d a = item->anchor;
      // Swings the opposite handle onto the line from the pointer through the anchor, keeping its
      // own length. With the anchor at (0, 0), the pointer at (3, 4) and a length of 10 it lands
      // on (-6, -8). A pointer exactly on the anchor gives no direction, so the handle stays.
      auto turn = [&](Pos2d& other) {
        const double len = std::hypot(other.x - a.x, other.y - a.y);
        const double dx = a.x - p.x, dy = a.y - p.y;
        const double d = std::hypot(dx, dy);
        if (d > 0) other = Pos2d(a.x + dx / d * len, a.y + dy / d * len);
      };
      if (picked_item.first_handle) {
        item->in_handle = p;
        if (!g_key_state.shift) turn(item->out_handle);
      } else if (picked_item.second_handle) {
        item->out_handle = p;
        if (!g_key_state.shift) turn(item->in_handle);
      } else if (g_key_state.shift) {
        item->out_handle = p;
        item->in_handle = Pos2d(2 * a.x - p.x, 2 * a.y - p.y);
      } else {
        // Both handles shift by the same amount as the anchor, which keeps the curve's shape
        // around it.
        const double dx = p.x - a.x, dy = p.y - a.y;
        item->anchor = p;
        item->in_handle = Pos2d(item->in_handle.x + dx, item->in_handle.y + dy);
        item->out_handle = Pos2d(item->out_handle.x + dx, item->out_handle.y + dy);
      }
      stroke->flatten();
    }
    re_render_stroke(*this, stroke);
    int budget = 200;
    bool done = false;
    RedrawIncremental(0, budget, done);
    return;
  }
  if (vec_mode == 1 && is_brush_tool(press_tool) && tablet_stroke) t.freehand_drag(x, y, flags);
}

void CanvasView::VecLayerUp(int x, int y, int flags) {
  c_ctools& t = *tools;
  Layer* layer = current_layer(pic);
  if (vec_pick == 3 || vec_pick == 4) {
    // The drag's edits become one undo step at the release.
    c_pen_points* before = std::exchange(edit_before, nullptr);
    c_pen_points* stroke = picked_item.stroke;
    if (before && stroke && layer_has_stroke(layer, stroke)) commit_stroke_edit(pic, this, layer, stroke, before);
    else delete before;
  }
  if (t.current) {
    // Tool 9 is left out here, so its route's release step is not run, though its press and drag
    // steps are.
    t.current->up(x, y, flags);
  } else if (is_navigation_tool(press_tool, false) && press_tool != 9) {
    if (const tool_route* route = navigation_route(press_tool)) run_route_step(route->release, *this, x, y, flags);
  } else if (vec_pick == 3) {
    vec_pick = 0;
    InvalidateAll();
  } else if (vec_mode == 1 && is_brush_tool(press_tool) && tablet_stroke) {
    t.freehand_up(x, y, flags);
    layer = current_layer(pic);
    // A continue_count of 0 means joining is off, so the finished stroke stays by itself. The
    // stroke to continue must also still be in the layer, beside the new one.
    if (layer && continue_count != 0 && continue_stroke && layer->pen_strokes.size() > 1 &&
        layer_has_stroke(layer, continue_stroke)) {
      // A stroke grabbed with G is joined without asking should_join_strokes. The result becomes
      // both the grabbed and the continued stroke, so further strokes keep adding to it.
      if (continue_stroke == grabbed_stroke) {
        JoinStrokes();
        continue_stroke = grabbed_stroke = layer->pen_strokes.empty() ? nullptr : layer->pen_strokes.back();
      } else {
        if (should_join_strokes(*this, layer)) JoinStrokes();
        continue_stroke = layer->pen_strokes.empty() ? nullptr : layer->pen_strokes.back();
      }
    }
    // While joining is on, the newest stroke becomes the one the next stroke may continue, whether
    // or not a join took place.
    if (continue_count != 0) {
      ++continue_count;
      if (layer && !layer->pen_strokes.empty()) continue_stroke = layer->pen_strokes.back();
    }
  }
  press_tool = 0;
}

// Joins two strokes by merging their points and painting the result as a new stroke. The originals
// are deleted only once that new stroke is in the layer, so leaving early or failing keeps them
// both.
void CanvasView::JoinStrokes() {
  Layer* layer = current_layer(pic);
  BrushEngine* engine = get_paint_engine();
  if (!layer || layer->pen_strokes.size() < 2 || !engine) return;
  const int n = layer->pen_strokes.size();
  c_pen_points* earlier =
      layer_has_stroke(layer, continue_stroke) ? continue_stroke : layer->pen_strokes[static_cast<unsigned>(n - 2)];
  c_pen_points* later = layer->pen_strokes.back();
  if (earlier == later) return;
  c_pic_set_cmd command(pic, cmd_join_strokes);
  c_points joined;
  merge_stroke_points(joined, earlier, 1, 0, GetZoom());
  merge_stroke_points(joined, later, 0, 1, GetZoom());
  smooth_merged_points(joined);
  // At least two points are needed: the first begins the stroke and the last ends it, so a single
  // point would open a stroke that is never ended.
  if (joined.points.size() < 2) return;
  engine->BeginPaint(pic, this, 2);
  try {
    const int count = joined.points.size();
    for (int i = 0; i < count; ++i) {
      const c_points::c_point* p = joined.points[static_cast<unsigned>(i)];
      if (i == 0)
        engine->StrokeBegin(p->x, p->y, p->pressure, p->time);
      else if (i + 1 < count)
        engine->StrokeMove(p->x, p->y, p->pressure, p->time);
      else
        engine->StrokeEnd(p->x, p->y, p->pressure, p->time);
    }
  } catch (...) {
    // The paint is closed on this way out too, or the engine would be left in the middle of it.
    engine->EndPaint();
    throw;
  }
  engine->EndPaint();
  c_pen_points* made = layer->pen_strokes.back();
  // If the newest stroke is still one of the two originals, the engine added none and there is
  // nothing to replace them with.
  if (made == later || made == earlier) return;
  if (!made->path) made->path = fit_stroke_path(made, GetZoom());
  if (made->path) re_render_stroke(*this, made);
  // The selection gives up both strokes before they are deleted, so it holds no pointer to either
  // afterwards.
  selected_strokes.remove(earlier);
  selected_strokes.remove(later);
  pic->DeletePenStroke(layer, earlier);
  pic->DeletePenStroke(layer, later);
}

// Works out the screen rectangle that VecLayerHover wants the pointer to stay in; it only stores
// it and asks for no redraw. With reset the rectangle starts afresh from the path and the pointer,
// without it the rectangle can only grow.
void CanvasView::InvalidateStrokeRect(vec::Path* path, bool reset) {
  if (!path) return;
  const double l = vec::vec_path_left(path), t = vec::vec_path_top(path);
  const double r = vec::vec_path_right(path), b = vec::vec_path_bottom(path);
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  // All four corners are converted because a turned view can make any of them the outermost one.
  for (const Pos2d& c : {PicToScreen(l, t), PicToScreen(r, t), PicToScreen(l, b), PicToScreen(r, b)}) {
    x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
  }
  x0 -= 40, y0 -= 40, x1 += 40, y1 += 40;
  if (reset) {
    stroke_rect_left = std::min(x0, hover_x - 40), stroke_rect_top = std::min(y0, hover_y - 40);
    stroke_rect_right = std::max(x1, hover_x + 40), stroke_rect_bottom = std::max(y1, hover_y + 40);
  } else {
    stroke_rect_left = std::min(x0, stroke_rect_left), stroke_rect_top = std::min(y0, stroke_rect_top);
    stroke_rect_right = std::max(x1, stroke_rect_right), stroke_rect_bottom = std::max(y1, stroke_rect_bottom);
  }
}

void CanvasView::VecLayerHover(int x, int y) {
  hover_x = x;
  hover_y = y;
  const Pos2d p = ScreenToPic(x, y);
  Layer* layer = current_layer(pic);
  // Automatic deselection looks at the stroke selected last. When the selection runs empty, path
  // editing ends and the view goes back to vec_mode 1.
  if (vec_mode == 2 && !selected_strokes.empty() && g_vector_auto_deselect) {
    c_pen_points* s = selected_strokes.back();
    if (s && s->path) {
      const vec::nearest_on_path q = vec::nearest_point_on_sub_path(s->path, p);
      InvalidateStrokeRect(s->path, false);
      const double d = std::hypot(q.point.x - p.x, q.point.y - p.y);
      // The limit is in picture units: 100 screen pixels, or twice the distance at which the
      // stroke was picked if that is more. At zoom 2 with a pick distance of 40 it is 80 rather
      // than 50, so a stroke picked from afar is not dropped at once.
      if (!q.item || d > std::max(100 / GetZoom(), 2 * pick_distance) || x < stroke_rect_left ||
          x > stroke_rect_right || y < stroke_rect_top || y > stroke_rect_bottom)
        selected_strokes.remove(s);
    }
    if (selected_strokes.empty()) {
      vec_mode = 1;
      InvalidateAll();
      Paint();
    }
  }
  // The remembered stroke is dropped once the pointer leaves it. To stay, the pointer must be
  // within 120 pixels of one of its points and also inside a widened box around it.
  if (continue_stroke && continue_count > 0 && layer_has_stroke(layer, continue_stroke)) {
    bool far = true;
    for (const c_pen_point* q : continue_stroke->raw_points) {
      const Pos2d c = PicToScreen(q->x, q->y);
      if (std::hypot(c.x - x, c.y - y) < 120) {
        far = false;
        break;
      }
    }
    if (!far) {
      const double l = vec::pen_points_left(continue_stroke), t = vec::pen_points_top(continue_stroke);
      const double r = vec::pen_points_right(continue_stroke), b = vec::pen_points_bottom(continue_stroke);
      double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
      for (const Pos2d& c : {PicToScreen(l, t), PicToScreen(r, t), PicToScreen(l, b), PicToScreen(r, b)}) {
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
      }
      int L = static_cast<int>(x0), R = static_cast<int>(x1), T = static_cast<int>(y0), B = static_cast<int>(y1);
      // The box is widened on each side by its own size: 100..150 becomes 50..200. The steps below
      // bring a side shorter than 20 up to that, so a flat stroke at 100 gets 90..110.
      int bl = 2 * L - R, br = 2 * R - L, bt = 2 * T - B, bb = 2 * B - T;
      if (br - bl < 20) {
        const int h = (20 - (br - bl)) / 2;
        bl -= h, br += h;
      }
      if (bb - bt < 20) {
        const int h = (20 - (bb - bt)) / 2;
        bt -= h, bb += h;
      }
      far = x < bl || x > br || y < bt || y > bb;
    }
    if (far) {
      continue_stroke = nullptr;
      // Joining stays on with 1, waiting for a new stroke; 0 would turn it off.
      continue_count = 1;
      InvalidateAll();
    }
  }
}

void CanvasView::VecLayerKeyDown(int key) {
  // Keys are ignored while the button is down here or in the active view, so none of them can
  // delete or replace a stroke in the middle of a drag.
  if (!pic || left_down || command_services().is_active_view_left_down()) return;
  Layer* layer = current_layer(pic);
  const Pos2d p = ScreenToPic(hover_x, hover_y);
  c_pen_points* under = find_nearest_stroke(layer, p.x, p.y);
  switch (key) {
    case 84: {  // T
      // T gives the stroke under the pointer the current brush and drawing colour. A stroke
      // without a path gets one fitted first, since the change is made with a copy of the path.
      if (!under) return;
      if (!under->path) under->path = fit_stroke_path(under, GetZoom());
      if (!under->path) return;
      c_brush* current = get_cur_brush();
      std::unique_ptr<c_brush> brush(new c_brush);
      if (current) brush->assign(*current);
      const Rgb16 c = color_to_rgb16(get_draw_color());
      std::unique_ptr<vec::Path> path(vec::Path::Clone(*under->path));
      apply_pen_stroke_change(pic, layer, under, path.get(), brush.get(), short3(c.b, c.g, c.r));
      // Path and brush are let go only after the call returns, so an error thrown inside it still
      // frees both copies.
      path.release();
      brush.release();
      return;
    }
    case 82: {  // R
      if (selected_strokes.empty()) return;
      // R removes the selected anchor closest to the pointer, widening the search up to 19 pixels.
      // A path of two items is left alone, because removing one would leave no segment.
      for (int r = 1; r <= 19; ++r) {
        c_item_pick pick = find_selected_anchor(*this, hover_x - r, hover_y - r, hover_x + r, hover_y + r);
        if (!pick.item) continue;
        if (pick.path->items.size() < 3) return;
        std::unique_ptr<c_pen_points> before(copy_pen_stroke(*pick.stroke));
        vec::remove_item_and_refit(pick.path->items, pick.item);
        pick.stroke->flatten();
        commit_stroke_edit(pic, this, layer, pick.stroke, before.release());
        int budget = 200;
        bool done = false;
        RedrawIncremental(0, budget, done);
        return;
      }
      return;
    }
    case 86: {  // V
      if (selected_strokes.empty() || !under || !under->path || !layer) return;
      const vec::nearest_on_path near = vec::nearest_point_on_sub_path(under->path, p);
      const int k = near.item ? under->path->items.index_of(near.item) : -1;
      if (k < 0 || k + 1 >= under->path->items.size()) return;
      // V adds a point where the segment nearest to the pointer crosses a stroke. The reach of 20
      // screen pixels is converted to picture units, 10 at zoom 2.
      const Pos2d c = vec::crossing_with_strokes(layer->pen_strokes, under->path, near.item,
                                                 under->path->items[static_cast<unsigned>(k + 1)], p, 20 / GetZoom());
      // No crossing: nothing to split at.
      if (c.x == 0 && c.y == 0) return;
      insert_stroke_point(*this, c);
      return;
    }
    case 67:  // C
      if (!selected_strokes.empty()) insert_stroke_point(*this, p);
      return;
    case 69:  // E
      if (!under) return;
      // The selection and the continued stroke let go of the stroke before it is deleted.
      selected_strokes.remove(under);
      if (continue_stroke == under) continue_stroke = nullptr;
      pic->DeletePenStroke(layer, under);
      return;
    case 27:  // Esc
      continue_count = 0;
      continue_stroke = nullptr;
      InvalidateAll();
      return;
    case 71:  // G
      vec_mode = 1;
      // G switches joining on. With a stroke under the pointer the count starts at 2 and the next
      // stroke is joined to that one unconditionally; with none it starts at 1 and waits for a
      // stroke.
      continue_count = 1;
      continue_stroke = nullptr;
      if (under) {
        continue_stroke = grabbed_stroke = under;
        continue_count = 2;
      }
      InvalidateAll();
      return;
    case 70:    // F
    case 87: {  // W
      // F edits anchors and handles, W the pressure at the anchors; the rest is shared. With no
      // stroke found the mode still changes, but the old selection stays.
      pressure_edit = key == 87;
      vec_mode = 2;
      if (under) {
        if (!under->path) under->path = fit_stroke_path(under, GetZoom());
        if (under->path) {
          const vec::nearest_on_path q = vec::nearest_point_on_sub_path(under->path, p);
          // Kept for VecLayerHover, which allows the pointer twice this distance before it
          // deselects the stroke.
          pick_distance = std::hypot(q.point.x - p.x, q.point.y - p.y);
        }
        selected_strokes.clear();
        selected_strokes.push_back(under);
        InvalidateStrokeRect(under->path, true);
        vec_prs_set_stroke(this, under);
      }
      InvalidateAll();
      Paint();
      return;
    }
    case 66:  // B
      // B returns to drawing as G does, but with joining off, so each new stroke stays separate.
      vec_mode = 1;
      InvalidateAll();
      continue_count = 0;
      continue_stroke = nullptr;
      Paint();
      return;
    default:
      return;
  }
}

// Clears the places in the view and its tools that may point at the stroke, so that it can be
// deleted without leaving them dangling. It has to run while the pointer is still good for
// comparison.
void CanvasView::forget_pen_stroke(c_pen_points* stroke) {
  if (continue_stroke == stroke) continue_stroke = nullptr;
  if (grabbed_stroke == stroke) grabbed_stroke = nullptr;
  if (hover_stroke == stroke) hover_stroke = nullptr;
  if (tools && tools->moved_stroke == stroke) {
    tools->moved_stroke = nullptr;
    delete tools->moved_copy;
    tools->moved_copy = nullptr;
  }
  selected_strokes.remove(stroke);
  if (picked_item.stroke == stroke) {
    // An edit in progress on this stroke is given up: with vec_pick at 0 further drags do nothing
    // to it, and without edit_before the release makes no undo step.
    picked_item = c_item_pick{};
    if (vec_pick == 3 || vec_pick == 4) vec_pick = 0;
    delete edit_before;
    edit_before = nullptr;
  }
}

// --- overlay ---

void CanvasView::DrawPathPoints(c_dib24* dib, c_pen_points* stroke) {
  if (!dib || !stroke) return;
  const int n = stroke->raw_points.size();
  // Marks are spread along the stroke, at least 8 points apart, leaving out both ends. With 320
  // points the step is 20 and the marks run from 20 to 280; with 16 points or fewer none is drawn.
  const int c = std::max(8, n / 16);
  const uint32_t colour = g_key_state.shift ? 0xFF0000 : 0xC8C8C8;
  for (int i = c; i < n - c; i += c) {
    const c_pen_point* q = stroke->raw_points[static_cast<unsigned>(i)];
    const Pos2d s = PicToScreen(q->x, q->y);
    draw_square(dib, s.x, s.y, 1, colour);
    draw_square(dib, s.x, s.y, 2, colour);
  }
}

void CanvasView::draw_square(c_dib24* dib, double x, double y, double h, uint32_t colour) {
  const int l = static_cast<int>(x - h), t = static_cast<int>(y - h);
  const int r = static_cast<int>(x + h), b = static_cast<int>(y + h);
  draw_dib_line(dib, l, t, r, t, colour, 1);
  draw_dib_line(dib, r, t, r, b, colour, 1);
  draw_dib_line(dib, r, b, l, b, colour, 1);
  draw_dib_line(dib, l, b, l, t, colour, 1);
}

void CanvasView::DrawVecOverlay(c_dib24* dib) {
  Layer* layer = current_layer(pic);
  if (!dib || !layer || !layer->pen_stroke) return;
  if (vec_mode == 2 || get_current_tool() == 15) {
    const bool auto_off = !g_vector_auto_deselect;
    const uint32_t anchor_colour = auto_off ? 0x0050FF : 0x0000FF;
    const uint32_t handle_colour = auto_off ? 0xFF007F : 0xFF7F00;
    for (c_pen_points* s : selected_strokes) {
      // The selection may hold strokes of another layer; only those of the current layer are
      // drawn.
      if (!s || !s->path || !layer_has_stroke(layer, s)) continue;
      const int n = s->path->items.size();
      for (int i = 0; i < n; ++i) {
        const vec::c_path_item* item = s->path->items[static_cast<unsigned>(i)];
        const Pos2d a = PicToScreen(item->anchor.x, item->anchor.y);
        if (!(vec_pick == 3 && picked_item.item == item)) draw_square(dib, a.x, a.y, 3, anchor_colour);
        // In pressure editing only anchors can be grabbed, so the handles are not drawn.
        if (pressure_edit) continue;
        // The first item's incoming handle and the last item's outgoing one shape no segment, so
        // they are left out.
        if (i > 0) {
          const Pos2d h = PicToScreen(item->in_handle.x, item->in_handle.y);
          draw_dib_line(dib, a.x, a.y, h.x, h.y, handle_colour, 3);
          draw_square(dib, h.x, h.y, 1, handle_colour);
        }
        if (i + 1 < n) {
          const Pos2d h = PicToScreen(item->out_handle.x, item->out_handle.y);
          draw_dib_line(dib, a.x, a.y, h.x, h.y, handle_colour, 3);
          draw_square(dib, h.x, h.y, 1, handle_colour);
        }
      }
    }
  }
  // These marks do not depend on vec_mode: they show which stroke the next one may be joined to.
  if (continue_stroke && layer_has_stroke(layer, continue_stroke)) DrawPathPoints(dib, continue_stroke);
}

}  // namespace paint
