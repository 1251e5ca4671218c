/*
 * Sends debug text to the platform's debug output; dprint puts the global printer's pending text
 * in front and empties it. Timing lines pass only when the environment variable turns them on, and
 * class counters chain themselves into a list that dump_object_counts walks.
 */
#include "foundation/dprint.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/base_helpers.h"
#include "platform/debug_output.h"

c_dprinter::~c_dprinter() {
  if (!pending.empty()) OutputDebugStringA(pending.c_str());
}

c_dprinter& global_dprinter() {
  static c_dprinter printer;
  return printer;
}

void dprint(const AnsiString& text) {
  c_dprinter& p = global_dprinter();
  AnsiString line = p.pending + text;
  p.pending.clear();
  OutputDebugStringA(line.c_str());
}

void dprint_int(int n) { dprint(int_to_str(n)); }

bool debug_times_on() {
  static const bool on = [] {
    const char* v = std::getenv("QUORVALIN_DEBUG_TIMES");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return on;
}

void dprint_time(const AnsiString& text) {
  if (debug_times_on()) dprint(text);
}

void dprint_start_step(const char* step) {
  using clock = std::chrono::steady_clock;
  // Set before the switch is tested, so the first call starts the clock even when nothing is
  // printed.
  static const clock::time_point first = clock::now();
  if (!debug_times_on()) return;
  char text[160];
  std::snprintf(text, sizeof text, "start-up %s: %.1f", step,
                std::chrono::duration<double, std::milli>(clock::now() - first).count());
  dprint(text);
}

static c_class_counter*& counter_list() {
  static c_class_counter* head = nullptr;
  return head;
}

// Links itself in at the head; nothing unlinks it, so a counter must outlive the last dump.
c_class_counter::c_class_counter(const char* class_name) : name(class_name) {
  next = counter_list();
  counter_list() = this;
}

void dump_object_counts() {
  for (c_class_counter* c = counter_list(); c; c = c->next)
    if (c->count > 0) dprint(AnsiString(c->name) + " count: " + int_to_str(c->count));
}
