// The reduced display caches: each level halves the next finer one, truncating at each step, up to
// the picture's size divided by the factor and rounded up, taking in the finer image's grey frame
// at the right and bottom edges of a picture whose size is no multiple of the factor.

#include "document/compose/dib_cache.h"

#include <gtest/gtest.h>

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

}  // namespace
