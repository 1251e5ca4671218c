#pragma once
// Tile blocks that a reader has just been given and is about to fill, made present in memory in
// one call instead of one page fault per page at the first write (a fault costs far more than the
// write it interrupts, above all in a virtual machine). Only for blocks that lie close together,
// as the heap hands out a band's blocks one after another: the span touched is at most twice the
// blocks' bytes. Contents do not change; a system without the call leaves the faults to happen.

#include <cstddef>

namespace paint {

void prefault_blocks(unsigned char* const* blocks, size_t count, size_t block_bytes);

}  // namespace paint
