// Trace Bezier: anchors placed by clicks and handles pulled by drags, each segment's start handle
// fitted to the dark lines of the picture (or the reference layer's paint), the fitted copy shown
// as the picture's tool sub-path. Enter cuts the fitted curve finely, gives every point a pressure
// from the picture under it and commits it through the pending curve.
//
// The tool owner keeps the user's own anchors (the trace path) and every point placed so far (the
// trace snap points, for the life of the view), so that a press near an earlier point lands on it.

#include <memory>

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/command_ids.h"
#include "document/path.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "tools/ctools.h"
#include "vector/sub_path_geometry.h"
#include "vector/trace_fit.h"
#include "view/canvas_view.h"

namespace paint {

namespace {

constexpr int cmd_bezier = cmd_brush_mode_bezier;
constexpr int key_enter = 13;
// A press this many client pixels from an earlier point lands on it.
constexpr double trace_snap_distance = 5;

// Index of the snap point nearest to p, -1 without any; the first of equally near ones.
int nearest_trace_point(const c_ctools& t, const Pos2d& p, double& d) {
  int best = -1;
  d = 0;
  for (int i = 0; i < t.trace_snap_points.size(); ++i) {
    const Pos2d* q = t.trace_snap_points[i];
    const double di = distance(p.x, p.y, q->x, q->y);
    if (best < 0 || di < d) {
      best = i;
      d = di;
    }
  }
  return best;
}

// The fitted copy of the trace path becomes the picture's tool sub-path (the old one hidden and
// dropped, the new one shown).
void show_fitted(c_ctools& t) {
  trace_image image(t.pic);
  t.pic->SetToolSubPath(fit_path_to_image(image, *t.trace_path).release());
}

}  // namespace

void c_ctools::trace_bezier_down(int x, int y, int /*extra*/) {
  if (!pic || !view) return;
  if (match_modifier_keys("ctrl")) {
    trace_bezier_key_down(key_enter);
    return;
  }
  pic->SetCurrentCommand(cmd_bezier, &curve_command);
  if (!trace_path) trace_path = new SubPath;
  Pos2d p = to_picture(x, y);
  double d = 0;
  const int k = nearest_trace_point(*this, p, d);
  if (k >= 0 && d < view->ToPicLength(trace_snap_distance)) {
    p = *trace_snap_points[k];
  } else {
    auto point = std::make_unique<Pos2d>(p);
    trace_snap_points.push_back(point.get());
    point.release();
  }
  trace_path->AddItem(p, p, p, 1.0, 2.0);
  show_fitted(*this);
}

void c_ctools::trace_bezier_drag(int x, int y, int /*extra*/) {
  if (!pic || !view || !trace_path || trace_path->items.empty()) return;
  c_path_item* item = trace_path->items.back();
  const Pos2d p = to_picture(x, y);
  item->out_handle = p;
  item->in_handle = Pos2d(2 * item->anchor.x - p.x, 2 * item->anchor.y - p.y);
  show_fitted(*this);
  view->ClearOutlinePath();
  if (pic->tool_sub_path) view->AddOutlinePath(pic->tool_sub_path->Clone());
  view->RefreshOverlay();
}

void c_ctools::trace_bezier_key_down(int key) {
  if (key != key_enter || !pic || !trace_path) return;
  // The user's anchors go whatever the commit does.
  std::unique_ptr<SubPath> anchors(trace_path);
  trace_path = nullptr;
  trace_image image(pic);
  std::unique_ptr<SubPath> fitted = fit_path_to_image(image, *anchors);
  std::unique_ptr<SubPath> fine(Subdivide(*fitted, 4));
  c_brush* brush = get_cur_brush();
  set_trace_pressures(image, *fine, brush ? brush->size : 0, g_shape_pressure);
  pic->SetToolSubPath(fine.release());
  fitted.reset();
  curve_command.commit();
}

}  // namespace paint
