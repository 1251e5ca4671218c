#include "document/layer_kernels.h"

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

}  // namespace
