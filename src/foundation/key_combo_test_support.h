#pragma once
// A key combination in one expression, for the tests of shortcuts.

#include "foundation/key_state.h"

namespace keytest {

inline c_key_combo combo(int key, bool ctrl = false, bool shift = false, bool alt = false) {
  c_key_combo c;
  c.key = key;
  c.ctrl = ctrl;
  c.shift = shift;
  c.alt = alt;
  return c;
}

}  // namespace keytest
