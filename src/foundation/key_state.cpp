#include "foundation/key_state.h"

c_key_state g_key_state;

c_key_combo::c_key_combo(int k) {
  switch (k) {
    case '-': key = 189; break;
    case '[': key = 219; break;
    case ']': key = 221; break;
    default: key = k; break;
  }
}
