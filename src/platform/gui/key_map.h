#pragma once
// From Qt's input state to the platform's key codes and flags: the virtual-key code of a key
// event, the MK_ flags of a mouse message and the shift-state byte of the platform library.

#include "platform/gui/win_messages.h"

class QKeyEvent;

// The virtual-key code of a key event; 0 for a key without one.
int vk_of_key_event(const QKeyEvent& e);
// The virtual-key code of a Qt key (Qt::Key value) without keypad distinctions.
int vk_of_qt_key(int qt_key);

// From Qt modifier and button masks (Qt::KeyboardModifiers, Qt::MouseButtons as ints).
WPARAM mk_flags(int qt_modifiers, int qt_buttons);
TShiftState shift_state(int qt_modifiers, int qt_buttons);
// The shift state of a mouse message's wParam, with Alt from the input being dispatched.
TShiftState KeysToShiftState(WPARAM mk);
// The modifiers of the input event being dispatched (the keyboard's state outside one).
int current_qt_modifiers();
// Sets them for the input being dispatched (-1: none); returns the previous setting.
int set_current_qt_modifiers(int mods);
