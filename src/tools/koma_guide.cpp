// The comic-panel guide tool and the guides' snapping.

#include "tools/koma_guide.h"

#include <memory>

#include "platform/gui/draw/canvas.h"
#include "tools/ctools.h"
#include "vector/path_shapes.h"
#include "view/canvas_view.h"

namespace paint {

namespace {

constexpr double guide_width = 3.0;

// Appends the line to the data and to the view's guide overlay.
void add_guide(CanvasView* view, c_koma_guide_data* guides, const Pos2d& start, const Pos2d& end) {
  // The pointer stays owned here until the list has taken it, so a throwing push_back leaks
  // nothing. Without guide data the line is freed on return and only the overlay shows it.
  auto line = std::make_unique<ck_line>(start, end);
  view->AddKomaGuidePath(new_line_sub_path(start, end, guide_width));
  view->RefreshOverlay();
  if (!guides) return;
  guides->lines.push_back(line.get());
  line.release();
  // A new line can cross every earlier one, so the crossings are rebuilt from the whole list.
  guides->recompute_crossings();
}

}  // namespace

c_koma_guide_data::~c_koma_guide_data() { clear(); }

// Emptying both lists after the deletes lets the destructor or a second call run over them again
// without deleting twice.
void c_koma_guide_data::clear() {
  for (ck_line* l : lines) delete l;
  lines.clear();
  for (Pos2d* c : crossings) delete c;
  crossings.clear();
}

void c_koma_guide_data::recompute_crossings() { koma_recompute_crossings(lines, crossings); }

void c_koma_guide_data::snap(int& x, int& y) {
  if (!owner || !owner->view || crossings.empty()) return;
  const CanvasView* view = owner->view;
  // Crossings are picture points, converted at each call, so the view's current position and zoom
  // count.
  snap_to_crossing(crossings, [view](const Pos2d& p) { return view->PicToScreen(p.x, p.y); }, x, y);
}

c_koma_guide_data* new_koma_guide_data(c_ctools* owner) { return new c_koma_guide_data(owner); }
void delete_koma_guide_data(c_koma_guide_data* guides) { delete guides; }

void c_ctools::snap_koma_guide(int& x, int& y) {
  if (guides) guides->snap(x, y);
}

void c_ctools::koma_guide_down(int x, int y, int /*extra*/) {
  if (!view) return;
  // Stays set for the whole drag; koma_guide_up resets it.
  view->edge_anim_suspended = 1;
  start_x = x;
  start_y = y;
  start_point = end_point = to_picture(x, y);
}

void c_ctools::koma_guide_drag(int x, int y, int /*extra*/) {
  if (!view) return;
  double ex = x, ey = y;
  snap_to_45_degrees(start_x, start_y, ex, ey);
  // The old line is hidden before end_point changes, and the new one shown after.
  hide_guide_line();
  end_point = to_picture(ex, ey);
  show_guide_line();
}

void c_ctools::koma_guide_up(int x, int y, int /*extra*/) {
  if (!view) return;
  double ex = x, ey = y;
  snap_to_45_degrees(start_x, start_y, ex, ey);
  hide_guide_line();
  end_point = to_picture(ex, ey);
  // A click without movement leaves equal ends and adds no guide.
  if (start_point.x != end_point.x || start_point.y != end_point.y) add_guide(view, guides, start_point, end_point);
  view->edge_anim_suspended = 0;
}

void clear_koma_guides(c_ctools* tools) {
  if (!tools) return;
  // The data is cleared even when there is no view.
  if (tools->guides) tools->guides->clear();
  if (!tools->view) return;
  tools->view->ClearKomaGuidePath();
  tools->view->RefreshOverlay();
}

void add_koma_guide(CanvasView* view, const Pos2d& start, const Pos2d& end) {
  if (!view) return;
  add_guide(view, view->tools ? view->tools->guides : nullptr, start, end);
}

}  // namespace paint
