// The covered stretch eight words at a time against the plain word-by-word scan: rows of every
// length around the step, with uncovered ends of every length, gaps inside and nothing covered.

#include "brush/types/covered_stretch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(covered_stretch, EightWordStepsFindThePlainEnds) {
  std::mt19937 rng(3);
  for (int round = 0; round < 20000; ++round) {
    const int length = static_cast<int>(rng() % 70);
    std::vector<uint16_t> row(static_cast<size_t>(length) + 2, 0);  // 0 on both sides of the row
    uint16_t* cov = row.data() + 1;
    const int first = length == 0 ? 0 : static_cast<int>(rng() % (length + 1));
    const int last = first == length ? first : first + static_cast<int>(rng() % (length - first));
    // Covered from first to last (none when first == length), with gaps inside now and then;
    // any value above 0, a low or high byte alone included.
    for (int x = first; x <= last && x < length; ++x)
      if (x == first || x == last || rng() % 4 != 0)
        cov[x] = static_cast<uint16_t>(rng() % 3 == 0 ? 1 : rng() % 3 == 0 ? 0x100 : 1 + rng() % 65535);
    const int a0 = length == 0 ? 0 : static_cast<int>(rng() % (length + 1));
    const int b0 = a0 + static_cast<int>(rng() % (length - a0 + 1));
    int a = a0, b = b0, want_a = a0, want_b = b0;
    paint::covered_stretch_plain(cov, want_a, want_b);
    paint::covered_stretch(cov, a, b);
    ASSERT_EQ(a, want_a) << "round " << round << " columns " << a0 << ".." << b0;
    ASSERT_EQ(b, want_b) << "round " << round << " columns " << a0 << ".." << b0;
  }
}

// Worked by hand: a 20-word row covered at 9 and 17 only.
TEST(covered_stretch, ARowCoveredAtTwoPixels) {
  uint16_t cov[20] = {};
  cov[9] = 300;
  cov[17] = 1;
  int a = 0, b = 20;
  paint::covered_stretch(cov, a, b);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 18);
  a = 10;
  b = 17;
  paint::covered_stretch(cov, a, b);
  EXPECT_EQ(a, b);
}

}  // namespace
