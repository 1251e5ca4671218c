#pragma once
// The blend-mode names a brush can carry and the kernel each selects (Japanese and English
// spellings; the names are also what brush files store).

#include "brush/kernels/kernel_choice.h"

namespace paint {

struct dab_kernel_name {
  const char* name;
  dab_kernel_id id;
};

inline constexpr dab_kernel_name g_dab_kernel_names[] = {
    {"通常", dab_kernel_id::normal},
    {"normal", dab_kernel_id::normal},
    {"乗算", dab_kernel_id::multiply},
    {"multiply", dab_kernel_id::multiply},
    {"multi", dab_kernel_id::multiply},
    {"スクリーン", dab_kernel_id::screen},
    {"screen", dab_kernel_id::screen},
    {"焼き込み(リニア)", dab_kernel_id::linear_burn},
    {"linear burn", dab_kernel_id::linear_burn},
    {"darken", dab_kernel_id::darken},
    {"比較(暗)", dab_kernel_id::darken},
    {"lighten", dab_kernel_id::lighten},
    {"比較(明)", dab_kernel_id::lighten},
    {"diff", dab_kernel_id::difference},
    {"差の絶対値", dab_kernel_id::difference},
    {"linearlight", dab_kernel_id::linear_light},
    {"リニアライト", dab_kernel_id::linear_light},
    {"add", dab_kernel_id::add},
    {"加算", dab_kernel_id::add},
    {"overlay", dab_kernel_id::overlay},
    {"オーバーレイ", dab_kernel_id::overlay},
    {"hardlight", dab_kernel_id::hard_light},
    {"ハードライト", dab_kernel_id::hard_light},
    {"pinlight", dab_kernel_id::pin_light},
    {"ピンライト", dab_kernel_id::pin_light},
    {"hsv", dab_kernel_id::hsv},
    {"ベタ", dab_kernel_id::flat},
    {"beta", dab_kernel_id::flat},
    {"境界", dab_kernel_id::border},
    {"border", dab_kernel_id::border},
    {"none", dab_kernel_id::none},
    {"なし", dab_kernel_id::none},
    {"erase", dab_kernel_id::erase},
    {"消去", dab_kernel_id::erase},
    {"α加算", dab_kernel_id::alpha_add},
    {"add α", dab_kernel_id::alpha_add},
};

}  // namespace paint
