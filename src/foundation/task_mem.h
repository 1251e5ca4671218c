#pragma once
// Memory for pixel buffers: tiles, bitmaps and task scratch space. Exhaustion is reported as
// paint::qv_bad_alloc, which the command layer turns into a message; tests simulate it with
// alloc_fault instead of exhausting the machine.

#include <cstddef>
#include <new>

#include "platform/hook.h"

namespace paint {

class qv_bad_alloc : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "qv_bad_alloc"; }
};

}  // namespace paint

// Allocates n bytes, from 4 KiB on starting on a 64-byte boundary; null when the memory cannot be
// had. While a batch runs on the worker pool the allocation is made under the pool's allocation
// lock.
void* task_mem_alloc(size_t n);
// The same with every byte 0; large blocks come as fresh zero pages, untouched until used.
void* task_mem_alloc_zeroed(size_t n);
void task_mem_free(void* p);
// Memory of DIB sections: as task_mem_alloc_zeroed, but outside the test seam below, as the
// platform's own allocation of a section was. Freed with task_mem_free.
void* dib_mem_alloc_zeroed(size_t n);
// Memory of a DIB section whose creator writes every byte of it at once: as dib_mem_alloc_zeroed,
// but the bytes are undefined. Such a block, freed, is kept a while for the next request of the
// same length (up to a bound on the bytes kept), which then takes its pages as they are instead
// of the system clearing fresh ones.
void* dib_mem_alloc_unset(size_t n);
// Gives the kept blocks back to the system.
void task_mem_trim();
// Bytes of the kept blocks.
size_t task_mem_kept_bytes();

// Test seam: when it returns true for a request of n bytes, the allocation fails as if the
// machine had no memory left. The default never fails.
extern hook<bool(size_t n)> alloc_fault;
