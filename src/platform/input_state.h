#pragma once
// The held keys and the pointer position as the window system reports them (GetKeyState and
// GetCursorPos on Windows). The window layer installs both hooks; without it no key is held and
// the pointer rests at (0, 0), so headless code and tests behave as if the user touched nothing.

#include <cstdint>

#include "platform/hook.h"
#include "platform/point.h"

// Bit 0x8000 (the sign bit) is set while the key of that virtual-key code (virtual_keys.h) is
// held; the low bit is the toggle state of lock keys. The other bits are 0.
short GetKeyState(int virtual_key);
extern hook<short(int virtual_key)> key_state_hook;


// The pointer in virtual-screen pixels (the top-left of the whole desktop is the origin, y down).
// Always succeeds.
bool GetCursorPos(POINT* point);
extern hook<POINT()> cursor_pos_hook;

// Whether the key is held at this moment, asked of the window system itself (GetAsyncKeyState on
// Windows): it answers while the main thread is busy and reads no key events, as when a script
// runs. The window layer installs the hook; without it this is GetKeyState's answer.
bool is_key_down_now(int virtual_key);
extern hook<bool(int virtual_key)> async_key_state_hook;
