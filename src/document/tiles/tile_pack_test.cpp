#include <gtest/gtest.h>

#include <numeric>

#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_rle.h"
#include "document/tiles/tile_test_fixtures.h"

using namespace paint;
using namespace tiletest;

namespace {

bytes pack_plane(const bytes& values) {
  bytes out(rle_packed_size(values.data(), static_cast<int>(values.size()), 1));
  EXPECT_EQ(rle_pack_plane(values.data(), static_cast<int>(values.size()), 1, out.data()), out.size());
  return out;
}

bytes unpack_plane(const bytes& code, int count) {
  bytes out(static_cast<size_t>(count));
  EXPECT_EQ(rle_unpack_plane(out.data(), count, 1, code.data(), code.size()), code.size());
  return out;
}

// A tile whose block holds exactly the given bytes, in the given mode.
void set_block(tile4& t, const bytes& block, unsigned char mode) {
  t.free_block();
  t.data = static_cast<unsigned char*>(task_mem_alloc(block.size()));
  std::memcpy(t.data, block.data(), block.size());
  t.size = static_cast<int>(block.size());
  t.mode = mode;
}

}  // namespace

// --- plane code ---

TEST(TileRle, ExampleCodesToExactBytes) {
  bytes plane = {1, 2, 2};
  plane.resize(4096, 3);
  bytes expect = {0x01, 1, 0xFF, 2, 0x01, 2, 0xFF, 3};
  for (int i = 0; i < 32; ++i) expect.insert(expect.end(), {0x7F, 3});
  expect.insert(expect.end(), {0x1C, 3});
  ASSERT_EQ(expect.size(), 74u);
  EXPECT_EQ(pack_plane(plane), expect);
  EXPECT_EQ(unpack_plane(expect, 4096), plane);
}

TEST(TileRle, PlaneWithoutEqualNeighbours) {
  bytes plane(4096);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<unsigned char>(i % 2);
  bytes code = pack_plane(plane);
  ASSERT_EQ(code.size(), 4131u);
  EXPECT_EQ(code[0], 0x01);
  EXPECT_EQ(code[2], 0x81);  // literal of 127
  EXPECT_EQ(code[2 + 32 * 128], static_cast<unsigned char>(-30));
  EXPECT_EQ(code[4129], 0x01);  // the last value is a repeat item
  EXPECT_EQ(unpack_plane(code, 4096), plane);
}

TEST(TileRle, SizeCountMatchesCoderAndRoundTrips) {
  std::mt19937 rng(3);
  // Runs and literal stretches of assorted lengths, across the 127 item limit.
  for (int trial = 0; trial < 200; ++trial) {
    bytes plane;
    while (plane.size() < 4096) {
      int len = 1 + static_cast<int>(rng() % (trial % 2 ? 300 : 20));
      bool run = rng() % 2;
      unsigned char v = static_cast<unsigned char>(rng() % 4);
      for (int i = 0; i < len; ++i) plane.push_back(run ? v : static_cast<unsigned char>(rng() % 4));
    }
    plane.resize(4096);
    bytes code = pack_plane(plane);
    ASSERT_EQ(unpack_plane(code, 4096), plane) << trial;
  }
}

TEST(TileRle, StridedPlanesLeaveOtherBytesAlone) {
  bytes px = line_art_pixels();
  for (int c = 0; c < 4; ++c) {
    bytes code(rle_packed_size(px.data() + c, 4096, 4));
    rle_pack_plane(px.data() + c, 4096, 4, code.data());
    bytes out(16384, 0xEE);
    EXPECT_EQ(rle_unpack_plane(out.data() + c, 4096, 4, code.data(), code.size()), code.size());
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], i % 4 == static_cast<size_t>(c) ? px[i] : 0xEE) << c << " " << i;
  }
}

TEST(TileRle, ReaderAcceptsZeroHeadersAnd128Literals) {
  bytes code = {0x00, 9, 0x80};
  for (int i = 0; i < 128; ++i) code.push_back(static_cast<unsigned char>(i));
  EXPECT_EQ(unpack_plane(code, 128), bytes(code.begin() + 3, code.end()));
}

TEST(TileRle, DamagedCodeThrowsWithoutOverrun) {
  struct row {
    const char* what;
    bytes code;
    int count;
  };
  const row rows[] = {
      {"empty", {}, 4},
      {"repeat without value", {0x04}, 4},
      {"repeat past the plane", {0x05, 1}, 4},
      {"literal past the plane", {0xFB, 1, 2, 3, 4, 5}, 4},
      {"literal past the code", {0xFD, 1, 2}, 4},
      {"code ends early", {0x02, 1}, 4},
  };
  for (const row& r : rows) {
    bytes out(static_cast<size_t>(r.count));
    EXPECT_THROW(rle_unpack_plane(out.data(), r.count, 1, r.code.data(), r.code.size()), const char*) << r.what;
  }
}

// --- tiles ---

