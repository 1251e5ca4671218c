#include "platform/gui/controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/gui/application.h"
#include "platform/gui/control_widget.h"
#include "platform/gui/cursors.h"
#include "platform/gui/forms.h"
#include "platform/gui/guard.h"
#include "platform/gui/ime.h"
#include "platform/gui/key_map.h"
#include "platform/gui/menus.h"
#include "platform/gui/qt_bridge.h"

namespace {

TControl* g_capture = nullptr;
TWinControl* g_focus = nullptr;
TWinControl* g_locked = nullptr;
std::unordered_map<const QWidget*, TWinControl*>& widget_owners() {
  static std::unordered_map<const QWidget*, TWinControl*> m;
  return m;
}
std::unordered_map<int, std::vector<event_translator>>& translators() {
  static std::unordered_map<int, std::vector<event_translator>> m;
  return m;
}

// The native dispatch in progress: whether the base handling let Qt have the event.
struct native_dispatch {
  TWinControl* control = nullptr;
  bool pass = false;
};
native_dispatch* g_native = nullptr;

// Makes a wrapped control's messages in this scope report whether Qt should have the event.
class native_scope {
 public:
  explicit native_scope(TWinControl* c, bool active = true) : saved_(g_native), d_{c, false} {
    if (active) g_native = &d_;
  }
  ~native_scope() { g_native = saved_; }
  native_scope(const native_scope&) = delete;
  native_scope& operator=(const native_scope&) = delete;
  // Whether the last message went back to Qt; resets for the next one.
  bool passed() { return std::exchange(d_.pass, false); }

 private:
  native_dispatch* saved_;
  native_dispatch d_;
};

// The registered translators of further event types; true when one took the event.
bool run_translators(TWinControl* c, QWidget* w, QEvent* e) {
  auto t = translators().find(static_cast<int>(e->type()));
  if (t == translators().end()) return false;
  for (auto& fn : t->second)
    if (fn(c, w, e)) return true;
  return false;
}

constexpr int clamp16(double v) {
  return v < -32768 ? -32768 : v > 32767 ? 32767 : static_cast<int>(v < 0 ? v - 0.999999 : v);
}

bool is_mouse_message(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

// Sets the modifiers of the event being dispatched for the duration of a scope.
class modifiers_scope {
 public:
  explicit modifiers_scope(int mods) : saved_(set_current_qt_modifiers(mods)) {}
  ~modifiers_scope() { set_current_qt_modifiers(saved_); }

 private:
  int saved_;
};

// The application's message hook sees input before the control does.
bool hooked_by_application(HWND target, UINT msg, WPARAM wp, LPARAM lp) {
  if (!Application || !Application->OnMessage) return false;
  MSG m{target, msg, wp, lp};
  bool handled = false;
  Application->OnMessage(m, handled);
  return handled;
}

}  // namespace

// --- the widget ------------------------------------------------------------------------------

hook<void(QWidget*, TCursor)> control_cursor_hook([](QWidget* w, TCursor c) {
  if (c == crDefault) w->unsetCursor();
  else w->setCursor(qt_cursor_of(c));
});

c_control_widget::c_control_widget(TWinControl* owner) : owner_(owner) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::NoFocus);
}

bool c_control_widget::event(QEvent* e) {
  if (owner_ && owner_->route_event(e)) return true;
  return QWidget::event(e);
}

void c_control_widget::paintEvent(QPaintEvent* e) {
  if (!owner_) return;
  const QRect r = e->rect();
  guarded([&] {
    owner_->paint_pending();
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
  if (!owner_ || !o->isWidgetType()) return false;
  return owner_->route_native_event(static_cast<QWidget*>(o), e);
}

void dispose_widget(QWidget* w) {
  if (!w) return;
  if (dispatch_depth() == 0 || !qApp) {
    delete w;
    return;
  }
  w->disconnect();
  for (QObject* o : w->findChildren<QObject*>()) o->disconnect();
  w->hide();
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
  if (g_capture == this) g_capture = nullptr;
  if (parent_) parent_->remove_control(this);
  parent_ = nullptr;
}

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
    invalidate_rect_in_parent(BoundsRect());
    parent_->remove_control(this);
  }
  parent_ = nullptr;
  if (parent) parent->insert_control(this);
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
  parent_font_ = false;
  font_.Assign(f);
}

