/*
 * Checks how image files become brush tips and wrapping textures, and how their thumbnails are
 * cached on disk. Grey images with known pixel formulas are written under a data root, loaded
 * through BrushBitmapSource or c_texture_bitmap, and the resulting pixels, sizes, masks and cache
 * files compared with expected values. Tests on the Tips fixture work with files and start from a
 * cleaned data root; the others work on in-memory bitmaps, numbers and paths. Where a thumbnail's
 * freshness matters, file times are set explicitly, so the result does not hang on the clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "brush/brush_test_support.h"
#include "brush/tips/brush_bitmap.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "brush/tips/thumbnail_cache.h"
#include "foundation/config_globals.h"

using namespace paint;
using brushtest::root_path;
using brushtest::write_grey_image;
using qvtest::write_file;

namespace {

class Tips : public ::testing::Test {
 protected:
  void SetUp() override {
    brushtest::clean_data_root();
    // The sizes expected in TipSizesFollowTheMaximumBrushSize hold for this maximum.
    g_max_brush_size = 400;
  }
  void TearDown() override { brushtest::clean_data_root(); }
};

// This overload of last_write_time throws when the path does not exist, so a file that was never
// written fails the test here.
void set_age(const AnsiString& path, std::filesystem::file_time_type t) {
  std::filesystem::last_write_time(std::string(path), t);
}

std::filesystem::file_time_type age_of(const AnsiString& path) {
  return std::filesystem::last_write_time(std::string(path));
}

}  // namespace

TEST(BrushBitmapRaster, FromImageTakesTheTopLeftSquareInverted) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(3, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      unsigned char* p = dib.pixel_address(x, y);
      // Blue differs at every pixel while green and red stay at 77, so a tip read from another
      // channel would show. Values reach 120 at most, so the cast loses nothing.
      p[0] = static_cast<unsigned char>(10 * x + 100 * y);  // blue decides
      p[1] = p[2] = 77;
    }
  BrushBitmap tip(dib);
  // The shorter side gives the size, and the stride adds a border pixel at each end. The third
  // column is dropped; blue 110 at (1, 1) becomes 255 - 110 = 145.
  EXPECT_EQ(tip.size, 2);
  EXPECT_EQ(tip.stride, 4);
  EXPECT_EQ(tip.at(0, 0), 255);
  EXPECT_EQ(tip.at(1, 0), 245);
  EXPECT_EQ(tip.at(0, 1), 155);
  EXPECT_EQ(tip.at(1, 1), 145);
  // Indices -1 and size address the border, which has to read as zero coverage.
  for (int i = -1; i <= 2; ++i) {
    EXPECT_EQ(tip.at(i, -1), 0);
    EXPECT_EQ(tip.at(i, 2), 0);
    EXPECT_EQ(tip.at(-1, i), 0);
    EXPECT_EQ(tip.at(2, i), 0);
  }
  c_dib24 empty;
  BrushBitmap none(empty);
  EXPECT_EQ(none.size, 0);
}

TEST(BrushBitmapRaster, ClearBorderZeroesTheFrameOfTheSizeInUse) {
  BrushBitmap tip(5);
  for (int y = -1; y <= 5; ++y)
    for (int x = -1; x <= 5; ++x) tip.at(x, y) = 9;
  // Lowering size leaves the pixels in place: the frame moves in to index 3, while (4, 4) lies
  // beyond it and must keep its 9.
  tip.size = 3;
  tip.clear_border();
  EXPECT_EQ(tip.border_cleared, 1);
  for (int i = -1; i <= 3; ++i) {
    EXPECT_EQ(tip.at(i, -1), 0) << i;
    EXPECT_EQ(tip.at(i, 3), 0) << i;
    EXPECT_EQ(tip.at(-1, i), 0) << i;
    EXPECT_EQ(tip.at(3, i), 0) << i;
  }
  EXPECT_EQ(tip.at(1, 1), 9);
  EXPECT_EQ(tip.at(4, 4), 9);
  tip.at(3, 1) = 5;
  tip.clear_border();  // once only
  EXPECT_EQ(tip.at(3, 1), 5);
}

TEST(TextureBitmap, WrapMask) {
  // Each mask is the smallest power of two not below the length, minus 1: 48 goes up to 64 and
  // gives 63, 65 goes to 128 and gives 127. Lengths below 1 or above 16384 give 0.
  const int cases[][2] = {{0, 0},     {1, 0},         {2, 1},         {3, 3},         {48, 63},    {64, 63},
                          {65, 127},  {16384, 16383}, {16385, 0},     {30000, 0},     {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(wrap_mask(c[0]), c[1]) << c[0];
}

TEST_F(Tips, TextureLoadMakesPlanesMasksAndThumbnail) {
  write_grey_image(root_path("texture/odd.png"), 100, 40, [](int x, int y) { return (x + y) % 256; });
  write_grey_image(root_path("texture/even.bmp"), 256, 128, [](int x, int) { return x; });
  c_texture_bitmap odd("odd", root_path("texture/odd.png"), "/");
  EXPECT_EQ(odd.pow2, 1);
  ASSERT_TRUE(odd.load());
  // The masks round 100 x 40 up to 128 x 64 while width and height stay as read, so a masked
  // coordinate can still lie past the image.
  EXPECT_EQ(odd.mask_x, 127);
  EXPECT_EQ(odd.mask_y, 63);
  EXPECT_EQ(odd.pow2, 0);
  EXPECT_EQ(odd.width(), 100);
  EXPECT_EQ(odd.height(), 40);
  EXPECT_EQ(odd.plane->at(30, 5), 35);
  EXPECT_EQ(odd.inverted->at(30, 5), 220);
  EXPECT_TRUE(std::filesystem::exists(std::string(root_path("config/texture_thumbnail/odd.png"))));
  c_texture_bitmap even("even", root_path("texture/even.bmp"), "/");
  ASSERT_TRUE(even.load());
  EXPECT_EQ(even.mask_x, 255);
  EXPECT_EQ(even.mask_y, 127);
  EXPECT_EQ(even.pow2, 1);

  c_texture_bitmap missing("gone", root_path("texture/gone.png"), "/");
  EXPECT_FALSE(missing.load());
  EXPECT_EQ(missing.plane, nullptr);
  // A valid PNG signature with no image behind it, so the failure comes from decoding and not from
  // a missing file.
  write_file(root_path("texture/bad.png"), "\x89PNG\r\n\x1a\n truncated");
  c_texture_bitmap bad("bad", root_path("texture/bad.png"), "/");
  EXPECT_FALSE(bad.load());
  EXPECT_EQ(bad.plane, nullptr);
  EXPECT_EQ(bad.get_thumbnail(), nullptr);
}

TEST_F(Tips, TextureThumbnailRepeatsTheTexture) {
  write_grey_image(root_path("texture/small/t20.png"), 20, 20, [](int x, int y) { return x * 10 + y; });
  c_texture_bitmap t("t20", root_path("texture/small/t20.png"), "small");
  c_dib24* thumb = t.get_thumbnail();
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->width, 48);
  EXPECT_EQ(thumb->pixel_address(0, 0)[0], 0);
  EXPECT_EQ(thumb->pixel_address(25, 3)[0], 53);   // column 25 repeats column 5
  EXPECT_EQ(thumb->pixel_address(47, 47)[0], 77);  // (7, 7) of the third repeat
  EXPECT_TRUE(std::filesystem::exists(std::string(root_path("config/texture_thumbnail/small/t20.png"))));
}

TEST_F(Tips, TipSizesFollowTheMaximumBrushSize) {
  // With the maximum at 400, sides of 300 and 50 are enlarged to 400, 800 is reduced to 480, which
  // is still above the maximum, and 10 stays as it is.
  const struct {
    int w, h, size;
  } cases[] = {{1000, 300, 400}, {1000, 800, 480}, {50, 50, 400}, {100, 10, 10}};
  for (const auto& c : cases) {
    const AnsiString path = root_path("brush_bitmap/t.png");
    write_grey_image(path, c.w, c.h, [](int, int) { return 0; });
    BrushBitmapSource s("t", path, "/");
    ASSERT_TRUE(s.load_tip()) << c.w << " x " << c.h;
    EXPECT_EQ(s.tip->size, c.size) << c.w << " x " << c.h;
    EXPECT_EQ(s.tip->at(c.size / 2, c.size / 2), 255);
  }
}

TEST_F(Tips, UnreadableTipLeavesNoTip) {
  write_file(root_path("brush_bitmap/bad.png"), "not an image at all");
  BrushBitmapSource bad("bad", root_path("brush_bitmap/bad.png"), "/");
  EXPECT_FALSE(bad.load_tip());
  EXPECT_EQ(bad.tip, nullptr);
  EXPECT_EQ(bad.get_thumbnail(), nullptr);
  BrushBitmapSource gone("gone", root_path("brush_bitmap/gone.png"), "/");
  EXPECT_FALSE(gone.load_tip());
  EXPECT_EQ(gone.get_thumbnail(), nullptr);
}

TEST_F(Tips, ThumbnailIsBuiltOnceAndRebuiltOnlyWhenTheSourceChanges) {
  const AnsiString source = root_path("brush_bitmap/pencil/lead.png");
  const AnsiString cache = root_path("config/bitmap_thumbnail/pencil/lead.png");
  write_grey_image(source, 64, 64, [](int, int) { return 0; });
  // The source's own time is the reference for the ages set below.
  const auto base = age_of(source);
  {
    BrushBitmapSource s("lead", source, "pencil");
    c_dib24* thumb = s.get_thumbnail();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->width, 32);
    EXPECT_EQ(thumb->height, 32);
    // The second call hands back the same bitmap, held by the source object.
    EXPECT_EQ(s.get_thumbnail(), thumb);
    ASSERT_NE(s.tip, nullptr);  // building the thumbnail loads the tip
  }
  ASSERT_TRUE(std::filesystem::exists(std::string(cache)));

  // The cache file is newer: it is read, not rebuilt (a mark in the cache shows which).
  write_grey_image(cache, 32, 32, [](int, int) { return 200; });
  set_age(cache, base + std::chrono::seconds(10));
  {
    BrushBitmapSource s("lead", source, "pencil");
    ASSERT_NE(s.get_thumbnail(), nullptr);
    EXPECT_EQ(s.thumbnail->pixel_address(0, 0)[0], 200);
    // A fresh cache file spares loading the tip, so callers cannot count on get_thumbnail to fill
    // it.
    EXPECT_EQ(s.tip, nullptr);
  }
  // Same age: rebuilt.
  set_age(cache, base);
  {
    BrushBitmapSource s("lead", source, "pencil");
    ASSERT_NE(s.get_thumbnail(), nullptr);
    // The cache still held the 200 mark, so a 0 from the black source proves the rebuild.
    EXPECT_EQ(s.thumbnail->pixel_address(0, 0)[0], 0);
  }
  // The source changed after the cache was written: rebuilt and written again.
  write_grey_image(cache, 32, 32, [](int, int) { return 200; });
  set_age(cache, base + std::chrono::seconds(10));
  set_age(source, base + std::chrono::seconds(20));
  {
    BrushBitmapSource s("lead", source, "pencil");
    ASSERT_NE(s.get_thumbnail(), nullptr);
    EXPECT_EQ(s.thumbnail->pixel_address(0, 0)[0], 0);
  }
  // Read from disk, because the bitmap in memory would not show that the cache file was replaced.
  c_dib24 rewritten;
  ASSERT_TRUE(load_dib24_file(rewritten, cache));
  EXPECT_EQ(rewritten.pixel_address(0, 0)[0], 0);
}

TEST_F(Tips, TopFolderThumbnailsLiveInTheCacheRoot) {
  const AnsiString source = root_path("brush_bitmap/round.bmp");
  write_grey_image(source, 16, 16, [](int, int) { return 0; });
  BrushBitmapSource s("round", source, "/");
  ASSERT_NE(s.get_thumbnail(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(std::string(root_path("config/bitmap_thumbnail/round.bmp"))));
}

TEST(ThumbnailCache, PathsNeverLeaveTheCacheFolder) {
  const AnsiString root = get_exe_dir() + "/config/bitmap_thumbnail";
  // Just the file name of the source path is kept; the folder comes from the second argument, with
  // "/" standing for the cache root.
  EXPECT_EQ(thumbnail_cache_file("bitmap_thumbnail", "/", "/a/b/tip.png"), root + "/tip.png");
  EXPECT_EQ(thumbnail_cache_file("bitmap_thumbnail", "pencil", "/a/pencil/tip.png"), root + "/pencil/tip.png");
  // A folder that climbs out, an empty folder or a source path without a file name is refused with
  // an empty path.
  EXPECT_EQ(thumbnail_cache_file("bitmap_thumbnail", "..", "/a/tip.png"), "");
  EXPECT_EQ(thumbnail_cache_file("bitmap_thumbnail", "a/../..", "/a/tip.png"), "");
  EXPECT_EQ(thumbnail_cache_file("bitmap_thumbnail", "", "/a/tip.png"), "");
  EXPECT_EQ(thumbnail_cache_file("bitmap_thumbnail", "x", "/a/"), "");
  EXPECT_FALSE(make_thumbnail_cache_folder("bitmap_thumbnail", ".."));
}
