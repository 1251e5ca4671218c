// The APD reader on files built here byte by byte, compressed with zlib directly: the pixels land
// where the format puts them, the header and layer fields are read as stored, and every damaged
// file fails with "error" without leaving anything behind.

#include "files/apd_test_support.h"
#include "files/text_codec.h"
#include "foundation/task_mem.h"

using apdtest::bytes;
using apdtest::pixel;

namespace {

struct apd_reader : apdtest::fixture {};

// 70 x 66 pixels: 2 x 2 tiles, the right column and bottom row of tiles reaching past the canvas.
constexpr int W = 70, H = 66;

std::string ground_pixels() {
  return apdtest::pixel_buffer(W, H, [](int x, int y) { return std::array<int, 4>{x, y, 200, 255}; });
}

// Transparent but for the top-left and the bottom-right pixel of the canvas.
std::string ink_pixels() {
  return apdtest::pixel_buffer(W, H, [](int x, int y) {
    if (x == 0 && y == 0) return std::array<int, 4>{9, 8, 7, 6};
    if (x == W - 1 && y == H - 1) return std::array<int, 4>{1, 2, 3, 4};
    return std::array<int, 4>{0, 0, 0, 0};
  });
}

apdtest::file_desc two_layers() {
  apdtest::file_desc f;
  f.width = W, f.height = H, f.serial = 500, f.current = 1;
  f.preview_w = 3, f.preview_h = 2;
  apdtest::layer_desc ground;
  ground.name = utf8_to_cp932("下地");
  ground.blend = 1, ground.opacity = 64, ground.flags = 2;
  ground.data = apdtest::deflated(ground_pixels());
  apdtest::layer_desc ink;
  ink.name = "ink";
  ink.blend = 20, ink.opacity = 255, ink.flags = 1;
  ink.data = apdtest::deflated(ink_pixels());
  f.layers = {ground, ink};
  return f;
}

}  // namespace

