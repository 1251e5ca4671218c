// Raster import and export: every kind of PNG, JPEG and BMP file opens with the pixels the file
// holds, pictures and layers are written as the user sees them, and whatever cannot be read or
// written gives no picture or no file and a message that says why.

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "files/file_ui_hooks.h"
#include "files/raster/image_tiles.h"
#include "files/raster/raster_file.h"
#include "foundation/codec_reference.h"
#include "foundation/cx_image.h"
#include "foundation/task_mem.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace {

using px = std::array<int, 4>;  // red, green, blue, alpha
using pixel_fn = std::function<px(int x, int y)>;

// Every message shown, in order.
struct message_log {
  std::vector<std::string> texts;
  hook_scope<decltype(file_message)> scope{file_message, [this](const AnsiString& text, const AnsiString&) {
                                             texts.push_back(text);
                                           }};
};

px tile_px(paint::Layer* layer, int x, int y) {
  return pictest::tile_pixel(layer->GetImageTile(x / 64, y / 64), x % 64, y % 64);
}

// The picture has one layer "layer1", current, whose tiles hold f inside w x h and transparent
// black in the rest of the edge tiles.
void expect_picture(paint::Pic* pic, int w, int h, const pixel_fn& f, const std::string& what) {
  ASSERT_NE(pic, nullptr) << what;
  ASSERT_EQ(pic->width, w) << what;
  ASSERT_EQ(pic->height, h) << what;
  ASSERT_EQ(pic->GetLayerCount(), 1) << what;
  paint::Layer* layer = pic->GetLayer(0);
  EXPECT_EQ(layer->name, "layer1") << what;
  EXPECT_EQ(pic->GetCurrentLayer(), layer) << what;
  const int tw = (w + 63) / 64 * 64, th = (h + 63) / 64 * 64;
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      const px want = x < w && y < h ? f(x, y) : px{0, 0, 0, 0};
      ASSERT_EQ(tile_px(layer, x, y), want) << what << " at " << x << "," << y;
    }
}

// A JPEG made with libjpeg alone at quality 85: red 5x, green 7y, blue 40 left of the middle and
// 220 right of it.
std::string make_jpeg(int w, int h, bool progressive) {
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * 3 * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<unsigned char>(x * 5);
      p[1] = static_cast<unsigned char>(y * 7);
      p[2] = static_cast<unsigned char>(x < w / 2 ? 40 : 220);
    }
  return qvref::libjpeg_encode(rgb.data(), w, h, JCS_RGB, 85, progressive);
}

// Pixels of an image file as cx_image reads them: red, green, blue, alpha (255 without a plane).
px file_px(const paint::cx_image& img, int x, int y) {
  const unsigned char* p = img.pixel_address(x, y);
  const unsigned char* a = img.alpha_address(x, y);
  return {p[2], p[1], p[0], a ? *a : 255};
}

bool pngcheck_accepts(const AnsiString& path) {
  return std::system(("pngcheck -q '" + std::string(path) + "' >/dev/null 2>&1").c_str()) == 0;
}

bool have_pngcheck() { return std::system("command -v pngcheck >/dev/null 2>&1") == 0; }

// The PNG with other width and height (8 bytes, big-endian) in its header, the header's check sum
// made to match.
std::string png_with_size(std::string png, const std::string& size) {
  png.replace(16, 8, size);
  const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

struct raster : pictest::fixture {};

}  // namespace

