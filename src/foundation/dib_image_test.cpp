#include <gtest/gtest.h>

#include <cstring>

#include "foundation/cx_image.h"
#include "foundation/dib_image.h"
#include "test_support.h"

namespace {

// A w x h BMP whose pixel (x, y) is (x mod 256, y mod 256, 99) as red, green, blue.
AnsiString write_picture(const qvtest::scratch_dir& dir, const std::string& name, int w, int h) {
  paint::cx_image img(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = img.pixel_address(x, y);
      p[0] = 99;
      p[1] = static_cast<unsigned char>(y);
      p[2] = static_cast<unsigned char>(x);
    }
  const AnsiString path = dir.file(name);
  EXPECT_TRUE(img.save(path)) << img.last_error();
  return path;
}

}  // namespace

TEST(DibImage, ScaledLoadingSizeRules) {
  qvtest::scratch_dir dir;
  struct size_case {
    int w, h, n, expect_w, expect_h;
  } cases[] = {
      {100, 50, 200, 400, 200},  // small: enlarged so the short side is n
      {100, 50, 20, 100, 50},    // both sides at least n: kept
      {1500, 100, 200, 600, 40}, // enlarging would pass 2000: long side capped at 1.5 x 400
      {50, 50, 100, 100, 100},
      {10, 1000, 200, 6, 600},   // 200 x 20000 is out of reach; capped instead
      {600, 300, 100, 600, 300}, // exactly at the cap
      {700, 3, 100, 600, 2},
      {1000, 1, 5000, 600, 1},   // a thin picture keeps one line
  };
  for (const auto& c : cases) {
    const AnsiString path = write_picture(dir, "tip.bmp", c.w, c.h);
    c_dib24 dib;
    ASSERT_TRUE(load_dib24_scaled(dib, path, c.n)) << c.w << "x" << c.h << " n=" << c.n;
    EXPECT_EQ(dib.width, c.expect_w) << c.w << "x" << c.h << " n=" << c.n;
    EXPECT_EQ(dib.height, c.expect_h) << c.w << "x" << c.h << " n=" << c.n;
  }
  // Kept at its size: the pixels come through unchanged, top line first.
  const AnsiString path = write_picture(dir, "same.png", 30, 20);
  c_dib24 dib;
  ASSERT_TRUE(load_dib24_scaled(dib, path, 10));
  EXPECT_EQ(dib.pixel_address(29, 19)[2], 29);
  EXPECT_EQ(dib.pixel_address(29, 19)[1], 19);
  EXPECT_EQ(dib.pixel_address(0, 0)[0], 99);
}

TEST(DibImage, UnreadableFilesLeaveTheDibEmpty) {
  qvtest::scratch_dir dir;
  qvtest::write_file(dir.file("broken.png"), "not a picture at all");
  qvtest::write_file(dir.file("zero.bmp"), std::string("BM") + std::string(60, '\0'));
  for (const char* name : {"broken.png", "zero.bmp", "missing.jpg"}) {
    c_dib24 scaled, full;
    EXPECT_FALSE(load_dib24_scaled(scaled, dir.file(name), 100)) << name;
    EXPECT_FALSE(load_dib24_file(full, dir.file(name))) << name;
    EXPECT_FALSE(scaled.has_section()) << name;
    EXPECT_EQ(scaled.bits, nullptr) << name;
    EXPECT_EQ(full.width, 0) << name;
    EXPECT_TRUE(full.create(2, 2)) << name;  // still fresh
  }
}

TEST(DibImage, SaveLoadAndResample) {
  qvtest::scratch_dir dir;
  c_dib24 dib;
  ASSERT_TRUE(dib.create(9, 5));
  dib.fill(1, 2, 3);
  dib.pixel_address(8, 0)[2] = 200;
  EXPECT_FALSE(save_dib24_file(dir.file("none.bmp"), nullptr));
  c_dib24 never_created;
  EXPECT_FALSE(save_dib24_file(dir.file("none.bmp"), &never_created));
  for (const char* name : {"dib.bmp", "dib.png"}) {
    ASSERT_TRUE(save_dib24_file(dir.file(name), &dib)) << name;
    c_dib24 back;
    ASSERT_TRUE(load_dib24_file(back, dir.file(name))) << name;
    ASSERT_EQ(back.width, 9);
    ASSERT_EQ(back.height, 5);
    for (int y = 0; y < 5; ++y)
      EXPECT_EQ(0, std::memcmp(back.pixel_address(0, y), dib.pixel_address(0, y), 27)) << name << " line " << y;
  }
  EXPECT_EQ(resample_dib24(nullptr, 4, 4), nullptr);
  EXPECT_EQ(resample_dib24(&never_created, 4, 4), nullptr);
  EXPECT_EQ(resample_dib24(&dib, 0, 4), nullptr);
  auto small = resample_dib24(&dib, 3, 2);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->width, 3);
  EXPECT_EQ(small->height, 2);
  EXPECT_EQ(small->pixel_address(0, 1)[0], 3);
  EXPECT_EQ(small->pixel_address(0, 1)[2], 1);
}
