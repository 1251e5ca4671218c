#pragma once
// From Qt's input state to the platform's key codes and flags: the virtual-key code of a key
// event, the MK_ flags of a mouse message and the shift-state byte of the platform library.
//
// The key table is the one place where Qt keys become virtual-key codes, and the key files, the
// shortcut table and the key-command records store those codes: a change here changes what
// every stored shortcut means.
//
// Digits, letters and punctuation are keys, not characters: the code names the physical key
// pressed, whatever Shift or the layout makes of it, as the Windows program receives it. Qt says
// which physical key it was in the native scan code, on X11 and Wayland the XKB key code (the
// evdev code + 8). The number row gives '0'..'9' (Shift+9 is '9', not the '(' it types); the
// punctuation keys give the codes the Japanese layout gives them (the layout the key files and
// the key names were written for), so a key file's shortcut is on the same key of a Japanese or
// a US keyboard; the letter keys give the layout's letter, and the letter printed on the key in
// a layout without Latin letters. With no scan code (synthesised input, the offscreen platform)
// or a key not in the table, the Qt key decides, punctuation by a Japanese keyboard's legends,
// plain and shifted.

#include "platform/gui/win_messages.h"

class QKeyEvent;

// The virtual-key code of a key event (keypad keys as the keypad codes); 0 for a key without one.
int vk_of_key_event(const QKeyEvent& e);
// The same from a key event's parts: its Qt key, its native scan code (0: none) and whether it
// came from the keypad.
int vk_of_key(int qt_key, unsigned native_scan_code, bool keypad_modifier);
// The virtual-key code of a Qt key (Qt::Key value); keypad_modifier set gives the keypad's codes
// for digits, the point and the operators.
int vk_of_qt_key(int qt_key, bool keypad_modifier = false);

// From Qt modifier and button masks (Qt::KeyboardModifiers, Qt::MouseButtons as ints).
WPARAM mk_flags(int qt_modifiers, int qt_buttons);
TShiftState shift_state(int qt_modifiers, int qt_buttons);
// The shift state of a mouse message's wParam, with Alt from the input being dispatched.
TShiftState KeysToShiftState(WPARAM mk);
// The modifiers of the input event being dispatched (the keyboard's state outside one).
int current_qt_modifiers();
// Sets them for the input being dispatched (-1: none); returns the previous setting.
int set_current_qt_modifiers(int mods);
