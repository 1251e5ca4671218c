#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "document/compose/layer_kernels.h"
#include "document/tiles/tile_dib.h"
#include "document/tiles/tile_paste.h"
#include "document/tiles/tile_test_fixtures.h"

using namespace paint;
using namespace tiletest;

namespace {

const unsigned char* grid_pixel(const Tiles& g, int x, int y) {
  const tile4* t = g.get(x / 64, y / 64);
  return t->data + (static_cast<size_t>(y % 64) * 64 + static_cast<size_t>(x % 64)) * 4;
}

// A 24-bit DIB whose pixel (x, y) is blue x, green y, red 200.
void coordinate_dib(c_dib24& dib, int w, int h) {
  ASSERT_TRUE(dib.create(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = dib.pixel_address(x, y);
      p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 200;
    }
}

}  // namespace

TEST(TileDib, Dib24IntoGridIsClippedToBoth) {
  TileMgr mgr;
  Tiles g(&mgr, 3, 2);
  c_dib24 dib;
  coordinate_dib(dib, 100, 50);
  // Grid start (-5, 60), DIB start (10, -3), 200 x 200: both sides cut.
  tiles_from_dib24(&mgr, &g, -5, 60, 200, 200, dib, 10, -3);
  // First copied point: grid (0, 63) <- DIB (15, 0); last: grid (84, 112) <- DIB (99, 49).
  EXPECT_EQ(g.get(0, 0)->data != nullptr, true);
  const unsigned char* p = grid_pixel(g, 0, 63);
  EXPECT_EQ(p[0], 15);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 200);
  EXPECT_EQ(p[3], 255);
  p = grid_pixel(g, 84, 112);
  EXPECT_EQ(p[0], 99);
  EXPECT_EQ(p[1], 49);
  EXPECT_EQ(grid_pixel(g, 85, 112)[3], 0);
  EXPECT_EQ(grid_pixel(g, 84, 113)[3], 0);
  EXPECT_EQ(grid_pixel(g, 0, 62)[3], 0);
  EXPECT_EQ(g.get(2, 0)->data, nullptr);
  EXPECT_EQ(g.get(2, 1)->data, nullptr);
}

TEST(TileDib, Dib8AndDib32IntoGrid) {
  TileMgr mgr;
  Tiles g(&mgr, 1, 1);
  BITMAPINFOHEADER header{};
  header.biWidth = 3;
  header.biHeight = 2;
  unsigned char bits[8] = {10, 11, 12, 0, 20, 21, 22, 0};  // rows bottom-up, 4-byte aligned
  c_dib8b_base grey;
  grey.attach(&header, bits);
  tiles_from_dib8(&mgr, &g, 0, 0, 3, 2, grey, 0, 0);
  EXPECT_EQ(bytes(grid_pixel(g, 1, 0), grid_pixel(g, 1, 0) + 4), (bytes{21, 21, 21, 255}));
  EXPECT_EQ(bytes(grid_pixel(g, 2, 1), grid_pixel(g, 2, 1) + 4), (bytes{12, 12, 12, 255}));

  c_dib32b dib;
  ASSERT_TRUE(dib.create(1, 1));
  const unsigned char px[4] = {1, 2, 3, 4};
  std::memcpy(dib.pixel_address(0, 0), px, 4);
  tiles_from_dib32(&mgr, &g, 5, 5, 1, 1, dib, 0, 0, true);
  EXPECT_EQ(bytes(grid_pixel(g, 5, 5), grid_pixel(g, 5, 5) + 4), (bytes{1, 2, 3, 4}));
  tiles_from_dib32(&mgr, &g, 6, 5, 1, 1, dib, 0, 0, false);
  EXPECT_EQ(bytes(grid_pixel(g, 6, 5), grid_pixel(g, 6, 5) + 4), (bytes{1, 2, 3, 255}));
}

TEST(TileDib, GridIntoDib32AndOnWhite) {
  TileMgr mgr;
  Tiles g(&mgr, 2, 1);
  mgr.alloc(g.get(0, 0));
  std::memcpy(g.get(0, 0)->data, flat_pixels(0, 0, 255, 128).data(), 16384);

  c_dib24 white;
  ASSERT_TRUE(white.create(70, 2));
  tiles_to_dib24_on_white(white, 0, 0, 70, 2, g, 60, 0);
  const unsigned char* p = white.pixel_address(0, 1);
  EXPECT_EQ(p[0], 127);
  EXPECT_EQ(p[1], 127);
  EXPECT_EQ(p[2], 255);
  p = white.pixel_address(4, 0);  // grid x 64: an empty tile
  EXPECT_EQ(bytes(p, p + 3), (bytes{255, 255, 255}));
  EXPECT_EQ(white.pixel_address(68, 0)[0], 0);  // past the grid: untouched

  c_dib32b dib;
  ASSERT_TRUE(dib.create(2, 1));
  std::memset(dib.bits, 0x55, 8);
  tiles_to_dib32(dib, 0, 0, 2, 1, g, 63, 0);
  EXPECT_EQ(bytes(dib.bits, dib.bits + 8), (bytes{0, 0, 255, 128, 0, 0, 0, 0}));

  c_dib32b none;
  EXPECT_THROW(tiles_to_dib32(none, 0, 0, 1, 1, g, 0, 0), const char*);
}

