#include "files/block_prefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace paint {

void prefault_blocks(unsigned char* const* blocks, size_t count, size_t block_bytes) {
#ifdef MADV_POPULATE_WRITE
  if (count == 0) return;
  uintptr_t lo = UINTPTR_MAX, hi = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto p = reinterpret_cast<uintptr_t>(blocks[i]);
    lo = std::min(lo, p);
    hi = std::max(hi, p + block_bytes);
  }
  if (hi - lo > 2 * count * block_bytes) return;
  lo &= ~uintptr_t{4095};
  // Pages of the span between the blocks belong to the heap too; they are only made present.
  madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE);
#else
  (void)blocks;
  (void)count;
  (void)block_bytes;
#endif
}

}  // namespace paint
