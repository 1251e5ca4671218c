#include "foundation/task_mem.h"

#include <cstdlib>

#include "foundation/task_mgr.h"

hook<bool(size_t)> alloc_fault([](size_t) { return false; });

namespace {

void* allocate(size_t n) {
  if (alloc_fault(n)) return nullptr;
  return std::malloc(n ? n : 1);
}

}  // namespace

void* task_mem_alloc(size_t n) {
  if (paint::c_task_mgr* pool = running_task_mgr()) {
    paint::c_critical_section::lock l(pool->alloc_lock());
    return allocate(n);
  }
  return allocate(n);
}

void task_mem_free(void* p) {
  if (paint::c_task_mgr* pool = running_task_mgr()) {
    paint::c_critical_section::lock l(pool->alloc_lock());
    std::free(p);
    return;
  }
  std::free(p);
}
