#pragma once
// The tool owner of a canvas view: the per-view state of every canvas tool, the ten small tool
// adapters the view makes current at a press, the pending-curve command, the curve fitter of the
// vector freehand tool and the view's comic-panel guides, with the handlers of the tools. Which
// handler or adapter a press, drag, release, hover or key reaches for a tool id and sub-mode is
// the tool routes' table (tool_routes.h); a handler not built yet is not declared here, its route
// only names it. The handlers live in the tool sources, one file per tool family.
//
// Coordinates given to handlers are client pixels of the view; `extra` is passed through from the
// pointer event (the pressure of the last point at a freehand release, else 0). Key handlers get
// Windows virtual-key codes. Everything runs on the main thread.
//
// Ownership: the owner lives as long as its view and owns the trace path and snapshots, the
// airbrush timer, the guides, the curve fitter and the adapters; the picture and the view are
// not owned. The working path of the multi-click tools is the picture's, not the owner's.

#include <cstdint>

#include "document/cmd_scope.h"
#include "foundation/geometry.h"
#include "foundation/ptrvector.h"
#include "platform/gui/draw/graphics.h"

class TCanvas;

namespace paint {

class CanvasView;
class Pic;
class SubPath;
class c_pen_points;
struct c_pen_point;
class c_conv_vec;
class c_koma_guide_data;
class c_airbrush_timer;
class c_ctools;

// Listener base of a picture's current command: told when the next command starts.
class c_command : public c_cmd_scope {
 public:
  ~c_command() override = default;
  virtual void on_command_change(int /*new_id*/) {}
  void OnNextCommand(int id, c_cmd_scope* /*next*/) override { on_command_change(id); }
};

// The pending curve, polyline or Bezier of the multi-click tools; committed when another command
// starts, by Enter or by a Ctrl-click. Only a multi-click press (cmd_brush_mode_polyline,
// cmd_brush_mode_curve and cmd_brush_mode_bezier with a pending curve of its own as the next
// scope) continues the path; the same ids from the command dispatcher come without a scope, and
// a sub-mode change ends the path.
//
// The scope registered with the picture always belongs to a live tool owner showing that
// picture: an owner that goes away or turns to another picture first hands the path to another
// canvas view of the picture, or else ends it (release).
class c_curve_command : public c_command {
 public:
  c_curve_command() = default;
  ~c_curve_command() override = default;
  void OnNextCommand(int id, c_cmd_scope* next) override;
  void on_command_change(int new_id) override;
  // Paints, fills, selects or hands to the ruler the picture's tool sub-path, then drops it.
  void commit();
  // The picture's pending path leaves this command: another canvas view of the picture takes it
  // over when there is one; otherwise it is committed (commit_when_alone) or dropped undrawn.
  // Nothing when the picture's scope is not this command.
  void release(bool commit_when_alone);

  CanvasView* view = nullptr;
  Pic* pic = nullptr;
  unsigned char ruler = 0;  // the pending path is a curve-ruler edit
  c_ctools* owner = nullptr;
};

// Adapter base: made current by the view at a press, it receives the press, the drags, the
// release and the hovers until the next press. The base does nothing.
class c_ctool {
 public:
  c_ctool() = default;
  virtual ~c_ctool() = default;
  c_ctool(const c_ctool&) = delete;
  c_ctool& operator=(const c_ctool&) = delete;
  virtual void down(int /*x*/, int /*y*/, int /*extra*/) {}
  virtual void drag(int /*x*/, int /*y*/, int /*extra*/) {}
  virtual void up(int /*x*/, int /*y*/, int /*extra*/) {}
  virtual void hover(int /*x*/, int /*y*/) {}