TEST(TileDib, Dib32RoundTripThroughAGrid) {
  TileMgr mgr;
  Tiles g(&mgr, 2, 2);
  c_dib32b in, out;
  ASSERT_TRUE(in.create(90, 70));
  ASSERT_TRUE(out.create(90, 70));
  std::mt19937 rng(11);
  for (size_t i = 0; i < in.image_bytes(); ++i) in.bits[i] = static_cast<unsigned char>(rng());
  tiles_from_dib32(&mgr, &g, 20, 30, 90, 70, in, 0, 0, true);
  tiles_to_dib32(out, 0, 0, 90, 70, g, 20, 30);
  EXPECT_EQ(bytes(out.bits, out.bits + out.image_bytes()), bytes(in.bits, in.bits + in.image_bytes()));
}

TEST(TileDib, ByteGridIntoBitmap) {
  ScTileMgr sc;
  ScTiles g(&sc, 2, 2);
  sc.alloc(g.get(1, 0));
  std::memset(g.get(1, 0)->data, 9, 4096);
  c_bitmap<unsigned char> bm(100, 70);
  std::memset(bm.data, 255, 100 * 70);
  sc_tiles_to_bitmap(g, bm);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(bm.at(x, y), x >= 64 && y < 64 ? 9 : 0) << x << "," << y;
}

TEST(TileOffsetComposite, QuartersComeFromTheirSources) {
  TileMgr mgr;
  tile4 dst, tl, tr, bl, br;
  set_raw(dst, mgr, flat_pixels(0, 0, 0, 255));
  set_raw(tl, mgr, flat_pixels(1, 0, 0, 255));
  set_raw(tr, mgr, flat_pixels(2, 0, 0, 255));
  set_raw(bl, mgr, flat_pixels(3, 0, 0, 255));
  // The bottom-right source is half transparent and marked at its top-left pixel.
  bytes half = flat_pixels(200, 0, 0, 128);
  half[0] = 77;
  set_raw(br, mgr, half);
  composite_offset_tiles(&dst, &tl, &tr, &bl, &br, 10, 20);
  auto at = [&](int x, int y) { return dst.data + (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4; };
  EXPECT_EQ(at(9, 19)[0], 1);
  EXPECT_EQ(at(10, 19)[0], 2);
  EXPECT_EQ(at(9, 20)[0], 3);
  unsigned char lower[4] = {0, 0, 0, 255}, expect[4];
  blend_normal_256(expect, lower, half.data() + 4, 1);
  EXPECT_EQ(bytes(at(11, 20), at(11, 20) + 4), bytes(expect, expect + 4));
  blend_normal_256(expect, lower, half.data(), 1);  // source pixel (0, 0) lands at (ox, oy)
  EXPECT_EQ(bytes(at(10, 20), at(10, 20) + 4), bytes(expect, expect + 4));

  // Missing sources leave their parts alone.
  set_raw(dst, mgr, flat_pixels(0, 0, 9, 255));
  tile4 empty;
  composite_offset_tiles(&dst, nullptr, &empty, nullptr, nullptr, 0, 0);
  EXPECT_EQ(tile_bytes(dst), flat_pixels(0, 0, 9, 255));
  EXPECT_THROW(composite_offset_tiles(&empty, &tl, &tr, &bl, &br, 1, 1), const char*);
}

// Starts and lengths anywhere in the int range clip to the part both sides hold, without
// overflowing on the way.
TEST(TileDib, ExtremeRectanglesAreClipped) {
  TileMgr mgr;
  Tiles g(&mgr, 2, 1);
  c_dib24 dib;
  coordinate_dib(dib, 10, 10);
  struct rect {
    int x, y, w, h, sx, sy;
  } nowhere[] = {{INT_MIN, 0, INT_MAX, 10, 0, 0},   {0, INT_MIN, 10, INT_MAX, 0, 0},
                 {INT_MAX, 0, INT_MAX, 10, 0, 0},   {0, 0, INT_MAX, INT_MAX, INT_MAX, 0},
                 {0, 0, 10, 10, INT_MIN, INT_MIN},  {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                 {0, 0, INT_MIN, 10, 0, 0}};
  for (const rect& r : nowhere) {
    tiles_from_dib24(&mgr, &g, r.x, r.y, r.w, r.h, dib, r.sx, r.sy);
    tiles_to_dib24_on_white(dib, r.sx, r.sy, r.w, r.h, g, r.x, r.y);
  }
  EXPECT_EQ(g.get(0, 0)->data, nullptr);
  EXPECT_EQ(g.get(1, 0)->data, nullptr);
  // From far left with a huge width: exactly the DIB's 10 x 10 lands at the grid's origin.
  tiles_from_dib24(&mgr, &g, 0, 0, INT_MAX, INT_MAX, dib, 0, 0);
  ASSERT_NE(g.get(0, 0)->data, nullptr);
  EXPECT_EQ(grid_pixel(g, 9, 9)[0], 9);
  EXPECT_EQ(grid_pixel(g, 10, 9)[3], 0);
  EXPECT_EQ(g.get(1, 0)->data, nullptr);
}

// Running out of memory for the second tile leaves both tiles as they were: the first keeps no
// block and no pixel.
TEST(TileDib, OutOfMemoryLeavesTheGridAsItWas) {
  TileMgr mgr;
  Tiles g(&mgr, 2, 1);
  c_dib24 dib;
  coordinate_dib(dib, 100, 10);
  int calls = 0;
  {
    hook_scope fault(alloc_fault, [&](size_t) { return calls++ == 1; });
    EXPECT_THROW(tiles_from_dib24(&mgr, &g, 0, 0, 100, 10, dib, 0, 0), qv_bad_alloc);
  }
  EXPECT_EQ(g.get(0, 0)->data, nullptr);
  EXPECT_EQ(g.get(1, 0)->data, nullptr);
  tiles_from_dib24(&mgr, &g, 0, 0, 100, 10, dib, 0, 0);
  EXPECT_EQ(grid_pixel(g, 99, 9)[0], 99);
}
