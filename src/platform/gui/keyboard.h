#pragma once
// The held-key state behind GetKeyState, kept by one application-wide event filter that sees
// every key event before any widget does.
//
// The platform reports a held key as one press followed by repeated presses (lParam bit 30 set)
// and one release; X11 sends a release before every repeated press. The filter drops those
// auto-repeat releases, so a held key stays down for GetKeyState and for the controls alike.
//
// Shift, Ctrl and Alt are answered from the keys seen while one of the program's windows has
// the focus, and from the keyboard itself while none has (a key released in another program is
// then noticed by the next idle poll). Keys that the keyboard cannot be asked about (Space,
// henkan, muhenkan) are cleared when the program loses the focus, so none of them stays held
// after the user switched away with it down. When one of the program's windows gets the keyboard
// back (the program becomes active, a window is activated after a modal dialog or another window,
// the focus returns from a menu), the modifiers are read from the keyboard again: a release sent
// to a window that a modal dialog blocked never reaches the filter, and Shift would stay held.
//
// Asking the keyboard is a round trip to the window system: one answer serves every question
// until the next event passes the filter or the next idle pass begins, so the idle poll of
// Shift, Ctrl and Alt asks once.

#include <QObject>
#include <Qt>
#include <array>
#include <cstdint>

#include "platform/hook.h"

class QStyle;

class c_keyboard : public QObject {
 public:
  c_keyboard();
  ~c_keyboard() override;
  c_keyboard(const c_keyboard&) = delete;
  c_keyboard& operator=(const c_keyboard&) = delete;

  // GetKeyState: 0x8000 while held, bit 0 the toggle state of a lock key.
  short key_state(int virtual_key) const;
  // Forgets every held key (tests start from a clean keyboard).
  void clear();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void focus_lost();
  void became_active();
  void keyboard_back();
  bool modifier_held(int vk) const;

  std::array<uint8_t, 256> down_{};
  std::array<uint8_t, 256> toggled_{};
  bool active_ = true;
  // The keyboard's last answer and what it holds for: the events seen and the idle pass then.
  mutable Qt::KeyboardModifiers asked_{};
  mutable bool asked_valid_ = false;
  mutable long long asked_pass_ = 0;
};

// The keyboard's own modifier state (QGuiApplication::queryKeyboardModifiers); tests count the
// questions and give the answers.
extern hook<Qt::KeyboardModifiers()> query_keyboard_modifiers;

// A key found let go when the program got the keyboard back (its release went elsewhere); the
// application passes it to its key-up handling. The default does nothing.
extern hook<void(int virtual_key)> key_let_go_hook;

// The style of a main menu bar: the desktop's style, except that pressing and releasing Alt
// alone never puts the menu bar into keyboard navigation (Alt belongs to the tools).
QStyle* menu_bar_style();
