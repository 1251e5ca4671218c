#pragma once
// Debug output and the per-class object counters printed at shutdown.

#include "platform/ansi_string.h"

// Holds a pending debug text; the global one prints what is still pending at program exit.
class c_dprinter {
 public:
  virtual ~c_dprinter();
  AnsiString pending;
};

c_dprinter& global_dprinter();

// Pending text + text goes to the debug output; the pending text becomes empty.
void dprint(const AnsiString& text);
void dprint_int(int n);
// The timing lines of the file readers, writers and the whole-picture composition ("convert
// time:...", "blend time:..."): dprint when the environment variable QUORVALIN_DEBUG_TIMES is set
// (to anything but "0"), nothing otherwise. The variable is read once.
bool debug_times_on();
void dprint_time(const AnsiString& text);
// A start-up step reached: "start-up <step>: <ms>" with the milliseconds since the first call
// (the program's entry makes it), through dprint_time.
void dprint_start_step(const char* step);
// A trace point that does nothing.
inline void dtrace(const AnsiString&) {}

// One counter per counted class, chained into a global list on first use.
struct c_class_counter {
  explicit c_class_counter(const char* class_name);
  int count = 0;
  c_class_counter* next = nullptr;
  const char* name;
};

// Prints "<class> count: <n>" for every counter above zero.
void dump_object_counts();
