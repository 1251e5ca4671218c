// The control bases: the shared control state, the widget of a windowed control, TControl and
// TGraphicControl. TWinControl, the translation of Qt events into messages and the capture, focus
// and window calls have sources of their own.

#include "platform/gui/controls.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>
#include <algorithm>
#include <unordered_map>

#include "platform/gui/application.h"
#include "platform/gui/control_backing.h"
#include "platform/gui/control_state.h"
#include "platform/gui/control_widget.h"
#include "platform/gui/cursors.h"
#include "platform/gui/forms.h"
#include "platform/gui/guard.h"
#include "platform/gui/key_map.h"
#include "platform/gui/menus.h"
#include "platform/gui/qt_bridge.h"

namespace control_state {

TControl* g_capture = nullptr;
TWinControl* g_focus = nullptr;
TWinControl* g_locked = nullptr;
// Built on first use, so a call made during static initialisation still finds a constructed map.
std::unordered_map<const QWidget*, TWinControl*>& widget_owners() {
  static std::unordered_map<const QWidget*, TWinControl*> m;
  return m;
}
native_dispatch* g_native = nullptr;

}  // namespace control_state

using namespace control_state;

// --- the widget ------------------------------------------------------------------------------

hook<void(QWidget*, TCursor)> control_cursor_hook([](QWidget* w, TCursor c) {
  // With its own cursor unset, a Qt widget shows its parent's; setting an arrow here would stop
  // that inheritance.
  if (c == crDefault) w->unsetCursor();
  else w->setCursor(qt_cursor_of(c));
});

// Mouse tracking is needed because Qt otherwise sends moves only while a button is down. The two
// paint attributes keep Qt from filling a background first, as the backing image supplies the
// pixels. With Qt::NoFocus, neither clicks nor Tab make Qt focus the widget by itself.
c_control_widget::c_control_widget(TWinControl* owner) : owner_(owner) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::NoFocus);
}

// The owner sees each event first; what it does not consume gets Qt's ordinary handling, as does
// everything after detach().
bool c_control_widget::event(QEvent* e) {
  if (owner_ && owner_->route_event(e)) return true;
  return QWidget::event(e);
}

void c_control_widget::paintEvent(QPaintEvent* e) {
  if (!owner_) return;
  const QRect r = e->rect();
  guarded([&] {
    owner_->paint_pending();
    // QRect's right() and bottom() name the last pixel inside, while TRect ends one past it: 10
    // pixels from 0 have right() 9 and become Right 10. paint_pending() has to run first, or the
    // image presented would lack what was just invalidated.
    owner_->present(this, TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
  });
}

QVariant c_control_widget::inputMethodQuery(Qt::InputMethodQuery q) const {
  switch (q) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return QRect(0, 0, 1, 1);
    default: return QWidget::inputMethodQuery(q);
  }
}

c_native_filter::c_native_filter(TWinControl* owner) : owner_(owner) {}

bool c_native_filter::eventFilter(QObject* o, QEvent* e) {
  // Returning false lets Qt deliver the event as usual. The type check is what makes the cast to
  // QWidget below valid.
  if (!owner_ || !o->isWidgetType()) return false;
  return owner_->route_native_event(static_cast<QWidget*>(o), e);
}

void dispose_widget(QWidget* w) {
  if (!w) return;
  // Without an application object there is no event loop to carry out a deleteLater(), so the
  // widget goes at once, whatever the depth.
  if (dispatch_depth() == 0 || !qApp) {
    delete w;
    return;
  }
  w->disconnect();
  // Inner widgets emit signals too, so each descendant is disconnected as well as the widget
  // itself.
  for (QObject* o : w->findChildren<QObject*>()) o->disconnect();
  w->hide();
  // Out of its parent, the widget is no longer deleted along with it while the deferred deletion
  // is pending.
  w->setParent(nullptr);
  w->deleteLater();
}

TWinControl* control_of_widget(const QWidget* w) {
  auto& m = widget_owners();
  auto it = m.find(w);
  return it == m.end() ? nullptr : it->second;
}

// --- TControl ----------------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
  font_.OnChange = [this] {
    // A change made to this control's own font ends its following of the parent's font.
    if (!inheriting_font_) parent_font_ = false;
    FontChanged();
  };
}