// The fixtures come from scripts/make_raster_fixtures.py, which documents each formula.
TEST_F(raster, ImportsEveryPngAndBmpKindWithTheFilesPixels) {
  struct file_case {
    const char* name;
    int w, h;
    pixel_fn f;
  } cases[] = {
      {"rgba.png", 100, 70,
       [](int x, int y) { return px{3 * x % 256, 2 * y + 5, (x + y) % 256, (7 * x + 3 * y) % 256}; }},
      {"palette.png", 20, 10,
       [](int x, int y) {
         const px colours[3] = {{255, 0, 0, 255}, {0, 128, 255, 255}, {10, 20, 30, 128}};
         return colours[(x + y) % 3];
       }},
      {"grey.png", 16, 8, [](int x, int y) { return px{16 * x + y, 16 * x + y, 16 * x + y, 255}; }},
      {"grey2.png", 9, 3, [](int x, int y) { const int v = 85 * ((x + y) % 4); return px{v, v, v, 255}; }},
      {"grey_alpha.png", 16, 8, [](int x, int y) { return px{16 * x, 16 * x, 16 * x, 32 * y}; }},
      {"rgba16.png", 8, 4,
       [](int x, int y) {
         return px{(8000 * x + 300 * y) >> 8, (65535 - 8000 * x) >> 8, (4000 * y) >> 8, (65535 - 9000 * y) >> 8};
       }},
      {"interlaced.png", 13, 11, [](int x, int y) { return px{19 * x, 23 * y, 7 * (x + y), 255}; }},
      {"bmp8.bmp", 5, 3,
       [](int x, int y) {
         const px colours[4] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {200, 100, 50, 255}, {1, 2, 3, 255}};
         return colours[(x + 2 * y) % 4];
       }},
      {"bmp32.bmp", 4, 3, [](int x, int y) { return px{60 * x, 80 * y, 10, 255}; }},
      {"bmp24_topdown.bmp", 3, 2, [](int x, int y) { return px{100 * x, 120 * y, 77, 255}; }},
  };
  message_log log;
  for (const auto& c : cases) {
    auto picture = paint::import_image(qvtest::test_data(std::string("raster/") + c.name));
    expect_picture(picture.get(), c.w, c.h, c.f, c.name);
  }
  EXPECT_TRUE(log.texts.empty());
  // A few pixels worked out by hand from the formulas, against a slip in both copies of one.
  auto rgba = paint::import_image(qvtest::test_data("raster/rgba.png"));
  EXPECT_EQ(tile_px(rgba->GetLayer(0), 99, 69), (px{41, 143, 168, 132}));
  auto wide = paint::import_image(qvtest::test_data("raster/rgba16.png"));
  EXPECT_EQ(tile_px(wide->GetLayer(0), 1, 1), (px{32, 224, 15, 220}));
  auto woven = paint::import_image(qvtest::test_data("raster/interlaced.png"));
  EXPECT_EQ(tile_px(woven->GetLayer(0), 12, 10), (px{228, 230, 154, 255}));
}

TEST_F(raster, ImportsBaselineAndProgressiveJpegAsTheReferenceDecoderReadsThem) {
  qvtest::scratch_dir dir;
  for (bool progressive : {false, true}) {
    const std::string bytes = make_jpeg(70, 66, progressive);
    const AnsiString path = dir.file(progressive ? "progressive.JPEG" : "baseline.jpg");
    qvtest::write_file(path, bytes);
    const qvref::decoded want = qvref::libjpeg_decode(path, JCS_RGB);
    ASSERT_EQ(want.width, 70);
    ASSERT_EQ(want.height, 66);
    auto picture = paint::import_image(path);
    expect_picture(picture.get(), 70, 66,
                   [&](int x, int y) {
                     const unsigned char* p = want.row(y) + x * 3;
                     return px{p[0], p[1], p[2], 255};
                   },
                   path);
  }
}

TEST_F(raster, AFileThatCannotBeReadGivesNoPictureAndSaysWhy) {
  qvtest::scratch_dir dir;
  const std::string png = qvtest::read_file(qvtest::test_data("raster/grey.png"));
  // A PNG header claiming a picture far beyond the limits: refused on its header, before any
  // pixel memory (under the address sanitizer a 2.7 GB request would end the test).
  const std::string huge = png_with_size(png, std::string("\x00\x00\x75\x30\x00\x00\x75\x30", 8));  // 30000 x 30000
  const std::string wide = png_with_size(png, std::string("\x00\x00\x75\x31\x00\x00\x00\x01", 8));  // 30001 x 1
  struct bad_case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"cut.png", png.substr(0, png.size() / 2), "damaged"},
      {"noise.jpg", std::string(300, '\x5a'), "damaged"},
      {"empty.bmp", "", "damaged"},
      {"huge.png", huge, "too large"},
      {"wide.png", wide, "too large"},
      {"picture.gif", png, "Unsupported image file type"},
  };
  for (const auto& c : cases) {
    message_log log;
    const AnsiString path = dir.file(c.name);
    qvtest::write_file(path, c.bytes);
    EXPECT_EQ(paint::import_image(path), nullptr) << c.name;
    ASSERT_EQ(log.texts.size(), 1u) << c.name;
    EXPECT_NE(log.texts[0].find("\"" + path + "\" could not be opened."), std::string::npos) << log.texts[0];
    EXPECT_NE(log.texts[0].find(c.reason), std::string::npos) << log.texts[0];
  }
  message_log log;
  EXPECT_EQ(paint::import_image(dir.file("missing.png")), nullptr);
  EXPECT_TRUE(log.texts.empty()) << "a missing file is the caller's to report";
}

