#include "document/compose/blend_mode.h"

#include <array>

#include "foundation/language.h"

namespace paint {

const uint8_t* identity_alpha_table() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return t;
  }();
  return table.data();
}

}  // namespace paint

namespace {

struct blend_mode_name {
  uint32_t key;
  const char* english;
  const char* japanese;
};

constexpr blend_mode_name mode_names[] = {
    {paint::blend_key_normal, "normal", "通常"},
    {paint::blend_key_multiply, "multi", "乗算"},
    {paint::blend_key_add, "add", "加算"},
    {paint::blend_key_screen, "screen", "スクリーン"},
    {paint::blend_key_overlay, "overlay", "オーバーレイ"},
    {paint::blend_key_pass, "pass", "通過"},
    {paint::blend_key_plugin, "?", "?"},
};

}  // namespace

AnsiString blend_key_to_name(uint32_t key) {
  for (const auto& m : mode_names)
    if (m.key == key) return tr(m.english, m.japanese);
  return AnsiString();
}

uint32_t blend_name_to_key(const AnsiString& name) {
  for (const auto& m : mode_names)
    if (name == m.english || name == m.japanese) return m.key;
  return paint::blend_key_normal;
}
