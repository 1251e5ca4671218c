#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <set>

#include "brush/kernels/dab_simd.h"
#include "brush/tips/tip_factory.h"
#include "foundation/config_globals.h"

using namespace paint;

namespace {

// A square tip whose element (x, y) is f(x, y).
template <typename F>
BrushBitmap* make_tip(int n, F f) {
  auto* t = new BrushBitmap(n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) t->at(x, y) = static_cast<uint16_t>(f(x, y));
  return t;
}

BrushBitmap* full_tip(int n) {
  return make_tip(n, [](int, int) { return 255; });
}

std::vector<std::vector<int>> rows_of(const BrushBitmap* t) {
  std::vector<std::vector<int>> out(static_cast<size_t>(t->size));
  for (int y = 0; y < t->size; ++y)
    for (int x = 0; x < t->size; ++x) out[static_cast<size_t>(y)].push_back(t->at(x, y));
  return out;
}

struct TipFactory : ::testing::Test {
  void SetUp() override { g_max_brush_size = 400; }
  void TearDown() override { g_max_brush_size = 400; }
};

}  // namespace

TEST_F(TipFactory, SizesComeFromTheMaximumBrushSize) {
  BrushBitmap_factory f;
  EXPECT_EQ(f.capacity(), 600);
  EXPECT_EQ(f.cache.size(), 602);
  EXPECT_EQ(f.acc_h.width, 602u);
  EXPECT_EQ(f.scratch_tip()->capacity(), 602);
  g_max_brush_size = 5000;  // a stored value past the setting's range sizes nothing past it
  BrushBitmap_factory big;
  EXPECT_EQ(big.capacity(), 1200);
  g_max_brush_size = 0;
  BrushBitmap_factory unset;
  EXPECT_EQ(unset.capacity(), 600);
  EXPECT_EQ(dab_capacity(), 600);
  // A capacity fixed by the engine holds whatever the setting says later.
  BrushBitmap_factory fixed(100);
  g_max_brush_size = 800;
  EXPECT_EQ(fixed.get_tip(1000, 0, 0)->size, 100);
  int margin = 0;
  std::unique_ptr<BrushBitmap> turned(fixed.get_rotated(1000, 0, 0, 0.5, nullptr, &margin));
  EXPECT_LE(turned->size, 100);
}

TEST_F(TipFactory, ANewSourceKeepsTheThreeChains) {
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> source(full_tip(400));
  f.set_source(source.get());
  std::set<int> kept;
  for (int n = 0; n < f.cache.size(); ++n)
    if (f.cached(n)) kept.insert(n);
  const std::set<int> expected = {320, 160, 80, 40, 20, 10, 5, 240, 120, 60, 30, 15, 7, 3, 200, 100, 50, 25, 12, 6};
  EXPECT_EQ(kept, expected);
  for (int n : expected) EXPECT_EQ(f.cached(n)->size, n);
  EXPECT_EQ(f.cached(160)->at(80, 80), 255);
  EXPECT_EQ(f.cached_at_least(41), f.cached(50));
  EXPECT_EQ(f.cached_at_least(321), nullptr);
  EXPECT_EQ(f.cached(0), nullptr);
  EXPECT_EQ(f.cached(-3), nullptr);
  EXPECT_EQ(f.cached(602), nullptr);

  BrushBitmap* level = f.cached(320);
  f.set_source(source.get());  // the same source keeps the cache
  EXPECT_EQ(f.cached(320), level);
}

TEST_F(TipFactory, GetTipUsesCachedLevelsAboveSixtyAndTheScratchTipBelow) {
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> source(full_tip(400));
  f.set_source(source.get());
  EXPECT_EQ(f.get_tip(100.4, 0.3, 0.7), f.cached(100));
  BrushBitmap* small = f.get_tip(7.5, 0.3, 0.7);
  EXPECT_EQ(small, f.scratch_tip());
  EXPECT_EQ(small->size, 9);
  BrushBitmap* made = f.get_tip(70.9, 0, 0);  // not cached yet: made once, then kept
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->size, 70);
  EXPECT_EQ(f.cached(70), made);
}

