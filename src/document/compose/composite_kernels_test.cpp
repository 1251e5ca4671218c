#include "document/compose/composite_kernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kernel = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, size_t);

struct composite_case {
  const char* what;
  kernel fn;
  uint8_t d, s, m, expected;
};

// Expected values worked out by hand from each mode's integer formula.
const composite_case composite_cases[] = {
    {"multiply m=0 keeps d", composite_multiply, 100, 50, 0, 100},
    {"multiply full black", composite_multiply, 255, 0, 255, 0},
    {"multiply full", composite_multiply, 200, 100, 255, 78},
    {"multiply half", composite_multiply, 200, 100, 128, 138},
    {"screen full white", composite_screen, 0, 255, 255, 255},
    {"screen full", composite_screen, 100, 100, 255, 161},
    {"screen m=0 keeps d", composite_screen, 100, 50, 0, 100},
    {"screen half", composite_screen, 100, 200, 128, 162},
    {"overlay dark", composite_overlay, 100, 200, 255, 156},
    {"overlay light", composite_overlay, 200, 100, 255, 189},
    {"overlay d=128 is light", composite_overlay, 128, 0, 255, 1},
    {"overlay d=127 is dark, half", composite_overlay, 127, 0, 128, 63},
    {"overlay partial", composite_overlay, 200, 100, 100, 195},
    {"add saturates", composite_add, 200, 100, 255, 255},
    {"add half", composite_add, 10, 100, 128, 60},
    {"add m=0 keeps d", composite_add, 77, 200, 0, 77},
    {"normal full", composite_normal, 10, 250, 255, 250},
    {"normal m=0 keeps d", composite_normal, 10, 250, 0, 10},
    {"normal half", composite_normal, 0, 255, 128, 128},
};

TEST(CompositeKernels, TableOfCasesWithEitherAlphaSource) {
  constexpr size_t n = 67;  // not a multiple of any vector width
  for (const auto& c : composite_cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> src(n * 4), packed(n, c.m);
    for (size_t i = 0; i < n; ++i) src[i * 4] = src[i * 4 + 1] = src[i * 4 + 2] = c.s;
    for (size_t i = 0; i < n; ++i) src[i * 4 + 3] = c.m;
    for (int step : {4, 1}) {
      std::vector<uint8_t> dst(n * 4);
      for (size_t i = 0; i < n; ++i) {
        dst[i * 4] = dst[i * 4 + 1] = dst[i * 4 + 2] = c.d;
        dst[i * 4 + 3] = 42;
      }
      c.fn(dst.data(), src.data(), step == 4 ? src.data() + 3 : packed.data(), step, n);
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(dst[i * 4], c.expected) << "pixel " << i << " step " << step;
        ASSERT_EQ(dst[i * 4 + 1], c.expected);
        ASSERT_EQ(dst[i * 4 + 2], c.expected);
        ASSERT_EQ(dst[i * 4 + 3], 42) << "destination alpha changed";
      }
    }
  }
}

TEST(CompositeKernels, ChannelsAreIndependent) {
  const uint8_t src[4] = {0, 255, 100, 255};
  uint8_t dst[4] = {200, 200, 200, 9};
  composite_multiply(dst, src, src + 3, 4, 1);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[1], 200);
  EXPECT_EQ(dst[2], 78);
  EXPECT_EQ(dst[3], 9);
}

}  // namespace