  TCanvas* canvas = nullptr;
  CanvasView* view = nullptr;
  c_ctools* owner = nullptr;
};

class c_freehand_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void up(int x, int y, int extra) override;
};
class c_curve_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void up(int x, int y, int extra) override;
};
class c_vec_curve_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int, int, int) override {}
  void up(int, int, int) override {}
};
class c_vec_freehand_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void up(int x, int y, int extra) override;
};
class c_circle_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  // Clears the current adapter first.
  void up(int x, int y, int extra) override;
};
class c_rect_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  // Clears the current adapter first.
  void up(int x, int y, int extra) override;
};
class c_rect2_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void up(int, int, int) override {}
  void hover(int x, int y) override;
};
class c_poly_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void up(int x, int y, int extra) override;
};
class c_vec_brush_move : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  void up(int x, int y, int extra) override;
  int mode = 0;  // 0 made current with Shift, 1 with Ctrl
};
class c_vec_trace_tool : public c_ctool {
 public:
  void down(int x, int y, int extra) override;
  void drag(int x, int y, int extra) override;
  // Clears trace pressed.
  void up(int x, int y, int extra) override;
};

class c_ctools {
 public:
  // State of the shape trace tool; a snapshot per traced press is kept in the trace history.
  class vec_trace_data {
   public:
    vec_trace_data() = default;
    virtual ~vec_trace_data();  // deletes the sub-path
    vec_trace_data(const vec_trace_data&) = delete;
    vec_trace_data& operator=(const vec_trace_data&) = delete;
    c_pen_points* stroke = nullptr;       // followed stroke, not owned
    c_pen_point* last_point = nullptr;    // last point reached on it
    c_pen_points* last_stroke = nullptr;  // the stroke of the last follow
    int first_index = 0, last_index = 0;  // point range of the last follow
    Pos2d last_pos;                       // last picture point
    SubPath* path = nullptr;              // snapshot of the working sub-path, owned
  };

  explicit c_ctools(CanvasView* view);
  // Releases the picture's pending path first (dropped when no other view takes it).
  virtual ~c_ctools();
  c_ctools(const c_ctools&) = delete;
  c_ctools& operator=(const c_ctools&) = delete;

  // Makes the adapter current and gives it this owner's canvas, view and itself.
  void activate(c_ctool* tool);
  // The view shows another picture: the old one's pending path is released (committed when no
  // other view takes it), and the state that points into the old picture goes.
  void set_pic(Pic* shown);
  // The trace-Bezier anchors end with the pending path they were placed for.
  void forget_trace_anchors();
  Pos2d to_picture(double x, double y) const;

  // Rubber bands: drawn again in MergePenNot they vanish; each clears guide drawn.
  void hide_guide_rect();
  void hide_guide_line();
  // Draws the line from the start point to the end point in MergePenNot and sets guide drawn.
  void show_guide_line();
  void hide_guide_ellipse();

  // Brush-type tools: freehand, line, polyline, curve, Bezier, rect2 and the curve ruler.
  void freehand_down(int x, int y, int extra = 0);
  void freehand_drag(int x, int y, int extra = 0);
  void freehand_up(int x, int y, int extra = 0);
  void line_down(int x, int y, int extra = 0);
  void line_drag(int x, int y, int extra = 0);
  void line_up(int x, int y, int extra = 0);
  void polyline_down(int x, int y, int extra = 0);
  void polyline_drag(int x, int y, int extra = 0);
  void polyline_up(int x, int y, int extra = 0);
  void polyline_hover(int x, int y);
  void polyline_key_down(int key);
  void curve_down(int x, int y, int extra = 0);
  void curve_drag(int x, int y, int extra = 0);
  void curve_up(int x, int y, int extra = 0);
  void curve_hover(int x, int y);
  void curve_key_down(int key);
  void bezier_down(int x, int y, int extra = 0);
  void bezier_drag(int x, int y, int extra = 0);
  void bezier_up(int x, int y, int extra = 0);
  void rect2_down(int x, int y, int extra = 0);
  void rect2_hover(int x, int y);
  void curve_ruler_down(int x, int y, int extra = 0);
  void curve_ruler_drag(int x, int y, int extra = 0);
  void curve_ruler_up(int x, int y, int extra = 0);
  void curve_ruler_hover(int x, int y);
  void curve_ruler_key_up(int key);
  // Segment s between items s and s+1 of the tool sub-path; hidden first when asked.
  void update_segment_handles(int s, bool hide);
  void preview_last_segment(int x, int y);
  void preview_ruler_segment(int x, int y);
  void trace_bezier_down(int x, int y, int extra = 0);
  void trace_bezier_drag(int x, int y, int extra = 0);
  void trace_bezier_key_down(int key);

