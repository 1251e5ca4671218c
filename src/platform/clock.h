#pragma once
// The millisecond clock behind every time budget (timeGetTime on Windows) and the time of the
// message being handled (GetMessageTime). Both are on one 32-bit clock that wraps, so callers
// compare times by unsigned difference. Tests replace the clock, most simply with fake_clock.

#include <cstdint>

#include "platform/hook.h"

// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows clock.
uint32_t timeGetTime();

extern hook<uint32_t()> clock_hook;

// The clock reading at which the window layer dispatched the input message being handled (or
// the last one, between messages); 0 before the first.
uint32_t GetMessageTime();
// The window layer stamps every input event it dispatches with the clock.
void stamp_message_time(uint32_t time);

// Sleeps the calling thread.
void Sleep(uint32_t ms);

// A clock that only moves when told to: installed for its lifetime, the previous clock back
// afterwards. Message times stamped meanwhile come from it too.
class fake_clock {
 public:
  explicit fake_clock(uint32_t start = 0);
  ~fake_clock();
  fake_clock(const fake_clock&) = delete;
  fake_clock& operator=(const fake_clock&) = delete;

  uint32_t now() const { return now_; }
  void set(uint32_t t) { now_ = t; }
  // Moves on; a step past 2^32 wraps as the real clock does.
  void advance(uint32_t ms) { now_ += ms; }

 private:
  uint32_t now_;
  hook<uint32_t()>::fn_type previous_;
};
