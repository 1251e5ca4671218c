// The check of a DIB handed over as one block: the layouts it finds and a table of damaged
// headers it refuses.

#include "foundation/packed_dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/cursor_file_test_support.h"

namespace {

using curtest::put16;
using curtest::put32;

// Builds a BITMAPINFOHEADER field by field, in the order the format lays them out, so a test can
// damage one value and keep the rest valid. Nothing is derived from the arguments: the height
// keeps its sign and no pixel, mask or colour bytes are added, which is why callers append them.
std::string header(int32_t w, int32_t h, int bits, uint32_t compression = 0, uint32_t colors_used = 0,
                   uint32_t size = 40) {
  std::string s;
  put32(s, size);
  put32(s, static_cast<uint32_t>(w));
  put32(s, static_cast<uint32_t>(h));
  put16(s, 1);
  put16(s, static_cast<uint32_t>(bits));
  put32(s, compression);
  // Image size and the two resolutions. They stay 0, so the good blocks also show that the check
  // does not need them.
  for (int i = 0; i < 3; ++i) put32(s, 0);
  put32(s, colors_used);
  put32(s, 0);
  // The fields above fill 40 bytes; a size of 124 adds 84 zero bytes, and the masks of such a
  // header lie among them.
  s.resize(size, '\0');
  return s;
}

// Ties the result to the message for every block that goes through it: success must leave the
// error empty and a refusal must fill it.
bool check(const std::string& block, packed_dib_layout& out) {
  AnsiString error;
  const bool ok = check_packed_dib(reinterpret_cast<const unsigned char*>(block.data()), block.size(), out, error);
  EXPECT_EQ(ok, error.empty()) << error;
  return ok;
}

TEST(PackedDib, LayoutsOfGoodBlocks) {
  struct row {
    std::string block;
    int width, height;
    bool top_down;
    size_t colors, pixels_offset, stride, bytes;
  };
  // Each expected offset follows from the parts before it. For 8 bits and no colour count, 40 +
  // 256 x 4 = 1064 and two rows of 4 bytes end at 1072; a count of 2 shrinks the table to 8 bytes,
  // so the pixels start at 48. Nine 1-bit pixels need (9 + 31) / 32 x 4 = 4 bytes.
  const row table[] = {
      // 24 bits, 5 wide: rows of 15 bytes padded to 16.
      {header(5, 3, 24) + std::string(48, 'x'), 5, 3, false, 0, 40, 16, 88},
      {header(5, -3, 24) + std::string(48, 'x'), 5, 3, true, 0, 40, 16, 88},
      {header(2, 2, 32) + std::string(16, 'x'), 2, 2, false, 0, 40, 8, 56},
      // 8 bits with the whole table of 256 colours, then 4-byte rows.
      {header(3, 2, 8) + std::string(1024 + 8, 'x'), 3, 2, false, 256, 1064, 4, 1072},
      {header(3, 2, 8, 0, 2) + std::string(8 + 8, 'x'), 3, 2, false, 2, 48, 4, 56},
      {header(9, 1, 1) + std::string(8 + 4, 'x'), 9, 1, false, 2, 48, 4, 52},
      // Bit fields after a 40-byte header: three masks first.
      {header(2, 1, 16, 3) + std::string(12 + 4, 'x'), 2, 1, false, 0, 52, 4, 56},
      // A later, larger header holds its masks itself.
      {header(2, 1, 32, 3, 0, 124) + std::string(8, 'x'), 2, 1, false, 0, 124, 8, 132},
  };
  for (const row& r : table) {
    packed_dib_layout d;
    ASSERT_TRUE(check(r.block, d)) << r.width << "x" << r.height;
    EXPECT_EQ(d.width, r.width);
    EXPECT_EQ(d.height, r.height);
    EXPECT_EQ(d.top_down, r.top_down);
    EXPECT_EQ(d.color_count, r.colors);
    EXPECT_EQ(d.pixels_offset, r.pixels_offset);
    EXPECT_EQ(d.stride, r.stride);
    EXPECT_EQ(d.bytes, r.bytes);
  }
  // Row 0 is the top row either way.
  const std::string up = header(1, 2, 24) + "BOT_TOP_";
  packed_dib_layout d;
  ASSERT_TRUE(check(up, d));
  // One 24-bit pixel takes 3 bytes and one of padding, so the stride is 4. The height is positive,
  // so row 0 is stored row 2 - 1 - 0 = 1, at byte 44, where "TOP" begins.
  EXPECT_EQ(std::memcmp(d.row(reinterpret_cast<const unsigned char*>(up.data()), 0), "TOP", 3), 0);
}

TEST(PackedDib, DamagedHeadersAreRefused) {
  // Most blocks carry enough bytes that only the named defect can refuse them: 40000 pixels of 24
  // bits do get their 120000 bytes. The short ones miss narrowly: 5 x 3 needs 48 bytes of rows,
  // not 47. The replaced header sizes are 12 and 200, given with a length because the text holds
  // zero bytes. INT32_MIN has no positive counterpart in 32 bits, so it cannot simply be negated.
  const std::pair<const char*, std::string> table[] = {
      {"nothing", ""},
      {"shorter than a header", header(5, 3, 24).substr(0, 39)},
      {"header size below 40", header(5, 3, 24, 0, 0, 40).replace(0, 4, std::string("\x0C\0\0\0", 4))},
      {"header size past the block", header(5, 3, 24, 0, 0, 40).replace(0, 4, std::string("\xC8\0\0\0", 4))},
      {"no width", header(0, 3, 24) + std::string(48, 'x')},
      {"negative width", header(-5, 3, 24) + std::string(48, 'x')},
      {"no height", header(5, 0, 24)},
      {"the lowest height", header(5, INT32_MIN, 24)},
      {"wider than the limit", header(40000, 1, 24) + std::string(120000, 'x')},
      {"bits per pixel", header(5, 3, 12) + std::string(48, 'x')},
      {"run-length compressed", header(5, 3, 8, 1) + std::string(2000, 'x')},
      {"bit fields with 8 bits", header(5, 3, 8, 3) + std::string(2000, 'x')},
      {"colour table longer than 8 bits name", header(5, 3, 8, 0, 257) + std::string(3000, 'x')},
      {"colour table of a 24-bit picture", header(5, 3, 24, 0, 300) + std::string(3000, 'x')},
      {"rows one byte short", header(5, 3, 24) + std::string(47, 'x')},
      {"rows not padded", header(5, 3, 24) + std::string(45, 'x')},
      {"colour table short", header(3, 2, 8) + std::string(1024, 'x')},
      {"masks missing", header(2, 1, 16, 3) + std::string(4, 'x')},
      {"a huge picture with no rows", header(30000, 30000, 32)},
  };
  for (const auto& [what, block] : table) {
    packed_dib_layout d;
    AnsiString error;
    EXPECT_FALSE(check_packed_dib(reinterpret_cast<const unsigned char*>(block.data()), block.size(), d, error))
        << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_EQ(d.bytes, 0u) << what;
  }
  packed_dib_layout d;
  AnsiString error;
  // The size alone would be enough for a header, so only a test of the pointer itself can refuse
  // this.
  EXPECT_FALSE(check_packed_dib(nullptr, 100, d, error));
}

}  // namespace
