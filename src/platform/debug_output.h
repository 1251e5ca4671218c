#pragma once
// Debug output. On Windows this went to the debugger; here it goes to stderr, one line a call.

#include "platform/hook.h"

void OutputDebugStringA(const char* text);

// Where debug lines go; tests capture them.
extern hook<void(const char* text)> debug_output_hook;
