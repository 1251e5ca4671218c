#include "brush/settings/blend_names.h"

#include <iterator>
#include <string_view>

namespace paint {

namespace {

const blend_name_entry name_table[] = {
    {blend_kernel::normal, {"通常", "normal", nullptr}},
    {blend_kernel::multiply, {"乗算", "multiply", "multi"}},
    {blend_kernel::screen, {"スクリーン", "screen", nullptr}},
    {blend_kernel::linear_burn, {"焼き込み(リニア)", "linear burn", nullptr}},
    {blend_kernel::darken, {"darken", "比較(暗)", nullptr}},
    {blend_kernel::lighten, {"lighten", "比較(明)", nullptr}},
    {blend_kernel::difference, {"diff", "差の絶対値", nullptr}},
    {blend_kernel::linear_light, {"linearlight", "リニアライト", nullptr}},
    {blend_kernel::add, {"add", "加算", nullptr}},
    {blend_kernel::overlay, {"overlay", "オーバーレイ", nullptr}},
    {blend_kernel::hard_light, {"hardlight", "ハードライト", nullptr}},
    {blend_kernel::pin_light, {"pinlight", "ピンライト", nullptr}},
    {blend_kernel::hsv, {"hsv", nullptr, nullptr}},
    {blend_kernel::flat, {"ベタ", "beta", nullptr}},
    {blend_kernel::border, {"境界", "border", nullptr}},
    {blend_kernel::none, {"none", "なし", nullptr}},
    {blend_kernel::erase, {"erase", "消去", nullptr}},
    {blend_kernel::alpha_add, {"α加算", "add α", nullptr}},
};

bool entry_names(const blend_name_entry& e, std::string_view name) {
  for (const char* n : e.names)
    if (n && name == n) return true;
  return false;
}

}  // namespace

blend_kernel blend_kernel_for_name(const AnsiString& name, int mix_mode) {
  if (mix_mode == 5) {
    // Only three wet kernels exist; every other name mixes as normal paint.
    for (const blend_name_entry& e : name_table) {
      if (!entry_names(e, name)) continue;
      if (e.kernel == blend_kernel::multiply) return blend_kernel::mix5_multiply;
      if (e.kernel == blend_kernel::screen) return blend_kernel::mix5_screen;
      break;
    }
    return blend_kernel::mix5_normal;
  }
  for (const blend_name_entry& e : name_table)
    if (entry_names(e, name)) return e.kernel;
  return blend_kernel::normal;
}

const blend_name_entry* blend_name_table(int* count) {
  if (count) *count = static_cast<int>(std::size(name_table));
  return name_table;
}

}  // namespace paint
