/*
 * Feeds the reader records whose announced size and real pixel bytes are chosen separately, and
 * checks both the verdict and the fields left behind.
 */
#include "foundation/pasted_image_record.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/cursor_file_test_support.h"

namespace {

std::string record(int32_t w, int32_t h, size_t pixel_bytes) {
  std::string s;
  curtest::put32(s, 0);
  curtest::put32(s, static_cast<uint32_t>(w));
  curtest::put32(s, static_cast<uint32_t>(h));
  s.resize(pasted_image_pixels_offset, '\0');
  return s + std::string(pixel_bytes, 'p');
}

TEST(PastedImageRecord, HoldsEveryPixelItAnnounces) {
  struct row {
    std::string bytes;
    bool ok;
    int w, h;
  };
  // 3 x 2 needs 24 bytes, so 23 is refused. A side of 40000 is refused even with no pixels to
  // hold. For 0x10000 x 0x10000 the byte count is 2^34, which would wrap to 0 in 32 bits and seem
  // to fit.
  const row table[] = {
      {record(3, 2, 24), true, 3, 2},
      {record(3, 2, 30), true, 3, 2},  // more than announced is fine
      {record(0, 5, 0), true, 0, 5},   // empty: nothing to paste
      {record(3, 2, 23), false, 0, 0},
      {record(-1, 2, 24), false, 0, 0},
      {record(2, -1, 24), false, 0, 0},
      {record(40000, 0, 0), false, 0, 0},
      {record(0x10000, 0x10000, 64), false, 0, 0},
      {record(3, 2, 24).substr(0, 271), false, 0, 0},
  };
  for (const row& r : table) {
    pasted_image_record out;
    AnsiString error;
    EXPECT_EQ(read_pasted_image_record(r.bytes.data(), r.bytes.size(), out, error), r.ok) << r.bytes.size();
    EXPECT_EQ(error.empty(), r.ok);
    EXPECT_EQ(out.width, r.w);
    EXPECT_EQ(out.height, r.h);
    if (r.ok) {
      // The result must point into the record itself, not at a copy.
      EXPECT_EQ(out.pixels, reinterpret_cast<const unsigned char*>(r.bytes.data()) + 272);
    }
  }
  pasted_image_record out;
  AnsiString error;
  EXPECT_FALSE(read_pasted_image_record(nullptr, 1000, out, error));
}

}  // namespace