// Small tips repeat along a stroke (the same size at the same offsets) and are kept: whatever the
// order of requests, each must be the tip a fresh resampling makes, also once the source changes.
TEST_F(TipFactory, RepeatedSmallTipsAreTheTipsMadeFresh) {
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> first(make_tip(400, [](int x, int y) { return (x * 7 + y * 13) % 256; }));
  std::unique_ptr<BrushBitmap> second(make_tip(400, [](int x, int y) { return (x * y) % 251; }));
  struct request {
    double size, fx, fy;
  } requests[] = {{50, 0.25, 0.25}, {50, 0.5, 0.5}, {50, 0.25, 0.25}, {12.5, 0, 0.75}, {50, 0.5, 0.5},
                  {50, 0.251, 0.25}, {12.5, 0, 0.75}, {3, 0.1, 0.9}, {60, 1, 1},   {3, 0.1, 0.9},
                  {50, 0.5, 0.25}, {50, 0.25, 0.5}, {50, 0.25, 0.25}, {7.9, 0.3, 0.3}, {8, 0.3, 0.3}, {7.9, 0.3, 0.3}, {60, 1, 1},
                  {20, 0.6, 0.1},   {20, 0.1, 0.6},   {20, 0.6, 0.1}};
  for (BrushBitmap* source : {first.get(), second.get(), first.get()}) {
    f.set_source(source);
    BrushBitmap_factory fresh;
    fresh.set_source(source);
    for (int round = 0; round < 2; ++round)
      for (const request& r : requests) {
        BrushBitmap* got = f.get_tip(r.size, r.fx, r.fy);
        ASSERT_NE(got, nullptr);
        std::unique_ptr<BrushBitmap> want(fresh.scale(r.size, r.fx, r.fy, nullptr));
        ASSERT_NE(want, nullptr);
        ASSERT_EQ(rows_of(got), rows_of(want.get())) << r.size << " at " << r.fx << ", " << r.fy;
      }
  }
}

// The small tips of a stroke come from the rows across kept for each horizontal offset: along a
// long run of random offsets and sizes (each size's offsets coming back), and across a change of
// source, each tip must be the one a fresh factory makes.
TEST_F(TipFactory, SmallTipsAlongAStrokeAreTheTipsMadeFresh) {
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> first(make_tip(400, [](int x, int y) { return (x * 7 + y * 13) % 256; }));
  std::unique_ptr<BrushBitmap> second(make_tip(400, [](int x, int y) { return (x * y) % 251; }));
  std::mt19937 rng(8);
  BrushBitmap coverage(40);
  int made_scaled = 0;
  for (BrushBitmap* source : {first.get(), second.get()}) {
    f.set_source(source);
    BrushBitmap_factory fresh;
    fresh.set_source(source);
    for (int dab = 0; dab < 1500; ++dab) {
      const double size = dab < 1000 ? 10 : 2 + (rng() % 1300) / 100.0;
      // Offsets on a grid of 1/16, so that they come back, and now and then anywhere.
      const double fx = dab % 5 == 0 ? (rng() % 1001) / 1000.0 : (rng() % 17) / 16.0;
      const double fy = (rng() % 1001) / 1000.0;
      BrushBitmap* got = f.get_tip(size, fx, fy);
      ASSERT_NE(got, nullptr);
      std::unique_ptr<BrushBitmap> want(fresh.scale(size, fx, fy, nullptr));
      ASSERT_NE(want, nullptr);
      ASSERT_EQ(rows_of(got), rows_of(want.get())) << size << " at " << fx << ", " << fy;
      // The same tip times an opacity, made in place (the low 16 bits of each product).
      const uint32_t scale = dab % 3 == 0 ? 256 : rng() % 257;
      if (BrushBitmap* scaled = f.get_tip_scaled(size, fx, fy, scale, coverage)) {
        ++made_scaled;
        ASSERT_EQ(scaled, &coverage);
        std::vector<std::vector<int>> times = rows_of(want.get());
        for (auto& row : times)
          for (int& v : row) v = static_cast<uint16_t>(static_cast<uint32_t>(v) * scale);
        ASSERT_EQ(rows_of(scaled), times) << size << " at " << fx << ", " << fy << " times " << scale;
      }
    }
  }
  // The kept rows are made in 512-bit registers only: without them every scaled tip is refused and
  // the dab takes its tip from get_tip.
  if (paint::dab_simd::best_dab_kernel_level() >= 3)
    EXPECT_GT(made_scaled, 2000);
  else
    EXPECT_EQ(made_scaled, 0);
}

