#pragma once
// The interactive view of a document window: a picture view that receives the pointer, wheel and
// key input of its canvas control and decides, in a fixed order, who handles each event: an
// installed one-shot UI mode, a script waiting for a click, the picture's selection transform,
// ruler editing, pen-stroke layer editing, or the current tool through the tool owner.
//
// Ownership: the view owns its tool owner, its tablet object and its ruler copy; the picture and
// the strokes its lists point to are not its own. Main thread only.

#include <cstdint>

#include "foundation/geometry.h"
#include "document/pen_points.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"
#include "view/canvas_popups.h"
#include "view/key_down_ctrls.h"
#include "view/pic_view.h"

class TControl;
class TCanvas;

namespace vec {
class Path;
class c_path_item;
}  // namespace vec

namespace paint {

class CanvasView;
class c_ctools;
class c_tablet;
class c_pen_points;

// A one-shot canvas interaction (set the rotation centre, set the mirror axis). The base does
// nothing and has no hint.
class c_ui_mode {
 public:
  explicit c_ui_mode(CanvasView* v) : view(v) {}
  virtual ~c_ui_mode() = default;
  c_ui_mode(const c_ui_mode&) = delete;
  c_ui_mode& operator=(const c_ui_mode&) = delete;
  virtual void left_down(int, int, int) {}
  virtual void left_drag(int, int, int) {}
  virtual void left_up(int, int, int) {}
  virtual void right_down(int, int, int) {}
  virtual void right_drag(int, int, int) {}
  virtual void right_up(int, int, int) {}
  virtual AnsiString get_hint() { return AnsiString(); }

  CanvasView* view;
};

// Sets the view's rotational-symmetry centre.
class c_ui_mode_set_rot_center : public c_ui_mode {
 public:
  using c_ui_mode::c_ui_mode;
  void left_down(int x, int y, int flags) override;
  void left_drag(int x, int y, int flags) override;
  void left_up(int x, int y, int flags) override;
  void right_up(int x, int y, int flags) override;
  AnsiString get_hint() override;
};

// Sets the mirror axis: a point and an angle from the picture's +y axis.
class c_ui_mode_set_mirror : public c_ui_mode {
 public:
  using c_ui_mode::c_ui_mode;
  void left_down(int x, int y, int flags) override;
  void left_up(int x, int y, int flags) override;
  void right_up(int x, int y, int flags) override;
  AnsiString get_hint() override;
  // Axis point (width / 2, 0) and angle 0.
  void reset();

  Pos2d axis;
  Pos2d second;
  double angle = 0;
};

// The picked path item of a selected pen stroke.
struct c_item_pick {
  c_pen_points* stroke = nullptr;
  vec::Path* path = nullptr;
  vec::c_path_item* item = nullptr;
  unsigned char first_handle = 0, second_handle = 0, anchor = 0;
};

class CanvasView : public c_pic_view {
 public:
  CanvasView(TControl* control, TCanvas* canvas, Pic* pic);
  ~CanvasView() override;
  CanvasView(const CanvasView&) = delete;
  CanvasView& operator=(const CanvasView&) = delete;

  void DrawOverlay(c_dib24* dib) override;
  void Idle(int& budget_ms, bool& done) override;
  void SetPic(Pic* pic) override;

