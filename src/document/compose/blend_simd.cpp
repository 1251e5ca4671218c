#include "document/compose/blend_simd.h"

namespace blend_simd {

int best_kernel_level() {
  __builtin_cpu_init();  // may run before the runtime's own initialisers
  return __builtin_cpu_supports("avx2") ? 2 : 1;
}

}  // namespace blend_simd

int g_blend_kernel_level = blend_simd::best_kernel_level();
