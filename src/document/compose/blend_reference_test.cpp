// The composite kernels work in SSE2 16-bit lanes and the folder kernels in SSE2 single-precision
// lanes; these tests hold both to the plain per-pixel integer statements of each mode, on random
// input and, for the composite kernels, on every (d, s, m) triple.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "document/compose/composite_kernels.h"
#include "document/compose/kernel_levels_test_support.h"
#include "document/compose/layer_kernels.h"
#include "document/compose/blend_simd.h"
#include "foundation/blend_by_mask.h"

namespace {

using blendtest::at_each_level;
using bytes = std::vector<uint8_t>;
using channel_fn = uint32_t (*)(uint32_t d, uint32_t s, uint32_t m);

uint32_t ref_multiply(uint32_t d, uint32_t s, uint32_t m) {
  return ((m * d * s / 255 + (255 - m) * d) * 257 + 255) >> 16;
}
uint32_t ref_screen(uint32_t d, uint32_t s, uint32_t m) {
  return 255 - ((((m * (255 - d) * (255 - s)) / 255 + (255 - m) * (255 - d)) * 257 + 255) >> 16);
}
uint32_t ref_overlay(uint32_t d, uint32_t s, uint32_t m) {
  const uint32_t o = d >= 128 ? 255 - (2 * (255 - d) * (255 - s)) / 255 : (2 * d * s) / 255;
  return (((255 - m) * d + m * o) * 257 + 255) >> 16;
}
// The masked blend's SSE2 form, which normal composites with wherever the masked blend runs it.
uint32_t ref_normal(uint32_t d, uint32_t s, uint32_t m) {
  return (257 * (d * (255 - m) + s * m) + 256) >> 16;
}
uint32_t ref_add(uint32_t d, uint32_t s, uint32_t m) {
  return std::min<uint32_t>(255, d + ((s * m * 257 + 255) >> 16));
}

bytes random_bytes(size_t n, std::mt19937& rng) {
  bytes b(n);
  // Half of the values from the ends of the range, where rounding and saturation go wrong first.
  const uint8_t edges[] = {0, 1, 2, 127, 128, 254, 255};
  for (auto& v : b)
    v = rng() & 1 ? edges[rng() % sizeof edges] : static_cast<uint8_t>(rng());
  return b;
}

void composite_statements() {
  struct row {
    const char* name;
    void (*kernel)(uint8_t*, const uint8_t*, const uint8_t*, int, size_t);
    channel_fn ref;
  };
  const row rows[] = {{"multiply", composite_multiply, ref_multiply},
                      {"screen", composite_screen, ref_screen},
                      {"overlay", composite_overlay, ref_overlay},
                      {"add", composite_add, ref_add},
                      {"normal", composite_normal, ref_normal}};
  std::mt19937 rng(2024);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (int step : {4, 1, 3}) {
      const size_t n = 4096 + 301;  // more than one internal chunk, and a ragged end
      const bytes src = random_bytes(n * 4, rng), base = random_bytes(n * 4, rng);
      const bytes packed = random_bytes(n * 3, rng);
      const uint8_t* alpha = step == 4 ? src.data() + 3 : packed.data();
      bytes got = base;
      r.kernel(got.data(), src.data(), alpha, step, n);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t m = alpha[i * static_cast<size_t>(step)];
        for (size_t c = 0; c < 3; ++c)
          ASSERT_EQ(got[i * 4 + c], r.ref(base[i * 4 + c], src[i * 4 + c], m))
              << "pixel " << i << " step " << step;
        ASSERT_EQ(got[i * 4 + 3], base[i * 4 + 3]);
      }
    }
  }
}

TEST(BlendReference, CompositeKernelsAgreeWithTheirStatements) {
  at_each_level(composite_statements);
}

