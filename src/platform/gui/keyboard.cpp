#include "platform/gui/keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/key_map.h"

namespace {

// Every left and right variant counts as its key.
int base_key(int vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

}  // namespace

hook<Qt::KeyboardModifiers()> query_keyboard_modifiers([] { return QGuiApplication::queryKeyboardModifiers(); });

bool c_keyboard::modifier_held(int vk) const {
  const long long pass = Application ? Application->IdlePassesBegun() : 0;
  if (!asked_valid_ || asked_pass_ != pass) {
    asked_ = query_keyboard_modifiers();
    asked_valid_ = true;
    asked_pass_ = pass;
  }
  const Qt::KeyboardModifiers m = asked_;
  switch (vk) {
    case VK_SHIFT: return m & Qt::ShiftModifier;
    case VK_CONTROL: return m & Qt::ControlModifier;
    case VK_MENU: return m & Qt::AltModifier;
    default: return false;
  }
}

namespace {

class c_no_alt_menu_style : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

}  // namespace

hook<void(int)> key_let_go_hook([](int) {});

c_keyboard::c_keyboard() {
  active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
  qApp->installEventFilter(this);
}

c_keyboard::~c_keyboard() {
  if (qApp) qApp->removeEventFilter(this);
}

short c_keyboard::key_state(int virtual_key) const {
  const int vk = base_key(virtual_key);
  if (vk <= 0 || vk > 255) return 0;
  bool held = down_[static_cast<size_t>(vk)] != 0;
  switch (vk) {
    case VK_LBUTTON: held = QGuiApplication::mouseButtons() & Qt::LeftButton; break;
    case VK_RBUTTON: held = QGuiApplication::mouseButtons() & Qt::RightButton; break;
    case VK_MBUTTON: held = QGuiApplication::mouseButtons() & Qt::MiddleButton; break;
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
      if (!active_) held = modifier_held(vk);
      break;
    default: break;
  }
  return static_cast<short>((held ? 0x8000 : 0) | (toggled_[static_cast<size_t>(vk)] & 1));
}

void c_keyboard::clear() {
  down_.fill(0);
  toggled_.fill(0);
}

void c_keyboard::focus_lost() {
  for (int vk : {VK_SPACE, VK_CONVERT, VK_NONCONVERT, VK_KANA}) down_[static_cast<size_t>(vk)] = 0;
  // From here on the keyboard answers for the modifiers; when the focus comes back, the keys
  // seen then take over again, starting from what the keyboard says now.
  for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) down_[static_cast<size_t>(vk)] = 0;
}

void c_keyboard::became_active() {
  keyboard_back();
  active_ = true;
}

void c_keyboard::keyboard_back() {
  // A release that went to a window a modal dialog blocked, or to another program, never passed
  // this filter: the modifiers are read from the keyboard, and the keys it cannot be asked about
  // are let go (one still held comes back with its next repeat).
  std::vector<int> let_go;
  for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE, VK_CONVERT, VK_NONCONVERT, VK_KANA}) {
    auto& held = down_[static_cast<size_t>(vk)];
    const bool now = (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) && modifier_held(vk);
    if (held && !now) let_go.push_back(vk);
    held = now ? 1 : 0;
  }
  for (int vk : let_go) key_let_go_hook(vk);
}

bool c_keyboard::eventFilter(QObject* watched, QEvent* e) {
  asked_valid_ = false;
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(e);
      const bool press = e->type() == QEvent::KeyPress;
      // A key reaching one of our windows means the program holds the focus, whatever the
      // window system has told about it so far (it may not have told anything yet).
      if (!active_) became_active();
      // A repeated key is one held key: its releases before each repeat are no release.
      if (!press && ke->isAutoRepeat()) return true;
      const int vk = base_key(vk_of_key_event(*ke));
      if (vk <= 0 || vk > 255) break;
      // Qt hands a key that nobody takes on to the parent widgets, and this filter sees it at
      // each of them: the state changes only once.
      auto& held = down_[static_cast<size_t>(vk)];
      if (press && !held && !ke->isAutoRepeat()) toggled_[static_cast<size_t>(vk)] ^= 1;
      held = press ? 1 : 0;
      break;
    }
    // A window of the program gets the keyboard back from a modal dialog, a menu or another
    // window.
    case QEvent::WindowActivate:
      if (active_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) keyboard_back();
      break;
    case QEvent::FocusIn: {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
      if (active_ && (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason)) keyboard_back();
      break;
    }
    case QEvent::ApplicationStateChange:
      if (watched == qApp) {
        const bool active =
            static_cast<QApplicationStateChangeEvent*>(e)->applicationState() == Qt::ApplicationActive;
        if (active_ && !active) focus_lost();
        if (active && !active_) became_active();
        active_ = active;
      }
      break;
    default: break;
  }
  return false;
}

QStyle* menu_bar_style() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new c_no_alt_menu_style(QStyleFactory::create(QApplication::style()->name()));
    // Goes with the application object, after every window.
    style->setParent(qApp);
  }
  return style;
}
