// The canvas view: construction, the UI modes, the pointer entries with the brush cursor circle,
// the left and right buttons, the keys and the wheel. The tool dispatch, the eyedroppers and the
// stabilised tablet feed have sources of their own.

#include "view/canvas_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/app.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/command_ids.h"
#include "document/layer.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/trans_object.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "panels/vec_prs.h"
#include "platform/gui/controls.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "view/canvas_view_detail.h"
#include "view/doc_view.h"
#include "view/view_services.h"

namespace paint {

using namespace canvas_view_detail;

namespace {

// The right-button ruler modes held in press_tool: rotate, move, scale.
bool right_ruler_mode(int mode) { return mode >= 23 && mode <= 25; }

}  // namespace

// --- UI modes ---

void c_ui_mode_set_rot_center::left_down(int x, int y, int) { view->rot_symmetry_center = view->ScreenToPic(x, y); }
// Press and drag both store the point, so a plain click is enough and a drag moves the centre
// along with the pointer. The release only ends the mode.
void c_ui_mode_set_rot_center::left_drag(int x, int y, int) { view->rot_symmetry_center = view->ScreenToPic(x, y); }
// Setting ui_mode to null ends the one-shot mode, and the next event goes through the view's
// normal order again. Nothing is deleted, because the mode object is a member of the view.
void c_ui_mode_set_rot_center::left_up(int, int, int) { view->ui_mode = nullptr; }
void c_ui_mode_set_rot_center::right_up(int, int, int) {
  // Without a picture the centre keeps its value, but the mode still ends.
  if (view->pic) view->rot_symmetry_center = Pos2d(view->pic->width / 2, view->pic->height / 2);
  view->ui_mode = nullptr;
}
AnsiString c_ui_mode_set_rot_center::get_hint() {
  return AnsiString("キャンバスをクリックして回転対称の中心を指定します。右クリックでリセットします。");
}

// Runs from the view's constructor as well as from a right click, so it has to cope with a view
// that has no picture.
void c_ui_mode_set_mirror::reset() {
  axis = Pos2d(view->pic ? view->pic->width / 2 : 0, 0);
  angle = 0;
}
void c_ui_mode_set_mirror::left_down(int x, int y, int) { axis = view->ScreenToPic(x, y); }
// The press stored the axis point, and the release supplies the second point that gives the
// direction. A click without movement moves the axis and keeps the previous angle.
void c_ui_mode_set_mirror::left_up(int x, int y, int) {
  second = view->ScreenToPic(x, y);
  if (second.x != axis.x || second.y != axis.y) {
    const double dx = second.x - axis.x, dy = second.y - axis.y;
    const double length = std::hypot(dx, dy);
    // acos only yields 0 to pi, so the sign of dx picks the side. For dx 3 and dy 4 the length is
    // 5 and the angle is acos(0.8), about 0.64 radians; dx -3 gives -0.64. The clamp keeps a
    // rounding error from pushing the ratio beyond 1, where acos returns NaN.
    double a = length > 0 ? std::acos(std::clamp(dy / length, -1.0, 1.0)) : 0.0;
    if (dx < 0) a = -a;
    angle = a;
  }
  view->ui_mode = nullptr;
}
void c_ui_mode_set_mirror::right_up(int, int, int) {
  reset();
  view->ui_mode = nullptr;
}
AnsiString c_ui_mode_set_mirror::get_hint() {
  return AnsiString("キャンパスをドラッグして対称軸を指定します。右クリックでリセットします。");
}

// --- life ---

CanvasView::CanvasView(TControl* control_, TCanvas* canvas_, Pic* pic_) : c_pic_view(control_, canvas_, pic_) {
  mirror_mode.reset();
  key_ctrls.view = this;
  // The index is kept because the destructor needs it to mark this view dead.
  view_index = register_canvas_view(this);
  tools = new c_ctools(this);
  const c_config_file* cfg = get_main_config();
  antialias = config_read_int(cfg, "n30006", 1) != 0;
  high_quality = config_read_int(cfg, "n30007", 0) != 0;
  high_quality2 = config_read_int(cfg, "n30008", 1) != 0;
}

CanvasView::~CanvasView() {
  delete tools;
  tools = nullptr;
  // Writes back the three settings under the keys the constructor read. With several views, the
  // one destroyed last decides the values.
  if (c_config_file* cfg = get_main_config()) {
    cfg->set_int("n30006", antialias ? 1 : 0);
    cfg->set_int("n30007", high_quality ? 1 : 0);
    cfg->set_int("n30008", high_quality2 ? 1 : 0);
  }
  mark_canvas_view_dead(view_index);
  // The tablet object stays for the document view, which deletes it after the view.
  delete ruler_copy;
  ruler_copy = nullptr;
  delete edit_before;
  edit_before = nullptr;
  vec_prs_forget_view(this);
}

// The hover stroke belongs to a layer of the former picture, so it is dropped before the base
// class switches over.
void CanvasView::SetPic(Pic* shown) {
  follow_view_picture(this, shown);
  hover_stroke = nullptr;
  c_pic_view::SetPic(shown);
}

void CanvasView::Idle(int& budget_ms, bool& done) {
  canvas_popups_timeouts(this);
  // window_blits serves as a change counter: a different value after the base pass means that pass
  // reached the window.
  const uint32_t blits_before = window_blits;
  c_pic_view::Idle(budget_ms, done);
  // Drawing the held popup again only after a redraw reached the window: drawing it on every
  // pass would ask the window for a paint, and the paint for another pass.
  if (window_blits != blits_before) canvas_popups_after_redraw(this);
}

void CanvasView::DrawOverlay(c_dib24* dib) {
  DrawVecOverlay(dib);
  // The highlighted hover stroke may have gone with an undo or a deleted layer since it was
  // picked: only a stroke still on one of the picture's layers is drawn.
  if (!hover_stroke || !pic) return;
  // The search compares addresses only. hover_stroke must not be dereferenced until it has been
  // found, since the stroke may already be deleted.
  bool found = false;
  for (int i = 0; i < pic->GetLayerCount() && !found; ++i) {
    Layer* layer = pic->GetLayer(i);
    if (!layer) continue;
    for (c_pen_points* s : layer->pen_strokes)
      if (s == hover_stroke) {
        found = true;
        break;
      }
  }
  if (!found) {
    hover_stroke = nullptr;
    return;
  }
  // The stroke's points joined by straight segments, in the highlight colour.
  const ptrvector<c_pen_point>& points = hover_stroke->working_points;
  if (points.size() < 2 || !dib) return;
  SubPath line;
  for (c_pen_point* p : points) {
    // Both handles sit on the point itself, which makes each Bezier segment a straight line.
    const Pos2d at(p->x, p->y);
    line.AddItem(at, at, at, 1.0, 2.0);
  }
  DrawSubPath(dib, &line, 0x0000FF);
}

c_tablet* CanvasView::GetTablet() {
  // The cast to TWinControl comes before the one to void*, so the tablet gets the address of the
  // TWinControl part of the object. A control of another kind gives null.
  if (!tablet) tablet = new c_tablet(static_cast<void*>(static_cast<TWinControl*>(dynamic_cast<TWinControl*>(control))));
  return tablet;
}

void CanvasView::MoveFloatBy(int dx, int dy) {
  if (!pic) return;
  pic->SetCurrentCommand(cmd_tool_move, nullptr);
  // Only the first move lifts the selection; later calls shift the float that already exists.
  if (!pic->float_object) pic->LiftSelection();
  pic->MoveFloat(dx, dy);
}

// --- pointer entries ---

void CanvasView::AbortOpenStroke() {
  // Without an open tablet stroke this does nothing, so every pointer entry can call it from its
  // catch block. The flag is cleared first, which makes a repeated call return at once.
  if (!tablet_stroke) return;
  tablet_stroke = 0;
  if (tablet) {
    tablet->holding = 0;
    tablet->end();
  }
  if (BrushEngine* engine = get_paint_engine()) {
    // The callers are already handling an exception, and a second one from EndPaint would escape
    // the pointer entry and skip the command reset below.
    try {
      engine->EndPaint();
    } catch (...) {
    }
  }
  if (pic) pic->SetCurrentCommand(0, nullptr);
}

void CanvasView::MouseDown(int button, int, int x, int y) {
  // A press during a running tablet stroke is ignored, so a second button cannot start another
  // action in the middle of it.
  if (!pic || tablet_stroke) return;
  try {
    if (button == 0) {
      left_down = 1;
      LeftDown(x, y, 0);
    } else if (button == 1) {
      // With the mouse captured, the drag and the release still arrive when the pointer leaves the
      // control. MouseUp gives the capture back.
      if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated()) SetCapture(w->Handle());
      right_down = 1;
      RightDown(x, y, 0);
    }
  } catch (...) {
    AbortOpenStroke();
  }
}