  virtual void MoveFloatBy(int dx, int dy);
  virtual void ChangeRulerAxis();
  virtual void VecLayerDown(int x, int y, int flags);
  virtual void VecLayerDrag(int x, int y, int flags);
  virtual void VecLayerUp(int x, int y, int flags);
  virtual void VecLayerKeyDown(int key);
  virtual void VecLayerKeyUp(int) {}
  virtual void VecLayerHover(int x, int y);
  // Joins the layer's last stroke to the earlier one (continue_stroke, else the second-to-last) as
  // one new stroke; both old strokes are deleted with their undo records.
  virtual void JoinStrokes();
  // The stroke rectangle grows by the path's client box and 40 pixels; reset starts it anew
  // around the box and the hover point.
  void InvalidateStrokeRect(vec::Path* path, bool reset);
  // The sample dots of the continuation candidate.
  void DrawPathPoints(c_dib24* dib, c_pen_points* stroke);
  // The selected strokes' points and handles and the candidate's dots, on a pen-stroke layer.
  void DrawVecOverlay(c_dib24* dib);
  void draw_square(c_dib24* dib, double x, double y, double h, uint32_t colour);
  // The stroke left its layer or is deleted: every pointer to it goes.
  void forget_pen_stroke(c_pen_points* stroke);
  virtual void PointerDown(int x, int y, int flags);
  virtual void PointerDrag(int x, int y, int flags);
  virtual void PointerUp(int x, int y, int flags);
  virtual void LeftDown(int x, int y, int flags);
  virtual void LeftDrag(int x, int y, int flags);
  virtual void LeftUp(int x, int y, int flags);
  virtual void Hover(int x, int y, int flags);
  virtual void KeyDown(int key);
  virtual void KeyUp(int key);
  virtual void RightDown(int x, int y, int flags);
  virtual void RightDrag(int x, int y, int flags);
  virtual void RightUp(int x, int y, int flags);
  // Summed to notches of 120: each whole notch is one zoom step about the centre.
  virtual void Wheel(int x, int y, int delta);
  virtual void PointerHover(int x, int y, int flags);
  virtual void ExecViewCommand(int id);
  virtual void ToolKeyDown(int key);
  virtual int ToolKeyUp(int key);

  // The canvas control's pointer entries: button 0 left, 1 right.
  void MouseDown(int button, int shift, int x, int y);
  void MouseMove(int shift, int x, int y);
  void MouseUp(int button, int shift, int x, int y);

  // The tablet object, made on first use over the canvas control.
  c_tablet* GetTablet();
  // Feeds the queued tablet packets of a running freehand stroke to the brush engine.
  void FeedTabletPackets();

  // The eyedropper at a client point (mode n10401), and the current layer's colour at a picture
  // point into the drawing or the background colour.
  void Spuit(int x, int y);
  void SpuitLayerSelectColor(const Pos2d& p);
  void SpuitLayerBackColor(const Pos2d& p);

  // Ruler editing while the picture shows its ruler, by the ruler kind (setting n30501): the
  // left-button hooks return whether they took the event (otherwise the tool dispatch gets it);
  // the hover previews run before the tool hover; the right-button ruler mode (press_tool 23
  // rotate, 24 move, 25 scale) lasts from the right press to the right release.
  bool RulerLeftDown(int x, int y);
  bool RulerLeftDrag(int x, int y);
  bool RulerLeftUp(int x, int y);
  void RulerHover(int x, int y);
  // Starts the right-button ruler mode at a client point.
  void RulerRightDown(int x, int y, int mode);
  void RulerRightDrag(int x, int y);
  // One of the four clicks that define a perspective grid; the fourth builds it.
  bool grid_click(const Pos2d& p);

  // The brush cursor circle at the client point.
  void UpdateCursorCircle(int x, int y);
  // The brush-size circle of a brush size (picture pixels) at the client's centre, or hidden;
  // the brush-size sliders show it while dragged and hide it at the release.
  void ShowBrushSizeCircle(double size, bool show);
  // The same circle shown for a moment (the brush-size commands): the idle pass hides it 300 ms
  // after the last flash.
  void FlashBrushSizeCircle(double size);
  // The stroke of a stroke-fed press ends: sampling, the stroke flag and the paint.
  void AbortOpenStroke();