TEST_F(apd_reader, FileBuiltWithZlibLoadsToItsPixels) {
  EXPECT_EQ(utf8_to_cp932("下地"), "\x89\xba\x92\x6e");
  const std::unique_ptr<paint::Pic> pic = load(apdtest::build(two_layers()));
  ASSERT_EQ(pic->width, 70);
  ASSERT_EQ(pic->height, 66);
  ASSERT_EQ(pic->GetLayerCount(), 2);
  paint::Layer* ground = pic->GetLayer(0);
  paint::Layer* ink = pic->GetLayer(1);

  EXPECT_EQ(ground->name, "下地");
  EXPECT_EQ(ground->blend_key, paint::make_blend_key("mul "));
  EXPECT_EQ(ground->opacity, 127);  // 64 x 255 / 128
  EXPECT_EQ(ground->apd_opacity, 64);
  EXPECT_EQ(ground->visible, 0);
  EXPECT_EQ(ground->preserve_transparency, 1);
  EXPECT_EQ(pixel(ground, 0, 0), (std::array<int, 4>{0, 0, 200, 255}));
  EXPECT_EQ(pixel(ground, 69, 0), (std::array<int, 4>{69, 0, 200, 255}));
  EXPECT_EQ(pixel(ground, 3, 65), (std::array<int, 4>{3, 65, 200, 255}));
  EXPECT_EQ(pixel(ground, 64, 64), (std::array<int, 4>{64, 64, 200, 255}));
  // Past the canvas the tiles stay clear.
  EXPECT_EQ(pixel(ground, 70, 10), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(ground, 10, 66), (std::array<int, 4>{0, 0, 0, 0}));

  EXPECT_EQ(ink->name, "ink");
  EXPECT_EQ(ink->blend_key, paint::make_blend_key("norm")) << "an index past the table";
  EXPECT_EQ(ink->opacity, 255) << "255 x 255 / 128 is more than full";
  EXPECT_EQ(ink->apd_opacity, 128);
  EXPECT_EQ(ink->visible, 1);
  EXPECT_EQ(ink->preserve_transparency, 0);
  EXPECT_EQ(pixel(ink, 0, 0), (std::array<int, 4>{9, 8, 7, 6}));
  EXPECT_EQ(pixel(ink, 69, 65), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(pixel(ink, 1, 0), (std::array<int, 4>{0, 0, 0, 0}));
  // Tiles with nothing in them keep no block.
  EXPECT_NE(ink->image->image->get(0, 0)->data, nullptr);
  EXPECT_NE(ink->image->image->get(1, 1)->data, nullptr);
  EXPECT_EQ(ink->image->image->get(1, 0)->data, nullptr);
  EXPECT_EQ(ink->image->image->get(0, 1)->data, nullptr);

  EXPECT_EQ(ground->serial, 500);
  EXPECT_EQ(ink->serial, 501);
  EXPECT_EQ(pic->layer_serial, 502);
  EXPECT_EQ(pic->GetCurrentLayer(), ink);
}

TEST_F(apd_reader, LongerHeadersAreSkipped) {
  apdtest::file_desc f = two_layers();
  f.header_extra = "abcd";  // a header block of 14
  f.layer_header_size = 37;
  for (apdtest::layer_desc& l : f.layers) l.header_extra = "xy";
  const std::unique_ptr<paint::Pic> pic = load(apdtest::build(f));
  ASSERT_EQ(pic->GetLayerCount(), 2);
  EXPECT_EQ(pic->width, 70);
  EXPECT_EQ(pic->GetLayer(0)->name, "下地");
  EXPECT_EQ(pic->GetLayer(1)->name, "ink");
  EXPECT_EQ(pixel(pic->GetLayer(0), 3, 65), (std::array<int, 4>{3, 65, 200, 255}));
  EXPECT_EQ(pixel(pic->GetLayer(1), 69, 65), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(1));
}

TEST_F(apd_reader, FieldsAsStored) {
  struct row {
    int blend;
    const char* key;
    int opacity, expected_opacity, kept;
  };
  const row rows[] = {
      {0, "norm", 0, 0, 0},      {3, "sub ", 128, 255, 128}, {4, "scrn", 100, 199, 100},
      {14, "diff", 1, 1, 1},     {15, "norm", 127, 253, 127}, {255, "norm", 129, 255, 128},
  };
  for (const row& r : rows) {
    apdtest::file_desc f;
    apdtest::layer_desc l;
    l.name = std::string(32, 'n');  // a name that fills its field has no zero after it
    l.blend = r.blend, l.opacity = r.opacity, l.flags = 3;
    l.data = apdtest::deflated(std::string(4, '\0'));
    f.layers = {l};
    const std::unique_ptr<paint::Pic> pic = load(apdtest::build(f));
    paint::Layer* layer = pic->GetLayer(0);
    EXPECT_EQ(paint::blend_key_chars(layer->blend_key), r.key) << r.blend;
    EXPECT_EQ(layer->blend_plugin, nullptr);
    EXPECT_EQ(layer->opacity, r.expected_opacity) << r.opacity;
    EXPECT_EQ(layer->apd_opacity, r.kept) << r.opacity;
    EXPECT_EQ(layer->name, std::string(32, 'n'));
    EXPECT_EQ(layer->visible, 1);
    EXPECT_EQ(layer->preserve_transparency, 1);
    EXPECT_EQ(layer->image->image->get(0, 0)->data, nullptr);
  }
}

TEST_F(apd_reader, CurrentLayerOutsideTheListIsTheBottomOne) {
  apdtest::file_desc f = two_layers();
  f.current = 2;
  std::unique_ptr<paint::Pic> pic = load(apdtest::build(f));
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(0));
  f.current = 0xFFFF;
  pic = load(apdtest::build(f));
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(0));
}

TEST_F(apd_reader, SidesUpToTheLimitLoad) {
  apdtest::file_desc f;
  f.width = 30000;
  apdtest::layer_desc l;
  l.data = apdtest::deflated(apdtest::pixel_buffer(30000, 1, [](int x, int) {
    return std::array<int, 4>{x == 29999 ? 5 : 0, 0, 0, x == 29999 ? 255 : 0};
  }));
  f.layers = {l};
  const std::unique_ptr<paint::Pic> pic = load(apdtest::build(f));
  EXPECT_EQ(pic->width, 30000);
  EXPECT_EQ(pixel(pic->GetLayer(0), 29999, 0), (std::array<int, 4>{5, 0, 0, 255}));
}

