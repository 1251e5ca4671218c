#include <gtest/gtest.h>

#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_prop.h"
#include "document/tiles/tile_test_fixtures.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"

using namespace paint;
using namespace tiletest;

namespace {

size_t pixel_at(int x, int y) { return (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4; }

}  // namespace

// --- pools ---

TEST(TilePool, AllocIgnoresNullAndFilledTiles) {
  TileMgr mgr;
  mgr.alloc(nullptr);
  tile4 t;
  mgr.alloc(&t);
  unsigned char* block = t.data;
  mgr.alloc(&t);
  EXPECT_EQ(t.data, block);
  EXPECT_EQ(t.size, 16384);
}

TEST(TilePool, ReleasedBlocksComeBackLastInFirstOut) {
  TileMgr mgr;
  tile4 a, b, c;
  mgr.alloc(&a);
  mgr.alloc(&b);
  unsigned char* pa = a.data;
  unsigned char* pb = b.data;
  a.mode = tile_mode_refused;
  mgr.release(&a);
  mgr.release(&b);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.size, 0);
  EXPECT_EQ(a.mode, tile_mode_raw);
  EXPECT_EQ(mgr.free_count(0), 2);
  mgr.alloc(&c);
  EXPECT_EQ(c.data, pb);
  mgr.alloc(&a);
  EXPECT_EQ(a.data, pa);
  EXPECT_EQ(mgr.free_count(0), 0);
}

TEST(TilePool, BlockSizeFollowsKindAndKindAndColourSurviveRelease) {
  struct row {
    unsigned char kind;
    int size4, size1;
  };
  const row rows[] = {{tile_kind_full, 16384, 4096}, {tile_kind_bits, 512, 512}, {tile_kind_alpha, 4096, 4096}};
  TileMgr mgr;
  ScTileMgr sc;
  for (const row& r : rows) {
    tile4 t;
    t.set_kind_color(r.kind | 0x33221100u);
    mgr.alloc(&t);
    EXPECT_EQ(t.size, r.size4);
    unsigned char* block = t.data;
    mgr.release(&t);
    EXPECT_EQ(t.kind_color(), r.kind | 0x33221100u);
    EXPECT_EQ(mgr.free_count(r.kind), 1);
    mgr.alloc(&t);
    EXPECT_EQ(t.data, block);
    EXPECT_EQ(t.size, r.size4);
    mgr.release(&t);

    tile1 s;
    s.kind = r.kind;
    sc.alloc(&s);
    EXPECT_EQ(s.size, r.size1);
    sc.release(&s);
  }
}

TEST(TilePool, PackedAndOddBlocksGoToTheHeap) {
  TileMgr mgr;
  tile4 t;
  set_raw(t, mgr, zero_pixels());
  pack_tile(&t);
  ASSERT_EQ(t.mode, tile_mode_packed);
  mgr.release(&t);
  EXPECT_EQ(t.data, nullptr);
  EXPECT_EQ(t.mode, tile_mode_raw);
  EXPECT_EQ(mgr.free_count(0), 0);
}

TEST(TilePool, ExhaustionThrowsAndLeavesTileEmpty) {
  TileMgr mgr;
  tile4 t;
  {
    hook_scope fail(alloc_fault, [](size_t) { return true; });
    EXPECT_THROW(mgr.alloc(&t), qv_bad_alloc);
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.size, 0);
  }
  mgr.alloc(&t);
  mgr.release(&t);
  // A recycled block needs no heap.
  hook_scope fail(alloc_fault, [](size_t) { return true; });
  EXPECT_NO_THROW(mgr.alloc(&t));
  EXPECT_NE(t.data, nullptr);
}

// --- grids ---

TEST(TileGrid, GetReturnsNullOutside) {
  TileMgr mgr;
  Tiles g(&mgr, 3, 2);
  EXPECT_EQ(g.get(3, 0), nullptr);
  EXPECT_EQ(g.get(0, 2), nullptr);
  EXPECT_EQ(g.get(-1, 0), nullptr);
  EXPECT_EQ(g.get(0, -1), nullptr);
  ASSERT_NE(g.get(2, 1), nullptr);
  EXPECT_EQ(g.get(2, 1), g.get(0, 0) + 5);
  const tile4* t = g.get(1, 1);
  EXPECT_EQ(t->data, nullptr);
  EXPECT_EQ(t->kind_color(), 0u);
  EXPECT_THROW(Tiles(&mgr, -1, 2), const char*);
}