void CanvasView::MouseMove(int, int x, int y) {
  if (!pic) return;
  try {
    if (get_current_tool() == tool_id::center_rotate) tools->center_rotate_hover(x, y);
    // While the left button is held these keep the last position from before the press.
    if (!left_down) {
      mouse_x = x;
      mouse_y = y;
    }
    UpdateCursorCircle(x, y);
    // With both buttons held, the left one gets the drag.
    if (left_down)
      LeftDrag(x, y, 0);
    else if (right_down)
      RightDrag(x, y, 0);
    else
      Hover(x, y, 0);
  } catch (...) {
    AbortOpenStroke();
  }
}

void CanvasView::MouseUp(int button, int, int x, int y) {
  if (!pic) return;
  try {
    if (button == 0) {
      // Cleared before the handler runs, so the button counts as released even if LeftUp throws.
      left_down = 0;
      LeftUp(x, y, 0);
    } else if (button == 1) {
      ReleaseCapture();
      right_down = 0;
      RightUp(x, y, 0);
    }
  } catch (...) {
    AbortOpenStroke();
    // After a failed release no press mode may linger, or later right drags would still be taken
    // for ruler drags.
    press_tool = 0;
  }
}

void CanvasView::UpdateCursorCircle(int x, int y) {
  if (hand_scroll_active || popup_active) return;
  c_brush* brush = get_cur_brush();
  const Pos2d centre = ScreenToPic(x + 0.5, y + 0.5);
  const double r = brush ? brush->size / 2 : 0;
  // Half the side of the rectangle to repaint, in screen pixels with a margin of 3. A 50 pixel
  // brush at 100 % has r 25 and big_r 28, so the rectangle is 56 pixels wide and starts 28 left of
  // the pointer.
  const double big_r = ToScreenLength(r) + 3;
  // The old circle has to go first, while cursor_rect still describes its area; the lines below
  // overwrite it.
  if (cursor_path) {
    ClearCursorPath();
    InvalidateOverlayRect(cursor_rect[0], cursor_rect[1], cursor_rect[2], cursor_rect[3]);
  }
  if (!brush || brush_slot(brush, bp_brush_circle) == 0) return;
  // A closed ellipse of four Bezier quarters through the box centre +- r.
  constexpr double k = 0.5522847498;
  auto* sub = new SubPath;
  const double cx = centre.x, cy = centre.y, h = r * k;
  // The fifth point repeats the first to close the shape.
  const Pos2d pts[5] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}, {cx + r, cy}};
  // The in and out handles lie opposite each other at distance h around their point, so the
  // quarters join without a corner. For r 25, h is about 13.8.
  const Pos2d ins[5] = {{cx + r, cy - h}, {cx + h, cy + r}, {cx - r, cy + h}, {cx - h, cy - r}, {cx + r, cy - h}};
  const Pos2d outs[5] = {{cx + r, cy + h}, {cx - h, cy + r}, {cx - r, cy - h}, {cx + h, cy - r}, {cx + r, cy + h}};
  for (int i = 0; i < 5; ++i) sub->AddItem(ins[i], pts[i], outs[i], 1.0, 2.0);
  AddCursorPath(sub);
  cursor_rect[0] = static_cast<int>(x - big_r);
  cursor_rect[1] = static_cast<int>(y - big_r);
  cursor_rect[2] = static_cast<int>(2 * big_r);
  cursor_rect[3] = static_cast<int>(2 * big_r);
  InvalidateOverlayRect(cursor_rect[0], cursor_rect[1], cursor_rect[2], cursor_rect[3]);
}

