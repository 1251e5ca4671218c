#include "document/compose/blend_simd.h"

namespace blend_simd {

std::atomic<uint64_t> g_pair_multipliers[65536];

namespace {

// The 16-bit m with floor(t m / 2^16) = floor(t r / k) for every t = 0..255, where r < k <= 65025.
// floor(2^16 r / k) or one of the next two is such an m for every pair's two fractions; the tests
// hold the kernels to the division for every pair and every t.
uint32_t fraction_multiplier(uint32_t r, uint32_t k) {
  const uint32_t low = (r << 16) / k;
  for (uint32_t m = low; m <= low + 2 && m <= 0xFFFF; ++m) {
    uint32_t t = 1;
    while (t < 256 && (t * m >> 16) == t * r / k) ++t;
    if (t == 256) return m;
  }
  return low;
}

}  // namespace

uint64_t make_pair_multipliers(uint32_t a, uint32_t b) {
  const uint32_t u = 255 * b, k = 255 * a + 255 * b - a * b;
  const uint64_t alpha = (k * 257 + 255) >> 16;
  const uint64_t m = fraction_multiplier(u, k) | uint64_t{fraction_multiplier(k - u, k)} << 16 | uint64_t{1} << 32 |
                     alpha << 40;
  g_pair_multipliers[a << 8 | b].store(m, std::memory_order_relaxed);
  return m;
}

int best_kernel_level() {
  __builtin_cpu_init();  // may run before the runtime's own initialisers
  if (!__builtin_cpu_supports("avx2")) return 1;
  return __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
                 __builtin_cpu_supports("avx512dq")
             ? 4
             : 2;
}

}  // namespace blend_simd

int g_blend_kernel_level = blend_simd::best_kernel_level();
