#pragma once
// From Qt's input state to the platform's key codes and flags: the virtual-key code of a key
// event, the MK_ flags of a mouse message and the shift-state byte of the platform library.
//
// The key table is the one place where Qt keys become virtual-key codes, and the key files, the
// shortcut table and the key-command records store those codes: a change here changes what
// every stored shortcut means. Punctuation is mapped by the legends of a Japanese keyboard (the
// layout the key files were written for), both the plain and the shifted character of a key,
// so a key gives the same code with and without Shift.

#include "platform/gui/win_messages.h"

class QKeyEvent;

// The virtual-key code of a key event (keypad keys as the keypad codes); 0 for a key without one.
int vk_of_key_event(const QKeyEvent& e);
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
