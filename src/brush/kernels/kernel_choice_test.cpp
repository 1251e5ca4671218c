#include "brush/kernels/kernel_choice.h"

#include <gtest/gtest.h>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_names.h"

namespace {

using paint::blend_kernel_for_name;
using paint::span_kernel;

struct name_case {
  const char* name;
  int mix_mode;
  span_kernel expected;
};

TEST(KernelChoice, ByName) {
  const name_case names[] = {
      {"通常", 1, paint::kernel_normal},
      {"normal", 1, paint::kernel_normal},
      {"乗算", 1, paint::kernel_multiply},
      {"multiply", 2, paint::kernel_multiply},
      {"multi", 3, paint::kernel_multiply},
      {"スクリーン", 1, paint::kernel_screen},
      {"screen", 1, paint::kernel_screen},
      {"焼き込み(リニア)", 1, paint::kernel_linear_burn},
      {"linear burn", 1, paint::kernel_linear_burn},
      {"darken", 1, paint::kernel_darken},
      {"比較(暗)", 1, paint::kernel_darken},
      {"lighten", 1, paint::kernel_lighten},
      {"比較(明)", 1, paint::kernel_lighten},
      {"diff", 1, paint::kernel_difference},
      {"差の絶対値", 1, paint::kernel_difference},
      {"linearlight", 1, paint::kernel_linear_light},
      {"リニアライト", 1, paint::kernel_linear_light},
      {"add", 1, paint::kernel_add},
      {"加算", 1, paint::kernel_add},
      {"overlay", 1, paint::kernel_overlay},
      {"オーバーレイ", 1, paint::kernel_overlay},
      {"hardlight", 1, paint::kernel_hard_light},
      {"ハードライト", 1, paint::kernel_hard_light},
      {"pinlight", 1, paint::kernel_pin_light},
      {"ピンライト", 1, paint::kernel_pin_light},
      {"hsv", 1, paint::kernel_hsv},
      {"ベタ", 1, paint::kernel_flat},
      {"beta", 1, paint::kernel_flat},
      {"境界", 1, paint::kernel_border},
      {"border", 1, paint::kernel_border},
      {"none", 1, paint::kernel_none},
      {"なし", 1, paint::kernel_none},
      {"erase", 1, paint::kernel_erase},
      {"消去", 1, paint::kernel_erase},
      {"α加算", 1, paint::kernel_alpha_add},
      {"add α", 1, paint::kernel_alpha_add},
      // Unknown names paint normally; names compare exactly, case and spaces included.
      {"Normal", 1, paint::kernel_normal},
      {"Multiply", 1, paint::kernel_normal},
      {"linearburn", 1, paint::kernel_normal},
      {"screen ", 1, paint::kernel_normal},
      {"", 1, paint::kernel_normal},
      {"dissolve", 0, paint::kernel_normal},
      // Mix mode 5: normal, multiply and screen have wet forms; every other name is wet normal.
      {"通常", 5, paint::kernel_mix5_normal},
      {"normal", 5, paint::kernel_mix5_normal},
      {"乗算", 5, paint::kernel_mix5_multiply},
      {"multiply", 5, paint::kernel_mix5_multiply},
      {"multi", 5, paint::kernel_mix5_multiply},
      {"スクリーン", 5, paint::kernel_mix5_screen},
      {"screen", 5, paint::kernel_mix5_screen},
      {"overlay", 5, paint::kernel_mix5_normal},
      {"erase", 5, paint::kernel_mix5_normal},
      {"Multiply", 5, paint::kernel_mix5_normal},
  };
  for (const name_case& nc : names) {
    SCOPED_TRACE(std::string(nc.name) + " / mix mode " + std::to_string(nc.mix_mode));
    EXPECT_EQ(blend_kernel_for_name(nc.name, nc.mix_mode), nc.expected);
  }
}

TEST(KernelChoice, EveryIdHasItsOwnKernel) {
  // The engine tells kernels apart by pointer (multiply and screen lose their mode under stroke
  // opacity), so no two ids may share one.
  std::vector<span_kernel> seen;
  for (int i = 0; i <= static_cast<int>(paint::dab_kernel_id::selection_subtract); ++i) {
    const span_kernel k = paint::dab_kernel(static_cast<paint::dab_kernel_id>(i));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), k), 0) << "id " << i;
    seen.push_back(k);
  }
}

}  // namespace
