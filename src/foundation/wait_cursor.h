#pragma once
// The delayed wait cursor of long operations: the hourglass appears only when the operation has
// run longer than its delay, and the cursor of before comes back when the scope ends. The screen
// cursor belongs to the window library, reached through two hooks (no window: nothing happens).

#include <cstdint>

#include "platform/hook.h"

constexpr int cr_hour_glass = -11;

// The current screen cursor (0, the default arrow, without a window library) and its setter.
extern hook<int()> get_screen_cursor;
extern hook<void(int cursor)> set_screen_cursor;

class c_set_cursor {
 public:
  explicit c_set_cursor(int delay_ms);
  virtual ~c_set_cursor();
  c_set_cursor(const c_set_cursor&) = delete;
  c_set_cursor& operator=(const c_set_cursor&) = delete;

  // Called during the operation: shows the hourglass once the delay has passed.
  void tick();
  bool switched() const { return switched_; }

 private:
  bool switched_ = false;
  int delay_;
  uint32_t start_;
  int saved_;
};
