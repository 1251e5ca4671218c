#include <gtest/gtest.h>

#include "document/tiles/tile_ops.h"
#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_test_fixtures.h"
#include "document/tiles/tile_view.h"

using namespace paint;
using namespace tiletest;

TEST(TileOps, CopyGoesThroughEveryForm) {
  TileMgr mgr;
  tile4 src, dst, mask;
  set_raw(src, mgr, line_art_pixels());
  pack_tile(&src);
  mgr.alloc(&dst);
  copy_tile(&dst, &src);
  EXPECT_EQ(tile_bytes(dst), line_art_pixels());
  EXPECT_EQ(src.mode, tile_mode_packed);

  // Into a bit-mask tile only the coverage survives.
  mask.set_kind_color(tile_kind_bits | 0x0000FF00u);
  mgr.alloc(&mask);
  copy_tile(&mask, &dst);
  c_tile_r r(&mask);
  EXPECT_EQ(r.data()[3], 255);  // pixel (0, 0) is on the diagonal
  EXPECT_EQ(r.data()[2], 255);  // red from the tile's colour
  EXPECT_EQ(r.data()[4 * 5 + 3], 0);

  tile4 empty;
  EXPECT_THROW(copy_tile(&empty, &dst), const char*);
  EXPECT_THROW(copy_tile(&dst, &empty), const char*);
}

TEST(TileOps, CopyOrClearClearsFromAnEmptySource) {
  TileMgr mgr;
  tile4 dst, empty;
  set_raw(dst, mgr, noise_pixels());
  copy_or_clear_tile(&dst, &empty);
  EXPECT_EQ(tile_bytes(dst), zero_pixels());
  copy_or_clear_tile(&dst, nullptr);
  EXPECT_EQ(tile_bytes(dst), zero_pixels());
}

TEST(TileOps, ByteTilesCopyAndFill) {
  ScTileMgr sc;
  tile1 a, b;
  sc.alloc(&a);
  sc.alloc(&b);
  fill_sc_tile(&a, 77);
  copy_sc_tile(&b, &a);
  EXPECT_EQ(bytes(b.data, b.data + 4096), bytes(4096, 77));
  tile1 empty;
  fill_sc_tile(&empty, 1);
  EXPECT_EQ(empty.data, nullptr);
}

TEST(TileOps, FillAndTransparency) {
  TileMgr mgr;
  tile4 t;
  mgr.alloc(&t);
  fill_tile(&t, 7, 7, 7, 7);  // one byte throughout
  EXPECT_EQ(tile_bytes(t), flat_pixels(7, 7, 7, 7));
  fill_tile(&t, 30, 20, 10, 0);
  EXPECT_EQ(tile_bytes(t), flat_pixels(10, 20, 30, 0));
  EXPECT_TRUE(tile_is_transparent(&t));
  t.data[4 * 4095 + 3] = 1;
  EXPECT_FALSE(tile_is_transparent(&t));

  tile4 empty;
  EXPECT_TRUE(tile_is_transparent(&empty));
  fill_tile(&empty, 1, 2, 3, 4);
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_THROW(tile_is_transparent(nullptr), const char*);
}

TEST(TileOps, ContentEdges) {
  struct row {
    std::vector<std::pair<int, int>> pixels;
    int left, right, top, bottom;
  };
  const row rows[] = {
      {{}, -1, -1, -1, -1},
      {{{0, 0}}, 0, 0, 0, 0},
      {{{63, 63}}, 63, 63, 63, 63},
      {{{2, 5}}, 2, 2, 5, 5},
      {{{10, 40}, {30, 3}}, 10, 30, 3, 40},
  };
  TileMgr mgr;
  for (const row& r : rows) {
    tile4 t;
    set_raw(t, mgr, flat_pixels(9, 9, 9, 0));
    for (auto [x, y] : r.pixels) t.data[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4 + 3] = 5;
    EXPECT_EQ(tile_content_left(&t), r.left);
    EXPECT_EQ(tile_content_right(&t), r.right);
    EXPECT_EQ(tile_content_top(&t), r.top);
    EXPECT_EQ(tile_content_bottom(&t), r.bottom);
  }
  tile4 empty;
  EXPECT_EQ(tile_content_left(&empty), -1);
  EXPECT_EQ(tile_content_bottom(&empty), -1);
  EXPECT_THROW(tile_content_top(nullptr), const char*);
}