void TControl::FontChanged() { Invalidate(); }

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
  if (!windowed()) {
    invalidate_rect_in_parent(old);
    invalidate_rect_in_parent(BoundsRect());
  }
  bounds_changed(old_w, old_h);
  report_window_pos(moved, w != old_w || h != old_h);
  if (parent_) parent_->child_bounds_changed(this);
}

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
  if (!parent_) return;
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
  const bool buttons_left = (msg.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
  // A handler may free the control: nothing of it is touched after that.
  std::weak_ptr<void> alive = lifetime();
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
    if (!buttons_left && MouseCapture()) SetMouseCapture(false);
    MouseUp(b, s, x, y);
    if (!alive.expired() && b == mbLeft && clicked_) {
      clicked_ = false;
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
      Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dynamic_cast<TWinControl*>(this)), MAKELPARAM(sp.x, sp.y));
      break;
    }
    default: break;
  }
}

void TControl::WndProc(TMessage& msg) {
  if (is_mouse_message(msg.Msg)) {
    if (enabled_) {
      std::weak_ptr<void> alive = lifetime();
      handle_mouse(msg);
      if (alive.expired()) return;
    }
  } else {
    switch (msg.Msg) {
      case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(msg.LParam);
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

struct TWinControl::backing : c_draw_target {
  explicit backing(TWinControl* o) : owner(o) {}
  c_surface surface() override { return image_surface(image); }
  void changed(const TRect& r) override {
    QWidget* w = owner->widget_;
    if (w && !owner->in_paint_ && g_locked != owner) w->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
  }
  void resize(int w, int h) {
    if (w == image.width() && h == image.height()) return;
    if (w <= 0 || h <= 0) {
      image = QImage();
      return;
    }
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(qcolor(ColorToRGB(owner->color_)));
    if (!image.isNull()) {
      QPainter p(&next);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, image);
    }
    image = std::move(next);
  }
  TWinControl* owner;
  QImage image;
  QRegion pending;
};

// --- TGraphicControl ---------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl() {
  destroying_ = true;
  if (parent_ && visible_) invalidate_rect_in_parent(BoundsRect());
}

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
    Canvas();
    Paint();
    msg.Result = 0;
    return;
  }
  TControl::WndProc(msg);
}

void TGraphicControl::visible_changed() { invalidate_rect_in_parent(BoundsRect()); }

void TGraphicControl::bounds_changed(int, int) {}

// --- TWinControl -------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

void TWinControl::create_widget(QWidget* w, bool draws_itself) {
  if (!w) {
    w = new c_control_widget(this);
    draws_itself = true;
  } else {
    native_ = true;
    w->setMouseTracking(true);
    filter_ = new c_native_filter(this);
    w->installEventFilter(filter_);
  }
  widget_ = w;
  widget_owners()[w] = this;
  w->setFont(qt_font(font_));
  if (draws_itself) {
    backing_ = std::make_unique<backing>(this);
    canvas_ = std::make_unique<TCanvas>();
    canvas_->device().target = backing_.get();
  }
  w->hide();
}

void TWinControl::watch_native_child(QWidget* child) {
  if (!child || !filter_) return;
  child->setMouseTracking(true);
  child->installEventFilter(filter_);
  widget_owners()[child] = this;
}

TWinControl::~TWinControl() {
  destroying_ = true;
  if (g_focus == this) g_focus = nullptr;
  if (g_locked == this) g_locked = nullptr;
  destroy_children();
  if (widget_) {
    for (auto it = widget_owners().begin(); it != widget_owners().end();) {
      if (it->second == this) it = widget_owners().erase(it);
      else ++it;
    }
    if (auto* cw = dynamic_cast<c_control_widget*>(widget_)) cw->detach();
    QWidget* w = widget_;
    widget_ = nullptr;
    dispose_widget(w);
  }
  delete filter_;
}

void TWinControl::destroy_children() {
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    controls_.pop_back();
    c->parent_ = nullptr;
    c->Free();
  }
}