// Relies on the flag that the font's OnChange handler tests: while it is set, a change leaves
// parent_font_ alone but still reaches FontChanged(). The local guard clears the flag even if
// Assign throws; a flag left set would make later changes of the control's own font look
// inherited.
void TControl::inherit_font(const TFont& f) {
  inheriting_font_ = true;
  struct reset {
    bool& b;
    ~reset() { b = false; }
  } r{inheriting_font_};
  font_.Assign(f);
}

TControl::~TControl() {
  destroying_ = true;
  // The capture is a bare pointer shared by the program and would dangle after this.
  if (g_capture == this) g_capture = nullptr;
  if (parent_) parent_->remove_control(this);
  parent_ = nullptr;
}

// Adds up positions along the parent chain: a control at (5, 5) in a parent at (10, 20), itself in
// a parentless one at (100, 50), gives (115, 75).
TPoint TControl::ClientOrigin() const {
  if (!parent_) return TPoint(left_, top_);
  TPoint p = parent_->ClientOrigin();
  return TPoint(p.x + left_, p.y + top_);
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return TPoint(p.x + o.x, p.y + o.y);
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return TPoint(p.x - o.x, p.y - o.y);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw Exception("A control cannot be its own parent");
  if (parent_) {
    // Has to come before the removal, since the old area can be invalidated only through the
    // parent_ still set here.
    invalidate_rect_in_parent(BoundsRect());
    parent_->remove_control(this);
  }
  parent_ = nullptr;
  if (parent) parent->insert_control(this);
  // The font is taken over only once the new parent is in place, and only while the control still
  // follows its parent's font.
  if (parent_font_ && parent_) inherit_font(*parent_->Font());
  invalidate_rect_in_parent(BoundsRect());
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  visible_changed();
  Perform(CM_VISIBLECHANGED, v ? 1 : 0, 0);
  if (parent_) parent_->Realign();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  enabled_changed();
  Perform(CM_ENABLEDCHANGED, 0, 0);
  Invalidate();
}

void TControl::SetText(const AnsiString& s) {
  // Setting the same text again sends no CM_TEXTCHANGED and repaints nothing, so a handler that
  // writes the text back does not loop.
  if (s == text_) return;
  text_ = s;
  text_changed();
  Perform(CM_TEXTCHANGED, 0, 0);
  Invalidate();
}

void TControl::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  color_changed();
  Invalidate();
}

void TControl::SetFont(const TFont& f) {
  // Cleared explicitly, so following ends even when the assigned font brings no change notice.
  parent_font_ = false;
  font_.Assign(f);
}

void TControl::FontChanged() { Invalidate(); }

// Switching it off keeps the present font; switching it on takes the parent's at once, if there is
// a parent.
void TControl::SetParentFont(bool v) {
  parent_font_ = v;
  if (v && parent_) inherit_font(*parent_->Font());
}

void TControl::SetCursor(TCursor c) {
  cursor_ = c;
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->widget()) apply_control_cursor(w->widget(), c);
}

void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  if (parent_) parent_->Realign();
}

// Negative sizes become 0 before the comparison, and unchanged bounds return early, so a layout
// that sets the same place again sends no messages. The fields are stored first, then the hook,
// the message and the parent are told, so all of them read the new bounds.
void TControl::SetBounds(int l, int t, int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (l == left_ && t == top_ && w == width_ && h == height_) return;
  const int old_w = width_, old_h = height_;
  const bool moved = l != left_ || t != top_;
  const TRect old = BoundsRect();
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  // A windowless control is pixels on its parent's image, so both the area it left and the one it
  // now covers need repainting.
  if (!windowed()) {
    invalidate_rect_in_parent(old);
    invalidate_rect_in_parent(BoundsRect());
  }
  bounds_changed(old_w, old_h);
  report_window_pos(moved, w != old_w || h != old_h);
  if (parent_) parent_->child_bounds_changed(this);
}