TEST(TilePack, PatternsPackToTheirFormAndUnpackExactly) {
  struct row {
    const char* name;
    bytes pixels;
    unsigned char mode;
    int size;  // -1: any below the limit
  };
  const row rows[] = {
      {"zero", zero_pixels(), tile_mode_packed, 264},
      {"flat", flat_pixels(10, 20, 30, 255), tile_mode_packed, 264},
      {"line art", line_art_pixels(), tile_mode_packed, -1},
      {"noise", noise_pixels(), tile_mode_refused, 16384},
  };
  TileMgr mgr;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tile4 t;
    set_raw(t, mgr, r.pixels);
    unsigned char* raw = t.data;
    pack_tile(&t);
    EXPECT_EQ(t.mode, r.mode);
    if (r.size >= 0)
      EXPECT_EQ(t.size, r.size);
    else
      EXPECT_LT(t.size, tile_pack_limit);
    if (r.mode == tile_mode_refused) {
      EXPECT_EQ(t.data, raw);
    }

    // Packing again changes nothing.
    bytes block = tile_bytes(t);
    unsigned char* data = t.data;
    pack_tile(&t);
    EXPECT_EQ(t.data, data);
    EXPECT_EQ(tile_bytes(t), block);

    bytes out(16384, 0xEE);
    unpack_tile_to(&t, out.data());
    if (r.mode == tile_mode_packed) {
      EXPECT_EQ(out, r.pixels);
    }
    unpack_tile(&t);
    EXPECT_EQ(t.size, 16384);
    EXPECT_EQ(tile_bytes(t), r.pixels);
    EXPECT_EQ(t.mode, r.mode == tile_mode_packed ? tile_mode_raw : r.mode);
  }
}

TEST(TilePack, OnlyRawFullTilesWithDataArePacked) {
  TileMgr mgr;
  tile4 empty;
  pack_tile(&empty);
  EXPECT_EQ(empty.mode, tile_mode_raw);
  for (unsigned char kind : {tile_kind_bits, tile_kind_alpha}) {
    tile4 t;
    t.kind = kind;
    mgr.alloc(&t);
    std::memset(t.data, 0, static_cast<size_t>(t.size));
    int size = t.size;
    pack_tile(&t);
    EXPECT_EQ(t.mode, tile_mode_raw);
    EXPECT_EQ(t.size, size);
  }
  tile1 sc;
  pack_tile(&sc);
}

TEST(TilePack, AllocationFailureLeavesTileAsItWas) {
  TileMgr mgr;
  tile4 t;
  set_raw(t, mgr, zero_pixels());
  {
    hook_scope fail(alloc_fault, [](size_t) { return true; });
    EXPECT_THROW(pack_tile(&t), qv_bad_alloc);
    EXPECT_EQ(t.mode, tile_mode_raw);
    EXPECT_EQ(t.size, 16384);
  }
  pack_tile(&t);
  unsigned char* packed = t.data;
  hook_scope fail(alloc_fault, [](size_t) { return true; });
  EXPECT_THROW(unpack_tile(&t), qv_bad_alloc);
  EXPECT_EQ(t.data, packed);
  EXPECT_EQ(t.mode, tile_mode_packed);
}

TEST(TilePack, UnpackReturnsOldBlockThroughTheApplicationPool) {
  TileMgr app;
  hook_scope pool(get_tile_mgr, [&]() -> TileMgr* { return &app; });
  // Items of zero length pad a packed block to the full raw length, which the pool recycles.
  bytes plane;
  for (int i = 0; i < 32; ++i) plane.insert(plane.end(), {0x7F, 0});
  plane.insert(plane.end(), {0x20, 0});
  bytes block((16384 - 4 * plane.size()), 0);
  for (int c = 0; c < 4; ++c) block.insert(block.end(), plane.begin(), plane.end());
  ASSERT_EQ(block.size(), 16384u);
  tile4 t;
  set_block(t, block, tile_mode_packed);
  unsigned char* old = t.data;
  unpack_tile(&t);
  EXPECT_EQ(tile_bytes(t), zero_pixels());
  ASSERT_EQ(app.free_count(0), 1);
  tile4 next;
  app.alloc(&next);
  EXPECT_EQ(next.data, old);
}

TEST(TilePack, DamagedPackedTilesThrowAndStayUnchanged) {
  TileMgr mgr;
  tile4 good;
  set_raw(good, mgr, line_art_pixels());
  pack_tile(&good);
  ASSERT_EQ(good.mode, tile_mode_packed);
  const bytes packed = tile_bytes(good);

  struct row {
    const char* what;
    bytes block;
    unsigned char mode;
  };
  bytes long_repeat = packed;
  long_repeat[0] = 0x7F;  // the first item now overruns the first plane's remaining values
  long_repeat[1] = 0;
  const row rows[] = {
      {"truncated", bytes(packed.begin(), packed.end() - 1), tile_mode_packed},
      {"one byte", bytes{0x7F}, tile_mode_packed},
      {"trailing byte", [&] { bytes b = packed; b.push_back(0); return b; }(), tile_mode_packed},
      {"colour plus alpha too short", bytes(100, 1), tile_mode_color_alpha},
      {"all literal headers", bytes(300, 0x81), tile_mode_packed},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tile4 t;
    set_block(t, r.block, r.mode);
    unsigned char* data = t.data;
    bytes out(16384);
    EXPECT_THROW(unpack_tile_to(&t, out.data()), const char*);
    EXPECT_THROW(unpack_tile(&t), const char*);
    EXPECT_EQ(t.data, data);
    EXPECT_EQ(t.mode, r.mode);
    EXPECT_EQ(tile_bytes(t), r.block);
  }
}