QImage* TWinControl::backing_image() const { return backing_ ? &backing_->image : nullptr; }

void TWinControl::insert_control(TControl* c) {
  controls_.push_back(c);
  c->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->widget_) {
    QWidget* cw = w->window_widget();
    cw->setParent(client_widget());
    w->apply_geometry();
    cw->setVisible(w->visible_);
  }
  if (c->align_ != alNone) Realign();
}

void TWinControl::remove_control(TControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
  if (hover_child_ == c) hover_child_ = nullptr;
  c->parent_ = nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->widget_ && !destroying_) {
    QWidget* cw = w->window_widget();
    cw->hide();
    cw->setParent(nullptr);
  }
}

void TWinControl::SetVisible(bool v) {
  const bool changed = v != visible_;
  TControl::SetVisible(v);
  if (changed && widget_ && parent_) window_widget()->setVisible(v);
}

void TWinControl::SetEnabled(bool v) {
  TControl::SetEnabled(v);
  if (widget_) widget_->setEnabled(v);
}

void TWinControl::SetColor(TColor c) {
  TControl::SetColor(c);
  if (native_ && widget_) {
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Base, qcolor(ColorToRGB(c)));
    widget_->setPalette(pal);
  }
}

void TWinControl::FontChanged() {
  if (widget_) widget_->setFont(qt_font(font_));
  for (TControl* c : controls_)
    if (c->parent_font_) c->inherit_font(font_);
  Invalidate();
}

void TWinControl::SetFocus() {
  if (!widget_) return;
  widget_->setFocus(Qt::OtherFocusReason);
  g_focus = this;
}

bool TWinControl::Focused() const { return widget_ && widget_->hasFocus(); }

bool TWinControl::CanFocus() const { return widget_ && Showing() && enabled_; }

void TWinControl::SetTabStop(bool v) {
  tab_stop_ = v;
  if (widget_ && !native_) widget_->setFocusPolicy(v ? Qt::TabFocus : Qt::NoFocus);
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allow_disabled) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->windowed() || !c->visible_ || (!c->enabled_ && !allow_disabled)) continue;
    if (c->BoundsRect().Contains(p)) return c;
  }
  return nullptr;
}

void TWinControl::apply_geometry() {
  if (widget_) widget_->setGeometry(left_, top_, width_, height_);
}

void TWinControl::bounds_changed(int old_w, int old_h) {
  apply_geometry();
  if (backing_ && (old_w != ClientWidth() || old_h != ClientHeight() || backing_->image.isNull())) {
    backing_->resize(ClientWidth(), ClientHeight());
    Invalidate();
  }
}

void TWinControl::sync_bounds_from_widget() {
  if (!backing_) return;
  if (backing_->image.width() != ClientWidth() || backing_->image.height() != ClientHeight()) {
    backing_->resize(ClientWidth(), ClientHeight());
    Invalidate();
  }
}

void TWinControl::scroll_front_surface(const TRect& area, int dx, int dy) {
  if (!backing_ || backing_->image.isNull()) return;
  QImage& img = backing_->image;
  const TRect a = area.Intersect(TRect(0, 0, img.width(), img.height()));
  const TRect dst = a.Intersect(a.Offset(dx, dy));
  if (!dst.IsEmpty() && (dx || dy)) {
    const size_t bytes = static_cast<size_t>(dst.Width()) * 4;
    const int first = dy > 0 ? dst.Bottom - 1 : dst.Top, last = dy > 0 ? dst.Top - 1 : dst.Bottom;
    const int step = dy > 0 ? -1 : 1;
    // Lines are walked against the direction of the move, so no source line is overwritten
    // before it is copied; memmove takes care of the overlap within a line.
    for (int y = first; y != last; y += step)
      std::memmove(img.scanLine(y) + static_cast<size_t>(dst.Left) * 4,
                   img.constScanLine(y - dy) + static_cast<size_t>(dst.Left - dx) * 4, bytes);
  }
  const QRect q(a.Left, a.Top, a.Width(), a.Height());
  const QRegion inside = backing_->pending.intersected(q);
  if (!inside.isEmpty()) backing_->pending = backing_->pending.subtracted(q) + inside.translated(dx, dy).intersected(q);
  if (widget_ && g_locked != this && !a.IsEmpty()) widget_->update(q);
}

