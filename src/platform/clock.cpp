/*
 * Serves time through a replaceable hook, by default the steady clock cut to 32 bits, while the
 * message time is simply the last stamp stored.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

hook<uint32_t()> clock_hook([] {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
});

namespace {
uint32_t g_message_time = 0;
}

uint32_t timeGetTime() { return clock_hook(); }

uint32_t GetMessageTime() { return g_message_time; }

void stamp_message_time(uint32_t time) { g_message_time = time; }

void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// now_ is declared before previous_, so it holds start before the lambda reading it is installed.
fake_clock::fake_clock(uint32_t start) : now_(start), previous_(clock_hook.install([this] { return now_; })) {}

fake_clock::~fake_clock() { clock_hook.install(std::move(previous_)); }
