// The brush-type tools' drawing sub-modes: freehand strokes fed from the tablet (or the mouse),
// straight lines, and the multi-click paths (polyline, curve, Bezier, rect2 and the curve ruler)
// that stay pending as the picture's tool sub-path until the curve command commits them.
//
// A freehand stroke is open from its press to its release: the view's stroke flag is set, the
// brush engine paints, and an airbrush brush has its timer. Whatever ends a stroke early (an
// exception out of a handler) also takes the timer away, so no tick reaches a closed stroke.

#include <cmath>
#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "brush/types/bisector.h"
#include "commands/command_ids.h"
#include "document/layer.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/vec_path.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "panels/vec_prs.h"
#include "platform/clock.h"
#include "platform/gui/controls.h"
#include "platform/gui/draw/canvas.h"
#include "tools/airbrush_timer.h"
#include "tools/ctools.h"
#include "tools/shape_pressure.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "app/color_mgr.h"
#include "document/image_object.h"
#include "vector/fill_path.h"
#include "vector/sub_path_geometry.h"
#include "view/canvas_view.h"

namespace paint {

namespace {

constexpr int cmd_freehand = cmd_brush_mode_freehand;
constexpr int cmd_line = cmd_brush_mode_line;
constexpr int cmd_polyline = cmd_brush_mode_polyline;
constexpr int cmd_curve = cmd_brush_mode_curve;
constexpr int cmd_bezier = cmd_brush_mode_bezier;
constexpr int key_enter = 13;
constexpr int key_shift = 16;

// The tool a handler paints with: the one the view took at the press, else the tool in force.
int paint_tool(const c_ctools& t) {
  if (t.view && t.view->press_tool) return t.view->press_tool;
  return get_current_tool();
}

stroke_end_record* last_stroke_end() {
  c_tool_data* data = get_tool_data();
  return data ? &data->get_last_stroke_end() : nullptr;
}

double current_brush_size() {
  c_brush* b = get_cur_brush();
  return b ? b->size : 0;
}

// A client point of the view on the screen, as the tablet's packets give theirs.
TPoint to_screen(const c_ctools& t, int x, int y) {
  if (t.view && t.view->control) return t.view->control->ClientToScreen(TPoint(x, y));
  return TPoint(x, y);
}

c_path_item* last_item(SubPath* sub) { return sub && !sub->items.empty() ? sub->items.back() : nullptr; }

void show_segment(Pic* pic, SubPath* sub, int i, int mode) { ShowSubPathSegment(pic, sub, i, mode, 1); }

void show_last_segment(Pic* pic) {
  SubPath* sub = pic->tool_sub_path;
  if (sub) show_segment(pic, sub, sub->items.size() - 2, 2);
}

// The view's outline shows a copy of the tool sub-path.
void redraw_outline(c_ctools& t) {
  if (!t.view || !t.pic->tool_sub_path) return;
  t.view->ClearOutlinePath();
  t.view->AddOutlinePath(t.pic->tool_sub_path->Clone());
  t.view->RefreshOverlay();
}


// Creates the tool sub-path when the picture has none.
SubPath* tool_sub_path(Pic* pic) {
  if (!pic->tool_sub_path) pic->NewToolSubPath();
  return pic->tool_sub_path;
}

// Moves item i's anchor and both handles onto p and marks it smooth.
void place_item(c_path_item* item, const Pos2d& p) {
  item->anchor = item->in_handle = item->out_handle = p;
  item->smooth = 1;
}

void drop_airbrush_timer(c_ctools& t) {
  delete_airbrush_timer(t.airbrush_timer);
  t.airbrush_timer = nullptr;
}

}  // namespace

// Freehand.

void c_ctools::freehand_down(int x, int y, int /*extra*/) {
  BrushEngine* e = get_paint_engine();
  if (!pic || !view || !e) return;
  const Pos2d p = to_picture(x, y);
  const int tool = paint_tool(*this);
  if (!g_line_eraser && g_key_state.shift) {
    pic->SetCurrentCommand(cmd_freehand, nullptr);
    stroke_end_record* last = last_stroke_end();
    const double size = current_brush_size();
    run_paint_pass(e, pic, view, tool, [&] {
      if (last) e->DrawLineFromLast(Pos2d(last->x, last->y), last->size, p, size);
    });
    if (last) *last = stroke_end_record{p.x, p.y, size};
    pic->SetCurrentCommand(0, nullptr);
    return;
  }
  try {
    pic->SetCurrentCommand(cmd_freehand, nullptr);
    drop_airbrush_timer(*this);
    c_brush* brush = get_cur_brush();
    if (brush && brush->slots[bp_type].w1 == 2) airbrush_timer = new c_airbrush_timer(this);
    c_tablet* tablet = view->GetTablet();
    if (brush)
      tablet->configure(brush->slots[bp_correct].w1, brush->slots[bp_correct_strength].w1,
                        brush->slots[bp_stroke_correct].w1 != 0);
    stroke_from_tablet = view->pen_near;
    e->BeginPaint(pic, view, tool);
    tablet->read_packets(x, y);
    e->tablet_status = tablet->status;
    tablet->begin();
    tablet->holding = 1;
    view->tablet_stroke = 1;
    e->StrokeBegin(p.x, p.y, 0.0, GetMessageTime());
    if (!stroke_from_tablet) {
      const TPoint s = to_screen(*this, x, y);
      tablet->push_point(s.x, s.y, 0);
    }
  } catch (...) {
    drop_airbrush_timer(*this);
    throw;
  }
}

void c_ctools::freehand_drag(int x, int y, int /*extra*/) {
  if (!view || !view->tablet_stroke) return;
  try {
    c_tablet* tablet = view->GetTablet();
    tablet->read_packets(x, y);
    if (!stroke_from_tablet) {
      const TPoint s = to_screen(*this, x, y);
      tablet->push_point(s.x, s.y, 4095);
    }
    view->FeedTabletPackets();
  } catch (...) {
    drop_airbrush_timer(*this);
    throw;
  }
}

void c_ctools::freehand_up(int x, int y, int extra) {
  BrushEngine* e = get_paint_engine();
  drop_airbrush_timer(*this);
  if (!pic || !view || !e || !view->tablet_stroke) return;
  const Pos2d p = to_picture(x, y);
  c_tablet* tablet = view->GetTablet();
  tablet->holding = 0;
  tablet->read_packets(x, y);
  e->final_pass = 1;
  if (stroke_from_tablet) {
    view->FeedTabletPackets();
    const double time = tablet->queue.list.empty() ? tablet->time : tablet->queue.list.back()->time;
    e->StrokeEnd(p.x, p.y, extra, time);
  } else {
    const TPoint s = to_screen(*this, x, y);
    tablet->push_point(s.x, s.y, 4095);
    view->FeedTabletPackets();
    e->StrokeEnd(p.x, p.y, extra, GetMessageTime());
  }
  tablet->end();
  e->RevertTentative();
  e->EndPaint();
  view->tablet_stroke = 0;
  if (stroke_end_record* last = last_stroke_end()) *last = stroke_end_record{p.x, p.y, current_brush_size()};
  pic->SetCurrentCommand(0, nullptr);
}

// Line.

void c_ctools::line_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  pic->SetCurrentCommand(cmd_line, nullptr);
  snap_koma_guide(x, y);
  start_x = x;
  start_y = y;
  start_point = end_point = to_picture(x, y);
}