void TWinControl::Realign() { AlignControls(); }

void TWinControl::AlignControls() {
  TRect r = ClientRect();
  auto place = [&](TAlign a) {
    for (TControl* c : controls_) {
      if (c->align_ != a || !c->visible_) continue;
      switch (a) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->height_);
          r.Top += c->height_;
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_);
          r.Bottom -= c->height_;
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->width_, r.Height());
          r.Left += c->width_;
          break;
        case alRight:
          c->SetBounds(r.Right - c->width_, r.Top, c->width_, r.Height());
          r.Right -= c->width_;
          break;
        case alClient: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
        default: break;
      }
    }
  };
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
}

void TWinControl::Invalidate() {
  if (!widget_) return;
  if (backing_) backing_->pending = QRegion(0, 0, ClientWidth(), ClientHeight());
  if (g_locked != this) widget_->update();
}

void TWinControl::InvalidateRect(const TRect& r) {
  if (!widget_) return;
  const TRect c = r.Intersect(ClientRect());
  if (c.IsEmpty()) return;
  const QRect q(c.Left, c.Top, c.Width(), c.Height());
  if (backing_) backing_->pending += q;
  if (g_locked != this) widget_->update(q);
}

void TWinControl::Update() {
  paint_pending();
  if (widget_ && widget_->isVisible() && g_locked != this) widget_->repaint();
}

void TWinControl::paint_pending() {
  if (!backing_ || in_paint_ || backing_->pending.isEmpty() || backing_->image.isNull()) return;
  const QRect q = backing_->pending.boundingRect();
  backing_->pending = QRegion();
  const TRect r(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
  c_dc& dc = canvas_->device();
  const TRect saved = dc.clip;
  dc.clip = r;
  in_paint_ = true;
  struct restore {
    TWinControl* c;
    TRect clip;
    ~restore() {
      c->canvas_->device().clip = clip;
      c->in_paint_ = false;
    }
  } restore_on_exit{this, saved};
  canvas_->Font->Assign(font_);
  TMessage erase{WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas_->Handle()), 0, 0};
  WndProc(erase);
  TMessage paint{WM_PAINT, 0, 0, 0};
  WndProc(paint);
}

void TWinControl::paint_children(const TRect& r) {
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (c->windowed() || !c->visible_) continue;
    if (c->BoundsRect().Intersect(r).IsEmpty()) continue;
    c->Perform(WM_PAINT, 0, 0);
  }
}

void TWinControl::present(QWidget* target, const TRect& r) {
  if (!backing_ || backing_->image.isNull()) return;
  QPainter p(target);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect q(r.Left, r.Top, r.Width(), r.Height());
  p.drawImage(q, backing_->image, q);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview) {
    form->KeyDown(key, shift);
    if (key == 0) return;
  }
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview) {
    form->KeyUp(key, shift);
    if (key == 0) return;
  }
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview) {
    form->KeyPress(key);
    if (key == 0) return;
  }
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::WndProc(TMessage& msg) {
  if (is_mouse_message(msg.Msg)) {
    // Mouse messages of windowless children: the captured one, else the one under the pointer.
    const TPoint p(GET_X_LPARAM(msg.LParam), GET_Y_LPARAM(msg.LParam));
    TControl* child = nullptr;
    if (g_capture && !g_capture->windowed() && g_capture->parent_ == this) child = g_capture;
    else if (!g_capture) child = ControlAtPos(p);
    if (msg.Msg == WM_MOUSEMOVE && child != hover_child_ && (!g_capture || g_capture == child)) {
      if (hover_child_) hover_child_->Perform(CM_MOUSELEAVE, 0, 0);
      hover_child_ = child;
      if (child) child->Perform(CM_MOUSEENTER, 0, 0);
    }
    if (child && child != this) {
      msg.Result = child->Perform(msg.Msg, msg.WParam, MAKELPARAM(p.x - child->left_, p.y - child->top_));
      return;
    }
  }
  // The key and focus handlers may free the control; it then takes no further step.
  std::weak_ptr<void> alive = lifetime();
  switch (msg.Msg) {
    case WM_SETFOCUS:
      g_focus = this;
      DoEnter();
      if (alive.expired()) return;
      break;
    case WM_KILLFOCUS:
      DoExit();
      if (alive.expired()) return;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(msg.WParam);
      KeyDown(key, shift_state(current_qt_modifiers(), 0));
      if (alive.expired()) return;
      // A handler that took the key leaves 0 in the message, as the platform does.
      msg.WParam = key;
      if (key == 0) {
        msg.Result = 0;
        return;
      }
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(msg.WParam);
      KeyUp(key, shift_state(current_qt_modifiers(), 0));
      if (alive.expired()) return;
      msg.WParam = key;
      if (key == 0) return;
      break;
    }
    case WM_CHAR: {
      char c = static_cast<char>(msg.WParam < 0x80 ? msg.WParam : 0x80);
      if (msg.WParam < 0x80) {
        KeyPress(c);
        if (alive.expired()) return;
        msg.WParam = static_cast<unsigned char>(c);
        if (c == 0) return;
      }
      break;
    }
    case CM_MOUSELEAVE:
      if (hover_child_) {
        hover_child_->Perform(CM_MOUSELEAVE, 0, 0);
        hover_child_ = nullptr;
      }
      break;
    default: break;
  }
  TControl::WndProc(msg);
}

