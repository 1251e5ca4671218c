// TWinControl, the windowed control: its widget, children, geometry, painting, focus and message
// handling; and TCustomControl.

#include "platform/gui/controls.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/control_backing.h"
#include "platform/gui/control_state.h"
#include "platform/gui/control_widget.h"
#include "platform/gui/forms.h"
#include "platform/gui/guard.h"
#include "platform/gui/ime.h"
#include "platform/gui/key_map.h"
#include "platform/gui/qt_bridge.h"

using namespace control_state;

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
    // Only a native control also owns the children it watches; the others own just their widget,
    // which goes by its key, so freeing many controls costs no walk over every window's entry.
    if (filter_) {
      for (auto it = widget_owners().begin(); it != widget_owners().end();) {
        if (it->second == this) it = widget_owners().erase(it);
        else ++it;
      }
    } else {
      widget_owners().erase(widget_);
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
    // A leave message while the rest are freed must not reach a freed hover child.
    if (hover_child_ == c) hover_child_ = nullptr;
    c->parent_ = nullptr;
    c->Free();
  }
}

QImage* TWinControl::backing_image() const { return backing_ ? &backing_->current() : nullptr; }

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
  if (backing_ && (old_w != ClientWidth() || old_h != ClientHeight() || backing_->null())) {
    backing_->resize(ClientWidth(), ClientHeight());
    Invalidate();
  }
}

void TWinControl::sync_bounds_from_widget() {
  if (!backing_) return;
  if (backing_->width() != ClientWidth() || backing_->height() != ClientHeight()) {
    backing_->resize(ClientWidth(), ClientHeight());
    Invalidate();
  }
}

void TWinControl::scroll_front_surface(const TRect& area, int dx, int dy) {
  if (!backing_ || backing_->null()) return;
  QImage& img = backing_->current();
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

bool TWinControl::AwaitingScreen() const {
  if (!widget_ || !widget_->isVisible()) return false;
  const QWindow* window = widget_->window()->windowHandle();
  return window && !window->isExposed();
}

void TWinControl::paint_pending() {
  if (!backing_ || in_paint_ || backing_->pending.isEmpty() || backing_->null()) return;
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
  if (!backing_ || backing_->null()) return;
  QPainter p(target);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect q(r.Left, r.Top, r.Width(), r.Height());
  p.drawImage(q, backing_->current(), q);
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

// --- TCustomControl ----------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) { create_widget(); }
