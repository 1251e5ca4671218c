// Merge down's one pass over a tile against the passes it replaces: the merge kernel over every
// pixel, the compositor's kernel over a copy of the lower pixels, and the composited pixel taken
// wherever the lower one is opaque, all at the plain kernel level.

#include "document/compose/merge_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/compose/alpha_scale.h"
#include "document/compose/blend_dispatch.h"
#include "document/compose/blend_simd.h"
#include "document/compose/kernel_levels_test_support.h"
#include "document/compose/layer_kernels.h"
#include "foundation/blend_by_mask.h"

namespace {

using blendtest::at_each_level;
using bytes = std::vector<uint8_t>;
using paint::layer_blend;

void passes(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t n, const layer_blend& l,
            const layer_blend& u, const uint8_t* coverage_table, bool opaque_lower) {
  const int level = g_blend_kernel_level;
  g_blend_kernel_level = 0;
  switch (u.key) {
    case paint::blend_key_multiply: merge_multiply_float(out, lower, upper, n, l, u); break;
    case paint::blend_key_add: merge_add(out, lower, upper, n, l, u); break;
    case paint::blend_key_screen: merge_screen(out, lower, upper, n, l, u); break;
    default: merge_normal(out, lower, upper, n, l, u);
  }
  bytes composited(lower, lower + n * 4), coverage(n);
  for (size_t i = 0; i < n; ++i) coverage[i] = coverage_table[upper[i * 4 + 3]];
  blend_onto_composite(composited.data(), upper, coverage.data(), 1, n, u);
  for (size_t i = 0; i < n; ++i)
    if (opaque_lower && lower[i * 4 + 3] == 255) std::memcpy(out + i * 4, &composited[i * 4], 4);
  g_blend_kernel_level = level;
}

std::array<uint8_t, 256> merge_opacity_table(int opacity) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i * opacity / 255);
  return t;
}

// Pixels whose alphas come in runs (of 1 to 40 pixels) of one kind: random, opaque, transparent,
// or one value held through the run; colours random.
bytes pixels(std::mt19937& rng, size_t n, bool runs) {
  bytes px(n * 4);
  for (auto& b : px) b = static_cast<uint8_t>(rng());
  if (!runs) return px;
  for (size_t i = 0; i < n;) {
    const size_t len = 1 + rng() % 40;
    const unsigned kind = rng() % 4;
    const auto held = static_cast<uint8_t>(rng());
    for (size_t j = i; j < i + len && j < n; ++j)
      px[j * 4 + 3] = kind == 0 ? static_cast<uint8_t>(rng()) : kind == 1 ? 255 : kind == 2 ? 0 : held;
    i += len;
  }
  return px;
}

bytes passes(const bytes& lower, const bytes& upper, const layer_blend& l, const layer_blend& u,
             const uint8_t* coverage_table, bool opaque_lower) {
  bytes want(lower.size());
  passes(want.data(), lower.data(), upper.data(), lower.size() / 4, l, u, coverage_table, opaque_lower);
  return want;
}

// The one pass at the current kernel level gives want: writing through the caches, and streamed
// into memory, both where out starts on a 64-byte line and where it does not (which must not
// stream).
void expect_one_pass_gives(const bytes& want, const bytes& lower, const bytes& upper, const layer_blend& l,
                           const layer_blend& u, const uint8_t* coverage_table, bool opaque_lower) {
  const size_t n = lower.size() / 4;
  struct way {
    bool stream;
    size_t offset;
  };
  for (const way w : {way{false, 0}, way{true, 0}, way{true, 4}}) {
    SCOPED_TRACE(w.stream ? "streamed, out at +" + std::to_string(w.offset) : "through the caches");
    std::vector<uint8_t> space(n * 4 + 128, 0xCD);
    uint8_t* got = space.data() + (64 - reinterpret_cast<uintptr_t>(space.data()) % 64) % 64 + w.offset;
    merge_ahead ahead;
    ahead.stream = w.stream;
    ASSERT_TRUE(merge_down_pixels(got, lower.data(), upper.data(), n, l, u, coverage_table, opaque_lower, ahead));
    for (size_t i = 0; i < n * 4; ++i)
      if (got[i] != want[i])
        FAIL() << "pixel " << i / 4 << " channel " << i % 4 << ": " << int{got[i]} << " instead of "
               << int{want[i]} << " (lower " << int{lower[i]} << " alpha " << int{lower[i / 4 * 4 + 3]}
               << ", upper " << int{upper[i]} << " alpha " << int{upper[i / 4 * 4 + 3]} << ")";
  }
}

void expect_one_pass(const bytes& lower, const bytes& upper, const layer_blend& l, const layer_blend& u,
                     const uint8_t* coverage_table, bool opaque_lower) {
  expect_one_pass_gives(passes(lower, upper, l, u, coverage_table, opaque_lower), lower, upper, l, u, coverage_table,
                        opaque_lower);
}

const uint32_t keys[] = {paint::blend_key_normal,  paint::blend_key_multiply, paint::blend_key_add,
                         paint::blend_key_screen,  paint::blend_key_overlay,  paint::blend_key_plugin,
                         paint::blend_key_pass,    paint::make_blend_key("diff")};