void TWinControl::DefaultHandler(TMessage& msg) {
  if (native_ && g_native && g_native->control == this) {
    // The wrapped Qt control does its own work with the event.
    g_native->pass = true;
    return;
  }
  switch (msg.Msg) {
    case WM_ERASEBKGND:
      if (backing_) {
        raster::fill_rect(canvas_->device().raster(), canvas_->device().clip, ColorToRGB(color_));
        msg.Result = 1;
      }
      return;
    case WM_PAINT:
      if (backing_) {
        const TRect clip = canvas_->device().clip;
        canvas_->Font->Assign(font_);
        PaintWindow();
        paint_children(clip);
      }
      return;
    case WM_WINDOWPOSCHANGED:
      // As the platform's default: the new size and place follow as messages of their own.
      if (const auto* wp = reinterpret_cast<const WINDOWPOS*>(msg.LParam)) {
        if (!(wp->flags & SWP_NOSIZE)) Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(), ClientHeight()));
        if (!(wp->flags & SWP_NOMOVE)) Perform(WM_MOVE, 0, MAKELPARAM(left_, top_));
      }
      return;
    case WM_IME_COMPOSITION:
      // Unhandled result text arrives as characters, one message each.
      if (msg.LParam & GCS_RESULTSTR) {
        const QString s = qstr(ime_result_string());
        for (char32_t ch : s.toUcs4()) Perform(WM_CHAR, ch, 1);
      }
      return;
    default: break;
  }
  TControl::DefaultHandler(msg);
}

// --- Qt events to messages ---------------------------------------------------------------------

void TWinControl::register_event_translator(int qt_event_type, event_translator t) {
  translators()[qt_event_type].push_back(std::move(t));
}

