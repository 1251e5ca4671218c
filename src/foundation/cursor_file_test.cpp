// The cursor-file reader: bitmap images with and without their own transparency, PNG images, the
// choice among several sizes, and every short or lying file refused.

#include "foundation/cursor_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/cursor_file_test_support.h"
#include "foundation/image_codecs.h"
#include "test_support.h"

namespace {

using curtest::cursor_file;

// Some alpha bytes are not 0, so the reader must keep the alphas as they are, along with the
// colours under alpha 0, such as 0x00FFFFFF.
const std::vector<uint32_t> four_by_three = {
    0xFF112233, 0x80445566, 0x00000000, 0xFFFFFFFF,  //
    0x10203040, 0xFF000000, 0xFF0000FF, 0x7F7F7F7F,  //
    0xFFABCDEF, 0x01020304, 0xFF00FF00, 0x00FFFFFF,
};

// The file is 122 bytes: 6 of directory, 16 of entry, 40 of header, 48 of colour rows and 12 of
// mask.
std::string small_cursor() { return cursor_file({curtest::argb_image(4, 3, 1, 2, four_by_three)}); }

// Also checks that the message is empty exactly when the file was accepted.
bool read(const std::string& bytes, cursor_image& out) {
  AnsiString error;
  const bool ok = read_cursor_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, error);
  EXPECT_EQ(ok, error.empty()) << error;
  return ok;
}

TEST(CursorFile, ThirtyTwoBitImageWithItsHotspot) {
  cursor_image c;
  ASSERT_TRUE(read(small_cursor(), c));
  EXPECT_EQ(c.width, 4);
  EXPECT_EQ(c.height, 3);
  EXPECT_EQ(c.hotspot_x, 1);
  EXPECT_EQ(c.hotspot_y, 2);
  EXPECT_EQ(c.pixels, four_by_three);
}

TEST(CursorFile, OneBitImageWithItsMask) {
  // The directory gives 8 x 2, while bitmap_header doubles the height to 4 for the mask rows. The
  // colour count of 2 matches the two table entries appended next.
  curtest::image im{8, 2, 0, 0, curtest::bitmap_header(8, 2, 1, 2)};
  im.bytes += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);  // black, white
  im.bytes += std::string("\x40\x00\x00\x00", 4);                  // bottom colour row: 0 1 0 ...
  im.bytes += std::string("\xA0\x00\x00\x00", 4);                  // top colour row: 1 0 1 0 ...
  im.bytes += std::string("\x00\x00\x00\x00", 4);                  // bottom mask row
  im.bytes += std::string("\xC0\x00\x00\x00", 4);                  // top mask row: 1 1 0 ...
  cursor_image c;
  ASSERT_TRUE(read(cursor_file({im}), c));
  const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
  const std::vector<uint32_t> expected = {
      // White over the mask would invert the screen: shown black. Black over the mask: clear.
      black, 0x00000000, white, black, black, black, black, black,  //
      black, white,      black, black, black, black, black, black,
  };
  EXPECT_EQ(c.pixels, expected);
}

// The 16 and 48 pixel images are both 16 away from 32. The middle one wins with distance 0, which
// shows that the order in the file does not matter; the colour and the hotspot prove that all
// values come from the same entry.
TEST(CursorFile, TakesTheImageNearestToThirtyTwoPixels) {
  const auto solid = [](int side, uint32_t colour) {
    return curtest::argb_image(side, side, side / 2, side / 2,
                               std::vector<uint32_t>(static_cast<size_t>(side) * side, colour));
  };
  cursor_image c;
  ASSERT_TRUE(read(cursor_file({solid(16, 0xFF0000FF), solid(32, 0xFF00FF00), solid(48, 0xFFFF0000)}), c));
  EXPECT_EQ(c.width, 32);
  EXPECT_EQ(c.pixels[0], 0xFF00FF00u);
  EXPECT_EQ(c.hotspot_x, 16);
}