void composite_triples() {
  // Every (d, s) pair under every coverage at the widest level (the blue channel holds every
  // pair; the others are sampled), and under the coverages where rounding turns at the others.
  bytes src(256 * 256 * 4), base(256 * 256 * 4);
  for (size_t d = 0; d < 256; ++d)
    for (size_t s = 0; s < 256; ++s) {
      const size_t p = (d * 256 + s) * 4;
      base[p] = base[p + 1] = base[p + 2] = static_cast<uint8_t>(d);
      src[p] = static_cast<uint8_t>(s);
      src[p + 1] = static_cast<uint8_t>(255 - s);
      src[p + 2] = static_cast<uint8_t>(s ^ 0x5A);
      base[p + 3] = static_cast<uint8_t>(s);
    }
  const std::pair<void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, size_t), channel_fn>
      kernels[] = {{composite_multiply, ref_multiply},
                   {composite_screen, ref_screen},
                   {composite_overlay, ref_overlay},
                   {composite_add, ref_add},
                   {composite_normal, ref_normal}};
  std::vector<uint32_t> coverages = {0, 1, 2, 3, 64, 127, 128, 129, 200, 253, 254, 255};
  if (g_blend_kernel_level == blend_simd::best_kernel_level()) {
    coverages.clear();
    for (uint32_t m = 0; m < 256; ++m) coverages.push_back(m);
  }
  for (uint32_t m : coverages) {
    const bytes packed(256 * 256, static_cast<uint8_t>(m));
    for (const auto& [kernel, ref] : kernels) {
      bytes got = base;
      kernel(got.data(), src.data(), packed.data(), 1, 256 * 256);
      for (size_t p = 0; p < 256 * 256 * 4; p += 4) {
        for (size_t c = 0; c < (p % 64 ? 1 : 3); ++c)
          if (got[p + c] != ref(base[p + c], src[p + c], m))
            FAIL() << "d " << int{base[p + c]} << " s " << int{src[p + c]} << " m " << m;
        if (got[p + 3] != base[p + 3]) FAIL() << "destination alpha changed";
      }
    }
  }
}

TEST(BlendReference, CompositeKernelsAgreeOnEveryTriple) {
  at_each_level(composite_triples, 1);
}

void normal_is_masked_blend() {
  std::mt19937 rng(7);
  for (int step : {4, 1}) {
    const size_t n = 4096 + 3;
    const bytes src = random_bytes(n * 4, rng), base = random_bytes(n * 4, rng);
    const bytes packed = random_bytes(n, rng);
    const uint8_t* alpha = step == 4 ? src.data() + 3 : packed.data();
    bytes got = base, want = base;
    composite_normal(got.data(), src.data(), alpha, step, n);
    blend_by_mask(want.data(), src.data(), alpha, step, static_cast<int>(n));
    EXPECT_EQ(got, want) << "step " << step;
  }
}

TEST(BlendReference, NormalIsTheMaskedBlend) {
  at_each_level(normal_is_masked_blend);
  const int saved = g_simd_level;
  g_simd_level = 0;  // the masked blend's scalar form
  at_each_level(normal_is_masked_blend);
  g_simd_level = saved;
}

// The folder kernels' statements, per pixel with a = lower table [lower alpha] and
// b = upper table [upper alpha].
enum class folder_op { normal, multiply, screen, add, normal_256 };

void ref_folder(folder_op op, uint8_t* o, const uint8_t* d, const uint8_t* s, uint32_t a,
                uint32_t b) {
  if (b == 0) {
    o[0] = d[0], o[1] = d[1], o[2] = d[2], o[3] = static_cast<uint8_t>(a);
    return;
  }
  const uint32_t k = 255 * a + 255 * b - a * b;
  for (int c = 0; c < 3; ++c) {
    const uint32_t dc = d[c], sc = s[c];
    uint32_t v;
    switch (op) {
      case folder_op::multiply:
        v = (b * ((255 - a) * sc + ((a * sc * 257 + 255) >> 16) * dc) + dc * (255 * a - a * b)) / k;
        break;
      case folder_op::screen: {
        const uint32_t g = 255 - (((255 - sc) * (255 - dc) * 257 + 255) >> 16);
        v = (b * (a * g + (255 - a) * sc) + dc * (255 * a - a * b)) / k;
        break;
      }
      case folder_op::add: v = std::min<uint32_t>(255, (255 * b * sc + 255 * a * dc) / k); break;
      default: v = (255 * b * sc + (255 * a - a * b) * dc) / k;
    }
    o[c] = static_cast<uint8_t>(v);
  }
  o[3] = static_cast<uint8_t>(op == folder_op::add || op == folder_op::normal_256
                                  ? (256 * (a + b) - a * b) >> 8
                                  : (k * 257 + 255) >> 16);
}