// A plain small dab's coverage keeps the source it took for its size only while the levels stay
// as they are: a level made later between the size and the one it took (here 13 for 11 px, which
// took 15), or a new source, gives the tips a fresh factory makes from them.
TEST_F(TipFactory, ScaledSmallTipsFollowNewLevels) {
  if (paint::dab_simd::best_dab_kernel_level() < 3) GTEST_SKIP() << "no AVX-512 on this processor";
  std::unique_ptr<BrushBitmap> first(make_tip(400, [](int x, int y) { return (x * 5 + y * 3) % 256; }));
  std::unique_ptr<BrushBitmap> second(make_tip(400, [](int x, int y) { return (x * y + 7) % 241; }));
  BrushBitmap_factory f;
  f.set_source(first.get());
  BrushBitmap coverage(40);
  auto expect_fresh = [&](BrushBitmap* source, bool with_13) {
    BrushBitmap_factory fresh;
    fresh.set_source(source);
    if (with_13) {
      ASSERT_NE(fresh.get_size(13), nullptr);
    }
    for (double fx : {0.0, 0.3, 0.7})
      for (double fy : {0.1, 0.5, 0.9}) {
        BrushBitmap* got = f.get_tip_scaled(11, fx, fy, 256, coverage);
        ASSERT_NE(got, nullptr);
        std::unique_ptr<BrushBitmap> want(fresh.scale(11, fx, fy, nullptr));
        std::vector<std::vector<int>> times = rows_of(want.get());
        for (auto& row : times)
          for (int& v : row) v = static_cast<uint16_t>(v * 256);
        ASSERT_EQ(rows_of(got), times) << fx << ", " << fy << (with_13 ? " with 13" : "");
      }
  };
  ASSERT_EQ(f.cached(13), nullptr);
  ASSERT_NO_FATAL_FAILURE(expect_fresh(first.get(), false));
  ASSERT_NE(f.get_size(13), nullptr);
  ASSERT_NO_FATAL_FAILURE(expect_fresh(first.get(), true));
  f.set_source(second.get());
  ASSERT_NO_FATAL_FAILURE(expect_fresh(second.get(), false));
}

TEST_F(TipFactory, ReductionIsTheAreaMean) {
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> source(full_tip(4));
  f.set_override(source.get(), 3);
  std::unique_ptr<BrushBitmap> whole(f.scale(2, 0, 0, nullptr));
  EXPECT_EQ(rows_of(whole.get()), (std::vector<std::vector<int>>{{255, 255}, {255, 255}}));
  // Half a pixel to the right: the edge cells are half covered.
  std::unique_ptr<BrushBitmap> shifted(f.scale(2, 0.5, 0, nullptr));
  EXPECT_EQ(rows_of(shifted.get()), (std::vector<std::vector<int>>{{127, 255, 127}, {127, 255, 127}, {0, 0, 0}}));
  // A negative fraction counts from the pixel before: -0.5 is 0.5.
  BrushBitmap* from_scratch = f.get_tip(2, -0.5, 0);
  EXPECT_EQ(rows_of(from_scratch), (std::vector<std::vector<int>>{{127, 255, 127}, {127, 255, 127}, {0, 0, 0}}));
  EXPECT_EQ(f.override_tip, nullptr);  // three requests used the override up
}