TEST(TileGrid, ClearReturnsBlocksToThePool) {
  TileMgr mgr;
  ScTileMgr sc;
  {
    Tiles g(&mgr, 2, 2);
    mgr.alloc(g.get(0, 0));
    mgr.alloc(g.get(1, 1));
    ScTiles s(&sc, 1, 1);
    sc.alloc(s.get(0, 0));
  }
  EXPECT_EQ(mgr.free_count(0), 2);
  EXPECT_EQ(sc.free_count(0), 1);
  Tiles g(&mgr, 1, 1);
  mgr.alloc(g.get(0, 0));
  EXPECT_EQ(mgr.free_count(0), 1);
  g.clear();
  EXPECT_EQ(g.get(0, 0), nullptr);
  EXPECT_EQ(mgr.free_count(0), 2);
}

TEST(TileGrid, SetFormatKeepsKindOfTilesWithData) {
  TileMgr mgr;
  Tiles g(&mgr, 2, 1);
  mgr.alloc(g.get(0, 0));
  g.set_format(0x30201001u);
  EXPECT_EQ(g.get(0, 0)->kind_color(), 0x30201000u);
  EXPECT_EQ(g.get(1, 0)->kind_color(), 0x30201001u);
  EXPECT_EQ(g.get(1, 0)->color[0], 0x10);  // red
  EXPECT_EQ(g.get(1, 0)->color[2], 0x30);  // blue
}

TEST(TileSlot, ExchangeSwapsBlockModeKindAndColour) {
  TileMgr mgr;
  tile4 a, b;
  a.set_kind_color(0x01020302u);
  mgr.alloc(&a);
  a.mode = tile_mode_refused;
  unsigned char* block = a.data;
  a.exchange(b);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.kind_color(), 0u);
  EXPECT_EQ(b.data, block);
  EXPECT_EQ(b.size, 4096);
  EXPECT_EQ(b.mode, tile_mode_refused);
  EXPECT_EQ(b.kind_color(), 0x01020302u);
}

// --- views ---

TEST(TileView, EmptyAndNullTilesGiveNoData) {
  tile4 t;
  c_tile_r r(&t);
  EXPECT_EQ(r.data(), nullptr);
  EXPECT_EQ(r.size(), 0);
  c_tile_w w(nullptr);
  EXPECT_EQ(w.data(), nullptr);
  c_sc_tile_r s(nullptr);
  EXPECT_EQ(s.size(), 0);
}

TEST(TileView, RawTilesAreUsedInPlace) {
  TileMgr mgr;
  ScTileMgr sc;
  tile4 t;
  mgr.alloc(&t);
  EXPECT_EQ(c_tile_r(&t).data(), t.data);
  EXPECT_EQ(c_tile_w(&t).data(), t.data);
  tile1 s;
  sc.alloc(&s);
  EXPECT_EQ(c_sc_tile_w(&s).data(), s.data);
  EXPECT_EQ(c_sc_tile_r(&s).size(), 4096);
}

TEST(TileView, BitMaskTileKeepsItsColourAndMasksAlpha) {
  TileMgr mgr;
  tile4 t;
  t.set_kind_color(tile_kind_bits | 0xFF000000u);  // blue
  mgr.alloc(&t);
  std::memset(t.data, 0, 512);
  {
    c_tile_w w(&t);
    ASSERT_EQ(w.size(), 16384);
    for (int x : {0, 7, 8, 63}) {
      unsigned char* p = w.data() + pixel_at(x, 3);
      p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 128;  // red, half transparent
    }
  }
  EXPECT_EQ(t.size, 512);
  EXPECT_EQ(t.data[3 * 8], 0x81);  // pixels 0 and 7 of row 3
  EXPECT_EQ(t.data[3 * 8 + 1], 0x80);
  c_tile_r r(&t);
  for (int x = 0; x < 64; ++x) {
    const unsigned char* p = r.data() + pixel_at(x, 3);
    bool set = x == 0 || x == 7 || x == 8 || x == 63;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], set ? 255 : 0) << x;
  }
}