  // Vector tools and pen-stroke records.
  void vec_curve_down(int x, int y, int extra = 0);
  void vec_freehand_down(int x, int y, int extra = 0);
  void vec_freehand_drag(int x, int y, int extra = 0);
  void vec_freehand_up(int x, int y, int extra = 0);
  void move_stroke_down(int x, int y, int extra = 0);
  void move_stroke_drag(int x, int y, int extra = 0);
  void move_stroke_up(int x, int y, int extra = 0);
  void vec_brush_move_key_up(int key);
  // Inserts a point into the current vector object's outline at full opacity; the point edit does
  // the same at half opacity, or with no current object picks the topmost one under the point.
  void vec_insert_point(int x, int y, int extra = 0);
  void vec_point_edit_down(int x, int y, int extra = 0);
  // Hands the queued tablet packets with pressure to the curve fitter.
  void vec_freehand_feed_packets();
  // Reshapes the moved copy toward each queued packet with pressure.
  void move_stroke_feed_packets();
  // Pulls the moved copy toward the target (picture point) at the pen pressure.
  void move_stroke_points(const Pos2d& target, int pressure);
  // Temporary tool 1002: deletes the current layer's stroke nearest to the point as one step.
  void delete_stroke_down(int x, int y, int extra = 0);

  // Shapes, polygon and trace.
  void ellipse_down(int x, int y, int extra = 0);
  void ellipse_drag(int x, int y, int extra = 0);
  void ellipse_up(int x, int y, int extra = 0);
  void rect_down(int x, int y, int extra = 0);
  void rect_drag(int x, int y, int extra = 0);
  void rect_up(int x, int y, int extra = 0);
  void poly_down(int x, int y, int extra = 0);
  void poly_drag(int x, int y, int extra = 0);
  void poly_up(int x, int y, int extra = 0);
  void poly_key_down(int key);
  void trace_down(int x, int y, int extra = 0);
  void trace_drag(int x, int y, int extra = 0);
  void vec_trace_key_down(int key);
  // Appends the stroke's points from one to the other (both of its first list, either way round)
  // to the path at full pressure; nothing when either is not the stroke's.
  void follow_stroke(SubPath* path, c_pen_points* stroke, c_pen_point* from, c_pen_point* to);
  // The trace history keeps this many snapshots, the newest.
  static constexpr int trace_history_limit = 256;
  // Pushes a snapshot of the trace state and the tool sub-path, dropping the oldest beyond the limit.
  void push_trace_snapshot();

  // Lasso.
  void lasso_down(int x, int y, int extra = 0);
  void lasso_drag(int x, int y, int extra = 0);
  void lasso_up(int x, int y, int extra = 0);
  void lasso_add_point(int x, int y);

  // Path, move and gradation.
  void path_down(int x, int y, int extra = 0);
  void path_drag(int x, int y, int extra = 0);
  void path_up(int x, int y, int extra = 0);
  void path_key_down(int key);
  void move_down(int x, int y, int extra = 0);
  void move_drag(int x, int y, int extra = 0);
  void gradation_down(int x, int y, int extra = 0);
  void gradation_drag(int x, int y, int extra = 0);
  void gradation_up(int x, int y, int extra = 0);

  // Comic-panel guides.
  void koma_guide_down(int x, int y, int extra = 0);
  void koma_guide_drag(int x, int y, int extra = 0);
  void koma_guide_up(int x, int y, int extra = 0);
  // Moves a client point onto the nearest guide crossing.
  void snap_koma_guide(int& x, int& y);

