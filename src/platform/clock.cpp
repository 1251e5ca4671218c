#include "platform/clock.h"

#include <chrono>
#include <thread>

hook<uint32_t()> clock_hook([] {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
});

uint32_t timeGetTime() { return clock_hook(); }

void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
