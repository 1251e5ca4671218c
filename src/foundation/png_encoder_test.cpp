// The PNG writer: pictures of one band and of several, with and without alpha, read back exactly by
// libpng on its own, and the same file whether the bands are deflated on the pool or on one thread.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/cx_image.h"
#include "foundation/task_mgr.h"
#include "platform/file_system.h"
#include "test_support.h"

using paint::cx_image;

namespace {

// Red, green, blue and alpha of pixel (x, y): every byte value turns up, neighbours differ.
unsigned char sample(int x, int y, int c) {
  return static_cast<unsigned char>((x * (7 + c) + y * (13 - 2 * c) + x * y) >> c);
}

void fill(cx_image& img) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      unsigned char* p = img.pixel_address(x, y);
      p[2] = sample(x, y, 0), p[1] = sample(x, y, 1), p[0] = sample(x, y, 2);
      if (unsigned char* a = img.alpha_address(x, y)) *a = sample(x, y, 3);
    }
}

// The file's pixels as libpng's own simplified reader gives them, RGBA rows from the top.
std::vector<unsigned char> libpng_read(const std::string& file, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return pixels;
}

int idat_chunks(const std::string& file) {
  int n = 0;
  for (size_t at = 8; at + 8 <= file.size();) {
    const size_t length = static_cast<unsigned char>(file[at]) << 24 | static_cast<unsigned char>(file[at + 1]) << 16 |
                          static_cast<unsigned char>(file[at + 2]) << 8 | static_cast<unsigned char>(file[at + 3]);
    n += file.compare(at + 4, 4, "IDAT") == 0;
    at += length + 12;
  }
  return n;
}

}  // namespace

TEST(PngEncoder, BandsJoinIntoOneFileThatLibpngReadsExactly) {
  struct size_case {
    int w, h;
    bool alpha;
    int bands;  // about a megabyte of filtered rows each
  } cases[] = {{1, 1, false, 1}, {37, 5, true, 1}, {700, 1000, false, 3}, {700, 600, true, 2}, {30000, 20, true, 3}};
  for (const auto& c : cases) {
    cx_image img(c.w, c.h, 24);
    ASSERT_TRUE(img.is_valid());
    if (c.alpha) {
      ASSERT_TRUE(img.create_alpha());
    }
    fill(img);
    std::string file;
    ASSERT_TRUE(img.encode(paint::image_type_png, file)) << c.w << "x" << c.h;
    EXPECT_EQ(idat_chunks(file), c.bands) << c.w << "x" << c.h;
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = libpng_read(file, w, h);
    ASSERT_EQ(w, c.w);
    ASSERT_EQ(h, c.h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 4; ++k)
          ASSERT_EQ(pixels[(static_cast<size_t>(y) * w + x) * 4 + k], k == 3 && !c.alpha ? 255 : sample(x, y, k))
              << c.w << "x" << c.h << " at " << x << "," << y << " channel " << k;
  }
}

TEST(PngEncoder, TheFileIsTheSameOnOneProcessorAndOnMany) {
  cx_image img(900, 1200, 24);
  ASSERT_TRUE(img.create_alpha());
  fill(img);
  std::string pooled, alone;
  ASSERT_TRUE(img.encode(paint::image_type_png, pooled));
  {
    destroy_task_mgr();
    hook_scope one(processor_count_hook, [] { return 1; });
    ASSERT_EQ(get_task_mgr("png"), nullptr);
    ASSERT_TRUE(img.encode(paint::image_type_png, alone));
    destroy_task_mgr();
  }
  EXPECT_EQ(pooled, alone);
  EXPECT_GT(idat_chunks(pooled), 1);
  if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) GTEST_SKIP() << "pngcheck is not installed";
  qvtest::scratch_dir dir;
  qvtest::write_file(dir.file("bands.png"), pooled);
  EXPECT_EQ(std::system(("pngcheck -q '" + std::string(dir.file("bands.png")) + "' >/dev/null").c_str()), 0);
}