TEST_F(raster, AnEmptyLayerExportsAsAFullyTransparentPngOfTheCanvasSize) {
  make(70, 65);
  paint::Layer* layer = add_layer("empty");
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("layer.png");
  ASSERT_TRUE(paint::export_layer_image(path, pic.get(), layer));
  paint::cx_image back;
  ASSERT_TRUE(back.load(path)) << back.last_error();
  ASSERT_EQ(back.width, 70);
  ASSERT_EQ(back.height, 65);
  ASSERT_TRUE(back.has_alpha());
  for (int y = 0; y < 65; ++y)
    for (int x = 0; x < 70; ++x) ASSERT_EQ(file_px(back, x, y), (px{0, 0, 0, 0})) << x << "," << y;
  if (!have_pngcheck()) GTEST_SKIP() << "pngcheck is not installed (scripts/deps.sh installs it)";
  EXPECT_TRUE(pngcheck_accepts(path));
}

TEST_F(raster, ALayerExportsWithItsAlphaAndOpensAgainUnchanged) {
  make(90, 20);
  paint::Layer* layer = add_layer("ink");
  pictest::put_pixel(*layer->image->image, 0, 0, 1, 2, 3, 4);
  pictest::put_pixel(*layer->image->image, 89, 19, 250, 128, 0, 255);
  pictest::put_pixel(*layer->image->image, 64, 5, 9, 8, 7, 0);
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("ink.png");
  ASSERT_TRUE(paint::export_layer_image(path, pic.get(), layer));
  auto again = paint::import_image(path);
  expect_picture(again.get(), 90, 20, [](int x, int y) {
    if (x == 0 && y == 0) return px{1, 2, 3, 4};
    if (x == 89 && y == 19) return px{250, 128, 0, 255};
    if (x == 64 && y == 5) return px{9, 8, 7, 0};
    return px{0, 0, 0, 0};
  }, "round trip");
}

TEST_F(raster, TheFlattenedPictureIsTheCompositeOverThePaperAsItIsNow) {
  make(80, 3);
  paint::Layer* layer = add_layer("paint");
  pictest::put_pixel(*layer->image->image, 0, 0, 255, 0, 0, 255);
  pictest::put_pixel(*layer->image->image, 1, 0, 0, 0, 255, 0);
  pic->InvalidateLayer(layer);
  qvtest::scratch_dir dir;
  ASSERT_TRUE(paint::export_image(dir.file("first.bmp"), pic.get()));
  // An edit flagged only for display, as tools flag theirs: no view has composed it yet.
  pictest::put_pixel(*layer->image->image, 70, 2, 0, 255, 0, 255);
  pic->InvalidateLayer(layer);
  ASSERT_TRUE(paint::export_image(dir.file("second.bmp"), pic.get()));
  paint::cx_image first, second;
  ASSERT_TRUE(first.load(dir.file("first.bmp")));
  ASSERT_TRUE(second.load(dir.file("second.bmp")));
  EXPECT_FALSE(first.has_alpha());
  EXPECT_EQ(file_px(first, 0, 0), (px{255, 0, 0, 255}));
  EXPECT_EQ(file_px(first, 1, 0), (px{255, 255, 255, 255})) << "transparent paint shows the paper";
  EXPECT_EQ(file_px(first, 79, 2), (px{255, 255, 255, 255})) << "a tile never composed shows the paper";
  EXPECT_EQ(file_px(first, 70, 2), (px{255, 255, 255, 255}));
  EXPECT_EQ(file_px(second, 70, 2), (px{0, 255, 0, 255}));
  EXPECT_EQ(file_px(second, 0, 0), (px{255, 0, 0, 255}));
}

