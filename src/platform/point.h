#pragma once
// The platform's point record, shared by the headless input state and the window layer.

#include <cstdint>

struct POINT {
  int32_t x = 0;
  int32_t y = 0;
};
