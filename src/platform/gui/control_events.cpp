// The translation of Qt events into the messages of the controls: mouse, wheel, keys, focus and
// the events of wrapped native widgets.

#include "platform/gui/controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/clock.h"
#include "platform/gui/application.h"
#include "platform/gui/control_state.h"
#include "platform/gui/control_widget.h"
#include "platform/gui/forms.h"
#include "platform/gui/guard.h"
#include "platform/gui/ime.h"
#include "platform/gui/key_map.h"
#include "platform/gui/menus.h"
#include "platform/gui/qt_bridge.h"

using namespace control_state;

namespace {

std::unordered_map<int, std::vector<event_translator>>& translators() {
  static std::unordered_map<int, std::vector<event_translator>> m;
  return m;
}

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
  LPARAM lp = 1;
  if (alt) lp |= 1 << 29;
  if (ke->isAutoRepeat() || !press) lp |= 1 << 30;
  if (!press) lp |= static_cast<LPARAM>(static_cast<int32_t>(1u << 31));
  const UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  // A handler may free the control; what follows its message then goes nowhere.
  std::weak_ptr<void> alive = self->lifetime();
  // The application's message hook sees a key before anything else does, the dialog keys of the
  // form included, as it sees a message taken from the queue; a press it takes types nothing.
  const bool hooked = vk && hooked_by_application(self, msg, static_cast<WPARAM>(vk), lp);
  if ((hooked && press) || alive.expired()) return true;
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
  native_scope scope_native(self, native);
  if (vk && !hooked) {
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
