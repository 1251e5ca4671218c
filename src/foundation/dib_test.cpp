#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/dib.h"
#include "foundation/task_mem.h"

namespace {

// Gives every pixel its own value: blue = x, green = y, red = 7.
void number_pixels(c_dib24_base& dib) {
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      unsigned char* p = dib.pixel_address(x, y);
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(y);
      p[2] = 7;
    }
}

std::vector<unsigned char> pixels_of(const c_dib24_base& dib) {
  std::vector<unsigned char> v;
  for (int y = 0; y < dib.height; ++y) v.insert(v.end(), dib.pixel_address(0, y), dib.pixel_address(0, y) + dib.width * 3);
  return v;
}

}  // namespace

TEST(Dib, LayoutOfBothDepths) {
  struct layout_case {
    int w, h, stride24, stride32;
  } cases[] = {{1, 1, 4, 4}, {5, 2, 16, 20}, {4, 3, 12, 16}, {7, 1, 24, 28}};
  for (const auto& c : cases) {
    c_dib24 d24;
    c_dib32b d32;
    ASSERT_TRUE(d24.create(c.w, c.h));
    ASSERT_TRUE(d32.create(c.w, c.h));
    EXPECT_EQ(d24.stride, c.stride24) << c.w;
    EXPECT_EQ(d32.stride, c.stride32) << c.w;
    EXPECT_EQ(d24.header->biSize, 40u);
    EXPECT_EQ(d24.header->biBitCount, 24);
    EXPECT_EQ(d32.header->biBitCount, 32);
    EXPECT_EQ(d24.header->biPlanes, 1);
    EXPECT_EQ(d24.header->biCompression, static_cast<uint32_t>(BI_RGB));
    EXPECT_EQ(d24.header->biHeight, c.h);
    // Line 0 is the last row in memory; pixels are 3 or 4 bytes apart.
    EXPECT_EQ(d24.pixel_address(0, 0), d24.bits + c.stride24 * (c.h - 1));
    EXPECT_EQ(d32.pixel_address(0, c.h - 1), d32.bits);
    EXPECT_EQ(d24.pixel_address(c.w - 1, c.h - 1), d24.bits + 3 * (c.w - 1));
    EXPECT_EQ(d24.bits[0], 0);  // created zero-filled
  }
}

TEST(Dib, CreateOnceAndRefusals) {
  c_dib24 dib;
  EXPECT_FALSE(dib.has_section());
  ASSERT_TRUE(dib.create(3, 3));
  try {
    dib.create(3, 3);
    FAIL() << "second create must throw";
  } catch (const char* e) {
    EXPECT_STREQ(e, "error");
  }
  c_dib24 empty;
  EXPECT_FALSE(empty.create(0, 5));
  EXPECT_EQ(empty.bits, nullptr);
  EXPECT_FALSE(empty.create(4, 0));
  EXPECT_TRUE(empty.create(4, 1));  // nothing was made, so it may still be created
}

TEST(Dib, AttachAndFlipTopDownRows) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 2;
  h.biHeight = -3;  // top-down, as on the clipboard
  unsigned char bytes[3 * 4] = {1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0};
  c_dib8b_base view;
  view.attach(&h, bytes);
  EXPECT_EQ(view.stride, 4);
  EXPECT_EQ(view.height, -3);
  view.flip_vertical();
  EXPECT_EQ(view.height, 3);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(*view.pixel_address(1, 0), 1);  // the first line of the picture again
  c_dib32b_base v32;
  v32.attach(&h, bytes);
  EXPECT_EQ(v32.stride, 8);
}

TEST(Dib, FillReplaceAndFrameLines) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(5, 3));
  dib.fill(10, 20, 30);
  EXPECT_EQ(dib.pixel_address(4, 2)[0], 30);
  EXPECT_EQ(dib.pixel_address(4, 2)[2], 10);
  EXPECT_EQ(dib.bits[15], 0);  // row padding is left alone
  fill_dib24_row(dib, 0, 0x757575);
  fill_dib24_column(dib, 4, 0x0000FF);  // red in the low byte
  fill_dib24_row(dib, 3, 0);            // out of range: ignored
  fill_dib24_column(dib, -1, 0);
  EXPECT_EQ(dib.pixel_address(2, 0)[1], 0x75);
  EXPECT_EQ(dib.pixel_address(4, 1)[2], 255);
  EXPECT_EQ(dib.pixel_address(4, 1)[0], 0);
  dib.replace_color(0x1E140A, 0x030201);  // (r 10, g 20, b 30) -> (1, 2, 3)
  EXPECT_EQ(dib.pixel_address(1, 1)[0], 3);
  EXPECT_EQ(dib.pixel_address(1, 1)[2], 1);
  EXPECT_EQ(dib.pixel_address(2, 0)[1], 0x75);
  c_dib24 null_dib;
  null_dib.replace_color(0, 1);
  null_dib.fill(1, 2, 3);
}

// A grey fill (one byte value) sets every pixel byte and leaves each row's padding as it was,
// as a fill of any other colour does: 5 pixels are 15 bytes of a 16-byte row.
TEST(Dib, GreyFillKeepsRowPadding) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(5, 3));
  for (int y = 0; y < 3; ++y) dib.bits[16 * y + 15] = static_cast<unsigned char>(0xA0 + y);
  for (int grey : {255, 117, 0}) {
    dib.fill(static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), static_cast<uint8_t>(grey));
    for (int y = 0; y < 3; ++y) {
      for (int i = 0; i < 15; ++i) EXPECT_EQ(dib.bits[16 * y + i], grey) << "row " << y << " byte " << i;
      EXPECT_EQ(dib.bits[16 * y + 15], 0xA0 + y) << "row " << y;
    }
  }
}