TEST_F(TipFactory, EnlargementCoversEveryCellOnce) {
  // Three times the size: each source pixel covers three cells across and down. Two-cell weights
  // would leave every third column empty and pile the rest above 255.
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> source(make_tip(2, [](int x, int y) { return x == 0 && y == 0 ? 255 : 0; }));
  f.set_override(source.get(), 2);
  std::unique_ptr<BrushBitmap> big(f.scale(6, 0, 0, nullptr));
  const std::vector<int> lit = {255, 255, 255, 0, 0, 0}, dark(6, 0);
  EXPECT_EQ(rows_of(big.get()), (std::vector<std::vector<int>>{lit, lit, lit, dark, dark, dark}));
  std::unique_ptr<BrushBitmap> shifted(f.scale(6, 0.5, 0, nullptr));
  const std::vector<int> half_lit = {127, 255, 255, 127, 0, 0, 0}, none(7, 0);
  EXPECT_EQ(rows_of(shifted.get()),
            (std::vector<std::vector<int>>{half_lit, half_lit, half_lit, none, none, none, none}));
}

TEST_F(TipFactory, EnlargedTipsNeverPassFullCoverage) {
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> source(full_tip(3));
  for (double size : {3.5, 5.2, 7.9, 13.0, 40.3, 59.9}) {
    for (double frac : {0.0, 0.3, 0.99}) {
      f.set_override(source.get(), 1);
      std::unique_ptr<BrushBitmap> t(f.scale(size, frac, frac, nullptr));
      ASSERT_NE(t, nullptr);
      const int inner = static_cast<int>(size) - 1;
      for (int y = 0; y < t->size; ++y)
        for (int x = 0; x < t->size; ++x) ASSERT_LE(t->at(x, y), 255) << size << " " << x << "," << y;
      // Cells wholly inside the enlarged source are full (the truncated width may leave the last
      // row and column short).
      for (int y = 1; y < inner; ++y)
        for (int x = 1; x < inner; ++x) ASSERT_GE(t->at(x, y), 253) << size << " " << x << "," << y;
    }
  }
}

TEST_F(TipFactory, HalvingAveragesTwoByTwo) {
  std::unique_ptr<BrushBitmap> five(make_tip(5, [](int x, int y) { return x + 10 * y; }));
  std::unique_ptr<BrushBitmap> half(BrushBitmap_factory::half_of(five.get()));
  EXPECT_EQ(rows_of(half.get()), (std::vector<std::vector<int>>{{5, 7}, {25, 27}}));
  try {
    BrushBitmap_factory::half_of(nullptr);
    ADD_FAILURE();
  } catch (const char* e) {
    EXPECT_STREQ(e, "error");
  }
}

TEST_F(TipFactory, ScaleRefusesWhatItCannotDraw) {
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> source(full_tip(10));
  f.set_source(source.get());
  EXPECT_EQ(f.scale(601, 0, 0, nullptr), nullptr);
  EXPECT_EQ(f.scale(-1, 0, 0, nullptr), nullptr);
  EXPECT_EQ(f.scale(5, 1.5, 0, nullptr), nullptr);
  EXPECT_EQ(f.scale(5, 0, -0.1, nullptr), nullptr);
  EXPECT_EQ(f.scale(NAN, 0, 0, nullptr), nullptr);
  BrushBitmap tiny(3);
  EXPECT_EQ(f.scale(5, 0, 0, &tiny), nullptr);  // does not fit the given output
  EXPECT_EQ(f.get_tip(NAN, 0, 0), nullptr);
}

TEST_F(TipFactory, WithoutSourceTheFullDefaultTipIsUsed) {
  BrushBitmap_factory f;
  BrushBitmap* t = f.get_tip(4, 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size, 4);
  EXPECT_EQ(t->at(2, 2), 255);
  ASSERT_NE(f.source_tip(), nullptr);
  EXPECT_EQ(f.source_tip()->size, 400);
}

