// The document view and its canvas control.

#include "view/doc_view.h"

#include <algorithm>

#include "app/ui_mgr.h"
#include "document/pic.h"
#include "platform/gui/win_messages.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"

namespace paint {

namespace {

constexpr UINT wt_packet = 0x7FF0;
constexpr UINT wt_proximity = 0x7FF5;
constexpr UINT wt_packet_ext = 0x7FF8;

}  // namespace

// The return type is spelled out because get_pic yields a Pic*, while the hook hands out the
// CPicture* it converts to.
hook<CPicture*(c_view*)> view_picture([](c_view* v) -> CPicture* { return c_view::get_pic(v); });
hook<PicView*(c_view*)> view_canvas([](c_view* v) { return c_view::get_view(v); });
hook<c_view*(Pic*)> new_document_view([](Pic* pic) { return new c_view(pic); });
hook<void(c_view*, int)> set_view_cursor([](c_view* v, int cursor) {
  if (v) v->show_cursor(cursor);
});
hook<void(c_view*)> attach_view(place_new_view);
hook<int()> next_view_number(take_view_number);

// --- the canvas control ---

TCUI::TCUI() : sgui::TWinControl2(nullptr) { erase_background = false; }

TCUI::~TCUI() = default;

void TCUI::WndProc(TMessage& msg) {
  try {
    switch (msg.Msg) {
      case WM_ERASEBKGND:
        // A nonzero result tells Windows the background is already erased, so nothing is painted
        // under the canvas before Draw runs.
        msg.Result = 1;
        return;
      case WM_GETDLGCODE:
        sgui::TWinControl2::WndProc(msg);
        // The base class answers first and its flags are kept. Without the two added bits, dialog
        // navigation would take the arrow and Tab keys before the canvas saw them.
        msg.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
      case WM_MOUSEWHEEL: {
        // The signed cast matters: a high word of 0xFF88 must become -120, not 65416. The
        // coordinates below need it too, as they go negative on a monitor left of or above the
        // primary one.
        const int delta = static_cast<int16_t>((msg.WParam >> 16) & 0xFFFF);
        const int sx = static_cast<int16_t>(msg.LParam & 0xFFFF);
        const int sy = static_cast<int16_t>((msg.LParam >> 16) & 0xFFFF);
        // Wheel messages carry screen coordinates, unlike the other mouse messages, so they are
        // converted before the view gets them.
        const TPoint p = ScreenToClient(TPoint(sx, sy));
        if (view) view->Wheel(p.x, p.y, delta);
        return;
      }
      case wt_packet:
        msg.Result = 1;
        return;
      case wt_proximity:
        if (view) view->pen_near = (msg.LParam & 0xFFFF) != 0 ? 1 : 0;
        msg.Result = 1;
        return;
      case wt_packet_ext:
        return;
      default:
        sgui::TWinControl2::WndProc(msg);
        return;
    }
  } catch (...) {
    // The message ends here; the window system never sees the exception.
  }
}

void TCUI::LeftDown(int x, int y, WPARAM) {
  if (view) view->MouseDown(0, 0, x, y);
}
void TCUI::LeftDrag(int x, int y, WPARAM) {
  if (view) view->MouseMove(0, x, y);
}
void TCUI::LeftUp(int x, int y, WPARAM) {
  if (view) view->MouseUp(0, 0, x, y);
}
void TCUI::RightDown(int x, int y, WPARAM) {
  if (view) view->MouseDown(1, 0, x, y);
}
// Moves pass the same 0 whether left, right or no button is held; only the press and release calls
// tell the view which button it is.
void TCUI::RightDrag(int x, int y, WPARAM) {
  if (view) view->MouseMove(0, x, y);
}
void TCUI::RightUp(int x, int y, WPARAM) {
  if (view) view->MouseUp(1, 0, x, y);
}
void TCUI::MouseHover(int x, int y, WPARAM) {
  if (view) view->MouseMove(0, x, y);
}
void TCUI::Draw() {
  if (view) view->Redraw();
}
void TCUI::Resized() {
  if (view && HandleAllocated()) canvas_view_resize(view, ClientWidth(), ClientHeight());
}

// --- the document view ---

c_view::c_view(Pic* p) : pic(p) {
  number = next_view_number();
  control = new TCUI;
  control->owner = this;
  // The control is placed before the canvas view is built on its canvas, so the hook receives a
  // document view whose view is still null.
  attach_view(this);
  view = new CanvasView(control, control->Canvas(), pic);
  control->view = view;
  control->pic = pic;
  // Resized ignores calls until control->view is set, so any earlier size change was dropped and
  // the size is passed on here.
  control->Resized();
}

c_view::~c_view() {
  if (control) control->SetParent(nullptr);
  // The tablet pointer is read now because the view that holds it is deleted before the tablet.
  c_tablet* tablet = view ? view->tablet : nullptr;
  // Messages that reach the control during the teardown now find no view and do nothing.
  if (control) control->view = nullptr;
  delete view;
  view = nullptr;
  delete tablet;
  delete control;
  control = nullptr;
}

PicView* c_view::get_view(const c_view* v) { return v ? v->view : nullptr; }
Pic* c_view::get_pic(const c_view* v) { return v ? v->pic : nullptr; }
double c_view::get_angle(const c_view* v) { return v && v->view ? v->view->angle : 0.0; }
bool c_view::is_h_mirrored(const c_view* v) { return v && v->view && v->view->h_mirror; }

void c_view::set_cursor(int cursor) { set_view_cursor(this, cursor); }

void c_view::show_cursor(int cursor) {
  if (control) control->SetCursor(cursor);
  show_view_cursor_on_window(this, cursor);
}

void c_view::idle(int& budget_ms, bool& done) {
  if (!view) return;
  view->Idle(budget_ms, done);
  if (view->pic && view->linked_view) sync_mirror_view(view, view->linked_view);
}

void sync_mirror_view(c_pic_view* view, c_pic_view* other) {
  if (!view || !other) return;
  // The mirror flag is set before the size check, so it is right even while the main view has no
  // size.
  other->h_mirror = view->h_mirror ? 0 : 1;
  if (view->client_width == 0 || view->client_height == 0) return;
  // The smaller ratio wins. With a main view of 800x600 and a companion of 400x150, min(0.25, 0.5)
  // = 0.25, so zoom 2 becomes 0.5.
  const double ratio = std::min(double(other->client_height) / view->client_height,
                                double(other->client_width) / view->client_width);
  other->SetView(view->center_x, view->center_y, view->zoom * ratio, view->angle);
}

void LinkMirrorView(c_pic_view* view, c_pic_view* other) {
  if (!view) return;
  // A null companion is stored too, which ends an existing link.
  view->linked_view = other;
  sync_mirror_view(view, other);
}

void forget_mirror_view(c_pic_view* view, const PicView* closed) {
  if (view && closed && view->linked_view == closed) view->linked_view = nullptr;
}

void follow_view_picture(CanvasView* view, Pic* shown) {
  // The test is against the view's current picture, so this must run before view->pic changes;
  // otherwise it returns with nothing rebound.
  if (!view || shown == view->pic) return;
  view->AbortOpenStroke();
  if (view->tools) view->tools->set_pic(shown);
  view->hover_stroke = nullptr;
  view->continue_stroke = nullptr;
  view->grabbed_stroke = nullptr;
  view->continue_count = 0;
  view->selected_strokes.clear();
  view->picked_item = c_item_pick();
  view->vec_pick = 0;
  if (auto* control = dynamic_cast<TCUI*>(view->control)) {
    control->pic = shown;
    // A document view that holds a different canvas view, or none yet, keeps its own picture.
    if (control->owner && control->owner->view == view) control->owner->pic = shown;
  }
}

}  // namespace paint
