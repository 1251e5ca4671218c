#include "platform/gui/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/task_mem.h"

struct c_global_block {
  unsigned char* bytes = nullptr;
  size_t size = 0;
  int locks = 0;
};

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto* b = new (std::nothrow) c_global_block;
  if (!b) return nullptr;
  // A clipboard picture may be tens of megabytes: DIB memory comes in large pages, fresh ones
  // already zero.
  const size_t n = bytes ? bytes : 1;
  b->bytes = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? dib_mem_alloc_zeroed(n) : dib_mem_alloc_unset(n));
  if (!b->bytes) {
    delete b;
    return nullptr;
  }
  b->size = bytes;
  return b;
}

void* GlobalLock(HGLOBAL block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) { return block ? block->size : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!block) return nullptr;
  task_mem_free(block->bytes);
  delete block;
  return nullptr;
}
