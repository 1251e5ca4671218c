// The reduced display caches: each level halves the next finer one, truncating at each step, up to
// the picture's size divided by the factor and rounded up, taking in the finer image's grey frame
// at the right and bottom edges of a picture whose size is no multiple of the factor.

#include "document/compose/dib_cache.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "document/compose/kernel_levels_test_support.h"
#include "document/pic_test_fixture.h"

namespace {

using paint::c_dib_cache;

// A 131 x 67 picture whose composite holds, in every channel, 7 at pixels with even x and y, 3
// where x and y are both 2 more than a multiple of 4, and 0 elsewhere. Each 4 x 4 block thus holds
// 2 x 2 blocks summing to 7, 7, 7 and 3: the factor-2 cache has 1, 1, 1 and 0 there and the
// factor-4 cache (1 + 1 + 1 + 0) >> 2 = 0, where the mean of the whole block would be 24 / 16 = 1.
struct caches : pictest::fixture {
  void SetUp() override {
    make(131, 67);
    for (int y = 0; y < 67; ++y)
      for (int x = 0; x < 131; ++x) {
        int value = 0;
        if (x % 2 == 0 && y % 2 == 0) value = (x % 4 == 2 && y % 4 == 2) ? 3 : 7;
        unsigned char* p = pic->composite->pixel_address(x + 1, y + 1);
        p[0] = p[1] = p[2] = static_cast<unsigned char>(value);
      }
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) {
        pic->GetTileInfo(c, r)->counter++;
        for (auto& cache : pic->caches) cache->update_tile(c, r);
      }
  }
  // Image pixel (x, y) of the cache of that factor; all three channels must agree.
  int at(int factor, int x, int y) {
    const c_dib_cache& cache = *pic->caches[factor == 2 ? 0 : factor == 4 ? 1 : 2];
    const unsigned char* p = cache.dib.pixel_address(x + 1, y + 1);
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << factor << ": " << x << "," << y;
    return p[0];
  }
};

TEST_F(caches, HalfSizeCacheTakesTheFrameAtTheOddEdges) {
  EXPECT_EQ(pic->caches[0]->dib.width, 68);
  EXPECT_EQ(pic->caches[0]->dib.height, 36);
  EXPECT_EQ(at(2, 0, 0), 1);
  EXPECT_EQ(at(2, 1, 0), 1);
  EXPECT_EQ(at(2, 1, 1), 0);
  EXPECT_EQ(at(2, 63, 31), 0);
  EXPECT_EQ(at(2, 64, 31), 1);
  // Column 65 reads picture column 130 and the frame column beside it: (7 + 117 + 0 + 117) >> 2
  // on even rows, (3 + 117 + 0 + 117) >> 2 on odd ones; row 33 likewise with the frame row.
  EXPECT_EQ(at(2, 65, 0), 60);
  EXPECT_EQ(at(2, 65, 1), 59);
  EXPECT_EQ(at(2, 0, 33), 60);
  EXPECT_EQ(at(2, 1, 33), 59);
  // The corner: picture pixel (130, 66) holds 3, its three neighbours are frame.
  EXPECT_EQ(at(2, 65, 33), (3 + 3 * 117) >> 2);
  // The last column and row of the cache stay frame grey.
  EXPECT_EQ(at(2, 66, 10), 117);
  EXPECT_EQ(at(2, 10, 34), 117);
}

TEST_F(caches, QuarterSizeCacheHalvesTheHalfSizeOne) {
  EXPECT_EQ(pic->caches[1]->dib.width, 35);
  EXPECT_EQ(pic->caches[1]->dib.height, 19);
  EXPECT_EQ(at(4, 0, 0), 0) << "the mean of the whole 4 x 4 block would be 1";
  EXPECT_EQ(at(4, 31, 15), 0);
  EXPECT_EQ(at(4, 32, 0), (1 + 60 + 1 + 59) >> 2);
  EXPECT_EQ(at(4, 32, 15), 30);
  EXPECT_EQ(at(4, 0, 16), (1 + 1 + 60 + 59) >> 2);
  EXPECT_EQ(at(4, 32, 16), (1 + 60 + 60 + 88) >> 2);
  EXPECT_EQ(at(4, 33, 5), 117);
  EXPECT_EQ(at(4, 5, 17), 117);
}

