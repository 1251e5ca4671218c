#pragma once
// Views of a picture inside panel controls. c_sub_view is a plain view that a panel control
// owns and may tie to a document window's canvas view (followed_view, not owned: the application
// detaches every sub view from a view before that view goes). c_layer_view is the layer-view
// panel's sub view: it renders the current layer only (the work surface, paper_mode), follows the
// followed view's centre and angle at a zoom scaled by the ratio of the two client areas, and
// mirrors itself by the layer view's mirror switch (setting 30581).
//
// Also here: the active-view accessors the brush engine's symmetric drawing reads, and two tiny
// helpers on doubles.

#include "foundation/geometry.h"
#include "view/pic_view.h"

namespace paint {

class Layer;
struct paint_view_state;

class c_sub_view : public c_pic_view {
 public:
  c_sub_view(TControl* control, TCanvas* canvas, Pic* pic);
  ~c_sub_view() override;

  // Hooks of the panel control and the application; nothing here.
  // The followed view changed zoom, angle or centre.
  virtual void on_followed_view_changed() {}
  // Attaching to another view of the same picture: start, attach, end; a new picture: attach.
  virtual void on_attach_start() {}
  virtual void on_attach_end() {}
  virtual void on_attach() {}

  c_pic_view* followed_view = nullptr;  // not owned
};

class c_layer_view : public c_sub_view {
 public:
  c_layer_view(TControl* control, TCanvas* canvas, Pic* pic);
  ~c_layer_view() override;

  // The layer, mirror and following checks, then the incremental redraw.
  void idle(int& budget_ms, bool& done);
  void Idle(int& budget_ms, bool& done) override { idle(budget_ms, done); }

  const Layer* seen_layer = nullptr;  // compared by identity only
  double seen_zoom = 0, seen_angle = 0, seen_cx = 0, seen_cy = 0;
};

// The active canvas view's rotational-symmetry centre, mirror axis point and mirror axis angle;
// zeros without an active view.
Pos2d get_rot_symmetry_center();
Pos2d get_mirror_axis_point();
double get_mirror_axis_angle();

// What painting reads of the active canvas view (the application's answer to the brush engine's
// get_paint_view_state): its angle, horizontal mirror and zoom, and the symmetry centre and mirror
// axis of the three accessors above. Without an active view: no turn, no mirror, zoom 1, zeros.
paint_view_state active_paint_view_state();

// a when a > b, else b; b when a >= b, else a.
inline double dmax(double a, double b) { return a > b ? a : b; }
inline double dmin(double a, double b) { return a >= b ? b : a; }

}  // namespace paint