// A grey section is what create and fill leave, also over the memory of a section freed a moment
// before, whose bytes (padding included) were anything; a zeroed section never takes such memory.
TEST(Dib, GreySectionOverReusedMemoryIsCreateAndFill) {
  task_mem_trim();
  constexpr int w = 301, h = 400;  // rows of 903 bytes and one byte of padding: 361600 bytes
  unsigned char* first = nullptr;
  {
    c_dib24 used;
    ASSERT_TRUE(used.create_grey(w, h, 117));
    first = used.bits;
    std::memset(used.bits, 0xAB, used.image_bytes());
  }
  EXPECT_EQ(task_mem_kept_bytes(), 364544u);  // kept whole pages
  {
    c_dib24 zeroed;
    ASSERT_TRUE(zeroed.create(w, h));
    EXPECT_NE(zeroed.bits, first);
    for (size_t i = 0; i < zeroed.image_bytes(); ++i) ASSERT_EQ(zeroed.bits[i], 0) << i;
    EXPECT_EQ(task_mem_kept_bytes(), 364544u);
  }
  for (int grey : {255, 117}) {
    c_dib24 reused, reference;
    ASSERT_TRUE(reused.create_grey(w, h, static_cast<uint8_t>(grey)));
    EXPECT_EQ(reused.bits, first);
    EXPECT_EQ(task_mem_kept_bytes(), 0u);
    ASSERT_TRUE(reference.create(w, h));
    reference.fill(static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), static_cast<uint8_t>(grey));
    ASSERT_EQ(reused.image_bytes(), 361600u);
    EXPECT_EQ(reused.bits[902], grey);
    EXPECT_EQ(reused.bits[903], 0);  // padding
    EXPECT_EQ(0, std::memcmp(reused.bits, reference.bits, reused.image_bytes())) << grey;
    std::memset(reused.bits, 0xCD, reused.image_bytes());
  }
  // Small sections come from the heap, cleared, and are never kept.
  {
    c_dib24 small;
    ASSERT_TRUE(small.create_grey(5, 3, 9));
    const unsigned char row[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0};
    for (int y = 0; y < 3; ++y) EXPECT_EQ(0, std::memcmp(small.bits + 16 * y, row, 16)) << y;
  }
  EXPECT_EQ(task_mem_kept_bytes(), 364544u);
  task_mem_trim();
  EXPECT_EQ(task_mem_kept_bytes(), 0u);
}

// Freed sections are kept up to 160 MiB, the oldest let go first; a block over the bound is
// never kept. The blocks are never written, so they cost no memory.
TEST(Dib, KeptSectionsStayWithinTheirBound) {
  task_mem_trim();
  constexpr size_t mib = size_t{1} << 20;
  void* a = dib_mem_alloc_unset(64 * mib);
  void* b = dib_mem_alloc_unset(64 * mib);
  void* c = dib_mem_alloc_unset(64 * mib);
  void* huge = dib_mem_alloc_unset(161 * mib);
  ASSERT_TRUE(a && b && c && huge);
  task_mem_free(huge);
  EXPECT_EQ(task_mem_kept_bytes(), 0u);
  task_mem_free(a);
  task_mem_free(b);
  EXPECT_EQ(task_mem_kept_bytes(), 128 * mib);
  task_mem_free(c);  // a goes back to the system
  EXPECT_EQ(task_mem_kept_bytes(), 128 * mib);
  EXPECT_EQ(dib_mem_alloc_unset(64 * mib), c);  // the newest of the same length first
  void* again = dib_mem_alloc_unset(64 * mib);
  EXPECT_EQ(again, b);
  EXPECT_EQ(task_mem_kept_bytes(), 0u);
  task_mem_free(c);
  task_mem_free(again);
  task_mem_trim();
  EXPECT_EQ(task_mem_kept_bytes(), 0u);
}

TEST(Dib, ShiftMatchesPixelModel) {
  const int w = 5, h = 4;
  const int shifts[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, -3}, {-4, 3}, {5, 0}, {0, -4}, {0, 0}, {3, 2}};
  for (const auto& s : shifts) {
    c_dib24 dib;
    ASSERT_TRUE(dib.create(w, h));
    number_pixels(dib);
    const std::vector<unsigned char> before = pixels_of(dib);
    dib.shift(s[0], s[1]);
    const bool moves = (s[0] || s[1]) && std::abs(s[0]) < w && std::abs(s[1]) < h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sx = x, sy = y;
        if (moves && x - s[0] >= 0 && x - s[0] < w && y - s[1] >= 0 && y - s[1] < h) sx = x - s[0], sy = y - s[1];
        const unsigned char* p = dib.pixel_address(x, y);
        EXPECT_EQ(p[0], before[(sy * w + sx) * 3]) << s[0] << "," << s[1] << " at " << x << "," << y;
        EXPECT_EQ(p[1], before[(sy * w + sx) * 3 + 1]) << s[0] << "," << s[1] << " at " << x << "," << y;
      }
  }
}

TEST(Dib, CopyRectClipsToBothImages) {
  c_dib24 src, dst;
  ASSERT_TRUE(src.create(4, 6));
  ASSERT_TRUE(dst.create(6, 3));
  number_pixels(src);
  dst.fill(200, 200, 200);
  dst.copy_rect_from(src, -1, 1, 4, 10);  // columns 0..2, lines 1..2
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool copied = x < 3 && y >= 1;
      EXPECT_EQ(dst.pixel_address(x, y)[0], copied ? x : 200) << x << "," << y;
      EXPECT_EQ(dst.pixel_address(x, y)[1], copied ? y : 200) << x << "," << y;
    }
  dst.copy_rect_from(src, 4, 0, 3, 3);  // past the source's width: nothing
  EXPECT_EQ(dst.pixel_address(4, 0)[0], 200);
}