void c_ctools::line_drag(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  snap_to_45_degrees(static_cast<int>(start_x), static_cast<int>(start_y), x, y);
  snap_koma_guide(x, y);
  hide_guide_line();
  end_point = to_picture(x, y);
  show_guide_line();
}

void c_ctools::line_up(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  snap_to_45_degrees(static_cast<int>(start_x), static_cast<int>(start_y), x, y);
  snap_koma_guide(x, y);
  hide_guide_line();
  end_point = to_picture(x, y);
  BrushEngine* e = get_paint_engine();
  if (e && (start_point.x != end_point.x || start_point.y != end_point.y)) {
    const double pressure = shape_pressure();
    run_paint_pass(e, pic, view, paint_tool(*this), [&] {
      brush_engine_draw_bezier(e, start_point, start_point, end_point, end_point, pressure, pressure);
    });
    e->UpdatePic();
  }
  pic->SetCurrentCommand(0, nullptr);
}

// Polyline.

void c_ctools::polyline_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  if (g_key_state.ctrl) {
    curve_command.commit();
    return;
  }
  pic->SetCurrentCommand(cmd_polyline, &curve_command);
  snap_koma_guide(x, y);
  const Pos2d p = to_picture(x, y);
  tool_sub_path(pic)->AddItem(p, p, p, g_shape_pressure * 0.01, 2.0);
  show_last_segment(pic);
  redraw_outline(*this);
}