void keys_tables_and_runs() {
  std::mt19937 rng(17);
  const auto lower_opacity = merge_opacity_table(200), upper_opacity = merge_opacity_table(77);
  std::array<uint8_t, 256> odd{};
  for (auto& v : odd) v = static_cast<uint8_t>(rng());
  const uint8_t* identity = paint::identity_alpha_table();
  struct tables {
    const uint8_t *lower, *upper, *coverage;
  };
  const tables sets[] = {{identity, identity, identity},
                         {lower_opacity.data(), upper_opacity.data(), upper_opacity.data()},
                         {odd.data(), identity, identity},
                         {identity, odd.data(), odd.data()}};
  const size_t n = 4096 + 37;  // whole groups and a ragged end
  for (uint32_t key : keys)
    for (const tables& t : sets)
      for (bool runs : {false, true})
        for (bool opaque_lower : {true, false}) {
          SCOPED_TRACE("key " + std::to_string(key) + (runs ? " runs" : " random") + (opaque_lower ? " opaque" : ""));
          layer_blend l, u;
          l.opacity_table = t.lower;
          u.opacity_table = t.upper;
          u.key = key;
          expect_one_pass(pixels(rng, n, runs), pixels(rng, n, runs), l, u, t.coverage, opaque_lower);
          if (::testing::Test::HasFatalFailure()) return;
        }
}

TEST(MergeKernels, OnePassIsTheMergeWithOpaquePixelsComposited) {
  at_each_level(keys_tables_and_runs, 1);
  const int saved = g_simd_level;
  g_simd_level = 0;  // normal then composites with the masked blend's plain form
  at_each_level(keys_tables_and_runs, 1);
  g_simd_level = saved;
}

void every_alpha_pair_in_runs() {
  // Every (lower, upper) alpha pair held through 16 pixels, with random colours.
  std::mt19937 rng(23);
  bytes lower(65536 * 16 * 4), upper(65536 * 16 * 4);
  for (auto& b : lower) b = static_cast<uint8_t>(rng());
  for (auto& b : upper) b = static_cast<uint8_t>(rng());
  for (size_t i = 0; i < 65536 * 16; ++i) {
    lower[i * 4 + 3] = static_cast<uint8_t>(i >> 12);
    upper[i * 4 + 3] = static_cast<uint8_t>(i >> 4);
  }
  layer_blend l, u;
  expect_one_pass(lower, upper, l, u, paint::identity_alpha_table(), true);
}

TEST(MergeKernels, NormalOverRunsOfEveryAlphaPair) { at_each_level(every_alpha_pair_in_runs, 1); }

TEST(MergeKernels, NormalAgreesOnEveryDifferenceUnderEveryAlphaPair) {
  // Normal's division-free form for runs of one alpha pair rests on one 16-bit multiplier per pair
  // and direction: every pair with every difference t = |s - d| (0 to 255), the upper colour above
  // and below, in runs of 176 pixels (whole groups at every width), through the 256-bit forms and,
  // where the processor has AVX-512, the 512-bit lines.
  constexpr size_t run = 176;
  const int saved = g_blend_kernel_level, best = blend_simd::best_kernel_level();
  layer_blend l, u;
  bytes lower, upper;
  for (uint32_t a = 0; a < 256 && !HasFatalFailure(); ++a) {
    blendtest::every_difference_runs(a, run, lower, upper);
    const bool opaque_lower = a % 2 == 0;
    const bytes want = passes(lower, upper, l, u, paint::identity_alpha_table(), opaque_lower);
    for (int level = std::min(2, best); level <= best && !HasFatalFailure(); ++level) {
      SCOPED_TRACE("kernel level " + std::to_string(level));
      g_blend_kernel_level = level;
      expect_one_pass_gives(want, lower, upper, l, u, paint::identity_alpha_table(), opaque_lower);
    }
  }
  g_blend_kernel_level = saved;
}

void transparent_upper_pixels() {
  // What lets merge down keep a lower tile where the upper layer is transparent: every key gives
  // the lower pixels back, merged or blended onto them (a clipped merge).
  std::mt19937 rng(29);
  const size_t n = 4096 + 37;
  for (uint32_t key : keys) {
    SCOPED_TRACE("key " + std::to_string(key));
    const bytes lower = pixels(rng, n, true);
    bytes upper = pixels(rng, n, false);
    for (size_t i = 3; i < upper.size(); i += 4) upper[i] = 0;
    layer_blend l, u;
    u.key = key;
    bytes out(n * 4, 0xCD);
    ASSERT_TRUE(merge_down_pixels(out.data(), lower.data(), upper.data(), n, l, u, paint::identity_alpha_table(), true));
    EXPECT_EQ(out, lower);
    bytes blended = lower;
    blend_onto_composite(blended.data(), upper.data(), upper.data() + 3, 4, n, u);
    EXPECT_EQ(blended, lower);
  }
}

TEST(MergeKernels, TransparentUpperPixelsGiveTheLowerOnesBack) { at_each_level(transparent_upper_pixels); }

TEST(MergeKernels, PlugInsAreLeftToTheCaller) {
  paint::c_blend_func_data* plugin = reinterpret_cast<paint::c_blend_func_data*>(&plugin);
  layer_blend l, u;
  u.plugin = plugin;
  bytes lower(64, 1), upper(64, 2), out(64, 7);
  EXPECT_FALSE(merge_down_pixels(out.data(), lower.data(), upper.data(), 16, l, u, paint::identity_alpha_table(), true));
  EXPECT_EQ(out, bytes(64, 7));
}

}  // namespace