// The flags say what did not change: a pure move carries SWP_NOSIZE alone, and WndProc then skips
// Realign and Resize. The record lives on the stack and is valid only during the Perform call;
// hwnd is null for a windowless control.
void TControl::report_window_pos(bool moved, bool sized) {
  WINDOWPOS wp;
  wp.hwnd = dynamic_cast<TWinControl*>(this);
  wp.x = left_;
  wp.y = top_;
  wp.cx = width_;
  wp.cy = height_;
  wp.flags = (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

void TControl::bounds_changed(int, int) {}

// Synchronous, through the virtual WndProc. The result is 0 unless a handler sets it, and it is
// read from the local message, not from the control.
LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
  TMessage m{msg, w, l, 0};
  WndProc(m);
  return m.Result;
}

void TControl::invalidate_rect_in_parent(const TRect& r) {
  if (parent_ && !r.IsEmpty()) parent_->InvalidateRect(r);
}

void TControl::Invalidate() {
  if (visible_) invalidate_rect_in_parent(BoundsRect());
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::BringToFront() {
  // A window of its own comes to the top of the screen and becomes the active window, as the
  // platform's windows do when they are put on top.
  if (!parent_) {
    auto* w = dynamic_cast<TWinControl*>(this);
    QWidget* frame = w ? w->window_widget() : nullptr;
    if (frame && frame->isWindow()) {
      frame->raise();
      frame->activateWindow();
    }
    return;
  }
  // The parent's list runs from bottom to top, so the last entry is in front: raising a in {a, b,
  // c} gives {b, c, a}. The widget is raised too, to keep Qt's stacking in step.
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->widget()) w->widget()->raise();
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->widget()) w->widget()->lower();
  Invalidate();
}

bool TControl::MouseCapture() const { return g_capture == this; }

void TControl::SetMouseCapture(bool v) {
  if (v) SetCaptureControl(this);
  else if (g_capture == this) SetCaptureControl(nullptr);
}

TCustomForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}

void TControl::MouseMove(TShiftState s, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, s, x, y);
}

void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::handle_mouse(TMessage& msg) {
  const int x = GET_X_LPARAM(msg.LParam), y = GET_Y_LPARAM(msg.LParam);
  const TShiftState s = KeysToShiftState(msg.WParam);
  // On a release, wParam holds the buttons still down, which tells whether this was the last one.
  const bool buttons_left = (msg.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
  // A handler may free the control: nothing of it is touched after that.
  std::weak_ptr<void> alive = lifetime();
  // The capture is taken before any handler runs, so a drag that leaves the control keeps
  // reporting to it. A double press calls DblClick and then MouseDown with ssDouble, and does not
  // set clicked_, so its release brings no second Click.
  auto press = [&](TMouseButton b, bool dbl) {
    if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
    if (dbl) {
      if (ControlStyle & csClickEvents) DblClick();
      if (!alive.expired()) MouseDown(b, s | ssDouble, x, y);
    } else {
      if (b == mbLeft && (ControlStyle & csClickEvents)) clicked_ = true;
      MouseDown(b, s, x, y);
    }
  };
  auto release = [&](TMouseButton b) {
    // Capture lasts until the last button is up: releasing left while right is held keeps it.
    if (!buttons_left && MouseCapture()) SetMouseCapture(false);
    MouseUp(b, s, x, y);
    if (!alive.expired() && b == mbLeft && clicked_) {
      clicked_ = false;
      // Click needs the release inside the control: at width 80, x = 79 counts and x = 80 does
      // not. The mark is cleared beforehand, as Click may free the control.
      if (x >= 0 && y >= 0 && x < width_ && y < height_) Click();
    }
  };
  switch (msg.Msg) {
    case WM_MOUSEMOVE: MouseMove(s, x, y); break;
    case WM_LBUTTONDOWN: press(mbLeft, false); break;
    case WM_LBUTTONDBLCLK: press(mbLeft, true); break;
    case WM_RBUTTONDOWN: press(mbRight, false); break;
    case WM_RBUTTONDBLCLK: press(mbRight, true); break;
    case WM_MBUTTONDOWN: press(mbMiddle, false); break;
    case WM_MBUTTONDBLCLK: press(mbMiddle, true); break;
    case WM_LBUTTONUP: release(mbLeft); break;
    case WM_MBUTTONUP: release(mbMiddle); break;
    case WM_RBUTTONUP: {
      release(mbRight);
      if (alive.expired()) break;
      const TPoint sp = ClientToScreen(TPoint(x, y));
      // The menu request carries screen coordinates, so it can pass up the parents unconverted.
      Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dynamic_cast<TWinControl*>(this)), MAKELPARAM(sp.x, sp.y));
      break;
    }
    default: break;
  }
}

