#include "foundation/task_mem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Pixel blocks start on a cache line, so the vector kernels' 64-byte lines never straddle two;
// small requests keep the heap's own alignment.
TEST(TaskMem, BlocksFromFourKilobytesStartOnACacheLine) {
  std::vector<void*> blocks;
  for (size_t n : {4096u, 16384u, 16384u, 16384u, 65536u, 5000u}) {
    void* p = task_mem_alloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << n << " bytes";
    blocks.push_back(p);
  }
  void* small = task_mem_alloc(24);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % alignof(std::max_align_t), 0u);
  blocks.push_back(small);
  for (void* p : blocks) task_mem_free(p);
}

TEST(TaskMem, AnInjectedFailureGivesNull) {
  hook_scope fail(alloc_fault, [](size_t) { return true; });
  EXPECT_EQ(task_mem_alloc(16384), nullptr);
  EXPECT_EQ(task_mem_alloc(24), nullptr);
}

}  // namespace
