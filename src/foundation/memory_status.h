#pragma once
// The machine's memory status: the undo swap store starts writing to disk when the load is high.
// On Linux: physical memory from MemTotal and MemAvailable of /proc/meminfo, the page file as
// physical memory plus swap, and the virtual figures as the page-file ones (a 64-bit process does
// not run out of address space first).

#include <cstdint>

#include "platform/hook.h"

struct c_memory_status {
  uint32_t load = 0;  // percentage of physical memory in use
  uint64_t total_phys = 0;
  uint64_t avail_phys = 0;
  uint64_t total_page_file = 0;
  uint64_t avail_page_file = 0;
  uint64_t total_virtual = 0;
  uint64_t avail_virtual = 0;
};

c_memory_status get_memory_status();

// Where the figures come from; tests install their own load.
extern hook<c_memory_status()> memory_status_hook;

// The figures of a /proc/meminfo text (sizes in kB there, bytes here); missing lines count 0.
c_memory_status parse_meminfo(const char* text);