TEST_F(TipFactory, RotationMarginAndSide) {
  EXPECT_EQ(rotation_margin(0, 100), 0);
  EXPECT_EQ(rotation_margin(std::numbers::pi / 4, 100), 21);  // ceil((sqrt 2 - 1) x 50)
  EXPECT_EQ(rotation_margin(std::numbers::pi / 2, 100), 0);
  EXPECT_EQ(rotation_margin(std::numbers::pi / 4, 10), 3);
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> source(full_tip(10));
  f.set_override(source.get(), 2);
  int margin = -1;
  std::unique_ptr<BrushBitmap> flat(f.get_rotated(10, 0, 0, 0, nullptr, &margin));
  EXPECT_EQ(margin, 0);
  ASSERT_EQ(flat->size, 13);
  // The unrotated full tip: 10 x 10 of 255 x 255 x 255 >> 16 = 253, then nothing.
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) EXPECT_EQ(flat->at(x, y), x < 10 && y < 10 ? 253 : 0) << x << "," << y;
  std::unique_ptr<BrushBitmap> turned(f.get_rotated(10, 0, 0, std::numbers::pi / 4, nullptr, &margin));
  EXPECT_EQ(margin, 3);
  EXPECT_EQ(turned->size, 19);
  EXPECT_EQ(turned->at(9, 9), 253);
  EXPECT_EQ(turned->at(0, 0), 0);
  EXPECT_EQ(turned->at(18, 18), 0);
}

TEST_F(TipFactory, NoTipPassesTheCapacity) {
  // Every size and angle a file, a script or a setting could give: each tip fits the dab buffers
  // sized from the same setting, and under the sanitizer nothing is written past a buffer.
  BrushBitmap_factory f, other;
  std::unique_ptr<BrushBitmap> source(make_tip(180, [](int x, int y) { return (x * 7 + y * 3) % 256; }));
  f.set_source(source.get());
  other.set_source(source.get());
  const double angles[] = {0, 0.3, std::numbers::pi / 4, std::numbers::pi / 2, 2.5, -0.7, 100};
  for (double size = 0.1; size < 2000; size = size < 10 ? size + 0.7 : size * 1.37) {
    for (double frac : {0.0, 0.99, -0.25}) {
      if (BrushBitmap* t = f.get_tip(size, frac, frac)) {
        ASSERT_LE(t->size, f.capacity()) << size;
      }
      for (double a : angles) {
        int margin = 0;
        BrushBitmap* r = f.get_rotated(size, std::abs(frac), std::abs(frac), a, other.scratch_tip(), &margin);
        ASSERT_NE(r, nullptr) << size << " at " << a;
        ASSERT_LE(r->size, f.capacity()) << size << " at " << a;
        ASSERT_GE(margin, 0);
      }
    }
  }
  EXPECT_EQ(f.get_tip(1e9, 0, 0)->size, 600);
  int margin = 0;
  EXPECT_LE(f.get_rotated(1e9, 0, 0, std::numbers::pi / 4, other.scratch_tip(), &margin)->size, 600);
}

TEST_F(TipFactory, CachedLevelsNeverComeFromAnOverride) {
  BrushBitmap_factory f;
  std::unique_ptr<BrushBitmap> empty(make_tip(8, [](int, int) { return 0; }));
  std::unique_ptr<BrushBitmap> source(full_tip(400));
  f.set_override(empty.get(), 1);
  f.set_source(source.get());
  EXPECT_EQ(f.cached(320)->at(100, 100), 255);
  EXPECT_EQ(f.override_tip, empty.get());  // still waiting for its dab
  BrushBitmap* t = f.get_tip(100, 0, 0);  // with an override pending the scale path draws it
  EXPECT_EQ(t, f.scratch_tip());
  EXPECT_EQ(t->at(50, 50), 0);
  EXPECT_EQ(f.get_tip(100, 0, 0), f.cached(100));
}
