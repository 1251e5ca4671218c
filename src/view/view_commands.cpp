// The view menu's commands on a canvas view, their enabled states, the angle steps and the
// vanishing-point slots.

#include "view/view_commands.h"

#include <cstdint>
#include <numbers>

#include "app/app.h"
#include "app/ui_mgr.h"
#include "commands/command_ids.h"
#include "document/app_services.h"
#include "document/brush_engine_ref.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_file.h"
#include "platform/clock.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/zoom_steps.h"

namespace paint {

namespace {

// Maps a command id to calls on a canvas view and, separately, tells whether that id is available.
// exec_view_command drops ids when there is no view; ExecViewCommand never consults the enabled
// switch, so a new command needs a case in both. Rotation steps go through two pure step
// functions, while vanishing-point ids become a slot number for the main settings, and loading a
// slot also updates the brush engine's ruler line. Settings, engine and application are fetched at
// each use and checked for null.
constexpr double pi = std::numbers::pi;

// Key messages older than this (milliseconds) no longer scroll: auto-repeated arrows that piled up
// behind a slow redraw would otherwise scroll on after the key is let go.
constexpr uint32_t stale_key_ms = 99;

// A missing configuration and a zero or negative setting all give 100, so the result is positive
// and the scroll cases set the direction by sign alone.
int scroll_step() {
  const c_config* config = get_config();
  return config && config->scroll_step > 0 ? config->scroll_step : 100;
}

// ExecViewCommand subtracts 0x8B60 or 0x8B70 from ids accepted here, so these inclusive bounds are
// what keeps the slots within 1 to 6.
bool is_vanishing_load(int id) { return id >= 0x8B61 && id <= 0x8B66; }
bool is_vanishing_save(int id) { return id >= 0x8B71 && id <= 0x8B76; }

// Saving and loading share this format; changing it would leave already stored points unread. Slot
// 2, point 1 and ".x" give "vp2_p1.x".
AnsiString slot_key(int slot, int point, const char* axis) {
  return AnsiString("vp") + AnsiString(std::to_string(slot).c_str()) + "_p" +
         AnsiString(std::to_string(point).c_str()) + axis;
}

// Dereferences the picture unchecked, so the caller must test it first. The halves are the same
// integer divisions the reset command passes to SetView: a width of 641 gives 320 in both.
bool reset_pending(const CanvasView& v) {
  const Pic* p = v.pic;
  return v.zoom != 1 || v.angle != 0 || v.center_x != p->width / 2 || v.center_y != p->height / 2;
}

}  // namespace

// Scans upward for the first multiple above a, so an angle already on a step moves a full step: 0
// and 100 both give 150. The range spans two turns and its ends look alike on screen, hence 3600
// is read as -3600 and gives -3450. The scan ends at 3450, so 3450 and 3500 fall through to -3600.
int next_angle_step(int a) {
  if (a == 3600) a = -3600;
  for (int s = -3600; s <= 3450; s += 150)
    if (a < s) return s;
  return -3600;
}

// Scans downward in the same way: 100 gives 0, 0 gives -150, and -3600 is read as 3600 and gives
// 3450. From -3450 down nothing smaller is left in the scan, so the result is 3600.
int prev_angle_step(int a) {
  if (a == -3600) a = 3600;
  for (int s = 3600; s >= -3450; s -= 150)
    if (s < a) return s;
  return 3600;
}

// The inequality holds for exactly one mirror; two together amount to a half turn, which keeps the
// sense of rotation. Unmirrored, clockwise lowers the stored angle, so 3500 becomes 3450; with one
// mirror it becomes -3600.
void rotate_view_step_cw(c_pic_view* view) {
  if (!view) return;
  const bool one_mirror = (view->h_mirror != 0) != (view->v_mirror != 0);
  const int a = view->GetAngleTenths();
  view->SetAngleTenths(one_mirror ? next_angle_step(a) : prev_angle_step(a));
}

// Must stay the opposite choice to rotate_view_step_cw under every mirror state, or both commands
// would turn the same way.
void rotate_view_step_ccw(c_pic_view* view) {
  if (!view) return;
  const bool one_mirror = (view->h_mirror != 0) != (view->v_mirror != 0);
  const int a = view->GetAngleTenths();
  view->SetAngleTenths(one_mirror ? prev_angle_step(a) : next_angle_step(a));
}

void set_engine_ruler_line(const Pos2d& p1, const Pos2d& p2) {
  CBrushEngine* engine = get_brush_engine();
  if (!engine) return;
  engine->ruler_x1 = p1.x;
  engine->ruler_y1 = p1.y;
  engine->ruler_x2 = p2.x;
  engine->ruler_y2 = p2.y;
}

// Without a view or settings nothing is written. The engine's line is not touched, unlike on
// loading.
void save_vanishing_points(CanvasView* view, int slot) {
  c_config_file* cfg = get_main_config();
  if (!view || !cfg) return;
  cfg->set_double(slot_key(slot, 1, ".x"), view->ruler_a.x);
  cfg->set_double(slot_key(slot, 1, ".y"), view->ruler_a.y);
  cfg->set_double(slot_key(slot, 2, ".x"), view->ruler_b.x);
  cfg->set_double(slot_key(slot, 2, ".y"), view->ruler_b.y);
}

void load_vanishing_points(CanvasView* view, int slot) {
  if (!view) return;
  const c_config_file* cfg = get_main_config();
  // Without settings each coordinate reads as 0.0, so loading still overwrites both points instead
  // of leaving them alone.
  auto read = [&](int point, const char* axis) { return cfg ? cfg->get_double(slot_key(slot, point, axis), 0.0) : 0.0; };
  view->ruler_a = Pos2d(read(1, ".x"), read(1, ".y"));
  view->ruler_b = Pos2d(read(2, ".x"), read(2, ".y"));
  set_engine_ruler_line(view->ruler_a, view->ruler_b);
}

bool is_active_view_left_down() {
  // The cast gives null for no current view and for a view of another class; both count as button
  // up.
  auto* view = dynamic_cast<CanvasView*>(get_current_pic_view());
  return view && view->left_down;
}

void exec_view_command(CanvasView* view, int id) {
  if (view) view->ExecViewCommand(id);
}

bool is_view_command_enabled(CanvasView* v, int id) {
  // Comes before the null check so that the slots stay enabled without a view.
  if (is_vanishing_load(id) || is_vanishing_save(id)) return true;
  if (!v) return false;
  const bool has_pic = v->pic != nullptr;
  switch (id) {
    case cmd_view_new:
    case cmd_view_new_mirrored:
      return true;
    case cmd_view_new_tab:
      return is_tab_bar_visible(current_main_form());
    case cmd_view_reset:
      // The order matters: has_pic must be tested before reset_pending reads the picture's size.
      return has_pic && reset_pending(*v);
    case cmd_view_zoom_in:
    case cmd_view_zoom_in_at_cursor:
      // Strict, so the command goes off as soon as the zoom reaches the largest step.
      return largest_zoom_step() > v->zoom;
    case cmd_view_zoom_out:
    case cmd_view_zoom_out_at_cursor:
      return smallest_zoom_step() < v->zoom;
    case cmd_view_actual_size:
      return v->zoom != 1;
    case cmd_view_fit:
      return !v->IsFitWhole();
    case cmd_view_fit_unrotated:
      return !v->IsFitWholeRot0();
    case cmd_view_reset_rotation:
      return v->angle != 0;
    case cmd_view_next: {
      const c_paint_app* app = get_app();
      return app && app->views.size() > 1;
    }
    case cmd_view_ruler:
      return has_pic;
    case cmd_view_ruler_axis:
      return has_pic && v->pic->ruler_shown;
    case cmd_view_mirror:
    case cmd_view_mirror_vertical:
    case cmd_view_antialias:
    case cmd_view_high_quality_a:
    case cmd_view_high_quality_b:
    case cmd_view_mirror_at_cursor:
    case cmd_view_mirror_vertical_at_cursor:
    case cmd_view_scroll_left:
    case cmd_view_scroll_right:
    case cmd_view_scroll_up:
    case cmd_view_scroll_down:
    case cmd_view_rotate_step_cw:
    case cmd_view_rotate_step_ccw:
    case cmd_view_rotate_cw:
    case cmd_view_rotate_ccw:
    case cmd_view_rotate_cw_large:
    case cmd_view_rotate_ccw_large:
    case cmd_view_rotate_cw_at_cursor:
    case cmd_view_rotate_ccw_at_cursor:
    case cmd_view_rotate_cw_large_at_cursor:
    case cmd_view_rotate_ccw_large_at_cursor:
    case cmd_view_rotate_180_at_cursor:
      return true;
    case cmd_view_rotation_symmetry_centre:
    case cmd_view_mirror_symmetry_axis:
    case cmd_view_rotation_centre_at_cursor:
    case cmd_view_mirror_axis_at_cursor:
      return has_pic;
    default:
      return false;
  }
}

void CanvasView::ExecViewCommand(int id) {
  // Computed for every command, but only the four scroll cases look at it.
  const bool stale = timeGetTime() - GetMessageTime() > stale_key_ms;
  const Pos2d cursor = CursorClientPos();
  const int step = scroll_step();
  switch (id) {
    case cmd_view_new:
    case cmd_view_new_mirrored: {
      Pic* shown = pic;
      if (!shown) return;
      // The form is made before the picture is shown, and only then is the active view taken as
      // the fresh one. The comparison with this below keeps the view from being linked to itself
      // if it is still the active one.
      new_main_form();
      c_paint_app* app = get_app();
      if (!app) return;
      app->show_picture(shown);
      if (id == cmd_view_new_mirrored) {
        c_view* fresh = get_active_view();
        if (fresh && fresh->canvas_view() && fresh->canvas_view() != this) LinkMirrorView(this, fresh->canvas_view());
      }
      return;
    }
    case cmd_view_new_tab:
      if (c_paint_app* app = get_app(); app && pic) app->show_picture(pic);
      return;
    case cmd_view_reset:
      if (!pic) return;
      // Mirrors are cleared before SetView, and the repaint and the change notice come last, so
      // both see the complete reset state.
      h_mirror = v_mirror = 0;
      SetView(pic->width / 2, pic->height / 2, 1.0, 0);
      InvalidateAll();
      Paint();
      ViewChanged();
      return;
    case cmd_view_zoom_in: ZoomIn(); return;
    case cmd_view_zoom_out: ZoomOut(); return;
    case cmd_view_actual_size: SetZoom(1.0); return;
    case cmd_view_fit: FitWhole(); return;
    case cmd_view_fit_unrotated: FitWholeRot0(); return;
    case cmd_view_reset_rotation: SetAngle(0, true); return;
    case cmd_view_zoom_in_at_cursor: ZoomInAt(cursor.x, cursor.y); return;
    case cmd_view_zoom_out_at_cursor: ZoomOutAt(cursor.x, cursor.y); return;
    case cmd_view_mirror: SetHMirror(!h_mirror); return;
    case cmd_view_mirror_vertical: SetVMirror(!v_mirror); return;
    case cmd_view_antialias: SetAntialias(!antialias); return;
    case cmd_view_next: next_tab(); return;
    case cmd_view_ruler:
      if (pic) pic->ToggleRuler();
      return;
    case cmd_view_ruler_axis: ChangeRulerAxis(); return;
    case cmd_view_high_quality_a: SetHighQuality(!high_quality); return;
    case cmd_view_high_quality_b: SetHighQuality2(!high_quality2); return;
    case cmd_view_mirror_at_cursor: SetHMirrorAt(!h_mirror, cursor.x, cursor.y); return;
    case cmd_view_mirror_vertical_at_cursor: SetVMirrorAt(!v_mirror, cursor.x, cursor.y); return;
    case cmd_view_scroll_left:
      if (!stale) ScrollBy(step, 0);
      return;
    case cmd_view_scroll_right:
      if (!stale) ScrollBy(-step, 0);
      return;
    case cmd_view_scroll_up:
      if (!stale) ScrollBy(0, step);
      return;
    case cmd_view_scroll_down:
      if (!stale) ScrollBy(0, -step);
      return;
    case cmd_view_rotate_step_cw: rotate_view_step_cw(this); return;
    case cmd_view_rotate_step_ccw: rotate_view_step_ccw(this); return;
    // Amounts are in radians: pi / 16 is 11.25 degrees and pi / 4 is 45. Unlike the step commands,
    // these turn by a fixed amount and do not snap to a multiple.
    case cmd_view_rotate_cw: RotateBy(pi / 16); return;
    case cmd_view_rotate_ccw: RotateBy(-pi / 16); return;
    case cmd_view_rotate_cw_large: RotateBy(pi / 4); return;
    case cmd_view_rotate_ccw_large: RotateBy(-pi / 4); return;
    case cmd_view_rotate_cw_at_cursor: RotateAround(pi / 16, cursor.x, cursor.y); return;
    case cmd_view_rotate_ccw_at_cursor: RotateAround(-pi / 16, cursor.x, cursor.y); return;
    case cmd_view_rotate_cw_large_at_cursor: RotateAround(pi / 4, cursor.x, cursor.y); return;
    case cmd_view_rotate_ccw_large_at_cursor: RotateAround(-pi / 4, cursor.x, cursor.y); return;
    case cmd_view_rotate_180_at_cursor: RotateAround(pi, cursor.x, cursor.y); return;
    case cmd_view_rotation_symmetry_centre:
      if (pic) ui_mode = &rot_center_mode;
      return;
    case cmd_view_mirror_symmetry_axis:
      if (pic) ui_mode = &mirror_mode;
      return;
    case cmd_view_rotation_centre_at_cursor:
      if (pic) rot_symmetry_center = ScreenToPic(cursor.x, cursor.y);
      return;
    case cmd_view_mirror_axis_at_cursor:
      if (!pic) return;
      // Sets the axis only; ui_mode stays as it is, so the mirror mode is not entered here.
      mirror_mode.axis = ScreenToPic(cursor.x, cursor.y);
      // Minus the view angle: the axis stands vertical on screen.
      mirror_mode.angle = -angle;
      return;
    default:
      // The slot is the distance from the id just below the range: 0x8B62 loads slot 2 and 0x8B72
      // saves it. Other unknown ids do nothing.
      if (is_vanishing_load(id))
        load_vanishing_points(this, id - 0x8B60);
      else if (is_vanishing_save(id))
        save_vanishing_points(this, id - 0x8B70);
      return;
  }
}

}  // namespace paint