TEST(TileView, AlphaPlaneTileRoundTrips) {
  TileMgr mgr;
  tile4 t;
  t.set_kind_color(tile_kind_alpha | 0x30201000u);  // red 0x10, green 0x20, blue 0x30
  mgr.alloc(&t);
  for (int i = 0; i < 4096; ++i) t.data[i] = static_cast<unsigned char>(i);
  {
    c_tile_w w(&t);
    w.data()[pixel_at(5, 0) + 3] = 200;
    w.data()[pixel_at(5, 0) + 0] = 1;  // colour writes are dropped
  }
  EXPECT_EQ(t.data[5], 200);
  c_tile_r r(&t);
  const unsigned char* p = r.data() + pixel_at(6, 1);
  EXPECT_EQ(p[0], 0x30);
  EXPECT_EQ(p[1], 0x20);
  EXPECT_EQ(p[2], 0x10);
  EXPECT_EQ(p[3], static_cast<unsigned char>(70));
  EXPECT_EQ(r.data()[pixel_at(5, 0)], 0x30);
}

TEST(TileView, ByteMaskTileReadsAsZeroOr255) {
  ScTileMgr sc;
  tile1 t;
  t.kind = tile_kind_bits;
  sc.alloc(&t);
  std::memset(t.data, 0, 512);
  t.data[0] = 0x40;
  {
    c_sc_tile_r r(&t);
    ASSERT_EQ(r.size(), 4096);
    EXPECT_EQ(r.data()[0], 0);
    EXPECT_EQ(r.data()[1], 255);
  }
  {
    c_sc_tile_w w(&t);
    w.data()[1] = 0;
    w.data()[4095] = 3;
  }
  EXPECT_EQ(t.data[0], 0);
  EXPECT_EQ(t.data[511], 0x01);
}

TEST(TileView, PackedTileReadsInPlaceAndWritesRaw) {
  TileMgr mgr;
  hook_scope pool(get_tile_mgr, [&]() -> TileMgr* { return &mgr; });
  const bytes px = line_art_pixels();
  tile4 t;
  set_raw(t, mgr, px);
  pack_tile(&t);
  ASSERT_EQ(t.mode, tile_mode_packed);
  {
    c_tile_r r(&t);
    ASSERT_EQ(r.size(), 16384);
    EXPECT_EQ(bytes(r.data(), r.data() + 16384), px);
    EXPECT_EQ(t.mode, tile_mode_packed);
  }
  { c_tile_w w(&t); }
  EXPECT_EQ(t.mode, tile_mode_raw);
  EXPECT_EQ(t.size, 16384);
  EXPECT_EQ(tile_bytes(t), px);
}

TEST(TileView, ColourPlusAlphaTileIsDecoded) {
  tile4 t;
  t.size = 4099;
  t.data = static_cast<unsigned char*>(task_mem_alloc(4099));
  t.mode = tile_mode_color_alpha;
  t.data[0] = 1, t.data[1] = 2, t.data[2] = 3;
  for (int i = 0; i < 4096; ++i) t.data[3 + i] = static_cast<unsigned char>(i * 3);
  c_tile_r r(&t);
  const unsigned char* p = r.data() + pixel_at(10, 2);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 3);
  EXPECT_EQ(p[3], static_cast<unsigned char>((2 * 64 + 10) * 3));
  // Without an application pool the old block goes to the heap.
  { c_tile_w w(&t); }
  EXPECT_EQ(t.mode, tile_mode_raw);
  EXPECT_EQ(t.size, 16384);
}

// --- per-tile values ---

TEST(TileProp, StartsAtZeroAndFills) {
  TileProp p(3, 2);
  EXPECT_EQ(p.Get(2, 1), 0);
  p.Set(2, 1, -5);
  EXPECT_EQ(p.Get(2, 1), -5);
  EXPECT_EQ(p.Get(1, 1), 0);
  p.Fill(9);
  EXPECT_EQ(p.Get(0, 0), 9);
  EXPECT_EQ(p.Get(2, 1), 9);
}