// --- left button ---

namespace {

// The picture's selection transform while it takes the pointer (state 1 or 2), else null.
c_trans_object* active_transform(Pic* pic) {
  if (!pic || !pic->transform_object) return nullptr;
  return pic->transform_state == 1 || pic->transform_state == 2 ? pic->transform_object : nullptr;
}

}  // namespace

// The first taker wins: transform, script pick, UI mode, ruler, then the tool dispatch. LeftDrag
// and LeftUp test in the same order, and a change here has to be made there too.
void CanvasView::LeftDown(int x, int y, int flags) {
  if (c_trans_object* transform = active_transform(pic)) {
    const Pos2d p = ScreenToPic(x, y);
    // The press point becomes the transform's centre in picture coordinates, while last_x and
    // last_y stay in client pixels as the base for the drag's differences.
    transform->center_x = p.x;
    transform->center_y = p.y;
    transform->last_x = x;
    transform->last_y = y;
    return;
  }
  if (pick_pending) {
    // Only the position is taken here; the script is resumed at the release.
    picked_pos = ScreenToPic(x, y);
    return;
  }
  if (ui_mode) {
    ui_mode->left_down(x, y, flags);
    return;
  }
  ruler_took_press = pic && pic->ruler_shown && RulerLeftDown(x, y);
  if (ruler_took_press) return;
  PointerDown(x, y, flags);
}

