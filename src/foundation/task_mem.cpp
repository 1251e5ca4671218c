#include "foundation/task_mem.h"

#include <cstdlib>

#include "foundation/task_mgr.h"

hook<bool(size_t)> alloc_fault([](size_t) { return false; });

namespace {

// Pixel blocks start on a cache line, so that the kernels' vector loads and stores never straddle
// two lines (the heap's own alignment is 16 bytes).
constexpr size_t line_aligned_from = 4096, cache_line = 64;

void* allocate(size_t n, bool zeroed) {
  if (alloc_fault(n)) return nullptr;
  if (zeroed) return std::calloc(n ? n : 1, 1);
  if (n < line_aligned_from) return std::malloc(n ? n : 1);
  void* p = nullptr;
  return posix_memalign(&p, cache_line, n) == 0 ? p : nullptr;
}

}  // namespace

namespace {

void* locked_allocate(size_t n, bool zeroed) {
  if (paint::c_task_mgr* pool = running_task_mgr()) {
    paint::c_critical_section::lock l(pool->alloc_lock());
    return allocate(n, zeroed);
  }
  return allocate(n, zeroed);
}

}  // namespace

void* task_mem_alloc(size_t n) { return locked_allocate(n, false); }

void* task_mem_alloc_zeroed(size_t n) { return locked_allocate(n, true); }

void task_mem_free(void* p) {
  if (paint::c_task_mgr* pool = running_task_mgr()) {
    paint::c_critical_section::lock l(pool->alloc_lock());
    std::free(p);
    return;
  }
  std::free(p);
}
