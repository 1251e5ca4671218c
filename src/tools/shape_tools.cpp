// The rectangle and the ellipse: one drag between two corners of a box that stays upright on the
// screen. At the release the figure is stroked with the brush (brush-type tools), its area filled,
// erased, selected or deselected (the shape tool), or made a filled vector object (the vector tool).
//
// The corners and the twelve points of the ellipse are worked out in window pixels and only then
// mapped to the picture, so that in a rotated view the figure is upright on the screen.

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "commands/command_ids.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "platform/gui/draw/canvas.h"
#include "tools/area_operation.h"
#include "tools/figure_helpers.h"
#include "tools/shape_pressure.h"

namespace paint {

namespace {

// One anchor with its handles, in the order of a segment: in, anchor, out.
struct node {
  Pos2d in, anchor, out;
};

// The four nodes of a figure in picture pixels, in the order of travel (the fifth item of the
// closed path is the first again).
struct figure_nodes {
  node n[4];
};

Pos2d pic_of(const c_ctools& t, double x, double y) { return t.view->ScreenToPic(x, y); }

// C0 = E, C1 = (E.x, S.y), C2 = S, C3 = (S.x, E.y); handles on the anchors.
figure_nodes rectangle_nodes(const c_ctools& t, const Pos2d& s, const Pos2d& e) {
  const Pos2d c[4] = {e, {e.x, s.y}, s, {s.x, e.y}};
  figure_nodes f;
  for (int i = 0; i < 4; ++i) {
    const Pos2d p = pic_of(t, c[i].x, c[i].y);
    f.n[i] = node{p, p, p};
  }
  return f;
}

// Four quarter arcs through top, left, bottom and right (anticlockwise on the screen), with the
// handle length (sqrt(2) - 1) 4/3 of the half axis.
figure_nodes ellipse_nodes(const c_ctools& t, const Pos2d& s, const Pos2d& e) {
  const double x0 = std::min(s.x, e.x), x1 = std::max(s.x, e.x);
  const double y0 = std::min(s.y, e.y), y1 = std::max(s.y, e.y);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double k = (std::sqrt(2.0) - 1) * 2 / 3;
  const double dx = k * (x1 - x0), dy = k * (y1 - y0);
  const double w[4][6] = {
      {cx + dx, y0, cx, y0, cx - dx, y0},  // top
      {x0, cy - dy, x0, cy, x0, cy + dy},  // left
      {cx - dx, y1, cx, y1, cx + dx, y1},  // bottom
      {x1, cy + dy, x1, cy, x1, cy - dy},  // right
  };
  figure_nodes f;
  for (int i = 0; i < 4; ++i)
    f.n[i] = node{pic_of(t, w[i][0], w[i][1]), pic_of(t, w[i][2], w[i][3]), pic_of(t, w[i][4], w[i][5])};
  return f;
}

std::unique_ptr<SubPath> closed_path(const figure_nodes& f) {
  auto sub = std::make_unique<SubPath>();
  for (int i = 0; i <= 4; ++i) {
    const node& n = f.n[i % 4];
    sub->AddItem(n.in, n.anchor, n.out, 1.0, 2.0);
  }
  return sub;
}

void stroke_with_brush(c_ctools& t, int tool, const figure_nodes& f) {
  BrushEngine* e = get_paint_engine();
  if (!e) return;
  const double pressure = shape_pressure();
  run_paint_pass(e, t.pic, t.view, tool, [&] {
    for (int i = 0; i < 4; ++i) {
      const node& a = f.n[i];
      const node& b = f.n[(i + 1) % 4];
      brush_engine_draw_bezier(e, a.anchor, a.out, b.in, b.anchor, pressure, pressure);
    }
  });
  e->UpdatePic();
}

// Shape sub-modes 1 to 4: odd ones select, even ones fill; the invert flag turns them into
// deselect and erase.
void shape_area(c_ctools& t, const figure_nodes& f) {
  const int mode = g_shape_mode;
  if (mode < 1 || mode > 4) return;
  std::unique_ptr<SubPath> sub = closed_path(f);
  c_fill_path_data fill(t.view);
  fill.add_sub_path(sub.get());
  const bool invert = g_tool_flag_b != 0;
  area_request r;
  r.antialias = g_shape_aa ? 1 : 0;
  r.texture = figure::texture_option(10604);
  if (mode % 2 == 0) {
    r.op = invert ? area_op::erase : area_op::fill;
  } else {
    r.op = invert ? area_op::deselect : area_op::select;
    r.replace = 0;
  }
  r.opacity = invert ? g_shape_erase_opacity : g_shape_opacity;
  r.path = sub.get();
  run_area_operation(fill, r);
}

// A new vector object of the current layer filled with the drawing colour at half opacity; it
// keeps no outline, so the point edit leaves it alone.
void vector_object(c_ctools& t, const figure_nodes& f) {
  Layer* layer = t.pic->GetCurrentLayer();
  if (!layer) return;
  std::unique_ptr<SubPath> sub = closed_path(f);
  c_fill_path_data fill(t.view);
  fill.add_sub_path(sub.get());
  auto object = std::make_unique<c_vec_object>(t.pic);
  fill.fill_tiles(object->grid.get(), static_cast<int>(get_draw_color()), 128, 1);
  layer->AttachObject(object.get());
  object.release();
}

enum class figure_kind { rectangle, ellipse };

void figure_down(c_ctools& t, int x, int y, figure_kind kind) {
  if (!t.pic || !t.view) return;
  t.pic->SetCurrentCommand(kind == figure_kind::rectangle ? cmd_brush_mode_rectangle : cmd_brush_mode_ellipse,
                           nullptr);
  t.snap_koma_guide(x, y);
  t.start_x = x;
  t.start_y = y;
  t.start_point = t.end_point = t.to_picture(x, y);
  t.guide_drawn = 0;
}

void hide_band(c_ctools& t, figure_kind kind) {
  if (kind == figure_kind::rectangle)
    t.hide_guide_rect();
  else
    t.hide_guide_ellipse();
}

void figure_drag(c_ctools& t, int x, int y, figure_kind kind) {
  if (!t.pic || !t.view) return;
  constrain_to_square(static_cast<int>(t.start_x), static_cast<int>(t.start_y), x, y);
  t.snap_koma_guide(x, y);
  hide_band(t, kind);
  t.end_point = t.to_picture(x, y);
  if (!t.canvas) return;
  const Pos2d a = t.view->PicToScreen(t.start_point.x, t.start_point.y);
  const Pos2d b = t.view->PicToScreen(t.end_point.x, t.end_point.y);
  const int l = static_cast<int>(a.x), tp = static_cast<int>(a.y), r = static_cast<int>(b.x),
            bt = static_cast<int>(b.y);
  if (kind == figure_kind::rectangle) {
    draw_rubber_band_rect(t.canvas, l, tp, r, bt);
  } else {
    {
      c_set_pen_mode mode(t.canvas, pmMergePenNot);
      t.canvas->Pen->SetColor(clBlack);
      t.canvas->Brush->SetStyle(bsClear);
      t.canvas->Ellipse(l, tp, r, bt);
    }
    t.canvas->Brush->SetStyle(bsSolid);
  }
  t.guide_drawn = 1;
}

void make_figure(c_ctools& t, int x, int y, figure_kind kind) {
  const Pos2d s = t.view->PicToScreen(t.start_point.x, t.start_point.y);
  const Pos2d e(x, y);
  const figure_nodes f = kind == figure_kind::rectangle ? rectangle_nodes(t, s, e) : ellipse_nodes(t, s, e);
  const int tool = figure::paint_tool(t);
  if (is_brush_tool(static_cast<unsigned short>(tool))) {
    stroke_with_brush(t, tool, f);
  } else if (tool == tool_id::shape) {
    shape_area(t, f);
  } else if (tool == tool_id::vector) {
    const int wanted = kind == figure_kind::rectangle ? vector_sub_mode::rectangle : vector_sub_mode::ellipse;
    if (g_vector_mode == wanted) vector_object(t, f);
  }
}

void figure_up(c_ctools& t, int x, int y, figure_kind kind) {
  if (!t.pic || !t.view) return;
  constrain_to_square(static_cast<int>(t.start_x), static_cast<int>(t.start_y), x, y);
  t.snap_koma_guide(x, y);
  hide_band(t, kind);
  const Pos2d released = t.to_picture(x, y);
  if (released.x != t.start_point.x && released.y != t.start_point.y) {
    // The command ends however the figure ends.
    try {
      make_figure(t, x, y, kind);
    } catch (...) {
      t.pic->SetCurrentCommand(0, nullptr);
      throw;
    }
  }
  t.pic->SetCurrentCommand(0, nullptr);
}

}  // namespace

void c_ctools::rect_down(int x, int y, int) { figure_down(*this, x, y, figure_kind::rectangle); }
void c_ctools::rect_drag(int x, int y, int) { figure_drag(*this, x, y, figure_kind::rectangle); }
void c_ctools::rect_up(int x, int y, int) { figure_up(*this, x, y, figure_kind::rectangle); }
void c_ctools::ellipse_down(int x, int y, int) { figure_down(*this, x, y, figure_kind::ellipse); }
void c_ctools::ellipse_drag(int x, int y, int) { figure_drag(*this, x, y, figure_kind::ellipse); }
void c_ctools::ellipse_up(int x, int y, int) { figure_up(*this, x, y, figure_kind::ellipse); }

}  // namespace paint