void TControl::WndProc(TMessage& msg) {
  if (is_mouse_message(msg.Msg)) {
    // A disabled control runs no mouse handlers, but the message still goes on to DefaultHandler.
    if (enabled_) {
      std::weak_ptr<void> alive = lifetime();
      handle_mouse(msg);
      if (alive.expired()) return;
    }
  } else {
    switch (msg.Msg) {
      case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(msg.LParam);
        // A missing record counts as a size change. Children are laid out before Resize, so
        // OnResize sees them in place.
        if (!wp || !(wp->flags & SWP_NOSIZE)) {
          if (auto* w = dynamic_cast<TWinControl*>(this)) w->Realign();
          std::weak_ptr<void> alive = lifetime();
          Resize();
          if (alive.expired()) return;
        }
        break;
      }
      case CM_MOUSEENTER:
      case CM_MOUSELEAVE: {
        const TNotifyEvent& handler = msg.Msg == CM_MOUSEENTER ? OnMouseEnter : OnMouseLeave;
        if (handler) {
          std::weak_ptr<void> alive = lifetime();
          handler(this);
          if (alive.expired()) return;
        }
        break;
      }
      case WM_CONTEXTMENU:
        // A control with its own menu answers 1 and stops here; without one, DefaultHandler offers
        // the request to the parent.
        if (PopupMenu) {
          PopupMenu->PopupComponent = this;
          PopupMenu->Popup(GET_X_LPARAM(msg.LParam), GET_Y_LPARAM(msg.LParam));
          msg.Result = 1;
          return;
        }
        break;
      default: break;
    }
  }
  DefaultHandler(msg);
}

void TControl::DefaultHandler(TMessage& msg) {
  // What the platform passes on to the parent window when nobody took it.
  if ((msg.Msg == WM_CONTEXTMENU || msg.Msg == WM_MOUSEWHEEL || msg.Msg == WM_MOUSEHWHEEL) && parent_)
    msg.Result = parent_->Perform(msg.Msg, msg.WParam, msg.LParam);
}

// --- TGraphicControl ---------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl() {
  destroying_ = true;
  // Must happen here, while parent_ is set: the base destructor detaches the control afterwards.
  if (parent_ && visible_) invalidate_rect_in_parent(BoundsRect());
}

// Run on every Canvas() call, because the parent's image and this control's position may have
// changed since the last one.
void TGraphicControl::bind_canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  c_dc& dc = canvas_->device();
  TWinControl* p = parent_;
  if (!p || !p->backing_) {
    dc.target = nullptr;
    return;
  }
  dc.target = p->backing_.get();
  dc.ox = left_;
  dc.oy = top_;
  TRect clip = BoundsRect();
  // During the parent's paint, drawing stays within the area being painted: bounds (10, 10, 50,
  // 50) and a parent clip of (0, 0, 30, 30) leave (10, 10, 30, 30).
  if (p->in_paint_) clip = clip.Intersect(p->canvas_->device().clip);
  dc.clip = clip;
}

TCanvas* TGraphicControl::Canvas() {
  bind_canvas();
  canvas_->Font->Assign(font_);
  return canvas_.get();
}

void TGraphicControl::WndProc(TMessage& msg) {
  if (msg.Msg == WM_PAINT) {
    // Called for its effect: it binds the canvas to the parent's image and resets its font before
    // Paint draws.
    Canvas();
    Paint();
    msg.Result = 0;
    return;
  }
  TControl::WndProc(msg);
}

// Goes past Invalidate(), which does nothing once visible_ is false; hiding would otherwise leave
// the old pixels on the parent.
void TGraphicControl::visible_changed() { invalidate_rect_in_parent(BoundsRect()); }

// There is no widget to move, and SetBounds has already invalidated the old and new areas.
void TGraphicControl::bounds_changed(int, int) {}