void CanvasView::LeftDrag(int x, int y, int flags) {
  if (c_trans_object* transform = active_transform(pic)) {
    if (pic->transform_state != 1) return;
    // A degree a pixel down, a tenth of one a pixel right.
    const double turn =
        (y - transform->last_y) * std::numbers::pi / 180 + (x - transform->last_x) * std::numbers::pi / 1800;
    // Moving the reference point makes each event add only its own step. Going 10 pixels down and
    // 20 right turns by 10 + 2 = 12 degrees.
    transform->last_x = x;
    transform->last_y = y;
    transform->SetAngle(transform->angle + turn);
    pic->FlushPaper();
    return;
  }
  if (pick_pending) return;
  if (ui_mode) {
    ui_mode->left_drag(x, y, flags);
    return;
  }
  if ((pic && pic->ruler_shown && RulerLeftDrag(x, y)) || ruler_took_press) return;
  PointerDrag(x, y, flags);
}

void CanvasView::LeftUp(int x, int y, int flags) {
  // A release while held goes on as if there were no transform.
  if (active_transform(pic) && pic->transform_state == 1) return;
  if (pick_pending) {
    // The pick's fields are settled before the script is resumed, so it finds a finished pick:
    // result 1 for a click, 0 when Escape cancelled it.
    pick_pending = 0;
    pick_text = AnsiString();
    pick_result = 1;
    resume_script_hook();
    return;
  }
  if (ui_mode) {
    ui_mode->left_up(x, y, flags);
    return;
  }
  // The flag is copied and cleared first, so it cannot carry over to the next press, while the
  // copy still keeps this release from the tool.
  const bool took = ruler_took_press;
  ruler_took_press = 0;
  if ((pic && pic->ruler_shown && RulerLeftUp(x, y)) || took) return;
  PointerUp(x, y, flags);
}

// --- keys ---

void CanvasView::KeyDown(int key) {
  // Key 27 is Escape. It cancels the pick and is still passed on to the tool keys.
  if (pick_pending && key == 27) {
    pick_pending = 0;
    pick_text = AnsiString();
    pick_result = 0;
    resume_script_hook();
  }
  ToolKeyDown(key);
}

