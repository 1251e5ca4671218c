#include <gtest/gtest.h>

#include "files/text_encoding.h"

TEST(TextEncoding, EightBitTextsAreUtf8OrCodePage932) {
  struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"plain", "plain"},
      {"線画", "線画"},                                 // valid UTF-8 stays
      {"\x90\xfc\x89\xe6", "線画"},                     // code page 932
      {"\x83\x8c\x83\x43\x83\x84\x81\x5b", "レイヤー"},  // a second byte of "["
      {"\x5c", "\\"},
      {"a\x81", "a?"},  // a lead byte at the end
      {"\xff", "?"},    // no character of either
  };
  for (const auto& c : cases) EXPECT_EQ(legacy_text_to_utf8(c.bytes), c.text) << c.text;
}

TEST(TextEncoding, CodePage932Out) {
  EXPECT_EQ(utf8_to_cp932("アルファ1"), "\x83\x41\x83\x8b\x83\x74\x83\x40" "1");
  EXPECT_EQ(utf8_to_cp932("a👽b"), "a?b");
  EXPECT_EQ(utf8_to_cp932("표준"), "??");
  EXPECT_EQ(utf8_to_cp932(std::string("x\xC3", 2)), "x?");
}

TEST(TextEncoding, PrefixesKeepTwoByteCharactersWhole) {
  const std::string s = "a\x83\x41\x83\x8b";  // a, ア, ル
  EXPECT_EQ(cp932_prefix_length(s, 0), 0u);
  EXPECT_EQ(cp932_prefix_length(s, 2), 1u);
  EXPECT_EQ(cp932_prefix_length(s, 3), 3u);
  EXPECT_EQ(cp932_prefix_length(s, 4), 3u);
  EXPECT_EQ(cp932_prefix_length(s, 9), 5u);
}

TEST(TextEncoding, Utf16BigEndian) {
  EXPECT_EQ(utf8_to_utf16be("Ab"), std::string("\0A\0b", 4));
  EXPECT_EQ(utf8_to_utf16be("👽"), "\xD8\x3D\xDC\x7D");
  EXPECT_EQ(utf16be_to_utf8("\xD8\x3D\xDC\x7D"), "👽");
  EXPECT_EQ(utf16be_to_utf8(std::string("\0A\xD8\x3D\0B", 6)), "A?B") << "a lone surrogate";
  EXPECT_EQ(utf16be_to_utf8(std::string("\0A\0", 3)), "A?") << "an odd byte";
  EXPECT_TRUE(is_valid_utf8("線画"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
}
