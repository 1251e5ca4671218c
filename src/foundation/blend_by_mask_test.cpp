#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/blend_by_mask.h"

namespace {

struct blend_case {
  int d, s, m;
  int scalar, sse2;
};

// Hand-checked against both formulas; the first rows are where the two forms differ by one.
const blend_case cases[] = {
    {128, 0, 2, 127, 126},   {119, 75, 29, 114, 113}, {238, 105, 232, 117, 116}, {187, 165, 58, 182, 181}, {221, 210, 116, 216, 215},
    {100, 200, 0, 100, 100}, {100, 200, 255, 200, 200}, {0, 255, 128, 128, 128}, {255, 0, 1, 254, 254},
    {10, 20, 128, 15, 15},   {0, 255, 1, 1, 1},         {255, 0, 254, 1, 1},      {17, 240, 58, 67, 67},
};

// 16-byte aligned pixel storage with room for an offset.
struct pixels {
  explicit pixels(size_t n) : raw(n * 4 + 32) {}
  unsigned char* at(size_t offset) {
    auto base = reinterpret_cast<uintptr_t>(raw.data());
    return reinterpret_cast<unsigned char*>((base + 15) & ~uintptr_t{15}) + offset;
  }
  std::vector<unsigned char> raw;
};

enum class path { scalar, sse2_aligned, sse2_unaligned, dispatch_simd, dispatch_plain };

void run_path(path p, unsigned char* d, const unsigned char* s, const unsigned char* m, int step, int n) {
  int saved = g_simd_level;
  switch (p) {
    case path::scalar: blend_by_mask_scalar(d, s, m, step, n); break;
    case path::sse2_aligned: blend_by_mask_sse2(d, s, m, step, n, true); break;
    case path::sse2_unaligned: blend_by_mask_sse2(d, s, m, step, n, false); break;
    case path::dispatch_simd:
      g_simd_level = 4;
      blend_by_mask(d, s, m, step, n);
      break;
    case path::dispatch_plain:
      g_simd_level = 3;
      blend_by_mask(d, s, m, step, n);
      break;
  }
  g_simd_level = saved;
}

}  // namespace

TEST(BlendByMask, TableOfCasesOnEveryPath) {
  ASSERT_TRUE(has_sse2());
  const int n = 9;  // two groups of four and a tail
  for (path p : {path::scalar, path::sse2_aligned, path::sse2_unaligned, path::dispatch_simd, path::dispatch_plain}) {
    bool sse2 = p != path::scalar && p != path::dispatch_plain;
    size_t offset = p == path::sse2_unaligned ? 4 : 0;
    for (const blend_case& c : cases) {
      pixels dst(n), src(n);
      unsigned char* d = dst.at(offset);
      unsigned char* s = src.at(offset);
      std::vector<unsigned char> mask(static_cast<size_t>(n) * 4, 0xEE);
      for (int i = 0; i < n; ++i) {
        unsigned char dp[4] = {static_cast<unsigned char>(c.d), static_cast<unsigned char>(c.d),
                               static_cast<unsigned char>(c.d), 77};
        unsigned char sp[4] = {static_cast<unsigned char>(c.s), static_cast<unsigned char>(c.s),
                               static_cast<unsigned char>(c.s), 200};
        std::memcpy(d + i * 4, dp, 4);
        std::memcpy(s + i * 4, sp, 4);
        mask[static_cast<size_t>(i) * 4] = static_cast<unsigned char>(c.m);  // step 4: an alpha row
      }
      run_path(p, d, s, mask.data(), 4, n);
      int want = sse2 ? c.sse2 : c.scalar;
      for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(p) << " d " << c.d << " s " << c.s << " m "
                                        << c.m << " pixel " << i);
        EXPECT_EQ(d[i * 4 + 0], want);
        EXPECT_EQ(d[i * 4 + 1], want);
        EXPECT_EQ(d[i * 4 + 2], want);
        EXPECT_EQ(d[i * 4 + 3], 77);
      }
    }
  }
}

// Every destination, source and mask value through the SSE2 path: it keeps its own formula
// exactly, never strays more than one from the scalar form, and never touches alpha.
TEST(BlendByMask, Sse2AgreesWithItsFormulaAndScalarOnEveryValue) {
  const size_t n = 256 * 256;
  pixels src(n), dst(n), ref(n);
  std::vector<unsigned char> mask(n);
  for (int m = 0; m < 256; m += 1) {
    for (size_t i = 0; i < n; ++i) {
      unsigned char dv = static_cast<unsigned char>(i & 255), sv = static_cast<unsigned char>(i >> 8);
      unsigned char* d = dst.at(0) + i * 4;
      unsigned char* s = src.at(0) + i * 4;
      d[0] = d[1] = d[2] = dv;
      d[3] = static_cast<unsigned char>(i * 7);
      s[0] = s[1] = s[2] = sv;
      s[3] = static_cast<unsigned char>(i * 13);
      mask[i] = static_cast<unsigned char>(m);
    }
    std::memcpy(ref.at(0), dst.at(0), n * 4);
    blend_by_mask_sse2(dst.at(0), src.at(0), mask.data(), 1, static_cast<int>(n), true);
    blend_by_mask_scalar(ref.at(0), src.at(0), mask.data(), 1, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
      int dv = static_cast<int>(i & 255), sv = static_cast<int>(i >> 8);
      int formula = (257 * (dv * (255 - m) + sv * m) + 256) >> 16;
      const unsigned char* d = dst.at(0) + i * 4;
      const unsigned char* r = ref.at(0) + i * 4;
      ASSERT_EQ(d[0], formula) << dv << " " << sv << " " << m;
      ASSERT_LE(std::abs(d[0] - r[0]), 1) << dv << " " << sv << " " << m;
      ASSERT_EQ(d[3], static_cast<unsigned char>(i * 7));
      ASSERT_EQ(r[3], static_cast<unsigned char>(i * 7));
    }
  }
}

TEST(BlendByMask, RandomInputScalarAgainstSse2) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    int n = 1 + static_cast<int>(rng() % 150);
    int step = 1 + static_cast<int>(rng() % 5);
    size_t offset = (rng() % 4) * 4;
    pixels src(static_cast<size_t>(n) + 4), a(static_cast<size_t>(n) + 4), b(static_cast<size_t>(n) + 4);
    std::vector<unsigned char> mask(static_cast<size_t>(n * step));
    for (auto& v : mask) v = static_cast<unsigned char>(rng());
    for (size_t i = 0; i < static_cast<size_t>(n) * 4; ++i) {
      src.at(offset)[i] = static_cast<unsigned char>(rng());
      a.at(offset)[i] = b.at(offset)[i] = static_cast<unsigned char>(rng());
    }
    // The byte after the run stays untouched.
    a.at(offset)[n * 4] = b.at(offset)[n * 4] = 0x5A;
    blend_by_mask_scalar(a.at(offset), src.at(offset), mask.data(), step, n);
    blend_by_mask_sse2(b.at(offset), src.at(offset), mask.data(), step, n, offset == 0);
    for (int i = 0; i < n * 4; ++i) {
      if (i % 4 == 3)
        ASSERT_EQ(a.at(offset)[i], b.at(offset)[i]);
      else
        ASSERT_LE(std::abs(a.at(offset)[i] - b.at(offset)[i]), 1) << "round " << round << " byte " << i;
    }
    ASSERT_EQ(a.at(offset)[n * 4], 0x5A);
    ASSERT_EQ(b.at(offset)[n * 4], 0x5A);
  }
}
