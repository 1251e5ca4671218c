#include "platform/gui/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct c_global_block {
  unsigned char* bytes = nullptr;
  size_t size = 0;
  int locks = 0;
};

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto* b = new (std::nothrow) c_global_block;
  if (!b) return nullptr;
  b->bytes = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  if (!b->bytes) {
    delete b;
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) std::memset(b->bytes, 0, bytes ? bytes : 1);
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
  std::free(block->bytes);
  delete block;
  return nullptr;
}
