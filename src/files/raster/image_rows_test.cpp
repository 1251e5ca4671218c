// PNG and JPEG import row by row straight into the tiles against the earlier whole-image form:
// random files of every kind the import takes (PNG of every colour type and depth, interlaced or
// not; JPEG baseline and progressive, grey, colour and CMYK), some cut short or damaged, give the
// same picture (same tiles, same bytes) or the same refusal with the same message.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "document/layer.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/tile_view.h"
#include "files/file_ui_hooks.h"
#include "files/raster/jpeg_rows.h"
#include "files/raster/png_rows.h"
#include "foundation/codec_reference.h"
#include "files/raster/raster_file.h"

namespace {

// libpng hands each piece of output here; the io pointer is the string random_png registered, so
// the file grows in memory.
void write_to_string(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// The string needs no flushing, but a null callback would make libpng use its default one, which
// takes the io pointer for a FILE.
void no_flush(png_structp) {}

// A PNG of the given colour type and depth with random pixels (runs and noise), a palette and
// transparency where the type takes them.
std::string random_png(std::mt19937& rng, int w, int h, int type, int depth, bool interlaced, bool trns) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, write_to_string, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    // One entry for each index that depth bits can form, 4 at depth 2 and 256 at depth 8, so
    // random pixel bytes never point past the palette.
    std::vector<png_color> palette(static_cast<size_t>(1) << depth);
    for (png_color& c : palette) c = {static_cast<png_byte>(rng()), static_cast<png_byte>(rng()), static_cast<png_byte>(rng())};
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (trns) {
      // Covers a little over half of the palette, 3 of 4 or 129 of 256 entries; PNG treats the
      // rest as opaque.
      std::vector<png_byte> alpha(palette.size() / 2 + 1);
      for (png_byte& a : alpha) a = static_cast<png_byte>(rng());
      png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
  } else if (trns && (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB)) {
    png_color_16 key{};
    key.gray = key.red = key.green = key.blue = 1;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // Counts packed bytes, which matters below 8 bits: 10 pixels at depth 1 take 2 bytes.
  const size_t row_bytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h), std::vector<png_byte>(row_bytes));
  // About two bytes in three follow a slow ramp, five positions to a step (bytes 10 to 14 get 6),
  // and the rest are noise from 0 to 3, so the data has both runs and breaks in them.
  for (auto& row : rows)
    for (size_t i = 0; i < row_bytes; ++i) row[i] = static_cast<png_byte>(rng() % 3 ? (i / 5) * 3 : rng() % 4);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // Makes all the passes of an interlaced image itself, so the rows are given once, in full.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// What one import left behind: a null pic means it was refused, and messages holds the texts
// reported meanwhile, in order.
struct imported {
  std::unique_ptr<paint::Pic> pic;
  std::vector<std::string> messages;
};

imported import_with(const std::string& path, bool rows) {
  imported r;
  hook_scope<decltype(file_message)> log(file_message, [&](const AnsiString& text, const AnsiString&) {
    r.messages.push_back(text);
  });
  r.pic = rows ? paint::import_image(path) : paint::import_image_whole(path);
  return r;
}

void expect_same(paint::Pic& a, paint::Pic& b, int seed) {
  ASSERT_EQ(a.width, b.width) << seed;
  ASSERT_EQ(a.height, b.height) << seed;
  ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount()) << seed;
  paint::Layer* la = a.GetLayer(0);
  paint::Layer* lb = b.GetLayer(0);
  EXPECT_EQ(la->name, lb->name);
  EXPECT_EQ(a.GetCurrentLayer(), la);
  for (int r = 0; r < a.tiles_y; ++r)
    for (int c = 0; c < a.tiles_x; ++c) {
      paint::c_tile_r ta(la->GetImageTile(c, r)), tb(lb->GetImageTile(c, r));
      // The negations reduce the pointers to empty or not: a tile must be missing in both pictures
      // or present in both, so an allocated but transparent tile against a missing one counts as a
      // difference.
      ASSERT_EQ(!ta.data(), !tb.data()) << "seed " << seed << " tile " << c << "," << r;
      if (ta.data()) {
        ASSERT_EQ(0, std::memcmp(ta.data(), tb.data(), paint::tile4::full_size))
            << "seed " << seed << " tile " << c << "," << r;
      }
    }
}

// Writes the file to path and imports it the whole-image way and the row way: both give the same
// picture, or both refuse it with the same messages. Counts which it was.
void import_both_ways(const std::string& path, const std::string& file, int seed, int& pictures, int& refused) {
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the first import opens it.
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
  imported whole = import_with(path, false);
  imported rows = import_with(path, true);
  ASSERT_EQ(!whole.pic, !rows.pic) << "seed " << seed;
  ASSERT_EQ(whole.messages, rows.messages) << "seed " << seed;
  if (!whole.pic) {
    ++refused;
    return;
  }
  ++pictures;
  expect_same(*whole.pic, *rows.pic, seed);
}

