#include "platform/input_state.h"

hook<short(int)> key_state_hook([](int) -> short { return 0; });
hook<POINT()> cursor_pos_hook([] { return POINT{}; });

short GetKeyState(int virtual_key) { return key_state_hook(virtual_key); }

bool GetCursorPos(POINT* point) {
  *point = cursor_pos_hook();
  return true;
}

hook<bool(int)> async_key_state_hook([](int vk) { return (GetKeyState(vk) & 0x8000) != 0; });

bool is_key_down_now(int virtual_key) { return async_key_state_hook(virtual_key); }
