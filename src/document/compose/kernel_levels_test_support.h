#pragma once
// Shared by the kernel tests: running a test body at each vector form of the blend kernels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/compose/blend_simd.h"

namespace blendtest {

// Runs body at every kernel level the processor has, from lowest (0: the plain statements) up,
// and restores the level.
inline void at_each_level(void (*body)(), int lowest = 0) {
  const int saved = g_blend_kernel_level;
  for (int level = lowest; level <= blend_simd::best_kernel_level(); ++level) {
    SCOPED_TRACE("kernel level " + std::to_string(level));
    g_blend_kernel_level = level;
    body();
    if (::testing::Test::HasFatalFailure()) break;
  }
  g_blend_kernel_level = saved;
}

// Pixels for the division-free form of normal: lower alpha a throughout, and for every upper
// alpha b (0 to 255) a run of `run` pixels whose channels hold every difference t = |s - d| from
// 0 to 255, the upper colour above the lower one, then below it (run x 3 >= 512).
inline void every_difference_runs(uint32_t a, size_t run, std::vector<uint8_t>& lower, std::vector<uint8_t>& upper) {
  lower.assign(256 * run * 4, 0);
  upper.assign(256 * run * 4, 0);
  for (size_t b = 0; b < 256; ++b)
    for (size_t p = 0; p < run; ++p) {
      uint8_t* d = &lower[(b * run + p) * 4];
      uint8_t* s = &upper[(b * run + p) * 4];
      for (size_t c = 0; c < 3; ++c) {
        const size_t j = std::min<size_t>(p * 3 + c, 511);
        const auto t = static_cast<uint8_t>(j & 255), base = static_cast<uint8_t>((255 - t) / 2);
        d[c] = j < 256 ? base : static_cast<uint8_t>(base + t);
        s[c] = j < 256 ? static_cast<uint8_t>(base + t) : base;
      }
      d[3] = static_cast<uint8_t>(a);
      s[3] = static_cast<uint8_t>(b);
    }
}

}  // namespace blendtest
