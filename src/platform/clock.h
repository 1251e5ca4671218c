#pragma once
// The millisecond clock behind every time budget (timeGetTime on Windows). Tests replace it.

#include <cstdint>

#include "platform/hook.h"

// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows clock.
uint32_t timeGetTime();

extern hook<uint32_t()> clock_hook;

// Sleeps the calling thread.
void Sleep(uint32_t ms);
