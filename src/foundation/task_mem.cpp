#include "foundation/task_mem.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/task_mgr.h"

hook<bool(size_t)> alloc_fault([](size_t) { return false; });

namespace {

// Pixel blocks start on a cache line, so that the kernels' vector loads and stores never straddle
// two lines (the heap's own alignment is 16 bytes).
constexpr size_t line_aligned_from = 4096, cache_line = 64;

// Blocks of a canvas's size (work surfaces, composite images, tile slabs) get a mapping of their
// own on a 2 MiB boundary that the system may back with large pages: their first touch then costs
// one fault per 2 MiB instead of one per 4 KiB, which on a fresh picture is most of its cost.
// Images that are written whole at once (DIB sections) have their pages made present in one call
// instead of one fault per page.
constexpr size_t large_from = size_t{2} << 20, large_page = size_t{2} << 20, small_page = 4096;
constexpr size_t populated_from = size_t{64} << 10;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// DIB sections whose creator writes every byte (dib_mem_alloc_unset) leave their mapping, when
// freed, on a short list for the next such section of the same length: closing a picture and
// making another of its size then takes the pages back as they are, instead of the system
// clearing fresh ones that are written over at once. The list holds at most kept_limit bytes, the
// oldest going back to the system first; nothing else takes from it.
constexpr size_t kept_limit = size_t{160} << 20;

struct mapped_block {
  size_t length;
  bool keep;  // goes onto the kept list when freed
};

struct mapped_blocks {
  std::mutex lock;
  std::unordered_map<uintptr_t, mapped_block> lengths;  // start -> mapping
  std::vector<std::pair<uintptr_t, size_t>> kept;      // freed mappings, oldest first
  size_t kept_bytes = 0;
};

mapped_blocks& mapped() {
  static mapped_blocks* blocks = new mapped_blocks;  // outlives every static that frees memory
  return *blocks;
}

// A kept mapping of exactly n bytes (rounded to pages), now in use again, or null.
void* take_kept(size_t n) {
  const size_t length = (n + small_page - 1) & ~(small_page - 1);
  mapped_blocks& blocks = mapped();
  std::lock_guard<std::mutex> l(blocks.lock);
  for (size_t i = blocks.kept.size(); i-- > 0;) {
    if (blocks.kept[i].second != length) continue;
    const uintptr_t start = blocks.kept[i].first;
    try {
      blocks.lengths.emplace(start, mapped_block{length, true});
    } catch (...) {
      return nullptr;
    }
    blocks.kept.erase(blocks.kept.begin() + static_cast<std::ptrdiff_t>(i));
    blocks.kept_bytes -= length;
    return reinterpret_cast<void*>(start);
  }
  return nullptr;
}

void* map_pages(size_t n, bool populate, bool keep = false) {
  const size_t length = (n + small_page - 1) & ~(small_page - 1);
  const size_t align = n >= large_from ? large_page : small_page;
  const size_t reserve = length + align - small_page;
  void* region = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED && task_mem_kept_bytes() > 0) {
    // The kept blocks are the first memory to give up.
    task_mem_trim();
    region = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  if (region == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<uintptr_t>(region);
  const uintptr_t start = (base + align - 1) & ~(align - 1);
  if (start > base) munmap(region, start - base);
  const uintptr_t end = start + length, reserve_end = base + reserve;
  if (reserve_end > end) munmap(reinterpret_cast<void*>(end), reserve_end - end);
  void* p = reinterpret_cast<void*>(start);
  if (align == large_page) madvise(p, length, MADV_HUGEPAGE);
  // Where the system cannot, the pages come one fault at a time as before. Whole large pages are
  // left to their first write, one fault each: made present here they would be cleared long before
  // that write, which then meets them out of the cache; only the small pages of the tail are
  // made present at once.
  if (populate) {
    const size_t whole = align == large_page ? length & ~(large_page - 1) : 0;
    if (length > whole) madvise(static_cast<char*>(p) + whole, length - whole, MADV_POPULATE_WRITE);
  }
  mapped_blocks& blocks = mapped();
  try {
    std::lock_guard<std::mutex> l(blocks.lock);
    blocks.lengths.emplace(start, mapped_block{length, keep && length <= kept_limit});
  } catch (...) {
    munmap(p, length);
    return nullptr;
  }
  return p;
}

// True when p was a mapping of its own, now unmapped or kept.
bool unmap_pages(void* p) {
  const auto start = reinterpret_cast<uintptr_t>(p);
  if (start & (small_page - 1)) return false;
  mapped_blocks& blocks = mapped();
  size_t length;
  std::vector<std::pair<uintptr_t, size_t>> dropped;
  {
    std::lock_guard<std::mutex> l(blocks.lock);
    auto it = blocks.lengths.find(start);
    if (it == blocks.lengths.end()) return false;
    length = it->second.length;
    const bool keep = it->second.keep;
    blocks.lengths.erase(it);
    if (keep) {
      try {
        blocks.kept.emplace_back(start, length);
        blocks.kept_bytes += length;
        length = 0;
        while (blocks.kept_bytes > kept_limit) {
          dropped.push_back(blocks.kept.front());
          blocks.kept_bytes -= blocks.kept.front().second;
          blocks.kept.erase(blocks.kept.begin());
        }
      } catch (...) {
        // Without room in the lists the block goes back at once, or the list stays over its
        // bound until the next free.
      }
    }
  }
  if (length) munmap(p, length);
  for (const auto& d : dropped) munmap(reinterpret_cast<void*>(d.first), d.second);
  return true;
}

void* allocate_unchecked(size_t n, bool zeroed) {
  // A fresh mapping reads as zeros.
  if (n >= large_from) return map_pages(n, false);
  if (zeroed) return std::calloc(n ? n : 1, 1);
  if (n < line_aligned_from) return std::malloc(n ? n : 1);
  void* p = nullptr;
  return posix_memalign(&p, cache_line, n) == 0 ? p : nullptr;
}

void* allocate(size_t n, bool zeroed) { return alloc_fault(n) ? nullptr : allocate_unchecked(n, zeroed); }

void release(void* p) {
  if (p && unmap_pages(p)) return;
  std::free(p);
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

void* dib_mem_alloc_zeroed(size_t n) {
  if (paint::c_task_mgr* pool = running_task_mgr()) {
    paint::c_critical_section::lock l(pool->alloc_lock());
    return n >= populated_from ? map_pages(n, true) : allocate_unchecked(n, true);
  }
  return n >= populated_from ? map_pages(n, true) : allocate_unchecked(n, true);
}

void* dib_mem_alloc_unset(size_t n) {
  if (n < populated_from) return dib_mem_alloc_zeroed(n);
  const auto get = [n]() -> void* {
    if (void* p = take_kept(n)) return p;
    return map_pages(n, true, true);
  };
  if (paint::c_task_mgr* pool = running_task_mgr()) {
    paint::c_critical_section::lock l(pool->alloc_lock());
    return get();
  }
  return get();
}

void task_mem_trim() {
  mapped_blocks& blocks = mapped();
  std::vector<std::pair<uintptr_t, size_t>> dropped;
  {
    std::lock_guard<std::mutex> l(blocks.lock);
    dropped.swap(blocks.kept);
    blocks.kept_bytes = 0;
  }
  for (const auto& d : dropped) munmap(reinterpret_cast<void*>(d.first), d.second);
}

size_t task_mem_kept_bytes() {
  mapped_blocks& blocks = mapped();
  std::lock_guard<std::mutex> l(blocks.lock);
  return blocks.kept_bytes;
}

void task_mem_free(void* p) {
  if (paint::c_task_mgr* pool = running_task_mgr()) {
    paint::c_critical_section::lock l(pool->alloc_lock());
    release(p);
    return;
  }
  release(p);
}