void c_ctools::polyline_drag(int, int, int) {}
void c_ctools::polyline_up(int, int, int) {}
void c_ctools::polyline_hover(int, int) {}

void c_ctools::polyline_key_down(int key) {
  if (key == key_enter) curve_command.commit();
}

// Bezier.

void c_ctools::bezier_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  if (g_key_state.ctrl) {
    curve_command.commit();
    return;
  }
  pic->SetCurrentCommand(cmd_bezier, &curve_command);
  const Pos2d p = to_picture(x, y);
  tool_sub_path(pic)->AddItem(p, p, p, 1.0, 2.0);
  show_last_segment(pic);
}

void c_ctools::bezier_drag(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  SubPath* sub = pic->tool_sub_path;
  c_path_item* item = last_item(sub);
  if (!item) return;
  show_segment(pic, sub, sub->items.size() - 2, -2);
  const Pos2d p = to_picture(x, y);
  item->out_handle = p;
  item->in_handle = Pos2d(2 * item->anchor.x - p.x, 2 * item->anchor.y - p.y);
  show_segment(pic, sub, sub->items.size() - 2, 2);
}

void c_ctools::bezier_up(int, int, int) {}

// Rect2: four corners, closed through the first and painted at the fourth.

void c_ctools::rect2_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  if (g_key_state.ctrl) {
    curve_command.commit();
    return;
  }
  pic->SetCurrentCommand(cmd_polyline, &curve_command);
  const Pos2d p = to_picture(x, y);
  const double factor = g_shape_pressure * 0.01;
  SubPath* sub = tool_sub_path(pic);
  sub->AddItem(p, p, p, factor, 2.0);
  show_last_segment(pic);
  redraw_outline(*this);
  if (sub->items.size() == 4) {
    const Pos2d first = sub->items[0]->anchor;
    sub->AddItem(first, first, first, factor, 2.0);
    curve_command.commit();
  }
}

void c_ctools::rect2_hover(int x, int y) {
  if (!pic || !view || !view->outline_path || view->outline_path->sub_paths.empty() || !pic->tool_sub_path) return;
  std::unique_ptr<SubPath> preview(pic->tool_sub_path->Clone());
  const Pos2d p = to_picture(x, y);
  preview->AddItem(p, p, p, g_shape_pressure * 0.01, 2.0);
  view->ClearOutlinePath();
  view->AddOutlinePath(preview.release());
  view->RefreshOverlay();
}

// Curve.

void c_ctools::update_segment_handles(int s, bool hide) {
  SubPath* sub = pic ? pic->tool_sub_path : nullptr;
  if (!sub || s < 0 || s + 1 >= sub->items.size() || !sub->items[s + 1]->smooth) return;
  if (hide) show_segment(pic, sub, s, -2);
  const Pos2d p1 = sub->items[s]->anchor, p2 = sub->items[s + 1]->anchor;
  const Pos2d p3 = s + 2 < sub->items.size() ? sub->items[s + 2]->anchor : curve_pointer;
  const Pos2d p0 = s > 0 ? sub->items[s - 1]->anchor : reflect_on_bisector(p1, p2, p3);
  curve_handles(p0, p1, p2, p3, sub->items[s]->out_handle, sub->items[s + 1]->in_handle);
  show_segment(pic, sub, s, 2);
}

void c_ctools::preview_last_segment(int x, int y) {
  SubPath* sub = pic ? pic->tool_sub_path : nullptr;
  if (!sub || !view) return;
  const int n = sub->items.size();
  if (n < 2 || !sub->items[n - 1]->smooth) return;
  view->ClearOutlinePath();
  const Pos2d pointer = to_picture(x, y);
  curve_pointer = pointer;
  c_path_item* a = sub->items[n - 2];
  c_path_item* b = sub->items[n - 1];
  const Pos2d p0 = n == 2 ? reflect_on_bisector(a->anchor, b->anchor, pointer) : sub->items[n - 3]->anchor;
  show_segment(pic, sub, n - 2, -2);
  curve_handles(p0, a->anchor, b->anchor, pointer, a->out_handle, b->in_handle);
  show_segment(pic, sub, n - 2, 2);
}