  unsigned char pick_pending = 0;
  Pos2d picked_pos;
  AnsiString pick_text;
  int32_t pick_result = 0;
  int32_t view_index = -1;
  c_tablet* tablet = nullptr;  // owned
  Pos2d last_fed_pos;
  int32_t last_fed_pressure = 0;
  unsigned char tablet_stroke = 0;
  c_ctools* tools = nullptr;     // owned
  SubPath* ruler_copy = nullptr;  // owned
  int32_t continue_count = 0;
  c_pen_points* continue_stroke = nullptr;
  c_pen_points* grabbed_stroke = nullptr;
  int32_t press_x = 0, press_y = 0;
  double picked_pressure = 0;
  double hover_x = 0, hover_y = 0;
  double ruler_angle = 0;
  Pos2d ruler_press_pos;
  double pick_distance = 0;
  double stroke_rect_left = 0, stroke_rect_right = 0, stroke_rect_top = 0, stroke_rect_bottom = 0;
  int32_t pick_lag = 0;
  c_item_pick picked_item;
  unsigned char vec_mode = 1;
  unsigned char vec_pick = 0;
  c_pen_points* hover_stroke = nullptr;  // checked against the picture before use
  ptrvector<c_pen_points> selected_strokes;
  unsigned char pressure_edit = 0;
  double mouse_x = 0, mouse_y = 0;
  uint16_t press_tool = 0;
  unsigned char press_mode = 0;
  unsigned char left_down = 0, right_down = 0;
  int32_t grid_clicks = 0;
  unsigned char pen_near = 0;
  Pos2d ruler_a, ruler_b;
  Pos2d grid_c, grid_d;
  unsigned char ruler_dragging = 0;
  unsigned char ruler_took_press = 0;  // the left press went to ruler editing: so do its drag and release
  int32_t right_x = 0, right_y = 0;
  c_layer_popup layer_popup{this};
  c_size_circle size_circle{this};
  int32_t cursor_rect[4] = {0, 0, 0, 0};
  c_key_down_ctrls* shown_key_ctrl = nullptr;  // key_ctrls while the brush tool's key is held
  c_key_down_ctrls key_ctrls;
  c_ui_mode* ui_mode = nullptr;  // not owned
  c_ui_mode_set_rot_center rot_center_mode{this};
  c_ui_mode_set_mirror mirror_mode{this};
  // Wheel deltas not yet making a whole notch.
  int wheel_rest = 0;
  // The picked stroke as it was at the press of a point or pressure drag, for the undo step the
  // release makes; owned.
  c_pen_points* edit_before = nullptr;
  struct stroke_watch : pen_stroke_watcher {
    explicit stroke_watch(CanvasView* v) : view(v) {}
    void pen_stroke_gone(c_pen_points* stroke) override { view->forget_pen_stroke(stroke); }
    CanvasView* view;
  } stroke_watcher{this};
};

// The brush-size circle on the canvas view of the active document window, shown while a brush
// size slider is dragged and hidden at its release; nothing without such a view.
void show_active_brush_size_circle(double size, bool show);

// The canvas control's services on its view.
void canvas_view_resize(CanvasView* view, int width, int height);
void canvas_view_key_down(CanvasView* view, uint16_t key);
void canvas_view_key_up(CanvasView* view, uint16_t key);

// The tool actions the view runs itself at a client point (named in the tool routes): the magic
// wand and the bucket fill within their commands, the eyedropper, and the pick of the layer (any,
// or raster only) under the point, which becomes the current layer and shows in the layer-name
// popup while the button is held.
void view_magic_wand(CanvasView& view, int x, int y);
void view_bucket(CanvasView& view, int x, int y);
void view_spuit(CanvasView& view, int x, int y);
void view_pick_layer(CanvasView& view, int x, int y);
void view_pick_raster_layer(CanvasView& view, int x, int y);
// The pick's drag and release: another layer under the pointer replaces the popup's, and the
// release lets the popup go 250 ms later.
void view_pick_layer_drag(CanvasView& view, int x, int y);
void view_pick_raster_layer_drag(CanvasView& view, int x, int y);
void view_pick_layer_up(CanvasView& view, int x, int y);
// The brush size by drag: twice the picture distance from the press, shown as a circle around
// the press point until the release.
void view_size_drag_down(CanvasView& view, int x, int y);
void view_size_drag(CanvasView& view, int x, int y);
void view_size_drag_up(CanvasView& view, int x, int y);

// One pixel of the screen at screen coordinates, red in the low byte.
uint32_t get_screen_pixel(int x, int y);
void spuit_screen_select_color(int x, int y);
void spuit_screen_back_color(int x, int y);

// The stroke-correction preview interval for a level, a zoom and a correction quality (1, 5, 10).
int preview_interval_for(int level, double zoom, int quality);
// The stabilised feed's pass counter, shared by every view (one stroke runs at a time): calls
// since the last full pass.
int& feed_pass_counter();

}  // namespace paint