TEST_F(caches, EighthSizeCacheHalvesTheQuarterSizeOne) {
  EXPECT_EQ(pic->caches[2]->dib.width, 19);
  EXPECT_EQ(pic->caches[2]->dib.height, 11);
  EXPECT_EQ(at(8, 0, 0), 0);
  EXPECT_EQ(at(8, 15, 7), 0);
  EXPECT_EQ(at(8, 16, 0), (30 + 117 + 30 + 117) >> 2);
  EXPECT_EQ(at(8, 3, 8), (30 + 30 + 117 + 117) >> 2);
  EXPECT_EQ(at(8, 16, 8), (52 + 3 * 117) >> 2);
  EXPECT_EQ(at(8, 17, 0), 117);
}

TEST_F(caches, AnUnchangedTileIsNotReducedAgain) {
  unsigned char* p = pic->composite->pixel_address(1, 1);
  p[0] = p[1] = p[2] = 255;
  for (auto& cache : pic->caches) cache->update_tile(0, 0);
  EXPECT_EQ(at(2, 0, 0), 1);
  pic->GetTileInfo(0, 0)->counter++;
  for (auto& cache : pic->caches) cache->update_tile(0, 0);
  EXPECT_EQ(at(2, 0, 0), (255 + 0 + 0 + 0) >> 2);
  EXPECT_EQ(at(4, 0, 0), (63 + 1 + 1 + 0) >> 2);
}

TEST_F(caches, OtherFactorsAndTilesOutsideTheGrid) {
  pic->caches[0]->factor = 3;
  EXPECT_EQ(pictest::thrown([&] { pic->caches[0]->update_tile(0, 0); }), "error");
  pic->caches[0]->factor = 2;
  EXPECT_EQ(pictest::thrown([&] {
              pic->caches[0]->update_tile(3, 0);
              pic->caches[0]->update_tile(0, -1);
            }),
            "");
}

// Every vector form against the definition on random rows of every length from 1 to 40 pixels
// (the groups of five and the plain tail), with guard bytes around the output: each byte the
// truncated mean of its channel's four bytes, and nothing written outside the piece.
TEST(ReducedRows, EveryKernelLevelGivesTheTruncatedMeanAndStaysInsideThePiece) {
  blendtest::at_each_level([] {
    std::mt19937 random(17);
    for (size_t n = 1; n <= 40; ++n) {
      std::vector<unsigned char> a(6 * n), b(6 * n), out(3 * n + 32, 0xA5);
      for (auto& v : a) v = static_cast<unsigned char>(random());
      for (auto& v : b) v = static_cast<unsigned char>(random());
      paint::reduce_dib_pixels(a.data(), b.data(), out.data() + 16, n);
      for (size_t i = 0; i < 16; ++i) {
        ASSERT_EQ(out[i], 0xA5) << n;
        ASSERT_EQ(out[16 + 3 * n + i], 0xA5) << n;
      }
      for (size_t k = 0; k < n; ++k)
        for (size_t c = 0; c < 3; ++c) {
          const size_t i = 6 * k + c;
          ASSERT_EQ(out[16 + 3 * k + c], (a[i] + a[i + 3] + b[i] + b[i + 3]) >> 2) << n << " " << k << " " << c;
        }
    }
  });
}

TEST(ReducedRows, SixPixelsWorkedByHand) {
  blendtest::at_each_level([] {
    // Pixel k of row a holds (k, 255 - k, 100) and of row b (3 k, 0, 101): reduced pixel j takes
    // pixels 2j and 2j + 1, so its first byte is (2j + 2j + 1 + 6j + 6j + 3) >> 2 = 4j + 1, its
    // second (509 - 4j) >> 2 = 127 - j and its third (100 + 100 + 101 + 101) >> 2 = 100.
    unsigned char a[36], b[36], q[18];
    for (int k = 0; k < 12; ++k) {
      a[3 * k] = static_cast<unsigned char>(k), a[3 * k + 1] = static_cast<unsigned char>(255 - k), a[3 * k + 2] = 100;
      b[3 * k] = static_cast<unsigned char>(3 * k), b[3 * k + 1] = 0, b[3 * k + 2] = 101;
    }
    paint::reduce_dib_pixels(a, b, q, 6);
    const unsigned char expected[18] = {1, 127, 100, 5, 126, 100, 9, 125, 100, 13, 124, 100, 17, 123, 100, 21, 122, 100};
    for (int i = 0; i < 18; ++i) ASSERT_EQ(q[i], expected[i]) << i;
  });
}

}  // namespace