// The JPEG export encodes the composite's rows as they are read; the file must be the one that
// copying the flattened picture into an image and saving that image makes, byte for byte.
TEST_F(raster, AJpegExportIsTheFileTheFlattenedImageSavesAs) {
  std::mt19937 random(20261215);
  const std::pair<int, int> sizes[] = {{1, 1}, {17, 33}, {64, 64}, {333, 129}, {130, 901}};
  for (const auto& [w, h] : sizes) {
    const std::string what = std::to_string(w) + "x" + std::to_string(h);
    make(w, h);
    for (int n = 0; n < 2; ++n) {
      paint::Layer* layer = add_layer("noise");
      paint::Tiles& grid = *layer->image->image;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (random() % 3 != 0)
            pictest::put_pixel(grid, x, y, static_cast<unsigned char>(random()), static_cast<unsigned char>(random()),
                               static_cast<unsigned char>(random()), static_cast<unsigned char>(random()));
      pic->InvalidateLayer(layer);
    }
    qvtest::scratch_dir dir;
    ASSERT_TRUE(paint::export_image(dir.file("rows.jpg"), pic.get())) << what;
    // The whole-image way: the flattened picture copied into an image, the image saved.
    paint::cx_image image(w, h, 24);
    ASSERT_TRUE(image.is_valid()) << what;
    for (int y = 0; y < h; ++y)
      std::memcpy(image.pixel_address(0, y), pic->composite->pixel_address(1, y + 1), static_cast<size_t>(w) * 3);
    ASSERT_TRUE(image.save(dir.file("whole.jpg"))) << what;
    const std::string rows = qvtest::read_file(dir.file("rows.jpg"));
    EXPECT_GT(rows.size(), 100u) << what;
    EXPECT_TRUE(rows == qvtest::read_file(dir.file("whole.jpg"))) << what << ": the files differ";
  }
}

// A JPEG whose write fails keeps the old file, with the message the whole-image save gives.
TEST_F(raster, AFailedJpegWriteKeepsTheOldFileAndSaysWhatTheImageSaveSays) {
  make(40, 30);
  pictest::put_pixel(*add_layer("a")->image->image, 3, 4, 200, 10, 10, 255);
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("keep.jpg");
  qvtest::write_file(path, "old");
  hook_scope full(file_write_fault, [](const AnsiString&, long long, long long) { return true; });
  message_log log;
  EXPECT_FALSE(paint::export_image(path, pic.get()));
  EXPECT_EQ(qvtest::read_file(path), "old");
  ASSERT_EQ(log.texts.size(), 1u);
  paint::cx_image image(40, 30, 24);
  EXPECT_FALSE(image.save(path));
  EXPECT_EQ(qvtest::read_file(path), "old");
  EXPECT_EQ(log.texts[0], std::string(image.last_error()));
  EXPECT_EQ(find_files(dir.path() + "/*").size(), 1u) << "no temporary file left";
}

TEST_F(raster, TheScaledExportResamplesTheFlattenedPicture) {
  make(64, 32);
  paint::Layer* layer = add_layer("fill");
  pictest::fill_grid_tile(*layer->image->image, 0, 0, 30, 60, 90, 255);
  pic->InvalidateLayer(layer);
  qvtest::scratch_dir dir;
  ASSERT_TRUE(paint::save_pic_image_scaled(dir.file("small.png"), pic.get(), 16, 8));
  paint::cx_image small;
  ASSERT_TRUE(small.load(dir.file("small.png")));
  ASSERT_EQ(small.width, 16);
  ASSERT_EQ(small.height, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(file_px(small, x, y), (px{30, 60, 90, 255}));
  message_log log;
  EXPECT_FALSE(paint::save_pic_image_scaled(dir.file("none.png"), pic.get(), 0, 8));
  EXPECT_FALSE(file_exists(dir.file("none.png")));
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0], "The picture cannot be resized to 0 x 8 pixels.");
}

