#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_paste.h"
#include "document/tiles/tile_test_fixtures.h"
#include "document/tiles/tile_view.h"

using namespace paint;
using namespace tiletest;

namespace {

// A source whose pixel (x, y) is blue x, green y, red 1, alpha 255.
bytes coordinate_pixels() {
  bytes px(16384);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned char* p = &px[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 1, p[3] = 255;
    }
  return px;
}

const unsigned char* pixel(const tile4* t, int x, int y) {
  return t->data + (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4;
}

}  // namespace

TEST(TilePaste, NegativeOffsetWritesOnlyTheOverlap) {
  TileMgr mgr;
  Tiles g(&mgr, 2, 2);
  tile4 src;
  set_raw(src, mgr, coordinate_pixels());
  paste_tile_at(&g, &src, -10, -10);
  const tile4* t = g.get(0, 0);
  ASSERT_NE(t->data, nullptr);
  EXPECT_EQ(g.get(1, 0)->data, nullptr);
  EXPECT_EQ(g.get(0, 1)->data, nullptr);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const unsigned char* p = pixel(t, x, y);
      if (x <= 53 && y <= 53) {
        ASSERT_EQ(p[0], x + 10);
        ASSERT_EQ(p[1], y + 10);
        ASSERT_EQ(p[3], 255);
      } else {
        ASSERT_EQ(p[3], 0) << x << "," << y;
      }
    }
}

TEST(TilePaste, AlignedOffsetFillsOneTileExactly) {
  TileMgr mgr;
  Tiles g(&mgr, 3, 1);
  mgr.alloc(g.get(0, 0));
  std::memset(g.get(0, 0)->data, 7, 16384);
  tile4 src;
  set_raw(src, mgr, coordinate_pixels());
  paste_tile_at(&g, &src, 64, 0);
  EXPECT_EQ(tile_bytes(*g.get(1, 0)), coordinate_pixels());
  EXPECT_EQ(tile_bytes(*g.get(0, 0)), bytes(16384, 7));
  EXPECT_EQ(g.get(2, 0)->data, nullptr);
}

TEST(TilePaste, StraddlingPasteSplitsOverFourTilesAndOverwritesTransparency) {
  TileMgr mgr;
  Tiles g(&mgr, 2, 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      mgr.alloc(g.get(c, r));
      std::memset(g.get(c, r)->data, 9, 16384);
    }
  bytes px = coordinate_pixels();
  px[3] = 0;  // source pixel (0, 0) transparent
  tile4 src;
  set_raw(src, mgr, px);
  paste_tile_at(&g, &src, 30, 40);
  EXPECT_EQ(pixel(g.get(0, 0), 30, 40)[3], 0);
  EXPECT_EQ(pixel(g.get(0, 0), 29, 40)[0], 9);
  EXPECT_EQ(pixel(g.get(1, 0), 0, 40)[0], 34);   // source x 34
  EXPECT_EQ(pixel(g.get(0, 1), 30, 0)[1], 24);   // source y 24
  EXPECT_EQ(pixel(g.get(1, 1), 29, 39)[0], 63);  // the source's last pixel
  EXPECT_EQ(pixel(g.get(1, 1), 29, 39)[1], 63);
  EXPECT_EQ(pixel(g.get(1, 1), 30, 39)[0], 9);
}

TEST(TilePaste, EmptySourceAndOutsideDoNothing) {
  TileMgr mgr;
  Tiles g(&mgr, 1, 1);
  tile4 empty, src;
  paste_tile_at(&g, &empty, 0, 0);
  EXPECT_EQ(g.get(0, 0)->data, nullptr);
  set_raw(src, mgr, coordinate_pixels());
  paste_tile_at(&g, &src, 64, 64);
  EXPECT_EQ(g.get(0, 0)->data, nullptr);
  // Column (x + 63) / 64 = 0 is given a block, but nothing lands in it.
  paste_tile_at(&g, &src, -64, 0);
  EXPECT_TRUE(tile_is_transparent(g.get(0, 0)));
}

TEST(TilePaste, ByteGridAndPackedSource) {
  ScTileMgr sc;
  ScTiles g(&sc, 2, 1);
  tile1 src;
  src.kind = tile_kind_bits;
  sc.alloc(&src);
  std::memset(src.data, 0xFF, 512);
  paste_sc_tile_at(&g, &src, 32, 0);
  EXPECT_EQ(g.get(0, 0)->data[31], 0);
  EXPECT_EQ(g.get(0, 0)->data[32], 255);
  EXPECT_EQ(g.get(1, 0)->data[31], 255);
  EXPECT_EQ(g.get(1, 0)->data[32], 0);

  TileMgr mgr;
  Tiles h(&mgr, 1, 1);
  tile4 packed;
  set_raw(packed, mgr, line_art_pixels());
  pack_tile(&packed);
  paste_tile_at(&h, &packed, 0, 0);
  EXPECT_EQ(tile_bytes(*h.get(0, 0)), line_art_pixels());
}

TEST(TileGridContent, EdgesOfASinglePixelAndOfAnEmptyGrid) {
  TileMgr mgr;
  Tiles g(&mgr, 3, 2);
  EXPECT_EQ(g.content_left(), -1);
  EXPECT_EQ(g.content_right(), -1);
  EXPECT_EQ(g.content_top(), -1);
  EXPECT_EQ(g.content_bottom(), -1);
  // Transparent blocks do not count.
  mgr.alloc(g.get(0, 1));
  std::memset(g.get(0, 1)->data, 0, 16384);
  tile4* t = g.get(2, 0);
  mgr.alloc(t);
  std::memset(t->data, 0, 16384);
  t->data[(5 * 64 + 2) * 4 + 3] = 1;  // picture pixel (130, 5)
  EXPECT_EQ(g.content_left(), 130);
  EXPECT_EQ(g.content_right(), 130);
  EXPECT_EQ(g.content_top(), 5);
  EXPECT_EQ(g.content_bottom(), 5);
}

TEST(TileGridContent, EdgesSpanSeveralTiles) {
  TileMgr mgr;
  Tiles g(&mgr, 3, 3);
  auto dot = [&](int x, int y) {
    tile4* t = g.get(x / 64, y / 64);
    if (!t->data) {
      mgr.alloc(t);
      std::memset(t->data, 0, 16384);
    }
    t->data[((y % 64) * 64 + x % 64) * 4 + 3] = 200;
  };
  dot(70, 150);
  dot(100, 10);
  dot(190, 100);
  dot(65, 140);
  EXPECT_EQ(g.content_left(), 65);
  EXPECT_EQ(g.content_right(), 190);
  EXPECT_EQ(g.content_top(), 10);
  EXPECT_EQ(g.content_bottom(), 150);
}

// Positions at the ends of the int range land nowhere and do not wrap around into the grid.
TEST(TilePaste, ExtremePositionsPasteNothing) {
  TileMgr mgr;
  Tiles g(&mgr, 2, 2);
  tile4 src;
  set_raw(src, mgr, coordinate_pixels());
  for (auto [x, y] : {std::pair{INT_MAX, 0}, std::pair{0, INT_MAX}, std::pair{INT_MIN, 0}, std::pair{0, INT_MIN},
                      std::pair{INT_MAX - 10, INT_MAX - 10}, std::pair{INT_MIN, INT_MAX}})
    paste_tile_at(&g, &src, x, y);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(g.get(c, r)->data, nullptr) << c << "," << r;
}
