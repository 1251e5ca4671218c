#include "document/compose/layer_kernels.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using px = std::array<uint8_t, 4>;  // blue, green, red, alpha

struct pair_case {
  const char* what;
  px lower, upper, expected;
};

TEST(LayerKernels, BlendNormal256) {
  const pair_case cases[] = {
      {"transparent upper keeps lower", {10, 20, 30, 40}, {200, 100, 50, 0}, {10, 20, 30, 40}},
      {"both transparent", {10, 20, 30, 0}, {1, 2, 3, 0}, {10, 20, 30, 0}},
      {"opaque over opaque replaces", {0, 255, 7, 255}, {255, 0, 128, 255}, {255, 0, 128, 255}},
      {"half over opaque", {0, 255, 200, 255}, {255, 0, 100, 128}, {128, 127, 149, 255}},
      {"over transparent copies colour", {9, 9, 9, 0}, {30, 60, 90, 128}, {30, 60, 90, 128}},
      {"partial over partial", {40, 40, 40, 50}, {200, 200, 200, 100}, {162, 162, 162, 130}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    px out{};
    blend_normal_256(out.data(), c.lower.data(), c.upper.data(), 1);
    EXPECT_EQ(out, c.expected);
    px in_place = c.lower;  // output may be the lower buffer
    blend_normal_256(in_place.data(), in_place.data(), c.upper.data(), 1);
    EXPECT_EQ(in_place, c.expected);
  }
}

std::array<uint8_t, 256> opacity_table(int opacity) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i * opacity / 255);
  return t;
}

const std::array<uint8_t, 256> full = opacity_table(255);
const std::array<uint8_t, 256> half = opacity_table(128);

using table_kernel = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t, const uint8_t*,
                              const uint8_t*);

struct layer_case {
  const char* what;
  table_kernel fn;
  const std::array<uint8_t, 256>& lower_table;
  const std::array<uint8_t, 256>& upper_table;
  px lower, upper, expected;
};

// Expected values worked out by hand from each kernel's integer formula.
const layer_case layer_cases[] = {
    {"normal both transparent", blend_layer_normal, full, full,
     {10, 20, 30, 0}, {1, 2, 3, 0}, {10, 20, 30, 0}},
    {"normal a=0 b=255 copies upper", blend_layer_normal, full, full,
     {10, 20, 30, 0}, {40, 50, 60, 255}, {40, 50, 60, 255}},
    {"normal half over opaque", blend_layer_normal, full, full,
     {0, 100, 255, 255}, {255, 200, 0, 128}, {128, 150, 127, 255}},
    {"normal upper table halves", blend_layer_normal, full, half,
     {1, 1, 1, 0}, {40, 50, 60, 255}, {40, 50, 60, 128}},
    {"normal b=0 takes the lower table", blend_layer_normal, half, full,
     {7, 8, 9, 255}, {40, 50, 60, 0}, {7, 8, 9, 128}},
    {"normal partial", blend_layer_normal, full, full,
     {40, 40, 40, 100}, {200, 200, 200, 50}, {101, 101, 101, 130}},
    {"multiply opaque", blend_layer_multiply, full, full,
     {100, 100, 100, 255}, {200, 200, 200, 255}, {78, 78, 78, 255}},
    {"multiply half over half", blend_layer_multiply, full, full,
     {100, 100, 100, 128}, {200, 200, 200, 128}, {125, 125, 125, 191}},
    {"multiply over transparent copies", blend_layer_multiply, full, full,
     {33, 33, 33, 0}, {200, 200, 200, 255}, {200, 200, 200, 255}},
    {"screen opaque", blend_layer_screen, full, full,
     {100, 100, 100, 255}, {100, 100, 100, 255}, {161, 161, 161, 255}},
    {"screen half over half", blend_layer_screen, full, full,
     {100, 100, 100, 128}, {200, 200, 200, 128}, {174, 174, 174, 191}},
    {"add black keeps opaque white", blend_layer_add, full, full,
     {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}},
    {"add saturates", blend_layer_add, full, full,
     {100, 100, 100, 255}, {200, 200, 200, 255}, {255, 255, 255, 255}},
    {"add half over half", blend_layer_add, full, full,
     {50, 50, 50, 128}, {100, 100, 100, 128}, {100, 100, 100, 192}},
    {"add over transparent", blend_layer_add, full, full,
     {9, 9, 9, 0}, {77, 77, 77, 128}, {77, 77, 77, 128}},
};

TEST(LayerKernels, TableOfCases) {
  for (const auto& c : layer_cases) {
    SCOPED_TRACE(c.what);
    px out{};
    c.fn(out.data(), c.lower.data(), c.upper.data(), 1, c.lower_table.data(),
         c.upper_table.data());
    EXPECT_EQ(out, c.expected);
  }
}

TEST(LayerKernels, MergeKernelsReadBothLayersTables) {
  paint::layer_blend lower, upper;
  lower.opacity_table = half.data();
  upper.opacity_table = full.data();
  const px opaque_black{0, 0, 0, 255}, clear{255, 255, 255, 0}, white{255, 255, 255, 255};
  for (auto fn : {merge_normal, merge_screen, merge_add, merge_multiply_float}) {
    px out{};
    fn(out.data(), opaque_black.data(), clear.data(), 1, lower, upper);
    EXPECT_EQ(out, (px{0, 0, 0, 128})) << "transparent upper keeps lower at its opacity";
  }
  px out{};
  merge_normal(out.data(), opaque_black.data(), white.data(), 1, lower, upper);
  EXPECT_EQ(out, white);
  upper.opacity_table = half.data();
  lower.opacity_table = full.data();
  merge_add(out.data(), px{50, 50, 50, 128}.data(), px{100, 100, 100, 255}.data(), 1, lower, upper);
  EXPECT_EQ(out, (px{100, 100, 100, 192}));
}

TEST(LayerKernels, MergeMultiplyFloat) {
  paint::layer_blend identity;
  struct float_case {
    px lower, upper, expected;
  };
  const float_case cases[] = {
      {{100, 100, 100, 255}, {200, 200, 200, 255}, {78, 78, 78, 255}},
      {{100, 100, 100, 128}, {200, 200, 200, 128}, {126, 126, 126, 191}},
      {{10, 20, 30, 77}, {1, 2, 3, 0}, {10, 20, 30, 77}},
      {{10, 20, 30, 0}, {1, 2, 3, 255}, {1, 2, 3, 255}},
  };
  for (const auto& c : cases) {
    px out{};
    merge_multiply_float(out.data(), c.lower.data(), c.upper.data(), 1, identity, identity);
    EXPECT_EQ(out, c.expected);
  }
  // An opaque white upper layer multiplies to the lower colour exactly.
  for (int d = 0; d < 256; ++d) {
    const uint8_t v = static_cast<uint8_t>(d);
    px out{};
    merge_multiply_float(out.data(), px{v, v, v, 255}.data(), px{255, 255, 255, 255}.data(), 1,
                         identity, identity);
    ASSERT_EQ(out, (px{v, v, v, 255}));
  }
}

}  // namespace