using folder_fn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t, const uint8_t*,
                           const uint8_t*);
void normal_256_with_tables(uint8_t* out, const uint8_t* lower, const uint8_t* upper, size_t n,
                            const uint8_t*, const uint8_t*) {
  blend_normal_256(out, lower, upper, n);
}
const std::pair<folder_op, folder_fn> folder_kernels[] = {
    {folder_op::normal, blend_layer_normal},
    {folder_op::multiply, blend_layer_multiply},
    {folder_op::screen, blend_layer_screen},
    {folder_op::add, blend_layer_add},
    {folder_op::normal_256, normal_256_with_tables}};

void expect_folder_kernels_agree(const bytes& lower, const bytes& upper, const uint8_t* lower_table,
                                 const uint8_t* upper_table, bool identity_only, bool normal_only = false) {
  const size_t n = lower.size() / 4;
  for (const auto& [op, fn] : folder_kernels) {
    if (op == folder_op::normal_256 && !identity_only) continue;
    if (normal_only && op != folder_op::normal && op != folder_op::normal_256) continue;
    bytes got(n * 4), in_place = lower;
    fn(got.data(), lower.data(), upper.data(), n, lower_table, upper_table);
    fn(in_place.data(), in_place.data(), upper.data(), n, lower_table, upper_table);
    ASSERT_EQ(got, in_place) << "output on the lower buffer, kernel " << static_cast<int>(op);
    for (size_t i = 0; i < n * 4; i += 4) {
      uint8_t want[4];
      ref_folder(op, want, &lower[i], &upper[i], lower_table[lower[i + 3]],
                 upper_table[upper[i + 3]]);
      for (size_t c = 0; c < 4; ++c)
        if (got[i + c] != want[c])
          FAIL() << "kernel " << static_cast<int>(op) << " pixel " << i / 4 << " channel " << c
                 << " lower " << int{lower[i + c]} << " upper " << int{upper[i + c]} << " a "
                 << int{lower_table[lower[i + 3]]} << " b " << int{upper_table[upper[i + 3]]};
    }
  }
}

// Merge down's multiply in double precision against its plain form (kernel level 0), also with
// the output on the lower buffer.
void expect_multiply_float_agrees(const bytes& lower, const bytes& upper, const uint8_t* lower_table,
                                  const uint8_t* upper_table) {
  const size_t n = lower.size() / 4;
  paint::layer_blend l, u;
  l.opacity_table = lower_table;
  u.opacity_table = upper_table;
  const int level = g_blend_kernel_level;
  bytes want(n * 4), got(n * 4), in_place = lower;
  g_blend_kernel_level = 0;
  merge_multiply_float(want.data(), lower.data(), upper.data(), n, l, u);
  g_blend_kernel_level = level;
  merge_multiply_float(got.data(), lower.data(), upper.data(), n, l, u);
  merge_multiply_float(in_place.data(), in_place.data(), upper.data(), n, l, u);
  for (size_t i = 0; i < n * 4; ++i)
    if (got[i] != want[i] || in_place[i] != want[i])
      FAIL() << "multiply_float pixel " << i / 4 << " channel " << i % 4 << " lower " << int{lower[i]}
             << " upper " << int{upper[i]} << " a " << int{lower_table[lower[i / 4 * 4 + 3]]} << " b "
             << int{upper_table[upper[i / 4 * 4 + 3]]};
}

