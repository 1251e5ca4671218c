// The shape tool's polygon and trace sub-modes: multi-click outlines left pending as the
// picture's tool sub-path for the curve command, which fills or selects their area at the commit.
//
// The polygon's corners stay sharp: every item has its handles on its anchor. The trace adds
// points by click and drag, or with Shift walks along the highlighted pen stroke. Before every
// trace press and drag that changes a pending outline, a snapshot of the trace state and of the
// outline goes onto the trace history, which Esc and Delete take back one at a time. The history
// keeps only the newest snapshots: each holds a copy of the whole outline, and a long traced drag
// makes one per pointer event.

#include <cmath>
#include <memory>
#include <utility>

#include "commands/command_ids.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "platform/clock.h"
#include "tools/figure_helpers.h"

namespace paint {

namespace {

constexpr int key_enter = 13;
constexpr int key_shift = 16;
constexpr int key_esc = 27;
constexpr int key_delete = 46;
// Two trace presses closer than this commit the outline.
constexpr uint32_t double_press_ms = 351;

using figure::redraw_outline;
using figure::show_segment;
using figure::tool_sub_path;

void place_item(c_path_item* item, const Pos2d& p, unsigned char smooth) {
  item->anchor = item->in_handle = item->out_handle = p;
  item->smooth = smooth;
}

// The point of the stroke's first list nearest to (x, y); an earlier point wins ties; null for an
// empty list.
c_pen_point* nearest_point(const c_pen_points* stroke, double x, double y) {
  c_pen_point* best = nullptr;
  double best_d = 0;
  for (c_pen_point* q : stroke->raw_points) {
    const double d = std::hypot(q->x - x, q->y - y);
    if (!best || d < best_d) {
      best = q;
      best_d = d;
    }
  }
  return best;
}

// Whether a stroke is still one of the picture's: the view's highlight may outlive it.
bool is_pic_stroke(Pic* pic, const c_pen_points* stroke) {
  if (!stroke) return false;
  for (int i = 0; i < pic->GetLayerCount(); ++i)
    if (Layer* layer = pic->GetLayer(i); layer && layer->pen_strokes.index_of(stroke) >= 0) return true;
  return false;
}

}  // namespace

// Polygon.

void c_ctools::poly_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  if (g_key_state.ctrl) {
    curve_command.commit();
    return;
  }
  pic->SetCurrentCommand(cmd_brush_mode_curve, &curve_command);
  SubPath* sub = tool_sub_path(pic);
  const Pos2d p = to_picture(x, y);
  const int n = sub->items.size();
  if (g_key_state.shift && n > 1) {
    const int s = NearestSegment(sub, p);
    if (s < 0) return;
    show_segment(pic, sub, s, -2);
    sub->InsertItem(s + 1, p, p, p, g_shape_pressure * 0.01)->smooth = 0;
    picked_index = s + 1;
    show_segment(pic, sub, s, 2);
    show_segment(pic, sub, s + 1, 2);
    redraw_outline(*this);
    return;
  }
  if (g_key_state.alt && n > 1) {
    const int i = NearestItem(sub, p.x, p.y);
    if (i < 0) return;
    picked_index = i;
    show_segment(pic, sub, i - 1, -2);
    show_segment(pic, sub, i, -2);
    place_item(sub->items[i], p, 0);
    show_segment(pic, sub, i - 1, 2);
    show_segment(pic, sub, i, 2);
    redraw_outline(*this);
    return;
  }
  sub->AddItem(p, p, p, 4095, 2.0);
  figure::show_last_segment(pic, sub);
  redraw_outline(*this);
}

void c_ctools::poly_drag(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  SubPath* sub = pic->tool_sub_path;
  if (!sub || picked_index < 0 || picked_index >= sub->items.size()) return;
  const int c = picked_index;
  show_segment(pic, sub, c - 1, -2);
  show_segment(pic, sub, c, -2);
  place_item(sub->items[c], to_picture(x, y), 1);
  show_segment(pic, sub, c - 1, 2);
  show_segment(pic, sub, c, 2);
}

void c_ctools::poly_up(int, int, int) { picked_index = -1; }

void c_ctools::poly_key_down(int key) {
  if (key == key_enter) curve_command.commit();
}

// Trace.

