#include "brush/kernels/dab_simd.h"

int g_dab_kernel_level = blend_simd::best_kernel_level();