TEST(PngRows, RandomFilesImportAsTheWholeImageFormImportsThem) {
  pictest::pools pools;
  // The process id keeps test runs going on side by side from writing to the same file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qv-png-rows-" + std::to_string(::getpid()) + ".png")).string();
  struct kind {
    int type, depth;
  };
  const kind kinds[] = {{PNG_COLOR_TYPE_GRAY, 1},       {PNG_COLOR_TYPE_GRAY, 4},    {PNG_COLOR_TYPE_GRAY, 8},
                        {PNG_COLOR_TYPE_GRAY, 16},      {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
                        {PNG_COLOR_TYPE_RGB, 8},        {PNG_COLOR_TYPE_RGB, 16},    {PNG_COLOR_TYPE_RGB_ALPHA, 8},
                        {PNG_COLOR_TYPE_RGB_ALPHA, 16}, {PNG_COLOR_TYPE_PALETTE, 2}, {PNG_COLOR_TYPE_PALETTE, 8}};
  int pictures = 0, refused = 0, direct_pictures = 0;
  for (int seed = 0; seed < 120; ++seed) {
    // A generator per seed makes each case repeatable by itself from the number in the failure
    // message.
    std::mt19937 rng(static_cast<unsigned>(seed));
    const kind k = kinds[static_cast<size_t>(seed) % std::size(kinds)];
    // 1 to 150 pixels a side, so one to three tiles each way, with partly covered ones at the
    // edges.
    const int w = 1 + static_cast<int>(rng() % 150), h = 1 + static_cast<int>(rng() % 150);
    const bool interlaced = rng() % 5 == 0;
    std::string file = random_png(rng, w, h, k.type, k.depth, interlaced, rng() % 2 == 0);
    // An intact file that is not interlaced goes the row way itself, without falling back.
    if (!interlaced && seed % 4 != 3 && seed % 7 != 6) {
      auto direct = paint::picture_from_png_rows(reinterpret_cast<const unsigned char*>(file.data()), file.size());
      ASSERT_NE(direct, nullptr) << "seed " << seed;
      ++direct_pictures;
    }
    // The remainder is below the size, so at least one byte is lost and the file can even become
    // empty.
    if (seed % 4 == 3) file.resize(static_cast<size_t>(rng() % file.size()));  // cut short
    if (seed % 7 == 6) file[40 + rng() % (file.size() - 40)] ^= 0x10;             // damaged
    import_both_ways(path, file, seed, pictures, refused);
    // An ASSERT in the helper only returns from the helper, so the loop has to stop by itself.
    if (HasFatalFailure()) return;
  }
  std::remove(path.c_str());
  EXPECT_GT(pictures, 60);
  EXPECT_GT(refused, 20);
  EXPECT_GT(direct_pictures, 40);
}

TEST(JpegRows, RandomFilesImportAsTheWholeImageFormImportsThem) {
  pictest::pools pools;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qv-jpeg-rows-" + std::to_string(::getpid()) + ".jpg")).string();
  int pictures = 0, refused = 0, direct_pictures = 0;
  for (int seed = 0; seed < 80; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    // The seed's remainder by 4 picks the input layout; JCS_EXT_BGR is libjpeg-turbo's three-byte
    // order of blue, green, red.
    const J_COLOR_SPACE spaces[] = {JCS_RGB, JCS_GRAYSCALE, JCS_EXT_BGR, JCS_CMYK};
    const J_COLOR_SPACE space = spaces[static_cast<size_t>(seed) % std::size(spaces)];
    const int components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    const int w = 1 + static_cast<int>(rng() % 150), h = 1 + static_cast<int>(rng() % 150);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * components);
    // About three samples in four follow a ramp with seven positions to a step (14 to 20 get 10);
    // the rest are noise.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<unsigned char>(rng() % 4 ? (i / 7) * 5 : rng());
    const bool progressive = rng() % 3 == 0;
    std::string file = qvref::libjpeg_encode(pixels.data(), w, h, space, 50 + static_cast<int>(rng() % 50), progressive);
    // 20 seeds are cut and 11 damaged, 2 of them both, which leaves 51 of the 80 intact.
    const bool intact = seed % 4 != 3 && seed % 7 != 6;
    if (intact && space != JCS_CMYK) {
      auto direct = paint::picture_from_jpeg_rows(reinterpret_cast<const unsigned char*>(file.data()), file.size());
      ASSERT_NE(direct, nullptr) << "seed " << seed;
      ++direct_pictures;
    }
    if (seed % 4 == 3) file.resize(static_cast<size_t>(rng() % file.size()));  // cut short
    if (seed % 7 == 6) file[20 + rng() % (file.size() - 20)] ^= 0x21;            // damaged
    import_both_ways(path, file, seed, pictures, refused);
    if (HasFatalFailure()) return;
  }
  std::remove(path.c_str());
  // With 29 files edited and 51 not, these floors make sure that both outcomes are really
  // exercised.
  EXPECT_GT(pictures, 40);
  EXPECT_GT(refused, 10);
  EXPECT_GT(direct_pictures, 30);
}

}  // namespace