  // View navigation: hand, zoom, rotation, pivot, centring, the pen-tilt tools, rotation about
  // the kept centre, zoom rectangle and zoom out (view_nav_tools.cpp). Each changes only the view.
  void hand_down(int x, int y, int extra = 0);
  void hand_drag(int x, int y, int extra = 0);
  void hand_up(int x, int y, int extra = 0);
  void zoom_down(int x, int y, int extra = 0);
  void zoom_drag(int x, int y, int extra = 0);
  void rotate_down(int x, int y, int extra = 0);
  void rotate_drag(int x, int y, int extra = 0);
  void rotate_up(int x, int y, int extra = 0);
  void pivot_rotate_down(int x, int y, int extra = 0);
  void pivot_rotate_up(int x, int y, int extra = 0);
  void center_view_down(int x, int y, int extra = 0);
  void tilt_rotate_down(int x, int y, int extra = 0);
  void tilt_rotate_drag(int x, int y, int extra = 0);
  void tilt_rotate_up(int x, int y, int extra = 0);
  void tilt_zoom_down(int x, int y, int extra = 0);
  void tilt_zoom_drag(int x, int y, int extra = 0);
  void tilt_zoom_up(int x, int y, int extra = 0);
  void tilt_rotate_zoom_down(int x, int y, int extra = 0);
  void tilt_rotate_zoom_drag(int x, int y, int extra = 0);
  void tilt_rotate_zoom_up(int x, int y, int extra = 0);
  void center_rotate_down(int x, int y, int extra = 0);
  void center_rotate_drag(int x, int y, int extra = 0);
  void center_rotate_up(int x, int y, int extra = 0);
  // The pointer moves over the view while the rotation about the kept centre is the current tool.
  void center_rotate_hover(int x, int y);
  void zoom_rect_down(int x, int y, int extra = 0);
  void zoom_rect_drag(int x, int y, int extra = 0);
  void zoom_rect_up(int x, int y, int extra = 0);
  void zoom_out_down(int x, int y, int extra = 0);
  // A navigation drag was a click: no path at all, or under 5 px within 430 ms of the press.
  bool is_click() const;
  // Adds the way from the last tracked point to the pointer (the tablet's samples while the pen is
  // near) to the tracked path.
  void track_pointer(int x, int y);
  // The message being handled lies 100 ms or more off the lag noted at the press.
  bool is_stale_event() const;
  // One step of the rotation about the kept centre: rotate and zoom, or pan.
  void center_rotate_step(int x, int y, bool rotate);

  // Fields, in the order of the tool owner's record.
  SubPath* trace_path = nullptr;  // owned
  int picked_index = -1;
  unsigned char curve_ruler_editing = 0;
  unsigned char trace_pressed = 0;
  int last_trace_click = 0;
  ptrvector<Pos2d> trace_snap_points;  // elements owned
  vec_trace_data trace_state;
  ptrvector<vec_trace_data> trace_history;  // elements owned
  c_airbrush_timer* airbrush_timer = nullptr;  // owned
  c_koma_guide_data* guides = nullptr;         // owned

  // View navigation: press and previous points, tracked path, event-time offset.
  double nav_press_x = 0, nav_press_y = 0;
  double nav_prev_x = 0, nav_prev_y = 0;
  double nav_track_x = 0, nav_track_y = 0;
  double nav_path_length = 0;
  uint32_t nav_press_time = 0;
  int nav_time_offset = 0;

  int lasso_start_x = 0, lasso_start_y = 0;
  unsigned char lasso_moved = 0;
  c_pen_points* moved_stroke = nullptr;  // not owned: belongs to its layer
  c_pen_points* moved_copy = nullptr;
  int moved_index = 0;
  Pic* pic = nullptr;
  CanvasView* view = nullptr;

  // View navigation: zoom by drag, zoom rectangle, pen tilt.
  double zoom_start_distance = 0, zoom_start_zoom = 1;
  double zoom_rect_x = 0, zoom_rect_y = 0;
  Pos2d zoom_rect_start, zoom_rect_current;
  unsigned char zoom_rect_drawn = 0;
  unsigned char tilt_first_drag = 0;
  double tilt_prev_azimuth = 0, tilt_start_altitude = 0, tilt_start_zoom = 1;

  double start_x = 0, start_y = 0;
  Pos2d start_point, end_point;
  unsigned char guide_drawn = 0;
  TCanvas* canvas = nullptr;

