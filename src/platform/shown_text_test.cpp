#include <gtest/gtest.h>

#include <string>

#include "platform/shown_text.h"
#include "test_support.h"

// Texts cut at 8 bytes: never inside a UTF-8 character, the mark counting what was left out.
TEST(ShownText, CutAtTheLimitOnACharactersStartWithAMark) {
  qvtest::language_scope english(1);
  struct row {
    std::string text;
    std::string shown;
  };
  const row rows[] = {
      {"", ""},
      {"12345678", "12345678"},
      {"123456789", "12345678… (cut: 1 byte)"},
      {"1234567890", "12345678… (cut: 2 bytes)"},
      // é (C3 A9) would be split after its first byte: it goes whole.
      {"1234567\xC3\xA9", "1234567… (cut: 2 bytes)"},
      // 😀 (F0 9F 98 80) from byte 6: the cut at 8 would leave two of its bytes.
      {"123456\xF0\x9F\x98\x80x", "123456… (cut: 5 bytes)"},
      // 保 (E4 BF 9D) ends at the limit: kept.
      {"12345\xE4\xBF\x9Dz", "12345\xE4\xBF\x9D… (cut: 1 byte)"},
      // Bytes that are no character at all are cut at the limit.
      {std::string(12, '\x80'), std::string(8, '\x80') + "… (cut: 4 bytes)"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(shown_text(r.text, 8), r.shown) << r.text;
    // In two parts, split anywhere: the same.
    for (size_t at = 0; at <= r.text.size(); ++at)
      EXPECT_EQ(shown_text(r.text.substr(0, at), r.text.substr(at), 8), r.shown) << r.text << " at " << at;
  }

  qvtest::language_scope japanese(0);
  EXPECT_EQ(shown_text("1234567890", 8), "12345678…（以下 2 バイト省略）");
  EXPECT_EQ(shown_text("123456789", 8), "12345678…（以下 1 バイト省略）");
}

TEST(ShownText, SixteenMebibytesAtTheStatedLengths) {
  qvtest::language_scope english(1);
  const std::string huge(16u << 20, 'x');
  EXPECT_EQ(shown_text(huge, shown_name_bytes), std::string(1024, 'x') + "… (cut: 16776192 bytes)");
  EXPECT_EQ(shown_text(huge, shown_text_bytes), std::string(4096, 'x') + "… (cut: 16773120 bytes)");
}
