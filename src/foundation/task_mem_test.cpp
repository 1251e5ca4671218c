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
  EXPECT_EQ(task_mem_alloc(size_t{4} << 20), nullptr);
  EXPECT_EQ(task_mem_alloc_zeroed(size_t{4} << 20), nullptr);
}

// Blocks from 2 MiB on have a mapping of their own on a 2 MiB boundary; zeroed ones read as 0
// through their last byte, and every one can be written to its end and freed. DIB memory is
// zeroed at every size and is not subject to injected failures.
TEST(TaskMem, LargeBlocksStartOnTwoMegabytesAndFreeCleanly) {
  const size_t mib = size_t{1} << 20;
  for (size_t n : {2 * mib, 2 * mib + 1, 5 * mib + 4095, 9 * mib}) {
    SCOPED_TRACE(n);
    auto* zeroed = static_cast<unsigned char*>(task_mem_alloc_zeroed(n));
    auto* plain = static_cast<unsigned char*>(task_mem_alloc(n));
    ASSERT_NE(zeroed, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(zeroed) % (2 * mib), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plain) % (2 * mib), 0u);
    EXPECT_EQ(zeroed[0], 0);
    EXPECT_EQ(zeroed[n / 2], 0);
    EXPECT_EQ(zeroed[n - 1], 0);
    zeroed[n - 1] = 7;
    plain[0] = plain[n - 1] = 9;
    task_mem_free(zeroed);
    task_mem_free(plain);
  }
  hook_scope fail(alloc_fault, [](size_t) { return true; });
  for (size_t n : {size_t{12}, size_t{70000}, 3 * mib}) {
    SCOPED_TRACE(n);
    auto* dib = static_cast<unsigned char*>(dib_mem_alloc_zeroed(n));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib[0], 0);
    EXPECT_EQ(dib[n - 1], 0);
    dib[n - 1] = 1;
    task_mem_free(dib);
  }
}

}  // namespace