namespace {

// The shared press of the curve and the curve ruler: Shift (the ruler: Ctrl) inserts a point on
// the nearest segment, Alt moves the nearest point, anything else appends one. Returns false when
// a search found nothing.
bool curve_edit_press(c_ctools& t, const Pos2d& p, bool insert, bool move, bool ruler) {
  Pic* pic = t.pic;
  int& picked_index = t.picked_index;
  SubPath* sub = tool_sub_path(pic);
  const int n = sub->items.size();
  const double factor = g_shape_pressure * 0.01;
  t.curve_pointer = p;
  if (insert && n > 1) {
    const int s = NearestSegment(sub, p);
    if (s < 0) return false;
    if (ruler) t.view->ClearToolGuidePath();
    for (int i = s - 1; i <= s + 1; ++i) show_segment(pic, sub, i, -2);
    sub->InsertItem(s + 1, p, p, p, factor)->smooth = 1;
    picked_index = s + 1;
    for (int i = s - 1; i <= s + 2; ++i) t.update_segment_handles(i, false);
    return true;
  }
  if (move && n > 1) {
    const int i = NearestItem(sub, p.x, p.y);
    if (i < 0) return false;
    picked_index = i;
    for (int j = i - 1; j <= i + 1; ++j) show_segment(pic, sub, j, -2);
    place_item(sub->items[i], p);
    for (int j = i - 1; j <= i + 1; ++j) t.update_segment_handles(j, false);
    return true;
  }
  sub->AddItem(p, p, p, factor, 2.0)->smooth = 1;
  return true;
}

// Ctrl+Shift: the nearest pen stroke's points continue the path from its nearer end.
void append_pen_stroke(Pic* pic, const Pos2d& p) {
  SubPath* sub = tool_sub_path(pic);
  c_pen_points* stroke = pic->FindNearestPenStroke(p.x, p.y);
  if (!stroke || stroke->working_points.empty()) return;
  const ptrvector<c_pen_point>& points = stroke->working_points;
  const c_pen_point* first = points.front();
  const c_pen_point* last = points.back();
  Pos2d join;
  if (sub->items.size() < 2) {
    const double to_first = distance(p.x, p.y, first->x, first->y), to_last = distance(p.x, p.y, last->x, last->y);
    join = to_first < to_last ? Pos2d(first->x, first->y) : Pos2d(last->x, last->y);
  } else {
    join = sub->items.back()->anchor;
  }
  const bool backwards =
      distance(join.x, join.y, first->x, first->y) >= distance(join.x, join.y, last->x, last->y);
  const int n = points.size();
  for (int k = 0; k < n; ++k) {
    const c_pen_point* q = points[backwards ? n - 1 - k : k];
    const Pos2d a(q->x, q->y);
    // Path items hold a factor of full pressure; the stroke's points are on the pen scale.
    sub->AddItem(a, a, a, q->pressure / 4096.0, 2.0);
    show_last_segment(pic);
  }
}

void show_ruler_guide(c_ctools& t) {
  if (!t.view) return;
  t.view->ClearToolGuidePath();
  if (t.pic->tool_sub_path) t.view->AddToolGuidePath(t.pic->tool_sub_path->Clone());
  t.view->RefreshOverlay();
}

}  // namespace

void c_ctools::curve_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  picked_index = -1;
  const Pos2d p = to_picture(x, y);
  if (g_key_state.ctrl && g_key_state.shift) {
    pic->SetCurrentCommand(cmd_curve, &curve_command);
    append_pen_stroke(pic, p);
    return;
  }
  if (g_key_state.ctrl) {
    curve_command.commit();
    return;
  }
  pic->SetCurrentCommand(cmd_curve, &curve_command);
  const bool shift = g_key_state.shift, alt = g_key_state.alt;
  const int before = tool_sub_path(pic)->items.size();
  if (!curve_edit_press(*this, p, shift, alt, false)) return;
  if ((shift || alt) && before > 1) return;
  preview_last_segment(x, y);
}

void c_ctools::curve_drag(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  SubPath* sub = pic->tool_sub_path;
  if (!sub || picked_index < 0 || picked_index >= sub->items.size()) return;
  const Pos2d p = to_picture(x, y);
  curve_pointer = p;
  const int i = picked_index;
  for (int j = i - 1; j <= i + 1; ++j) show_segment(pic, sub, j, -2);
  place_item(sub->items[i], p);
  for (int j = i - 1; j <= i + 1; ++j) update_segment_handles(j, false);
}

void c_ctools::curve_up(int, int, int) { picked_index = -1; }

void c_ctools::curve_hover(int x, int y) {
  if (!pic || !view) return;
  preview_last_segment(x, y);
}

void c_ctools::curve_key_down(int key) {
  if (key == key_enter) curve_command.commit();
}

// The curve ruler: the curve machinery on the ruler's path, shown as the view's tool guide.

