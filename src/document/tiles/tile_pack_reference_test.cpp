// The tile packer finds runs and equal pairs sixteen values at a time; these tests hold it to the
// coder that walks one value at a time, byte for byte, on planes and tiles of every kind of
// structure, and on tiles whose packed size lands on either side of the limit.

#include <gtest/gtest.h>

#include <random>

#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_rle.h"
#include "document/tiles/tile_test_fixtures.h"

using namespace paint;
using namespace tiletest;

namespace {

// Values with runs and literal stretches of assorted lengths: short ones around the 16-value
// steps, long ones across the 127-value items, equal pairs at every offset.
bytes structured_values(std::mt19937& rng, size_t n) {
  bytes v;
  const int longest = 1 + static_cast<int>(rng() % 300);
  const unsigned palette = 1 + rng() % 5;  // few values make chance equal pairs common
  while (v.size() < n) {
    const int len = 1 + static_cast<int>(rng() % static_cast<unsigned>(longest));
    const unsigned char value = static_cast<unsigned char>(rng() % palette);
    switch (rng() % 3) {
      case 0: v.insert(v.end(), static_cast<size_t>(len), value); break;
      case 1:
        for (int i = 0; i < len; ++i) v.push_back(static_cast<unsigned char>(rng() % palette));
        break;
      default:  // no two neighbours equal
        for (int i = 0; i < len; ++i) v.push_back(static_cast<unsigned char>((value + i) % 2 + 7));
    }
  }
  v.resize(n);
  return v;
}

// The packed block today's definition gives: the four planes coded one value at a time, or
// nothing when they reach the limit.
bytes plain_tile_code(const bytes& px) {
  size_t total = 0;
  for (int c = 0; c < 4; ++c) total += rle_packed_size_plain(px.data() + c, 4096, 4);
  if (total >= static_cast<size_t>(tile_pack_limit)) return {};
  bytes code(total);
  size_t at = 0;
  for (int c = 0; c < 4; ++c) at += rle_pack_plane_plain(px.data() + c, 4096, 4, code.data() + at);
  EXPECT_EQ(at, total);
  return code;
}

void expect_packs_as_plain(const bytes& px, TileMgr& mgr) {
  const bytes want = plain_tile_code(px);
  tile4 t;
  set_raw(t, mgr, px);
  unsigned char* raw = t.data;
  pack_tile(&t);
  if (want.empty()) {
    ASSERT_EQ(t.mode, tile_mode_refused);
    ASSERT_EQ(t.data, raw);
    ASSERT_EQ(tile_bytes(t), px);
  } else {
    ASSERT_EQ(t.mode, tile_mode_packed);
    ASSERT_EQ(tile_bytes(t), want);
  }
}

}  // namespace

TEST(TileRleReference, WordWideCoderWritesThePlainBytes) {
  std::mt19937 rng(11);
  // Counts below, at and around the 16-value steps, and whole planes; strides of planes in
  // pixels and of values side by side.
  const int counts[] = {0, 1, 2, 3, 15, 16, 17, 31, 33, 127, 128, 255, 300, 4096};
  for (int trial = 0; trial < 3000; ++trial) {
    const int count = counts[static_cast<size_t>(trial) % std::size(counts)];
    const int stride = trial % 3 == 0 ? 4 : 1;
    const bytes spread = structured_values(rng, static_cast<size_t>(count) * static_cast<size_t>(stride) + 1);
    const size_t want_size = rle_packed_size_plain(spread.data(), count, stride);
    bytes want(want_size + 1, 0xAB), got(2 * static_cast<size_t>(count) + 1, 0xAB);
    ASSERT_EQ(rle_pack_plane_plain(spread.data(), count, stride, want.data()), want_size);
    ASSERT_EQ(rle_packed_size(spread.data(), count, stride), want_size) << trial;
    ASSERT_EQ(rle_pack_plane(spread.data(), count, stride, got.data()), want_size) << trial;
    ASSERT_TRUE(std::equal(want.begin(), want.begin() + static_cast<long>(want_size), got.begin())) << trial;
    ASSERT_EQ(got[want_size], 0xAB) << "wrote past its code";
  }
}

TEST(TilePackReference, TilesPackToThePlainBytes) {
  TileMgr mgr;
  std::mt19937 rng(5);
  for (const bytes& px : {zero_pixels(), flat_pixels(40, 80, 120, 255), line_art_pixels(), noise_pixels()})
    expect_packs_as_plain(px, mgr);
  // Tiles whose planes each have their own structure: flat, structured, noise, equal pairs.
  for (int trial = 0; trial < 600; ++trial) {
    bytes px(tile4::full_size);
    for (int c = 0; c < 4; ++c) {
      bytes plane;
      switch (rng() % 4) {
        case 0: plane.assign(4096, static_cast<unsigned char>(rng())); break;
        case 1: plane = structured_values(rng, 4096); break;
        case 2: plane = noise_pixels(static_cast<unsigned>(trial * 4 + c)); break;
        default:  // x, y, y, z, z, ...: two code bytes for every value
          for (size_t i = 0; i < 4096; ++i) plane.push_back(static_cast<unsigned char>((i + 1) / 2 % 3));
      }
      for (size_t i = 0; i < 4096; ++i) px[i * 4 + static_cast<size_t>(c)] = plane[i];
    }
    SCOPED_TRACE(trial);
    expect_packs_as_plain(px, mgr);
  }
}

TEST(TilePackReference, SizesAroundTheLimit) {
  // Plane 0 has no equal neighbours (4131 bytes); plane 1 has none for its first m values, then
  // one run, so the total climbs through 8191 and 8192 as m grows.
  TileMgr mgr;
  int below = 0, at_or_above = 0;
  for (int m = 3800; m < 4096; ++m) {
    bytes px(tile4::full_size, 0);
    for (size_t i = 0; i < 4096; ++i) {
      px[i * 4] = static_cast<unsigned char>(i % 2);
      px[i * 4 + 1] = static_cast<unsigned char>(i < static_cast<size_t>(m) ? i % 2 : 9);
    }
    const bytes want = plain_tile_code(px);
    (want.empty() ? at_or_above : below)++;
    SCOPED_TRACE(m);
    expect_packs_as_plain(px, mgr);
  }
  EXPECT_GT(below, 0);
  EXPECT_GT(at_or_above, 0);
}