TEST(CursorFile, PngImage) {
  paint::image_kit kit;
  ASSERT_TRUE(kit.allocate(2, 2, true));
  // Rows bottom-up: the bottom row blue then green, the top row red then white.
  const unsigned char rows[2][6] = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}};
  const unsigned char alpha[2][2] = {{255, 128}, {0, 255}};
  for (int r = 0; r < 2; ++r) {
    std::memcpy(kit.row(r), rows[r], 6);
    std::memcpy(kit.alpha_row(r), alpha[r], 2);
  }
  std::string png;
  AnsiString error;
  ASSERT_TRUE(paint::encode_png(kit, png, error)) << error;
  cursor_image c;
  ASSERT_TRUE(read(cursor_file({{2, 2, 1, 0, png}}), c));
  // The kit's second row is the top one, so its red with alpha 0 comes first. The bottom row's
  // green with alpha 128 comes last, as 0x8000FF00.
  EXPECT_EQ(c.pixels, (std::vector<uint32_t>{0x00FF0000, 0xFFFFFFFF, 0xFF0000FF, 0x8000FF00}));
  EXPECT_EQ(c.hotspot_x, 1);
}

// Tries every length from 0 to one byte short. From 22 bytes on the directory is whole, but its
// entry claims 100 bytes of image, more than is left, so the refusal comes before the bitmap is
// read.
TEST(CursorFile, EveryShortFileIsRefused) {
  const std::string whole = small_cursor();
  for (size_t n = 0; n < whole.size(); ++n) {
    cursor_image c;
    AnsiString error;
    EXPECT_FALSE(read_cursor_file(reinterpret_cast<const unsigned char*>(whole.data()), n, c, error)) << n;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(c.pixels.empty());
  }
}

TEST(CursorFile, FilesThatLieAboutTheirSizesAreRefused) {
  // One change to an otherwise good file: value is written over the given number of bytes,
  // starting at offset at.
  struct lie {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
  };
  constexpr size_t image = 22;  // the first image follows the directory and its one entry
  const lie table[] = {
      {"an icon, not a cursor", 2, 1, 2},
      {"more images than the file holds", 4, 200, 2},
      {"no image", 4, 0, 2},
      {"image bytes past the end", 14, 10000, 4},
      {"image offset past the end", 18, 120, 4},
      {"header size past the image", image, 1000, 4},
      {"header too small", image, 12, 4},
      {"no width", image + 4, 0, 4},
      {"too wide", image + 4, 300, 4},
      {"wider than the image bytes", image + 4, 40, 4},
      {"odd height", image + 8, 7, 4},
      {"negative height", image + 8, 0xFFFFFFFA, 4},
      {"bits per pixel", image + 14, 7, 2},
      {"compressed", image + 16, 1, 4},
  };
  for (const lie& l : table) {
    std::string bytes = small_cursor();
    // Low byte first, as the reader expects: 1000 in four bytes becomes E8 03 00 00.
    for (int i = 0; i < l.bytes; ++i) bytes[l.at + i] = static_cast<char>((l.value >> (8 * i)) & 0xFF);
    cursor_image c;
    AnsiString error;
    EXPECT_FALSE(read_cursor_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), c, error))
        << l.what;
  }
  // An eight-bit image with a colour table longer than eight bits can name.
  std::string bytes = cursor_file({{8, 1, 0, 0, curtest::bitmap_header(8, 1, 8, 300) + std::string(2000, '\0')}});
  cursor_image c;
  // The 2000 bytes after the header would hold 300 table entries (1200 bytes) and both rows, so
  // the count itself is what gets refused, not a short file.
  EXPECT_FALSE(read(bytes, c));
}

TEST(CursorFile, AHotspotOutsideTheImageMovesToItsEdge) {
  std::string bytes = small_cursor();
  // The entry starts at byte 6 and holds the hotspot at its bytes 4 and 6, hence 10 and 12. The
  // high bytes are 0 already, so changing the low ones is enough.
  bytes[10] = 9;  // hotspot x
  bytes[12] = 9;  // hotspot y
  cursor_image c;
  ASSERT_TRUE(read(bytes, c));
  // The last column of 4 is 3 and the last row of 3 is 2. The row was already 2 before the change,
  // so both axes end on the edge.
  EXPECT_EQ(c.hotspot_x, 3);
  EXPECT_EQ(c.hotspot_y, 2);
}

TEST(CursorFile, LoadsFromDiskAndRefusesAMissingFile) {
  qvtest::scratch_dir dir;
  qvtest::write_file(dir.file("a.cur"), small_cursor());
  cursor_image c;
  AnsiString error;
  ASSERT_TRUE(load_cursor_file(dir.file("a.cur"), c, error)) << error;
  EXPECT_EQ(c.width, 4);
  // The image still holds the result of the load before; the refusal must come back as false with
  // a message.
  EXPECT_FALSE(load_cursor_file(dir.file("none.cur"), c, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