void c_ctools::curve_ruler_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  picked_index = -1;
  curve_ruler_editing = 1;
  pic->SetCurrentCommand(cmd_curve, &curve_command);
  curve_command.ruler = 1;
  const Pos2d p = to_picture(x, y);
  const bool ctrl = g_key_state.ctrl, alt = g_key_state.alt;
  const int before = tool_sub_path(pic)->items.size();
  if (!curve_edit_press(*this, p, ctrl, alt, true)) return;
  if ((ctrl || alt) && before > 1) {
    show_ruler_guide(*this);
    return;
  }
  preview_ruler_segment(x, y);
}

void c_ctools::curve_ruler_drag(int x, int y, int extra) {
  if (!pic || !view) return;
  view->ClearToolGuidePath();
  curve_drag(x, y, extra);
  show_ruler_guide(*this);
}

void c_ctools::curve_ruler_up(int, int, int) { picked_index = -1; }

void c_ctools::curve_ruler_hover(int x, int y) {
  if (!pic || !view) return;
  preview_ruler_segment(x, y);
}

void c_ctools::preview_ruler_segment(int x, int y) {
  if (!pic || !view) return;
  preview_last_segment(x, y);
  show_ruler_guide(*this);
}

void c_ctools::curve_ruler_key_up(int key) {
  if (key != key_shift) return;
  curve_ruler_editing = 0;
  curve_command.commit();
}

// The pending curve.

void c_curve_command::OnNextCommand(int id, c_cmd_scope* next) {
  // A multi-click press (of any view of the picture) brings a pending curve of its own and may
  // continue the path. The dispatcher names the same ids for the sub-mode commands but brings no
  // scope: left pending, the path would have nothing left to commit it.
  if (dynamic_cast<c_curve_command*>(next)) {
    on_command_change(id);
    return;
  }
  commit();
}

void c_curve_command::on_command_change(int new_id) {
  if (new_id != cmd_polyline && new_id != cmd_curve && new_id != cmd_bezier) commit();
}

namespace {

// The pending path drawn with the brush, and recorded as a pen stroke on a vector layer.
void commit_brush_path(BrushEngine* e, Pic* pic, CanvasView* view, int tool, SubPath* sub) {
  const double pressure = shape_pressure();
  const int n = sub->items.size();
  c_pen_points* shown = nullptr;
  run_paint_pass(e, pic, view, tool, [&] {
    c_pen_points* record = e->pen_record;
    shown = record;
    if (record) {
      auto path = std::make_unique<vec::Path>();
      for (int i = 0; i < n; ++i) {
        const c_path_item* it = sub->items[i];
        record->add_point(it->anchor.x, it->anchor.y, 4095 * it->pressure, 0.1);
        auto item = std::make_unique<vec::c_path_item>();
        item->in_handle = it->in_handle;
        item->out_handle = it->out_handle;
        item->anchor = it->anchor;
        double q[4] = {1, 1, 1, 1};
        if (i == 0) {
          q[0] = 0.01, q[1] = 0.25, q[2] = 0.5, q[3] = 0.75;
        } else if (i == n - 2) {
          q[1] = 0.75, q[2] = 0.5, q[3] = 0.25;
        } else if (i == n - 1) {
          q[0] = 0.01;
        }
        item->pressure = pressure * q[0];
        item->pressure_q1 = pressure * q[1];
        item->pressure_q2 = pressure * q[2];
        item->pressure_q3 = pressure * q[3];
        path->items.push_back(item.get());
        item.release();
      }
      delete record->path;
      record->path = path.release();
    }
    for (int i = 0; i + 1 < n; ++i) {
      c_path_item* a = sub->items[i];
      c_path_item* b = sub->items[i + 1];
      if (i == 0) a->pressure = 0.01;
      if (i == n - 2) b->pressure = 0.01;
      brush_engine_draw_bezier(e, a->anchor, a->out_handle, b->in_handle, b->anchor, pressure * a->pressure,
                               pressure * b->pressure);
    }
    if (record) record->flatten();
    e->UpdatePic();
  });
  // The recorded stroke, once it is the layer's, is shown in the pressure editor.
  if (shown && layer_has_stroke(pic->GetCurrentLayer(), shown)) vec_prs_set_stroke(view, shown);
}

// The pending path filled or added to the selection with the shape tool's settings.
void commit_shape_path(CanvasView* view, SubPath* sub) {
  c_fill_path_data fill(view);
  fill.add_sub_path(sub);
  const AnsiString texture = get_main_config() ? get_string_param(10604, no_texture_option) : AnsiString(no_texture_option);
  const unsigned char aa = g_shape_aa ? 1 : 0;
  if (g_shape_mode == 6 || g_shape_mode == 8 || g_shape_mode == 10)
    fill.fill(g_shape_opacity, aa, texture);
  else if (g_shape_mode == 5 || g_shape_mode == 7 || g_shape_mode == 9)
    fill.select(g_shape_opacity, aa, texture, 0);
}

// The pending path as a filled vector shape on the current layer.
void commit_vector_shape(Pic* pic, CanvasView* view, SubPath* sub) {
  Layer* layer = pic->GetCurrentLayer();
  if (!layer) return;
  c_fill_path_data fill(view);
  fill.add_sub_path(sub);
  auto object = std::make_unique<c_vec_object>(pic);
  fill.fill_tiles(object->grid.get(), static_cast<int>(get_draw_color()), 256, 1);
  object->sub_path = sub->Clone();
  layer->AttachObject(object.get());
  object.release();
}

void drop_pending_path(c_curve_command& c) {
  Pic* p = c.pic;
  if (p->tool_sub_path) p->ShowSubPath(p->tool_sub_path, -2, 1);
  p->ResetToolPath();
  if (c.view) {
    c.view->ClearOutlinePath();
    c.view->RefreshOverlay();
  }
  p->SetCurrentCommand(0, nullptr);
  if (c_ctools* o = c.owner) {
    o->forget_trace_anchors();
    o->trace_state.stroke = nullptr;
    o->trace_state.last_point = nullptr;
    o->trace_state.last_stroke = nullptr;
    for (c_ctools::vec_trace_data* d : o->trace_history) delete d;
    o->trace_history.clear();
  }
}

}  // namespace

