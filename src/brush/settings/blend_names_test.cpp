#include <gtest/gtest.h>

#include "brush/settings/blend_names.h"

using namespace paint;

TEST(BlendNames, NameAndMixModeSelectTheKernel) {
  const struct {
    const char* name;
    int mix_mode;
    blend_kernel expected;
  } cases[] = {
      {"通常", 1, blend_kernel::normal},
      {"normal", 2, blend_kernel::normal},
      {"乗算", 1, blend_kernel::multiply},
      {"multi", 3, blend_kernel::multiply},
      {"multiply", 1, blend_kernel::multiply},
      {"スクリーン", 1, blend_kernel::screen},
      {"焼き込み(リニア)", 1, blend_kernel::linear_burn},
      {"linear burn", 1, blend_kernel::linear_burn},
      {"比較(暗)", 1, blend_kernel::darken},
      {"lighten", 1, blend_kernel::lighten},
      {"差の絶対値", 1, blend_kernel::difference},
      {"diff", 1, blend_kernel::difference},
      {"リニアライト", 1, blend_kernel::linear_light},
      {"加算", 1, blend_kernel::add},
      {"オーバーレイ", 1, blend_kernel::overlay},
      {"hardlight", 1, blend_kernel::hard_light},
      {"ピンライト", 1, blend_kernel::pin_light},
      {"hsv", 1, blend_kernel::hsv},
      {"ベタ", 1, blend_kernel::flat},
      {"beta", 1, blend_kernel::flat},
      {"境界", 1, blend_kernel::border},
      {"border", 2, blend_kernel::border},
      {"なし", 1, blend_kernel::none},
      {"erase", 1, blend_kernel::erase},
      {"消去", 1, blend_kernel::erase},
      {"α加算", 1, blend_kernel::alpha_add},
      {"add α", 1, blend_kernel::alpha_add},
      // Names compare exactly: other case or unknown names fall back to normal.
      {"Normal", 1, blend_kernel::normal},
      {"Multiply", 1, blend_kernel::normal},
      {"", 1, blend_kernel::normal},
      {"hsv ", 1, blend_kernel::normal},
      // Mix mode 5 has three wet kernels only.
      {"通常", 5, blend_kernel::mix5_normal},
      {"multi", 5, blend_kernel::mix5_multiply},
      {"乗算", 5, blend_kernel::mix5_multiply},
      {"screen", 5, blend_kernel::mix5_screen},
      {"overlay", 5, blend_kernel::mix5_normal},
      {"unknown", 5, blend_kernel::mix5_normal},
  };
  for (const auto& c : cases)
    EXPECT_EQ(blend_kernel_for_name(c.name, c.mix_mode), c.expected) << c.name << " / " << c.mix_mode;
}

TEST(BlendNames, TableListsEveryNamedKernelOnce) {
  int count = 0;
  const blend_name_entry* table = blend_name_table(&count);
  ASSERT_EQ(count, 18);
  EXPECT_STREQ(table[0].names[0], "通常");
  EXPECT_EQ(table[17].kernel, blend_kernel::alpha_add);
}
