// Work pixel rows into tile bytes and tile bytes into work pixel rows: the vector forms against
// the plain statements over random rows of every length around their steps, with and without kept
// alpha or a source, and rows worked by hand.

#include "document/paint/paper_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "document/compose/kernel_levels_test_support.h"

namespace {

using paint::paper_pixel;

void rows_agree_with_the_plain_statements() {
  std::mt19937 rng(17);
  for (int round = 0; round < 3000; ++round) {
    const int n = round < 70 ? round : static_cast<int>(rng() % 200);
    std::vector<paper_pixel> pixels(static_cast<size_t>(n));
    for (paper_pixel& p : pixels)
      p = {static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
           static_cast<uint16_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
           static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    std::vector<unsigned char> kept(static_cast<size_t>(n)), before(static_cast<size_t>(n) * 4 + 4);
    for (unsigned char& k : kept) k = rng() % 3 == 0 ? 0 : static_cast<unsigned char>(rng());
    for (unsigned char& b : before) b = static_cast<unsigned char>(rng());
    for (bool keep : {false, true}) {
      std::vector<unsigned char> want = before, got = before;
      paint::store_colour_row_plain(pixels.data(), want.data(), keep ? kept.data() : nullptr, n);
      paint::store_colour_row(pixels.data(), got.data(), keep ? kept.data() : nullptr, n);
      ASSERT_EQ(want, got) << "round " << round << " length " << n << (keep ? " kept alpha" : "");
    }
  }
}

TEST(PaperRows, StoredRowsAgreeWithThePlainStatements) {
  blendtest::at_each_level(rows_agree_with_the_plain_statements);
}

// Nine pixels (one vector step and one plain): pixel i has alpha 0x1200 + i, blue 0xAB00, green
// 0x00FF and red 0xFFFF; kept alpha 0 at pixels 2 and 8.
void a_row_worked_by_hand() {
  std::vector<paper_pixel> pixels(9);
  for (int i = 0; i < 9; ++i) pixels[i] = {static_cast<uint16_t>(0x1200 + i), 0xAB00, 0x00FF, 0xFFFF, 1, 2, 3, 4};
  std::vector<unsigned char> plain(36, 0x55), kept_out(36, 0x55);
  const unsigned char kept[9] = {9, 8, 0, 6, 5, 4, 3, 2, 0};
  paint::store_colour_row(pixels.data(), plain.data(), nullptr, 9);
  paint::store_colour_row(pixels.data(), kept_out.data(), kept, 9);
  for (int i = 0; i < 9; ++i) {
    const unsigned char* p = &plain[static_cast<size_t>(i) * 4];
    EXPECT_EQ(p[0], 0xAB);
    EXPECT_EQ(p[1], 0x00);
    EXPECT_EQ(p[2], 0xFF);
    EXPECT_EQ(p[3], 0x12);
    const unsigned char* k = &kept_out[static_cast<size_t>(i) * 4];
    const bool cleared = i == 2 || i == 8;
    EXPECT_EQ(k[0], cleared ? 0x55 : 0xAB) << "pixel " << i;
    EXPECT_EQ(k[1], cleared ? 0x55 : 0x00) << "pixel " << i;
    EXPECT_EQ(k[2], cleared ? 0x55 : 0xFF) << "pixel " << i;
    EXPECT_EQ(k[3], kept[i]) << "pixel " << i;
  }
}

TEST(PaperRows, ARowWorkedByHand) { blendtest::at_each_level(a_row_worked_by_hand); }

// Tile rows with about a third of their alphas 0 loaded over work pixels of random bytes (tag and
// spare must survive), and rows of no tile.
void loaded_rows_agree_with_the_plain_statements() {
  std::mt19937 rng(23);
  for (int round = 0; round < 3000; ++round) {
    const int n = round < 70 ? round : static_cast<int>(rng() % 200);
    std::vector<unsigned char> tile(static_cast<size_t>(n) * 4 + 4);
    for (size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<unsigned char>(rng());
    for (int i = 0; i < n; ++i)
      if (rng() % 3 == 0) tile[static_cast<size_t>(i) * 4 + 3] = 0;
    std::vector<paper_pixel> before(static_cast<size_t>(n) + 1);
    for (paper_pixel& p : before)
      p = {static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
           static_cast<uint16_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
           static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    for (bool blank : {false, true}) {
      std::vector<paper_pixel> want = before, got = before;
      paint::load_colour_row_plain(blank ? nullptr : tile.data(), want.data(), n);
      paint::load_colour_row(blank ? nullptr : tile.data(), got.data(), n);
      ASSERT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(paper_pixel)))
          << "round " << round << " length " << n << (blank ? " no tile" : "");
    }
  }
}

TEST(PaperRows, LoadedRowsAgreeWithThePlainStatements) {
  blendtest::at_each_level(loaded_rows_agree_with_the_plain_statements);
}

// Five pixels (one vector step and one plain): colour 0x12, 0x34, 0x56 with alpha 0x78, except
// pixels 1 and 4 of alpha 0; every old byte 0xEE.
void a_loaded_row_worked_by_hand() {
  const unsigned char tile[20] = {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0, 0x12, 0x34,
                                  0x56, 0x78, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0};
  for (bool blank : {false, true}) {
    std::vector<paper_pixel> row(5, paper_pixel{0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEE, 0xEE, 0xEE, 0xEE});
    paint::load_colour_row(blank ? nullptr : tile, row.data(), 5);
    for (int i = 0; i < 5; ++i) {
      const paper_pixel& p = row[static_cast<size_t>(i)];
      const bool white = blank || i == 1 || i == 4;
      EXPECT_EQ(p.a, white ? 0 : 0x7800) << "pixel " << i;
      EXPECT_EQ(p.b, white ? 0xFFFF : 0x1200) << "pixel " << i;
      EXPECT_EQ(p.g, white ? 0xFFFF : 0x3400) << "pixel " << i;
      EXPECT_EQ(p.r, white ? 0xFFFF : 0x5600) << "pixel " << i;
      EXPECT_EQ(p.acc0, 0);
      EXPECT_EQ(p.acc1, 0);
      EXPECT_EQ(p.tag, 0xEE);
      EXPECT_EQ(p.spare, 0xEE);
    }
  }
}

TEST(PaperRows, ALoadedRowWorkedByHand) { blendtest::at_each_level(a_loaded_row_worked_by_hand); }

}  // namespace