TEST_F(apd_reader, DamagedFilesFail) {
  const std::string pixels = ink_pixels();  // 70 x 66 x 4 bytes
  struct row {
    const char* what;
    std::function<void(apdtest::file_desc&)> damage;
  };
  const row rows[] = {
      {"signature", [](apdtest::file_desc& f) { f.signature = "AZPDATB"; }},
      {"width 0", [](apdtest::file_desc& f) { f.width = 0; }},
      {"width 30001", [](apdtest::file_desc& f) { f.width = 30001; }},
      {"height 0", [](apdtest::file_desc& f) { f.height = 0; }},
      {"height 65535", [](apdtest::file_desc& f) { f.height = 65535; }},
      {"header size 9", [](apdtest::file_desc& f) { f.header_size = 9; }},
      {"header size past the end", [](apdtest::file_desc& f) { f.header_size = 0xFFFFFFFF; }},
      {"layer header size 34", [](apdtest::file_desc& f) { f.layer_header_size = 34; }},
      {"layer header size 0", [](apdtest::file_desc& f) { f.layer_header_size = 0; }},
      {"layer header past the end", [](apdtest::file_desc& f) { f.layer_header_size = 0x7FFFFFF0; }},
      {"more layers than stored", [](apdtest::file_desc& f) { f.count = 3; }},
      {"data size past the end", [](apdtest::file_desc& f) { f.layers[1].size = 0xFFFFFFFF; }},
      {"data size one past the end", [](apdtest::file_desc& f) {
         f.layers[1].size = static_cast<long long>(f.layers[1].data.size()) + 1;
       }},
      {"one pixel byte short", [&](apdtest::file_desc& f) {
         f.layers[1].data = apdtest::deflated(pixels.substr(1));
       }},
      {"one pixel byte over", [&](apdtest::file_desc& f) {
         f.layers[1].data = apdtest::deflated(pixels + '\0');
       }},
      {"no pixels", [](apdtest::file_desc& f) { f.layers[1].data = apdtest::deflated(""); }},
      {"stream cut", [](apdtest::file_desc& f) { f.layers[1].data.resize(f.layers[1].data.size() - 5); }},
      {"not a zlib stream", [&](apdtest::file_desc& f) { f.layers[1].data = pixels; }},
      {"checksum", [](apdtest::file_desc& f) { f.layers[1].data.back() ^= 1; }},
      {"empty data", [](apdtest::file_desc& f) { f.layers[1].data.clear(); }},
      // The writer always gives a picture a layer.
      {"no layers", [](apdtest::file_desc& f) { f.layers.clear(); }},
  };
  for (const row& r : rows) {
    apdtest::file_desc f = two_layers();
    r.damage(f);
    EXPECT_EQ(load_error(apdtest::build(f)), "error") << r.what;
  }
}

TEST_F(apd_reader, EveryShortenedFileFails) {
  apdtest::file_desc f = two_layers();
  const std::string file = apdtest::build(f);
  ASSERT_NE(load(file), nullptr);
  for (size_t n = 0; n < file.size(); n += n < 200 ? 1 : 97)
    EXPECT_EQ(load_error(file.substr(0, n)), "error") << n;
}

TEST_F(apd_reader, BytesAfterTheStreamInsideItsSizeAreSkipped) {
  apdtest::file_desc f = two_layers();
  f.layers[0].data += "pad";
  const std::unique_ptr<paint::Pic> pic = load(apdtest::build(f));
  EXPECT_EQ(pixel(pic->GetLayer(1), 69, 65), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST_F(apd_reader, RunningOutOfMemoryAnywhereFailsWhole) {
  const std::string file = apdtest::build(two_layers());
  int failures = 0;
  for (int n = 0;; ++n) {
    int calls = 0;
    hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
    try {
      const std::unique_ptr<paint::Pic> pic = load(file);
      EXPECT_EQ(pixel(pic->GetLayer(1), 69, 65), (std::array<int, 4>{1, 2, 3, 4}));
      break;
    } catch (const paint::qv_bad_alloc&) {
      ++failures;
    }
  }
  EXPECT_GT(failures, 3);
}