namespace {

// Delivers a mouse event to the control that should have it, as a message.
bool deliver_mouse(TWinControl* self, QWidget* source, QMouseEvent* me) {
  UINT msg = 0;
  const Qt::MouseButton b = me->button();
  const bool left = b == Qt::LeftButton, right = b == Qt::RightButton, middle = b == Qt::MiddleButton;
  TControl* cap = GetCaptureControl();
  TWinControl* target = self;
  if (cap && cap != self) {
    if (cap->windowed()) target = static_cast<TWinControl*>(cap);
    else if (cap->Parent() && cap->Parent() != self) target = cap->Parent();
  }
  switch (me->type()) {
    case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
    case QEvent::MouseButtonPress:
      // The press that Qt turns into a double click is followed by the double-click event,
      // which becomes the second down message.
      if ((me->flags() & Qt::MouseEventCreatedDoubleClick) && (target->ControlStyle & csDoubleClicks)) return true;
      msg = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : 0;
      break;
    case QEvent::MouseButtonDblClick:
      if (!(target->ControlStyle & csDoubleClicks)) {
        if (me->flags() & Qt::MouseEventCreatedDoubleClick) return true;
        msg = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : 0;
      } else {
        msg = left ? WM_LBUTTONDBLCLK : right ? WM_RBUTTONDBLCLK : middle ? WM_MBUTTONDBLCLK : 0;
      }
      break;
    case QEvent::MouseButtonRelease: msg = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : middle ? WM_MBUTTONUP : 0; break;
    default: return false;
  }
  if (!msg) return true;
  QPointF local;
  if (target == self) {
    local = source == target->client_widget() ? me->position() : source->mapTo(target->client_widget(), me->position());
  } else {
    local = target->client_widget() ? target->client_widget()->mapFromGlobal(me->globalPosition()) : me->position();
  }
  const WPARAM wp = mk_flags(static_cast<int>(me->modifiers()), static_cast<int>(me->buttons()));
  const LPARAM lp = MAKELPARAM(clamp16(local.x()), clamp16(local.y()));
  modifiers_scope mods(static_cast<int>(me->modifiers()));
  if (hooked_by_application(target, msg, wp, lp)) return true;
  target->Perform(msg, wp, lp);
  return true;
}

bool deliver_wheel(TWinControl* self, QWheelEvent* we) {
  const QPoint d = we->angleDelta();
  const QPointF g = we->globalPosition();
  const WPARAM mk = mk_flags(static_cast<int>(we->modifiers()), static_cast<int>(we->buttons()));
  const LPARAM lp = MAKELPARAM(clamp16(g.x()), clamp16(g.y()));
  modifiers_scope mods(static_cast<int>(we->modifiers()));
  std::weak_ptr<void> alive = self->lifetime();
  if (d.y() != 0) {
    const WPARAM wp = MAKEWPARAM(static_cast<int>(mk), d.y());
    if (!hooked_by_application(self, WM_MOUSEWHEEL, wp, lp)) self->Perform(WM_MOUSEWHEEL, wp, lp);
  }
  if (d.x() != 0 && !alive.expired()) {
    const WPARAM wp = MAKEWPARAM(static_cast<int>(mk), d.x());
    if (!hooked_by_application(self, WM_MOUSEHWHEEL, wp, lp)) self->Perform(WM_MOUSEHWHEEL, wp, lp);
  }
  return true;
}

void move_focus(QWidget* w, bool next) {
  if (auto* cw = dynamic_cast<c_control_widget*>(w)) cw->move_focus(next);
}

bool is_arrow(int vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN; }

// A key event as messages. Returns true when consumed; false leaves the event to Qt (focus
// navigation for Tab and arrows the control does not want, or a wrapped control's own work).
bool deliver_key(TWinControl* self, QWidget* widget, QKeyEvent* ke, bool native) {
  const int vk = vk_of_key_event(*ke);
  const int mods = static_cast<int>(ke->modifiers());
  const bool press = ke->type() == QEvent::KeyPress;
  if (vk == 0 && ke->text().isEmpty()) return false;
  const bool alt = (mods & Qt::AltModifier) || vk == VK_MENU;
  modifiers_scope scope(mods);
  if (vk == VK_TAB || is_arrow(vk) || vk == VK_RETURN || vk == VK_ESCAPE) {
    const LRESULT code = self->Perform(WM_GETDLGCODE, static_cast<WPARAM>(vk), 0);
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    if (vk == VK_TAB && plain && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
      if (press && !native) move_focus(widget, !(mods & Qt::ShiftModifier));
      return !native;
    }
    if (is_arrow(vk) && plain && !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) && !native) {
      if (press) move_focus(widget, vk == VK_RIGHT || vk == VK_DOWN);
      return true;
    }
    if ((vk == VK_RETURN || vk == VK_ESCAPE) && press && !(code & DLGC_WANTALLKEYS)) {
      if (TCustomForm* form = self->GetParentForm()) {
        if (form->Perform(CM_DIALOGKEY, static_cast<WPARAM>(vk), 0)) return true;
      }
    }
  }
  LPARAM lp = 1;
  if (alt) lp |= 1 << 29;
  if (ke->isAutoRepeat() || !press) lp |= 1 << 30;
  if (!press) lp |= static_cast<LPARAM>(static_cast<int32_t>(1u << 31));
  const UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  native_scope scope_native(self, native);
  // A handler may free the control; what follows its message then goes nowhere.
  std::weak_ptr<void> alive = self->lifetime();
  if (vk && !hooked_by_application(self, msg, static_cast<WPARAM>(vk), lp)) {
    TMessage m{msg, static_cast<WPARAM>(vk), lp, 0};
    self->WndProc(m);
    if (alive.expired() || (native && !scope_native.passed())) return true;
  }
  if (press) {
    const QString text = ke->text();
    for (char32_t ch : text.toUcs4()) {
      if (alive.expired()) return true;
      if (ch == 0x7F && vk == VK_DELETE) continue;  // Delete types nothing
      const UINT cm = alt ? WM_SYSCHAR : WM_CHAR;
      if (hooked_by_application(self, cm, ch, lp)) continue;
      TMessage m{cm, ch, lp, 0};
      self->WndProc(m);
      if (native && !scope_native.passed()) return true;
    }
  }
  return !native;
}

}  // namespace