void CanvasView::KeyUp(int key) {
  // Key 16 is Shift. During curve ruler editing its release goes to the tool owner and not to
  // ToolKeyUp.
  if (pic && pic->ruler_shown && g_setting_30501 == 5 && tools->curve_ruler_editing &&
      key == 16) {
    tools->curve_ruler_key_up(key);
    return;
  }
  ToolKeyUp(key);
}

// --- right button ---

void CanvasView::RightDown(int x, int y, int flags) {
  if (ui_mode) {
    ui_mode->right_down(x, y, flags);
    return;
  }
  const bool ruler = pic && pic->ruler_shown;
  // Alt and Space are reserved for the ruler: without a shown ruler they do nothing, not even pick
  // a colour.
  if (match_modifier_keys("alt")) {
    if (ruler) RulerRightDown(x, y, 23);
    return;
  }
  if (match_modifier_keys("space")) {
    if (ruler) RulerRightDown(x, y, 24);
    return;
  }
  if (!g_key_state.ctrl) {
    Spuit(x, y);
    return;
  }
  if (pic && !pic->ruler_shown) {
    const Pos2d p = ScreenToPic(x, y);
    std::vector<Layer*> layers;
    // Goes from the highest layer index down, and the menu receives the layers in that order.
    for (int i = pic->GetLayerCount() - 1; i >= 0; --i) {
      Layer* layer = pic->GetLayer(i);
      if (!layer || layer->IsFolder() || layer->IsFolderEnd()) continue;
      // Starting from zeros means a layer whose pixel is not filled in counts as empty and stays
      // out of the menu.
      unsigned char rgba[4] = {0, 0, 0, 0};
      layer_pixel_at(layer, static_cast<int>(p.x), static_cast<int>(p.y), rgba);
      if (rgba[3] >= 1) layers.push_back(layer);
    }
    TPoint screen(x, y);
    if (control) screen = control->ClientToScreen(TPoint(x, y));
    // Cleared before the menu opens, so later moves hover and do not drag, even if the release
    // never reaches the view.
    right_down = 0;
    show_layer_menu(this, layers, screen.x, screen.y);
    return;
  }
  if (ruler) RulerRightDown(x, y, 25);
}

void CanvasView::RightDrag(int x, int y, int flags) {
  if (ui_mode) {
    ui_mode->right_drag(x, y, flags);
    return;
  }
  // Tests the mode set at the press and not the keys, so the ruler drag goes on after the modifier
  // is let go.
  if (right_ruler_mode(press_tool)) {
    if (pic && pic->ruler_shown) RulerRightDrag(x, y);
    return;
  }
  if (!g_key_state.ctrl) Spuit(x, y);
}

void CanvasView::RightUp(int x, int y, int flags) {
  if (ui_mode) {
    ui_mode->right_up(x, y, flags);
    return;
  }
  // The ruler's right-button mode ends with its button, so a later drag is an eyedropper again.
  if (right_ruler_mode(press_tool)) press_tool = 0;
}

// --- wheel ---

void CanvasView::Wheel(int, int, int delta) {
  // Touchpads send many small deltas: they add up to whole notches of 120, each one zoom step.
  if (wheel_rest != 0 && (wheel_rest > 0) != (delta > 0)) wheel_rest = 0;
  // Three deltas of 50 make 150: one zoom step in, with 30 left over. A following -50 drops that
  // 30 and starts again from -50.
  wheel_rest += delta;
  if (delta == 0) {
    ZoomOut();
    return;
  }
  // A loop, because one delta can hold several notches: 240 zooms in twice.
  while (wheel_rest >= 120) {
    wheel_rest -= 120;
    ZoomIn();
  }
  while (wheel_rest <= -120) {
    wheel_rest += 120;
    ZoomOut();
  }
}

// --- services ---

void canvas_view_resize(CanvasView* view, int width, int height) {
  // This and the two key services below accept a null view and then do nothing.
  if (view) view->Resize(width, height);
}
void canvas_view_key_down(CanvasView* view, uint16_t key) {
  if (view) view->KeyDown(key);
}
void canvas_view_key_up(CanvasView* view, uint16_t key) {
  if (view) view->KeyUp(key);
}

}  // namespace paint
