/*
 * Keeps a panel's view in step with the document and gives painting the state of the active view.
 * An idle pass compares the current layer, the mirror setting and the followed view with what was
 * last seen, applies the differences, and only then runs the base class's idle, so the same pass
 * can start repainting what they invalidated. The accessors ask get_current_pic_view anew on each
 * call; a null answer or a view of an unsuitable class gives zeros.
 */
#include "view/sub_view.h"

#include <cmath>

#include "brush/engine/engine_services.h"
#include "document/app_services.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "view/canvas_view.h"

namespace paint {

c_sub_view::c_sub_view(TControl* control, TCanvas* canvas, Pic* pic) : c_pic_view(control, canvas, pic) {}

c_sub_view::~c_sub_view() = default;

c_layer_view::c_layer_view(TControl* control, TCanvas* canvas, Pic* pic) : c_sub_view(control, canvas, pic) {
  paper_mode = 1;
}

c_layer_view::~c_layer_view() = default;

void c_layer_view::idle(int& budget_ms, bool& done) {
  const Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (layer != seen_layer) {
    InvalidateAll();
    seen_layer = layer;
  }
  if ((h_mirror != 0) != g_setting_30581) SetHMirror(g_setting_30581);
  c_pic_view* f = followed_view;
  // Both areas must be positive: theirs is a divisor below, and an own area of 0 would give a zoom
  // of 0.
  if (f && client_width > 0 && client_height > 0 && f->client_width > 0 && f->client_height > 0 &&
      (f->zoom != seen_zoom || f->angle != seen_angle || f->center_x != seen_cx || f->center_y != seen_cy)) {
    const double own = static_cast<double>(client_width) * client_height;
    const double theirs = static_cast<double>(f->client_width) * f->client_height;
    // Zoom scales lengths, so the area ratio goes under a root: 200 x 150 beside 800 x 600 gives
    // sqrt(1 / 16), a quarter of the followed zoom.
    const double z = f->zoom * std::sqrt(own / theirs);
    SetView(f->center_x, f->center_y, z, f->angle);
    // The computed zoom is kept, so the test stays true while the areas differ and the view is
    // applied again on every pass; SetView does nothing when nothing changed.
    seen_zoom = z;
    seen_angle = f->angle;
    seen_cx = f->center_x;
    seen_cy = f->center_y;
  }
  c_pic_view::Idle(budget_ms, done);
}

Pos2d get_rot_symmetry_center() {
  auto* view = dynamic_cast<c_pic_view*>(get_current_pic_view());
  return view ? view->rot_symmetry_center : Pos2d(0, 0);
}

Pos2d get_mirror_axis_point() {
  auto* view = dynamic_cast<CanvasView*>(get_current_pic_view());
  return view ? view->mirror_mode.axis : Pos2d(0, 0);
}

double get_mirror_axis_angle() {
  auto* view = dynamic_cast<CanvasView*>(get_current_pic_view());
  return view ? view->mirror_mode.angle : 0.0;
}

paint_view_state active_paint_view_state() {
  paint_view_state s;
  if (const auto* view = dynamic_cast<const c_pic_view*>(get_current_pic_view())) {
    // Without a view these three fields keep the defaults of the struct.
    s.angle = view->angle;
    s.h_mirror = view->h_mirror != 0;
    s.zoom = view->zoom;
  }
  s.symmetry_centre = get_rot_symmetry_center();
  s.mirror_point = get_mirror_axis_point();
  s.mirror_angle = get_mirror_axis_angle();
  return s;
}

}  // namespace paint