bool TWinControl::route_event(QEvent* e) {
  bool consumed = false;
  if (e->isInputEvent()) stamp_message_time(timeGetTime());
  // An event whose handling failed counts as handled: Qt must not pass it on to the parent.
  if (!guarded([&] {
    if (run_translators(this, widget_, e)) {
      consumed = true;
      return;
    }
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        consumed = deliver_mouse(this, widget_, static_cast<QMouseEvent*>(e));
        break;
      case QEvent::Wheel:
        consumed = deliver_wheel(this, static_cast<QWheelEvent*>(e));
        break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        consumed = deliver_key(this, widget_, static_cast<QKeyEvent*>(e), false);
        break;
      case QEvent::InputMethod: {
        auto* ie = static_cast<QInputMethodEvent*>(e);
        if (!ie->commitString().isEmpty()) {
          ime_scope ime(astr(ie->commitString()));
          Perform(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
        }
        consumed = true;
        break;
      }
      case QEvent::FocusIn: {
        TWinControl* previous = g_focus;
        g_focus = this;
        Perform(WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        break;
      }
      case QEvent::FocusOut:
        Perform(WM_KILLFOCUS, 0, 0);
        break;
      case QEvent::Enter:
        Perform(CM_MOUSEENTER, 0, 0);
        break;
      case QEvent::Leave:
        Perform(CM_MOUSELEAVE, 0, 0);
        break;
      case QEvent::ContextMenu:
        consumed = true;  // the right release made its WM_CONTEXTMENU
        break;
      case QEvent::ToolTip: {
        auto* he = static_cast<QHelpEvent*>(e);
        TControl* c = ControlAtPos(TPoint(he->pos().x(), he->pos().y()));
        if (!c) c = this;
        if (c->ShowHint && !c->Hint.IsEmpty()) QToolTip::showText(he->globalPos(), qstr(c->Hint), widget_);
        else QToolTip::hideText();
        consumed = true;
        break;
      }
      case QEvent::Resize:
        sync_bounds_from_widget();
        break;
      default: break;
    }
  }, this))
    consumed = true;
  return consumed;
}

bool TWinControl::route_native_event(QWidget* source, QEvent* e) {
  bool consumed = false;
  if (e->isInputEvent()) stamp_message_time(timeGetTime());
  if (!guarded([&] {
    if (run_translators(this, source, e)) {
      consumed = true;
      return;
    }
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        native_scope scope(this);
        deliver_mouse(this, source, static_cast<QMouseEvent*>(e));
        consumed = !scope.passed();
        break;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        consumed = deliver_key(this, source, static_cast<QKeyEvent*>(e), true);
        break;
      case QEvent::FocusIn: {
        TWinControl* previous = g_focus;
        if (previous != this) {
          g_focus = this;
          Perform(WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        }
        break;
      }
      case QEvent::FocusOut:
        // Focus moving between the parts of one wrapped control is no change for the program.
        if (g_focus == this && control_of_widget(QApplication::focusWidget()) != this) {
          Perform(WM_KILLFOCUS, 0, 0);
          g_focus = nullptr;
        }
        break;
      case QEvent::Enter:
        if (source == widget_) Perform(CM_MOUSEENTER, 0, 0);
        break;
      case QEvent::Leave:
        if (source == widget_) Perform(CM_MOUSELEAVE, 0, 0);
        break;
      default: break;
    }
  }, this))
    consumed = true;
  return consumed;
}

// --- TCustomControl ----------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) { create_widget(); }

// --- capture, focus and window calls -----------------------------------------------------------

TControl* GetCaptureControl() { return g_capture; }

void SetCaptureControl(TControl* c) {
  if (c == g_capture) return;
  TControl* old = g_capture;
  g_capture = c;
  if (old) old->Perform(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(dynamic_cast<TWinControl*>(c)));
}

HWND SetCapture(HWND w) {
  HWND old = dynamic_cast<TWinControl*>(g_capture);
  SetCaptureControl(w);
  return old;
}

BOOL ReleaseCapture() {
  SetCaptureControl(nullptr);
  return TRUE;
}

HWND GetCapture() {
  if (!g_capture) return nullptr;
  if (g_capture->windowed()) return static_cast<TWinControl*>(g_capture);
  return g_capture->Parent();
}

HWND SetFocus(HWND w) {
  HWND old = g_focus;
  if (w) w->SetFocus();
  return old;
}

HWND GetFocus() {
  if (QWidget* f = QApplication::focusWidget()) {
    for (QWidget* w = f; w; w = w->parentWidget())
      if (TWinControl* c = control_of_widget(w)) return c;
  }
  return nullptr;
}

LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return w ? w->Perform(msg, wp, lp) : 0; }

