#include <gtest/gtest.h>

#include "files/text_codec.h"

TEST(TextCodec, CodePage932Out) {
  EXPECT_EQ(utf8_to_cp932("アルファ1"), "\x83\x41\x83\x8b\x83\x74\x83\x40" "1");
  EXPECT_EQ(utf8_to_cp932("a👽b"), "a?b");
  EXPECT_EQ(utf8_to_cp932("표준"), "??");
  EXPECT_EQ(utf8_to_cp932(std::string("x\xC3", 2)), "x?");
}

TEST(TextCodec, PrefixesKeepTwoByteCharactersWhole) {
  const std::string s = "a\x83\x41\x83\x8b";  // a, ア, ル
  EXPECT_EQ(cp932_prefix_length(s, 0), 0u);
  EXPECT_EQ(cp932_prefix_length(s, 2), 1u);
  EXPECT_EQ(cp932_prefix_length(s, 3), 3u);
  EXPECT_EQ(cp932_prefix_length(s, 4), 3u);
  EXPECT_EQ(cp932_prefix_length(s, 9), 5u);
}

TEST(TextCodec, Utf16BigEndian) {
  EXPECT_EQ(utf8_to_utf16be("Ab"), std::string("\0A\0b", 4));
  EXPECT_EQ(utf8_to_utf16be("👽"), "\xD8\x3D\xDC\x7D");
  EXPECT_EQ(utf16be_to_utf8("\xD8\x3D\xDC\x7D"), "👽");
  EXPECT_EQ(utf16be_to_utf8(std::string("\0A\xD8\x3D\0B", 6)), "A?B") << "a lone surrogate";
  EXPECT_EQ(utf16be_to_utf8(std::string("\0A\0", 3)), "A?") << "an odd byte";
}
