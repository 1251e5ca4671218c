#pragma once
// The view menu's commands (0x8B01..0x8B76) run on a canvas view: zoom, rotation, mirrors,
// scrolling, display quality, further views, the ruler, the symmetry modes and the six
// vanishing-point slots of the main settings file. The dispatch's view block reaches them through
// the application's command services, which pass the active canvas view (or null).

#include "foundation/geometry.h"

namespace paint {

class CanvasView;
class c_pic_view;

// Runs the command on the view; nothing without one.
void exec_view_command(CanvasView* view, int id);
// The menu and shortcut state of a view command; the view may be null (then only the
// vanishing-point slots are enabled).
bool is_view_command_enabled(CanvasView* view, int id);
// The left-button byte of the active canvas view: while it is set, other command groups count as
// disabled. False without a view.
bool is_active_view_left_down();

// Angle steps of 150 tenths (15 degrees) in -3600..3600. next: the smallest step above a (3600
// counts as -3600), -3600 past the last; prev: the largest step below a (-3600 counts as 3600),
// 3600 past the first.
int next_angle_step(int tenths);
int prev_angle_step(int tenths);
// The shown picture turns to the next 15-degree multiple clockwise or counter-clockwise on screen,
// with one mirror flipping the stored sense.
void rotate_view_step_cw(c_pic_view* view);
void rotate_view_step_ccw(c_pic_view* view);

// Vanishing-point slots 1..6: the view's two ruler points under "vp<n>_p1" and "vp<n>_p2" (".x"
// and ".y" keys); a missing key reads as 0.0. Loading also gives the engine the line; the ruler
// kind, the ruler path and the picture stay as they are.
void save_vanishing_points(CanvasView* view, int slot);
void load_vanishing_points(CanvasView* view, int slot);

// The brush engine's straight ruler line (its kind stays); nothing without an engine.
void set_engine_ruler_line(const Pos2d& p1, const Pos2d& p2);

}  // namespace paint