BOOL PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || !qApp) return FALSE;
  std::weak_ptr<void> alive = w->lifetime();
  QMetaObject::invokeMethod(
      qApp,
      [w, msg, wp, lp, alive] {
        if (alive.expired()) return;
        guarded([&] { w->Perform(msg, wp, lp); });
      },
      Qt::QueuedConnection);
  return TRUE;
}

BOOL InvalidateRect(HWND w, const RECT* r, BOOL) {
  if (!w) return FALSE;
  if (r) w->InvalidateRect(TRect(*r));
  else w->Invalidate();
  return TRUE;
}

BOOL UpdateWindow(HWND w) {
  if (!w) return FALSE;
  w->Update();
  return TRUE;
}

BOOL GetClientRect(HWND w, RECT* r) {
  if (!w || !r) return FALSE;
  *r = w->ClientRect().ToRECT();
  return TRUE;
}

BOOL ClientToScreen(HWND w, POINT* p) {
  if (!w || !p) return FALSE;
  const TPoint s = w->ClientToScreen(TPoint(p->x, p->y));
  *p = POINT{s.x, s.y};
  return TRUE;
}

BOOL ScreenToClient(HWND w, POINT* p) {
  if (!w || !p) return FALSE;
  const TPoint c = w->ScreenToClient(TPoint(p->x, p->y));
  *p = POINT{c.x, c.y};
  return TRUE;
}

BOOL IsWindowVisible(HWND w) { return w && w->Showing() ? TRUE : FALSE; }

BOOL EnableWindow(HWND w, BOOL enable) {
  if (!w) return FALSE;
  const bool was_disabled = !w->Enabled();
  w->SetEnabled(enable != FALSE);
  return was_disabled ? TRUE : FALSE;
}

BOOL LockWindowUpdate(HWND w) {
  if (w && g_locked) return FALSE;
  TWinControl* old = g_locked;
  g_locked = w;
  if (w && w->widget()) w->widget()->setUpdatesEnabled(false);
  if (!w && old && old->widget()) {
    old->widget()->setUpdatesEnabled(true);
    old->widget()->update();
  }
  return TRUE;
}

HDC GetDC(HWND w) {
  if (!w || !w->control_canvas()) return nullptr;
  return w->control_canvas()->Handle();
}

int ReleaseDC(HWND, HDC) { return 1; }
