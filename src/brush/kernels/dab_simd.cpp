#include "brush/kernels/dab_simd.h"

namespace paint::dab_simd {

int best_dab_kernel_level() {
  __builtin_cpu_init();  // may run before the runtime's own initialisers
  const int level = blend_simd::best_kernel_level();
  if (level < 2) return level;
  const bool evex = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                    __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2");
  return evex ? 3 : 2;
}

}  // namespace paint::dab_simd

int g_dab_kernel_level = paint::dab_simd::best_dab_kernel_level();