TEST_F(raster, AnUnknownExtensionWritesNothingAndSaysSo) {
  make(10, 10);
  paint::Layer* layer = add_layer("a");
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("picture.tiff");
  message_log log;
  EXPECT_FALSE(paint::export_image(path, pic.get()));
  EXPECT_FALSE(paint::save_pic_image_scaled(path, pic.get(), 5, 5));
  EXPECT_FALSE(paint::export_layer_image(path, pic.get(), layer));
  EXPECT_TRUE(find_files(dir.path() + "/*").empty());
  const std::string want = "Nothing was written: \"" + path + "\" does not end in .bmp, .jpg, .jpeg or .png.";
  EXPECT_EQ(log.texts, (std::vector<std::string>{want, want, want}));
}

TEST_F(raster, NothingToWriteIsRefusedQuietly) {
  make(10, 10);
  paint::Layer* layer = add_layer("a");
  pictest::pools other_pools;
  paint::Pic other(&other_pools.mgr, 10, 10);
  paint::Layer* foreign = other.layers->new_layer(0);
  message_log log;
  qvtest::scratch_dir dir;
  EXPECT_FALSE(paint::export_image(dir.file("a.png"), nullptr));
  EXPECT_FALSE(paint::save_pic_image_scaled(dir.file("a.png"), nullptr, 5, 5));
  EXPECT_FALSE(paint::export_layer_image(dir.file("a.png"), nullptr, layer));
  EXPECT_FALSE(paint::export_layer_image(dir.file("a.png"), pic.get(), nullptr));
  EXPECT_FALSE(paint::export_layer_image(dir.file("a.png"), pic.get(), foreign));
  EXPECT_FALSE(paint::copy_layer_resampled(nullptr, layer, pic.get(), layer));
  EXPECT_TRUE(find_files(dir.path() + "/*").empty());
  EXPECT_TRUE(log.texts.empty());
}

TEST_F(raster, AFailedWriteKeepsTheOldFileAndSaysSo) {
  make(8, 8);
  add_layer("a");
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("keep.png");
  qvtest::write_file(path, "old");
  hook_scope full(file_write_fault, [](const AnsiString&, long long, long long) { return true; });
  message_log log;
  EXPECT_FALSE(paint::export_image(path, pic.get()));
  EXPECT_EQ(qvtest::read_file(path), "old");
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_NE(log.texts[0].find(path), std::string::npos) << log.texts[0];
}

TEST_F(raster, DuplicatingAtTheSameSizeCopiesTilesExactly) {
  make(100, 70);
  paint::Layer* source = add_layer("src");
  // A pixel whose colour only an exact copy keeps (a resampling filter would blend it away).
  pictest::put_pixel(*source->image->image, 63, 63, 1, 2, 3, 4);
  pictest::put_pixel(*source->image->image, 64, 64, 200, 100, 50, 255);
  pictest::pools target_pools;
  paint::Pic target(&target_pools.mgr, 100, 70);
  paint::Layer* copy = target.layers->new_layer(0);
  pictest::put_pixel(*copy->image->image, 10, 10, 9, 9, 9, 9);  // replaced, not kept
  ASSERT_TRUE(paint::copy_layer_resampled(&target, copy, pic.get(), source));
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ASSERT_EQ(tile_px(copy, x, y), tile_px(source, x, y)) << x << "," << y;
  EXPECT_EQ(tile_px(copy, 63, 63), (px{1, 2, 3, 4}));
  EXPECT_EQ(copy->GetImageTile(0, 0)->data != nullptr, true);
  EXPECT_EQ(copy->GetImageTile(0, 1)->data, nullptr) << "tiles empty in the source stay empty";
  EXPECT_EQ(target.GetTileInfo(0, 0)->dirty & 1, 1);
}