  // View navigation: hand and rotation about the kept centre.
  unsigned char hand_space_at_press = 0, hand_alt_at_press = 0;
  int hand_mode = 0;
  Pos2d hand_rotate_anchor, hand_zoom_anchor;
  double crot_press_x = 0, crot_press_y = 0;
  Pos2d crot_center_pic;
  double crot_start_angle = 0, crot_start_zoom = 1, crot_start_distance = 0;
  double crot_start_direction = 0, crot_direction = 0;
  // The pen pressure weight of the pen-tilt drags: clamp(pressure, 20, 300).
  double tilt_weight = 20;

  int float_origin_x = 0, float_origin_y = 0;
  Pos2d move_start;
  c_curve_command curve_command;
  c_conv_vec* curve_fitter = nullptr;  // owned

  // The ten adapters, owned.
  c_curve_tool* curve_tool = nullptr;
  c_vec_curve_tool* vec_curve_tool = nullptr;
  c_vec_freehand_tool* vec_freehand_tool = nullptr;
  c_circle_tool* circle_tool = nullptr;
  c_rect_tool* rect_tool = nullptr;
  c_rect2_tool* rect2_tool = nullptr;
  c_poly_tool* poly_tool = nullptr;
  c_vec_brush_move* vec_brush_move = nullptr;
  c_vec_trace_tool* vec_trace_tool = nullptr;
  c_freehand_tool* freehand_tool = nullptr;
  c_ctool* current = nullptr;  // not owned; null when the tool is handled directly

  // The view's pen_near at the freehand press: the stroke is fed from tablet packets, else from
  // one synthetic sample per mouse message.
  unsigned char stroke_from_tablet = 0;
  // The pointer's picture point, where a curve segment without a following anchor heads.
  Pos2d curve_pointer;
};

// The guide data of a new owner and its end; the airbrush timer's end. Kept beside the types they
// make, so the owner needs only their names.
c_koma_guide_data* new_koma_guide_data(c_ctools* owner);
void delete_koma_guide_data(c_koma_guide_data* guides);
void delete_airbrush_timer(c_airbrush_timer* timer);
// Commits the picture's pending multi-click path, when one is pending (a sub-mode change ends it).
void commit_pending_curve(Pic* pic);

// Sets a canvas's pen mode for the object's lifetime.
class c_set_pen_mode {
 public:
  c_set_pen_mode(TCanvas* canvas, TPenMode mode);
  ~c_set_pen_mode();
  c_set_pen_mode(const c_set_pen_mode&) = delete;
  c_set_pen_mode& operator=(const c_set_pen_mode&) = delete;

  TCanvas* canvas;
  TPenMode saved;
};

// True when each of the seven tracked keys ("alt", "shift", "ctrl", "space", "muhenkan",
// "henkan_", "katakana") is held exactly when the text contains its name.
bool match_modifier_keys(const char* keys);
// While Shift is held: the end point moves to the nearest of the eight 45-degree directions at
// its distance from the start, truncated toward zero. Without Shift nothing changes.
void snap_to_45_degrees(double sx, double sy, double& x, double& y);
void snap_to_45_degrees(int sx, int sy, int& x, int& y);
// While Shift is held: the box from start to end becomes a square of side min(|dx|, |dy|).
void constrain_to_square(double sx, double sy, double& x, double& y);
void constrain_to_square(int sx, int sy, int& x, int& y);
// The rectangle outline in MergePenNot.
void draw_rubber_band_rect(TCanvas* canvas, int left, int top, int right, int bottom);
// The reshaping of the vector brush move: the copy (of the stroke's points, as many) pulled toward
// the target around the centre point (mode 0: the stroke's point nearest to the target; mode 1:
// moved_index), then smoothed where it was pulled.
void move_stroke_points(c_pen_points& copy, const c_pen_points& stroke, int mode, int moved_index, const Pos2d& target,
                        int pressure);
// Sets a view's angle with redraw.
void set_view_angle(CanvasView* view, double radians);
// The zoom the pen's altitude gives: start zoom x q^|start - current|, q = 1 + 0.01 f, inverted
// when the altitude rose, applied once per unit.
double zoom_by_altitude(double start_zoom, int start_altitude, int current_altitude, double factor);
// An azimuth change in tenths of a degree brought into [-1800, 1800): crossing north is a small
// turn, not nearly a whole one back.
int wrap_azimuth_delta(int delta);

}  // namespace paint