void c_curve_command::commit() {
  if (!pic) return;
  SubPath* sub = pic->tool_sub_path;
  if (!sub || sub->items.size() < 2) {
    ruler = 0;
    pic->ResetToolPath();
    pic->SetCurrentCommand(0, nullptr);
    if (owner) owner->forget_trace_anchors();
    return;
  }
  if (ruler) {
    ruler = 0;
    pic->AddRulerSubPath(sub);
    pic->ResetToolPath();
    pic->SetCurrentCommand(0, nullptr);
    if (owner) owner->forget_trace_anchors();
    return;
  }
  // Whatever the commit does, the pending path goes: a failure to paint it must not leave it to
  // be committed again by every later command.
  try {
    const int tool = get_current_tool();
    if (is_brush_tool(static_cast<unsigned short>(tool))) {
      if (BrushEngine* e = get_paint_engine()) commit_brush_path(e, pic, view, tool, sub);
    } else if (tool == tool_id::shape) {
      commit_shape_path(view, sub);
    } else if (tool == tool_id::vector && g_vector_mode == vector_sub_mode::curve) {
      commit_vector_shape(pic, view, sub);
    }
  } catch (...) {
    drop_pending_path(*this);
    throw;
  }
  drop_pending_path(*this);
}

void c_curve_command::release(bool commit_when_alone) {
  if (!pic || pic->command_scope != this) return;
  const PicListener* own = view;
  for (int i = 0; i < pic->GetListenerCount(); ++i) {
    PicListener* listener = pic->GetListener(i);
    if (!listener || listener == own) continue;
    auto* other = dynamic_cast<CanvasView*>(listener);
    if (!other || !other->tools || other->tools->pic != pic) continue;
    c_curve_command& next = other->tools->curve_command;
    next.ruler = ruler;
    ruler = 0;
    // Named again with the other view's scope: the path continues there, uncommitted.
    pic->SetCurrentCommand(pic->current_command, &next);
    return;
  }
  if (commit_when_alone) {
    commit();
    return;
  }
  // No view of the picture is left to draw it with (the picture goes with its last view).
  ruler = 0;
  if (pic->tool_sub_path) pic->ShowSubPath(pic->tool_sub_path, -2, 1);
  pic->ResetToolPath();
  pic->SetCurrentCommand(0, nullptr);
  if (owner) owner->forget_trace_anchors();
}

void commit_pending_curve(Pic* pic) {
  if (!pic) return;
  if (auto* pending = dynamic_cast<c_curve_command*>(pic->command_scope)) pending->commit();
}

void delete_airbrush_timer(c_airbrush_timer* timer) { delete timer; }

}  // namespace paint
