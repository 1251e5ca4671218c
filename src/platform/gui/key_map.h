#pragma once
// From Qt's input state to the platform's key codes and flags: the virtual-key code of a key
// event, the MK_ flags of a mouse message and the shift-state byte of the platform library.
//
// The key table is the one place where Qt keys become virtual-key codes, and the key files, the
// shortcut table and the key-command records store those codes: a change here changes what
// every stored shortcut means.
//
// A key gives the code that the Windows layout of the user's language gives the key: letters
// their letter (the letter printed on the key in a layout without Latin letters), the number row
// its digit whatever Shift makes of it (Shift+9 is '9', not the '(' it types), and a punctuation
// key the code of the characters it prints on the user's own layout, plain and shifted: '[' is
// VK_OEM_4 and ']' VK_OEM_6 on a US and a Japanese layout alike, the Japanese '@' key VK_OEM_3,
// the US ';' key VK_OEM_1 but the Japanese ';' key (Shift gives '+') VK_OEM_PLUS. The stored
// codes of the key files keep their meaning: a shortcut on VK_OEM_4 is on the '[' key.
//
// Which characters a key prints comes from the window system through key_legend_hook, by the
// native scan code (on X11 the key code) of the event. Without one (synthesised input, the
// offscreen platform, a window system that cannot be asked) the Qt key decides, punctuation by a
// Japanese keyboard's legends, plain and shifted; a key that no table knows gets the code of the
// key at its place on a US keyboard.

#include <cstdint>

#include "platform/hook.h"
#include "platform/gui/win_messages.h"

class QKeyEvent;

// The virtual-key code of a key event (keypad keys as the keypad codes); 0 for a key without one.
int vk_of_key_event(const QKeyEvent& e);
// The characters a key prints on the current layout without and with Shift, as X keysyms (a
// Latin-1 character is its own keysym); 0 for unknown.
struct key_legend {
  uint32_t plain = 0;
  uint32_t shifted = 0;
};
// The legend of the key with a native scan code, in the layout group the event's native
// modifiers name. The default asks the X server; it knows nothing on other platforms.
extern hook<key_legend(unsigned native_scan_code, unsigned native_modifiers)> key_legend_hook;
// The code that the characters on a key give it (0: none of the known characters).
int vk_of_legend(key_legend legend);
// The virtual-key code from a key event's parts: its Qt key, its native scan code (0: none),
// whether it came from the keypad, and the legend of the key (empty: unknown).
int vk_of_key(int qt_key, unsigned native_scan_code, bool keypad_modifier, key_legend legend = {});
// The virtual-key code of a Qt key (Qt::Key value); keypad_modifier set gives the keypad's codes
// for digits, the point and the operators.
int vk_of_qt_key(int qt_key, bool keypad_modifier = false);

// Whether a key is held now, asked of the X server (the answer of is_key_down_now in the window
// layer); keys other than Escape answer GetKeyState.
bool x11_key_down_now(int virtual_key);

// From Qt modifier and button masks (Qt::KeyboardModifiers, Qt::MouseButtons as ints).
WPARAM mk_flags(int qt_modifiers, int qt_buttons);
TShiftState shift_state(int qt_modifiers, int qt_buttons);
// The shift state of a mouse message's wParam, with Alt from the input being dispatched.
TShiftState KeysToShiftState(WPARAM mk);
// The modifiers of the input event being dispatched (the keyboard's state outside one).
int current_qt_modifiers();
// Sets them for the input being dispatched (-1: none); returns the previous setting.
int set_current_qt_modifiers(int mods);