TEST_F(raster, DuplicatingAtAnotherSizeKeepsEdgeColoursClean) {
  make(64, 64);
  paint::Layer* source = add_layer("src");
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) pictest::put_pixel(*source->image->image, x, y, 255, 0, 0, 255);
  pictest::pools target_pools;
  paint::Pic target(&target_pools.mgr, 256, 128);
  paint::Layer* copy = target.layers->new_layer(0);
  ASSERT_TRUE(paint::copy_layer_resampled(&target, copy, pic.get(), source));
  EXPECT_EQ(tile_px(copy, 0, 0), (px{255, 0, 0, 255}));
  EXPECT_EQ(tile_px(copy, 120, 64), (px{255, 0, 0, 255}));
  EXPECT_EQ(tile_px(copy, 255, 127), (px{0, 0, 0, 0}));
  // Across the edge the alpha falls, and the colour stays red rather than darkening.
  int partial = 0;
  for (int x = 120; x < 136; ++x) {
    const px p = tile_px(copy, x, 64);
    if (p[3] == 0 || p[3] == 255) continue;
    ++partial;
    EXPECT_EQ(p[0], 255) << x;
    EXPECT_EQ(p[1], 0) << x;
    EXPECT_EQ(p[2], 0) << x;
  }
  EXPECT_GT(partial, 0);
  EXPECT_EQ(copy->GetImageTile(3, 0)->data, nullptr) << "a wholly transparent tile stays empty";
}

TEST_F(raster, DuplicatingLeavesTheTargetAsItWasWhenMemoryRunsOut) {
  make(200, 64);
  paint::Layer* source = add_layer("src");
  for (int c = 0; c < 4; ++c) pictest::fill_grid_tile(*source->image->image, c, 0, 10, 20, 30 + c, 255);
  for (bool same_size : {true, false}) {
    pictest::pools target_pools;
    paint::Pic target(&target_pools.mgr, same_size ? 200 : 150, 64);
    paint::Layer* copy = target.layers->new_layer(0);
    pictest::put_pixel(*copy->image->image, 5, 5, 7, 7, 7, 7);
    int n = 0;
    for (;; ++n) {
      int calls = 0;
      bool threw = false;
      {
        hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
        try {
          paint::copy_layer_resampled(&target, copy, pic.get(), source);
        } catch (const paint::qv_bad_alloc&) {
          threw = true;
        }
      }
      if (!threw) break;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < target.width; ++x)
          ASSERT_EQ(tile_px(copy, x, y), (x == 5 && y == 5 ? px{7, 7, 7, 7} : px{0, 0, 0, 0}))
              << "allocation " << n << " at " << x << "," << y;
    }
    EXPECT_GT(n, 1) << "every tile block was refused once";
    EXPECT_EQ(tile_px(copy, 5, 5), (px{10, 20, 30, 255})) << same_size;
  }
}

TEST_F(raster, PastingAnImageClipsToTheGridTheImageAndNegativeOffsets) {
  make(128, 128);
  paint::Layer* layer = add_layer("paste");
  paint::Tiles& grid = *layer->image->image;
  pictest::put_pixel(grid, 100, 100, 1, 2, 3, 4);  // in a tile the paste touches, outside its rectangle
  paint::cx_image img(10, 10, 24);
  ASSERT_TRUE(img.create_alpha());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      unsigned char* p = img.pixel_address(x, y);
      p[0] = static_cast<unsigned char>(y), p[1] = static_cast<unsigned char>(x), p[2] = 200;
      *img.alpha_address(x, y) = static_cast<unsigned char>(10 * x + y);
    }
  // Grid x -3 to 6 from image x 2 to 11: the first three fall before the grid and the image ends
  // at 9, so grid x 0 to 4 take image x 5 to 9; grid y 60 to 69 take image y 0 to 9.
  paint::paste_image_into_tiles(nullptr, &grid, -3, 60, 10, 10, img, 2, 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      px want{0, 0, 0, 0};
      if (x < 5 && y >= 60 && y < 70) want = {200, x + 5, y - 60, 10 * (x + 5) + y - 60};
      if (x == 100 && y == 100) want = {1, 2, 3, 4};
      ASSERT_EQ(tile_px(layer, x, y), want) << x << "," << y;
    }
  EXPECT_EQ(grid.get(1, 0)->data, nullptr) << "a tile the rectangle misses gets no block";
  // Rectangles wholly outside, at the ends of the int range, touch nothing.
  paint::paste_image_into_tiles(nullptr, &grid, INT_MAX - 5, 0, 10, 10, img, 0, 0);
  paint::paste_image_into_tiles(nullptr, &grid, INT_MIN, INT_MIN, INT_MAX, INT_MAX, img, 0, 0);
  paint::paste_image_into_tiles(nullptr, &grid, 0, 0, 10, 10, img, INT_MIN, 0);
  EXPECT_EQ(grid.get(1, 0)->data, nullptr);
}
