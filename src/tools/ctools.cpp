// The tool owner's life, its adapters and the helpers the tools share.

#include "tools/ctools.h"

#include <cmath>
#include <cstring>

#include "document/path.h"
#include "document/pen_points.h"
#include "foundation/key_state.h"
#include "platform/gui/draw/canvas.h"
#include "vector/conv_vec.h"
#include "view/canvas_view.h"

namespace paint {

// Runs for each snapshot in trace_history and also for the owner's own trace_state member, so code
// that deletes a path elsewhere must null the pointer or it is freed twice.
c_ctools::vec_trace_data::~vec_trace_data() { delete path; }

// A null view is accepted and leaves pic and canvas null. The adapters made here have no owner,
// view or canvas until activate() fills them in.
c_ctools::c_ctools(CanvasView* v) : view(v) {
  pic = v ? v->pic : nullptr;
  canvas = v ? v->canvas : nullptr;
  curve_command.view = v;
  curve_command.pic = pic;
  curve_command.owner = this;
  curve_tool = new c_curve_tool;
  vec_curve_tool = new c_vec_curve_tool;
  vec_freehand_tool = new c_vec_freehand_tool;
  circle_tool = new c_circle_tool;
  rect_tool = new c_rect_tool;
  rect2_tool = new c_rect2_tool;
  poly_tool = new c_poly_tool;
  vec_brush_move = new c_vec_brush_move;
  vec_trace_tool = new c_vec_trace_tool;
  freehand_tool = new c_freehand_tool;
  curve_fitter = new c_conv_vec;
  // Made last, so the owner passed along already has its view, picture, canvas and adapters set.
  guides = new_koma_guide_data(this);
}

c_ctools::~c_ctools() {
  // The picture outlives its views: its pending path must not keep pointing into this owner.
  curve_command.release(false);
  // Each snapshot's destructor frees its sub-path. The path held by trace_state needs no line
  // here, because that member is destroyed after this body.
  for (vec_trace_data* d : trace_history) delete d;
  trace_history.clear();
  for (Pos2d* p : trace_snap_points) delete p;
  trace_snap_points.clear();
  // The guides and the timer end through functions because the header only forward-declares their
  // types, and deleting an incomplete type would not run its destructor.
  delete_koma_guide_data(guides);
  delete_airbrush_timer(airbrush_timer);
  delete curve_tool;
  delete vec_curve_tool;
  delete vec_freehand_tool;
  delete circle_tool;
  delete rect_tool;
  delete rect2_tool;
  delete poly_tool;
  delete vec_brush_move;
  delete vec_trace_tool;
  delete freehand_tool;
  delete curve_fitter;
  delete trace_path;
  delete moved_copy;
}

void c_ctools::set_pic(Pic* shown) {
  // Showing the same picture again keeps the pending path, the trace history and the current
  // adapter.
  if (shown == pic) return;
  // Must come before pic is replaced: curve_command.pic still names the old picture here, and that
  // is where the path has to be committed or handed over.
  curve_command.release(true);
  current = nullptr;
  picked_index = -1;
  curve_ruler_editing = 0;
  trace_pressed = 0;
  guide_drawn = 0;
  forget_trace_anchors();
  // Points, strokes and snapshots of the old picture mean nothing on the new one.
  for (Pos2d* p : trace_snap_points) delete p;
  trace_snap_points.clear();
  for (vec_trace_data* d : trace_history) delete d;
  trace_history.clear();
  // The stroke and point pointers are borrowed from the old picture, so they are only nulled,
  // while path is owned and deleted.
  trace_state.stroke = nullptr;
  trace_state.last_point = nullptr;
  trace_state.last_stroke = nullptr;
  delete trace_state.path;
  trace_state.path = nullptr;
  moved_stroke = nullptr;
  delete moved_copy;
  moved_copy = nullptr;
  pic = shown;
  curve_command.pic = shown;
  // The flag describes the path just released, so it is cleared after release() and not before it.
  curve_command.ruler = 0;
}

void c_ctools::forget_trace_anchors() {
  delete trace_path;
  trace_path = nullptr;
}

// Null is valid and leaves no adapter current. An adapter must pass through here before its first
// event, since its handlers use owner without a check.
void c_ctools::activate(c_ctool* tool) {
  current = tool;
  if (!tool) return;
  tool->canvas = canvas;
  tool->view = view;
  tool->owner = this;
}

Pos2d c_ctools::to_picture(double x, double y) const { return view->ScreenToPic(x, y); }

namespace {

// The figure of the last rubber band drawn again in MergePenNot, which takes it away.
template <typename Draw>
void redraw_to_remove(c_ctools& t, Draw draw) {
  // Without a band on screen the redraw would itself put a figure there, so the flag makes a
  // second hide do nothing.
  if (!t.guide_drawn) return;
  t.guide_drawn = 0;
  if (!t.canvas || !t.view) return;
  const Pos2d a = t.view->PicToScreen(t.start_point.x, t.start_point.y);
  const Pos2d b = t.view->PicToScreen(t.end_point.x, t.end_point.y);
  {
    c_set_pen_mode mode(t.canvas, pmMergePenNot);
    t.canvas->Pen->SetColor(clBlack);
    t.canvas->Brush->SetStyle(bsClear);
    draw(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
  }
  t.canvas->Brush->SetStyle(bsSolid);
}

}  // namespace

void c_ctools::hide_guide_rect() {
  redraw_to_remove(*this, [this](int l, int t, int r, int b) { draw_rubber_band_rect(canvas, l, t, r, b); });
}

void c_ctools::hide_guide_line() {
  // Same end points, order and integer truncation as show_guide_line, so both passes cover the
  // same pixels.
  redraw_to_remove(*this, [this](int x0, int y0, int x1, int y1) {
    canvas->MoveTo(x0, y0);
    canvas->LineTo(x1, y1);
  });
}

void c_ctools::show_guide_line() {
  if (!canvas || !view) return;
  const Pos2d a = view->PicToScreen(start_point.x, start_point.y);
  const Pos2d b = view->PicToScreen(end_point.x, end_point.y);
  {
    c_set_pen_mode mode(canvas, pmMergePenNot);
    canvas->Brush->SetStyle(bsClear);
    canvas->MoveTo(static_cast<int>(a.x), static_cast<int>(a.y));
    canvas->LineTo(static_cast<int>(b.x), static_cast<int>(b.y));
  }
  canvas->Brush->SetStyle(bsSolid);
  guide_drawn = 1;
}

void c_ctools::hide_guide_ellipse() {
  redraw_to_remove(*this, [this](int l, int t, int r, int b) { canvas->Ellipse(l, t, r, b); });
}

// Adapters.
void c_freehand_tool::down(int x, int y, int e) { owner->freehand_down(x, y, e); }
void c_freehand_tool::drag(int x, int y, int e) { owner->freehand_drag(x, y, e); }
void c_freehand_tool::up(int x, int y, int e) { owner->freehand_up(x, y, e); }
void c_curve_tool::down(int x, int y, int e) { owner->curve_down(x, y, e); }
void c_curve_tool::drag(int x, int y, int e) { owner->curve_drag(x, y, e); }
void c_curve_tool::up(int x, int y, int e) { owner->curve_up(x, y, e); }
void c_vec_curve_tool::down(int x, int y, int e) { owner->vec_curve_down(x, y, e); }
void c_vec_freehand_tool::down(int x, int y, int e) { owner->vec_freehand_down(x, y, e); }
void c_vec_freehand_tool::drag(int x, int y, int e) { owner->vec_freehand_drag(x, y, e); }
void c_vec_freehand_tool::up(int x, int y, int e) { owner->vec_freehand_up(x, y, e); }
void c_circle_tool::down(int x, int y, int e) { owner->ellipse_down(x, y, e); }
void c_circle_tool::drag(int x, int y, int e) { owner->ellipse_drag(x, y, e); }
void c_circle_tool::up(int x, int y, int e) {
  c_ctools* o = owner;
  // Cleared before ellipse_up, not after, so an adapter that the handler might make current is not
  // wiped out on return.
  o->current = nullptr;
  o->ellipse_up(x, y, e);
}
void c_rect_tool::down(int x, int y, int e) { owner->rect_down(x, y, e); }
void c_rect_tool::drag(int x, int y, int e) { owner->rect_drag(x, y, e); }
void c_rect_tool::up(int x, int y, int e) {
  c_ctools* o = owner;
  o->current = nullptr;
  o->rect_up(x, y, e);
}
void c_rect2_tool::down(int x, int y, int e) { owner->rect2_down(x, y, e); }
void c_rect2_tool::hover(int x, int y) { owner->rect2_hover(x, y); }
void c_poly_tool::down(int x, int y, int e) { owner->poly_down(x, y, e); }
void c_poly_tool::drag(int x, int y, int e) { owner->poly_drag(x, y, e); }
void c_poly_tool::up(int x, int y, int e) { owner->poly_up(x, y, e); }
void c_vec_brush_move::down(int x, int y, int e) { owner->move_stroke_down(x, y, e); }
void c_vec_brush_move::drag(int x, int y, int e) { owner->move_stroke_drag(x, y, e); }
void c_vec_brush_move::up(int x, int y, int e) { owner->move_stroke_up(x, y, e); }
void c_vec_trace_tool::down(int x, int y, int e) { owner->trace_down(x, y, e); }
void c_vec_trace_tool::drag(int x, int y, int e) { owner->trace_drag(x, y, e); }
// The release ends only the press; trace_state and the history stay for the next one.
void c_vec_trace_tool::up(int, int, int) { owner->trace_pressed = 0; }

// The old mode is read in the initializer, before SetMode overwrites it. Objects nest:
// hide_guide_rect sets the mode, draw_rubber_band_rect sets it again, and each restores what it
// found.
c_set_pen_mode::c_set_pen_mode(TCanvas* c, TPenMode mode) : canvas(c), saved(c->Pen->Mode()) {
  c->Pen->SetMode(mode);
}
c_set_pen_mode::~c_set_pen_mode() { canvas->Pen->SetMode(saved); }

// The match is exact both ways: with "ctrl" in the text, Ctrl alone matches but Ctrl with Shift
// does not. Null text names no key, so it matches only while none of the seven is held.
bool match_modifier_keys(const char* keys) {
  const char* text = keys ? keys : "";
  const c_key_state& k = g_key_state;
  const struct {
    const char* name;
    // The underscore in "henkan_" keeps a plain "muhenkan", which contains "henkan", from
    // requiring both keys.
    bool held;
  } table[] = {{"alt", k.alt},           {"shift", k.shift},       {"ctrl", k.ctrl},
               {"space", k.space},       {"muhenkan", k.nonconvert}, {"henkan_", k.convert},
               {"katakana", k.katakana}};
  for (const auto& e : table)
    if ((std::strstr(text, e.name) != nullptr) != e.held) return false;
  return true;
}

void snap_to_45_degrees(double sx, double sy, double& x, double& y) {
  if (!g_key_state.shift) return;
  // From (0,0) to (10,3), r is about 10.44 and d about 7.38. The candidate (10.44,0) lies about
  // 3.03 from the pointer and (7.38,7.38) about 5.10, so the first wins and truncates to (10,0).
  const double r = std::hypot(x - sx, y - sy);
  const double d = r * std::sin(M_PI / 4);
  const double cand[8][2] = {{sx - r, sy}, {sx - d, sy - d}, {sx, sy - r}, {sx + d, sy - d},
                             {sx + r, sy}, {sx + d, sy + d}, {sx, sy + r}, {sx - d, sy + d}};
  int best = 0;
  double best_d = std::hypot(cand[0][0] - x, cand[0][1] - y);
  for (int i = 1; i < 8; ++i) {
    const double di = std::hypot(cand[i][0] - x, cand[i][1] - y);
    // Strictly less, so on a tie the earlier candidate in the table stays.
    if (di < best_d) {
      best_d = di;
      best = i;
    }
  }
  // The final coordinate is truncated, not the offset from the start, so a fractional start such
  // as 5.5 gives 5 even along an axis.
  x = std::trunc(cand[best][0]);
  y = std::trunc(cand[best][1]);
}

void snap_to_45_degrees(int sx, int sy, int& x, int& y) {
  double dx = x, dy = y;
  snap_to_45_degrees(double(sx), double(sy), dx, dy);
  x = static_cast<int>(dx);
  y = static_cast<int>(dy);
}

void constrain_to_square(double sx, double sy, double& x, double& y) {
  if (!g_key_state.shift) return;
  const double dx = std::fabs(x - sx), dy = std::fabs(y - sy);
  // The longer side shrinks to the shorter and keeps its direction. From (10,10) to (40,-5) the
  // sides are 30 and 15, so x becomes 25 and y stays -5. If either side is zero, the box collapses
  // to the start point.
  if (dy < dx)
    x = x < sx ? sx - dy : sx + dy;
  else
    y = y < sy ? sy - dx : sy + dx;
}

void constrain_to_square(int sx, int sy, int& x, int& y) {
  double dx = x, dy = y;
  constrain_to_square(double(sx), double(sy), dx, dy);
  // Whole-number input gives whole-number results here, so the cast loses nothing.
  x = static_cast<int>(dx);
  y = static_cast<int>(dy);
}

// The outline is drawn as four lines ending at the first corner, which leaves the brush out of it.
// The pen colour stays black afterwards; only the mode is restored.
void draw_rubber_band_rect(TCanvas* canvas, int left, int top, int right, int bottom) {
  if (!canvas) return;
  c_set_pen_mode mode(canvas, pmMergePenNot);
  canvas->Pen->SetColor(clBlack);
  canvas->MoveTo(left, top);
  canvas->LineTo(left, bottom);
  canvas->LineTo(right, bottom);
  canvas->LineTo(right, top);
  canvas->LineTo(left, top);
}

void set_view_angle(CanvasView* view, double radians) {
  if (view) view->SetAngle(radians, true);
}

}  // namespace paint
