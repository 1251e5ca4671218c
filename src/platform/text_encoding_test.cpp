#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"

TEST(TextEncoding, Utf8Validity) {
  struct row {
    std::string bytes;
    bool valid;
  };
  const row rows[] = {
      {"", true},
      {"plain ascii", true},
      {"保存 ＼ ←", true},
      {"\xF0\x9F\x98\x80", true},    // outside the basic plane
      {"\xC0\x80", false},           // overlong
      {"\xE0\x80\x80", false},       // overlong
      {"\xED\xA0\x80", false},       // a surrogate
      {"\xF4\x90\x80\x80", false},   // past U+10FFFF
      {"\xE4\xBF", false},           // cut short
      {"\x80", false},               // a lone continuation byte
      {"\x95\xDB\x91\xB6", false},   // Shift-JIS
  };
  for (const row& r : rows) EXPECT_EQ(is_valid_utf8(r.bytes), r.valid) << r.bytes;
}

TEST(TextEncoding, Utf8SequenceLengthAtAPosition) {
  const std::string text = "a\xC3\xA9\xE4\xBF\x9D\xF0\x9F\x98\x80\x80\xE4\xBF";
  struct row {
    size_t at, length;
  } rows[] = {{0, 1}, {1, 2}, {3, 3}, {6, 4}, {10, 0}, {11, 0}, {13, 0}, {99, 0}};
  for (const row& r : rows) EXPECT_EQ(utf8_sequence_length(text, r.at), r.length) << r.at;
}

TEST(TextEncoding, Cp932DecodesAndMarksWhatItCannot) {
  EXPECT_EQ(cp932_to_utf8("\x95\xDB\x91\xB6 ok"), "保存 ok");
  EXPECT_EQ(cp932_to_utf8("\x83\x7B"), "ボ");  // the trail byte is "{"
  EXPECT_EQ(cp932_to_utf8("a\x80z"), "a?z");   // undefined in CP932
  EXPECT_EQ(cp932_to_utf8("ab\x95"), "ab?");   // a lead byte cut off by the end
  EXPECT_EQ(utf8_or_cp932("保存"), "保存");
  EXPECT_EQ(utf8_or_cp932("\x95\xDB\x91\xB6"), "保存");
  // Longer than the converter's buffer.
  std::string sjis, utf8;
  for (int i = 0; i < 300; ++i) {
    sjis += "\x95\xDB\x91\xB6";
    utf8 += "保存";
  }
  EXPECT_EQ(cp932_to_utf8(sjis), utf8);
}
