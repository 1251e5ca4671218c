#include "document/compose/blend_simd.h"

namespace blend_simd {

std::atomic<uint64_t> g_pair_multipliers[65536];

uint64_t make_pair_multipliers(uint32_t a, uint32_t b) {
  const uint32_t u = 255 * b, k = 255 * a + 255 * b - a * b;
  // 2^24 u / k in double precision is exact where it is whole and otherwise far from whole.
  const double q = static_cast<double>(uint64_t{u} << 24) / k;
  const auto whole = static_cast<uint64_t>(q);
  const uint64_t m = (whole + (q != static_cast<double>(whole))) | ((uint64_t{1} << 24) - whole) << 32;
  g_pair_multipliers[a << 8 | b].store(m, std::memory_order_relaxed);
  return m;
}

int best_kernel_level() {
  __builtin_cpu_init();  // may run before the runtime's own initialisers
  return __builtin_cpu_supports("avx2") ? 2 : 1;
}

}  // namespace blend_simd

int g_blend_kernel_level = blend_simd::best_kernel_level();
