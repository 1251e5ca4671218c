#pragma once
// Shared by the kernel tests: running a test body at each vector form of the blend kernels.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace blendtest
