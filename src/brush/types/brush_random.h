#pragma once
// The brush types' random numbers: a rand()-like generator (0..32767) and a 31-bit one. Both are
// our own, seeded the same at every start, so that a stroke drawn twice from the same state
// paints the same pixels; only the main thread draws from them.

#include <cstdint>

namespace paint {

struct brush_random {
  uint32_t state_a = 1;
  uint32_t state_b = 12345;

  // 0..32767.
  int rand15() {
    state_a = state_a * 1103515245u + 12345u;
    return static_cast<int>((state_a >> 16) & 0x7fff);
  }
  // 0..2147483647.
  uint32_t r31() {
    state_b ^= state_b << 13;
    state_b ^= state_b >> 17;
    state_b ^= state_b << 5;
    return state_b & 0x7fffffffu;
  }
  uint32_t u16() { return r31() & 0xffffu; }
  void seed(uint32_t s) {
    state_a = s;
    state_b = s ? s : 12345;
  }
};

extern brush_random g_brush_random;

}  // namespace paint