void c_ctools::push_trace_snapshot() {
  SubPath* sub = pic ? pic->tool_sub_path : nullptr;
  if (!sub) return;
  auto d = std::make_unique<vec_trace_data>();
  d->stroke = trace_state.stroke;
  d->last_point = trace_state.last_point;
  d->last_stroke = trace_state.last_stroke;
  d->first_index = trace_state.first_index;
  d->last_index = trace_state.last_index;
  d->last_pos = trace_state.last_pos;
  d->path = sub->Clone();
  if (trace_history.size() >= trace_history_limit) {
    delete trace_history.front();
    trace_history.erase(0);
  }
  trace_history.push_back(d.get());
  d.release();
}

void c_ctools::follow_stroke(SubPath* path, c_pen_points* stroke, c_pen_point* from, c_pen_point* to) {
  if (!path || !stroke) return;
  const int i = stroke->raw_points.index_of(from), j = stroke->raw_points.index_of(to);
  if (i < 0 || j < 0) return;
  const int step = i <= j ? 1 : -1;
  for (int k = i;; k += step) {
    const c_pen_point* q = stroke->raw_points[k];
    const Pos2d a(q->x, q->y);
    path->AddItem(a, a, a, 4096, 2.0);
    figure::show_last_segment(pic, path);
    if (k == j) break;
  }
  trace_state.last_stroke = stroke;
  trace_state.first_index = i;
  trace_state.last_index = j;
  if (view) view->InvalidateAll();
}

void c_ctools::trace_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  const uint32_t now = timeGetTime();
  if (now - static_cast<uint32_t>(last_trace_click) < double_press_ms || g_key_state.ctrl) {
    curve_command.commit();
    return;
  }
  last_trace_click = static_cast<int>(now);
  push_trace_snapshot();
  pic->SetCurrentCommand(cmd_brush_mode_curve, &curve_command);
  SubPath* sub = tool_sub_path(pic);
  const Pos2d p = to_picture(x, y);
  if (g_key_state.shift) {
    c_pen_points* highlighted = is_pic_stroke(pic, view->hover_stroke) ? view->hover_stroke : nullptr;
    if (highlighted) {
      c_pen_point* q = nearest_point(highlighted, p.x, p.y);
      if (!trace_state.stroke) {
        trace_state.stroke = highlighted;
        trace_state.last_point = q;
      }
      follow_stroke(sub, trace_state.stroke, trace_state.last_point, q);
      trace_state.stroke = highlighted;
      trace_state.last_point = q;
    }
  } else {
    sub->AddItem(p, p, p, 4095, 2.0);
    view->InvalidateAll();
  }
  trace_pressed = 1;
  trace_state.last_pos = p;
}

void c_ctools::trace_drag(int x, int y, int /*extra*/) {
  if (!pic || !view || !trace_pressed) return;
  push_trace_snapshot();
  SubPath* sub = tool_sub_path(pic);
  const Pos2d p = to_picture(x, y);
  if (g_key_state.shift && trace_state.stroke) {
    if (!is_pic_stroke(pic, trace_state.stroke)) return;
    c_pen_point* q = nearest_point(trace_state.stroke, p.x, p.y);
    follow_stroke(sub, trace_state.stroke, trace_state.last_point, q);
    trace_state.last_point = q;
    return;
  }
  sub->AddItem(p, p, p, 4095, 2.0);
  view->InvalidateAll();
}

void c_ctools::vec_trace_key_down(int key) {
  if (!pic || !view) return;
  if (key == key_shift) {
    view->InvalidateAll();
  } else if (key == key_enter) {
    if (!trace_pressed) curve_command.commit();
  } else if (key == key_esc || key == key_delete) {
    if (!trace_history.empty()) {
      std::unique_ptr<vec_trace_data> d(trace_history.back());
      trace_history.pop_back();
      trace_state.stroke = d->stroke;
      trace_state.last_point = d->last_point;
      trace_state.last_stroke = d->last_stroke;
      trace_state.first_index = d->first_index;
      trace_state.last_index = d->last_index;
      trace_state.last_pos = d->last_pos;
      pic->SetToolSubPath(std::exchange(d->path, nullptr));
    }
    view->InvalidateAll();
  }
}

}  // namespace paint
