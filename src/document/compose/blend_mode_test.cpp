#include "document/compose/blend_mode.h"

#include <gtest/gtest.h>

#include "foundation/language.h"

namespace {

class language_scope {
 public:
  explicit language_scope(unsigned char english) : saved_(g_language_english) {
    g_language_english = english;
  }
  ~language_scope() { g_language_english = saved_; }

 private:
  unsigned char saved_;
};

struct mode_row {
  const char* key;
  const char* english;
  const char* japanese;
};

const mode_row rows[] = {
    {"norm", "normal", "通常"},      {"mul ", "multi", "乗算"},
    {"lddg", "add", "加算"},         {"scrn", "screen", "スクリーン"},
    {"over", "overlay", "オーバーレイ"}, {"pass", "pass", "通過"},
    {"qass", "?", "?"},
};

uint32_t key_of(const char* k) { return paint::make_blend_key({k[0], k[1], k[2], k[3], 0}); }

TEST(BlendMode, KeyToNameFollowsTheLanguage) {
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    {
      language_scope english(1);
      EXPECT_EQ(blend_key_to_name(key_of(r.key)), r.english);
    }
    language_scope japanese(0);
    EXPECT_EQ(blend_key_to_name(key_of(r.key)), r.japanese);
  }
  EXPECT_EQ(blend_key_to_name(key_of("diff")), "");
  EXPECT_EQ(blend_key_to_name(0), "");
}

TEST(BlendMode, NameToKeyAcceptsBothLanguagesWhateverTheFlag) {
  for (unsigned char english : {0, 1}) {
    language_scope lang(english);
    for (const auto& r : rows) {
      SCOPED_TRACE(r.key);
      EXPECT_EQ(blend_name_to_key(r.english), key_of(r.key));
      EXPECT_EQ(blend_name_to_key(r.japanese), key_of(r.key));
    }
    EXPECT_EQ(blend_name_to_key("スクリーン"), paint::blend_key_screen);
    for (const char* other : {"", "Normal", "difference", "norm", "通常 "})
      EXPECT_EQ(blend_name_to_key(other), paint::blend_key_normal) << other;
  }
}

TEST(BlendMode, IdentityTableMapsEveryAlphaToItself) {
  const uint8_t* t = paint::identity_alpha_table();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i);
}

}  // namespace