void folder_alpha_pairs() {
  // Every (a, b) pair with random colours, through the identity tables and through random ones.
  std::mt19937 rng(99);
  // Opacity tables (computed in the lanes) and a table of no such form (looked up).
  std::array<uint8_t, 256> identity{}, table_a{}, table_b{}, odd{};
  for (size_t i = 0; i < 256; ++i) {
    identity[i] = static_cast<uint8_t>(i);
    table_a[i] = static_cast<uint8_t>(i * 77 / 255);
    table_b[i] = static_cast<uint8_t>(i * 200 / 255);
    odd[i] = static_cast<uint8_t>(rng());
  }
  for (int round = 0; round < 4; ++round) {
    bytes lower = random_bytes(65536 * 4 + 12, rng), upper = random_bytes(65536 * 4 + 12, rng);
    for (size_t i = 0; i < 65536; ++i) {
      lower[i * 4 + 3] = static_cast<uint8_t>(i >> 8);
      upper[i * 4 + 3] = static_cast<uint8_t>(i);
    }
    expect_folder_kernels_agree(lower, upper, identity.data(), identity.data(), true);
    expect_multiply_float_agrees(lower, upper, identity.data(), identity.data());
    if (round == 0) expect_folder_kernels_agree(lower, upper, table_a.data(), table_b.data(), false);
    if (round == 1) expect_folder_kernels_agree(lower, upper, odd.data(), table_a.data(), false);
    if (round == 2) expect_folder_kernels_agree(lower, upper, table_b.data(), odd.data(), false);
    if (round == 3) expect_multiply_float_agrees(lower, upper, table_a.data(), odd.data());
  }
}

TEST(BlendReference, FolderKernelsAgreeOnEveryAlphaPair) {
  at_each_level(folder_alpha_pairs);
}

void folder_channel_pairs() {
  // Every (d, s) pair under alpha pairs at the ends of the range and in between.
  const uint8_t alphas[] = {0, 1, 128, 254, 255};
  std::array<uint8_t, 256> identity{};
  for (size_t i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
  bytes lower(65536 * 4), upper(65536 * 4);
  for (uint8_t a : alphas)
    for (uint8_t b : alphas) {
      for (size_t i = 0; i < 65536; ++i) {
        const auto d = static_cast<uint8_t>(i >> 8), s = static_cast<uint8_t>(i);
        lower[i * 4] = lower[i * 4 + 1] = lower[i * 4 + 2] = d;
        upper[i * 4] = s, upper[i * 4 + 1] = static_cast<uint8_t>(255 - s), upper[i * 4 + 2] = d;
        lower[i * 4 + 3] = a, upper[i * 4 + 3] = b;
      }
      expect_folder_kernels_agree(lower, upper, identity.data(), identity.data(), true);
      if ((a == 1 && b == 1) || (a == 128 && b == 254) || (a == 254 && b == 128) || (a == 255 && b == 1) ||
          (a == 0 && b == 255))
        expect_multiply_float_agrees(lower, upper, identity.data(), identity.data());
    }
}

TEST(BlendReference, FolderKernelsAgreeOnEveryChannelPair) {
  at_each_level(folder_channel_pairs, 1);
}

void folder_uniform_groups() {
  // Runs of 16 pixels (whole groups at every width) that share their alphas, for every (a, b)
  // pair, with random colours: normal's form for groups of one alpha pair.
  std::mt19937 rng(31);
  std::array<uint8_t, 256> identity{};
  for (size_t i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
  bytes lower = random_bytes(65536 * 16 * 4, rng), upper = random_bytes(65536 * 16 * 4, rng);
  for (size_t i = 0; i < 65536 * 16; ++i) {
    lower[i * 4 + 3] = static_cast<uint8_t>(i >> 12);
    upper[i * 4 + 3] = static_cast<uint8_t>(i >> 4);
  }
  expect_folder_kernels_agree(lower, upper, identity.data(), identity.data(), true, true);
}

TEST(BlendReference, FolderKernelsAgreeOnGroupsOfOneAlphaPair) {
  at_each_level(folder_uniform_groups, 1);
}

void folder_uniform_differences() {
  // Normal's form for groups of one alpha pair rests on one multiplier per pair and direction for
  // every difference t = |s - d|: every pair with every t, upper above and below, in runs of 176
  // pixels (whole groups at every width).
  constexpr size_t run = 176;
  std::array<uint8_t, 256> identity{};
  for (size_t i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
  bytes lower, upper;
  for (uint32_t a = 0; a < 256; ++a) {
    blendtest::every_difference_runs(a, run, lower, upper);
    expect_folder_kernels_agree(lower, upper, identity.data(), identity.data(), true, true);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(BlendReference, FolderNormalAgreesOnEveryDifferenceUnderEveryAlphaPair) {
  at_each_level(folder_uniform_differences, blend_simd::best_kernel_level());
}

}  // namespace
