#include "foundation/task_mem.h"

#include <cstdlib>

hook<bool(size_t)> alloc_fault([](size_t) { return false; });

void* task_mem_alloc(size_t n) {
  if (alloc_fault(n)) return nullptr;
  return std::malloc(n ? n : 1);
}

void task_mem_free(void* p) { std::free(p); }
