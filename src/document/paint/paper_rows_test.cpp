// Work pixel rows into tile bytes: the vector form against the plain statements over random rows
// of every length around its eight-pixel step, with and without kept alpha, and one row worked by
// hand.

#include "document/paint/paper_rows.h"

#include <gtest/gtest.h>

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

}  // namespace
