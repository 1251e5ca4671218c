#include "document/layer_dib.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document/pic_test_fixture.h"
#include "platform/bitmap_info.h"

using namespace paint;
using pictest::layer_pixel;

namespace {

// A layer interface that is not a layer: the wrappers leave it alone.
struct not_a_layer : CLayer {
  void DetachObject(c_vec_object*) override {}
  c_vec_object* NewVecObject() override { return nullptr; }
  Pic* GetPic() override { return nullptr; }
  void GetPixel(int, int, unsigned char* rgba) override { std::memset(rgba, 0, 4); }
  tile4* GetImageTile(int, int) override { return nullptr; }
  tile4* GetTile(int, int) override { return nullptr; }
};

struct LayerDib : pictest::fixture {
  Layer* layer = nullptr;
  void SetUp() override {
    make(200, 100);
    layer = add_layer("target");
    pic->RebuildTree();
  }
  int counter(int col, int row) { return pic->GetTileStamp(col, row); }
};

}  // namespace

TEST_F(LayerDib, Dib24LandsAcrossATileEdgeOpaque) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(3, 2));
  // Pixel (x, y) of the DIB: blue 10x, green 20y, red 7.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      unsigned char* p = dib.pixel_address(x, y);
      p[0] = static_cast<unsigned char>(10 * x), p[1] = static_cast<unsigned char>(20 * y), p[2] = 7;
    }
  const int before0 = counter(0, 0), before1 = counter(1, 0), untouched = counter(2, 0);
  layer_from_dib24(layer, 62, 10, 3, 2, dib, 0, 0);
  EXPECT_EQ(layer_pixel(layer, 62, 10), (std::array<int, 4>{7, 0, 0, 255}));
  EXPECT_EQ(layer_pixel(layer, 64, 11), (std::array<int, 4>{7, 20, 20, 255}));
  EXPECT_EQ(layer_pixel(layer, 65, 11)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 61, 10)[3], 0);
  EXPECT_GT(counter(0, 0), before0);
  EXPECT_GT(counter(1, 0), before1);
  EXPECT_EQ(counter(2, 0), untouched);
}

TEST_F(LayerDib, Dib8AndDib32) {
  BITMAPINFOHEADER header{};
  header.biWidth = 2;
  header.biHeight = 1;
  unsigned char bits[4] = {90, 180, 0, 0};
  c_dib8b_base grey;
  grey.attach(&header, bits);
  layer_from_dib8(layer, 130, 70, 2, 1, grey, 0, 0);
  EXPECT_EQ(layer_pixel(layer, 130, 70), (std::array<int, 4>{90, 90, 90, 255}));
  EXPECT_EQ(layer_pixel(layer, 131, 70), (std::array<int, 4>{180, 180, 180, 255}));

  c_dib32b dib;
  ASSERT_TRUE(dib.create(1, 1));
  const unsigned char px[4] = {1, 2, 3, 4};  // blue, green, red, alpha
  std::memcpy(dib.pixel_address(0, 0), px, 4);
  layer_from_dib32(layer, 5, 6, 1, 1, dib, 0, 0, true);
  EXPECT_EQ(layer_pixel(layer, 5, 6), (std::array<int, 4>{3, 2, 1, 4}));
  layer_from_dib32(layer, 6, 6, 1, 1, dib, 0, 0, false);
  EXPECT_EQ(layer_pixel(layer, 6, 6), (std::array<int, 4>{3, 2, 1, 255}));
}

TEST_F(LayerDib, AnythingButALayerIsLeftAlone) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(2, 2));
  not_a_layer other;
  layer_from_dib24(&other, 0, 0, 2, 2, dib, 0, 0);
  layer_from_dib24(nullptr, 0, 0, 2, 2, dib, 0, 0);
  layer_from_dib32(nullptr, 0, 0, 2, 2, c_dib32b(), 0, 0, true);
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) EXPECT_EQ(layer->GetImageTile(c, r)->data, nullptr);
}

TEST_F(LayerDib, OutOfMemoryLeavesTheLayerAsItWas) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(200, 100));
  std::memset(dib.bits, 0x55, dib.image_bytes());
  // Fails the n-th allocation, for n = 0, 1, ... until the copy gets through (blocks given back
  // after a failure wait in the pool, so fewer allocations are left to fail each time).
  int n = 0;
  for (;; ++n) {
    int calls = 0;
    bool failed = false;
    {
      hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
      try {
        layer_from_dib24(layer, 0, 0, 200, 100, dib, 0, 0);
      } catch (const qv_bad_alloc&) {
        failed = true;
      }
    }
    if (!failed) break;
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) EXPECT_EQ(layer->GetImageTile(c, r)->data, nullptr) << n;
  }
  EXPECT_GT(n, 0);
  EXPECT_EQ(layer_pixel(layer, 199, 99), (std::array<int, 4>{0x55, 0x55, 0x55, 255}));
}
