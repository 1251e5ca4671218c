#include "document/compose/alpha_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::array<uint8_t, 256> opacity_table(int opacity) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i * opacity / 255);
  return t;
}

TEST(AlphaScale, PackedAndStridedForms) {
  const auto table = opacity_table(128);
  const uint8_t pixels[12] = {1, 2, 3, 255, 4, 5, 6, 100, 7, 8, 9, 0};

  uint8_t packed[3] = {};
  scale_alpha(table.data(), packed, pixels + 3, 4, 3);
  EXPECT_EQ(packed[0], 128);
  EXPECT_EQ(packed[1], 50);
  EXPECT_EQ(packed[2], 0);

  const uint8_t alphas[3] = {255, 100, 0};
  uint8_t from_packed[3] = {};
  scale_alpha(table.data(), from_packed, alphas, 1, 3);
  EXPECT_EQ(std::vector<uint8_t>(from_packed, from_packed + 3),
            std::vector<uint8_t>(packed, packed + 3));

  std::vector<uint8_t> strided(12, 0xEE);
  scale_alpha_strided(table.data(), strided.data(), pixels + 3, 4, 3);
  EXPECT_EQ(strided, (std::vector<uint8_t>{128, 0xEE, 0xEE, 0xEE, 50, 0xEE, 0xEE, 0xEE, 0, 0xEE,
                                           0xEE, 0xEE}));

  paint::layer_blend layer;
  layer.opacity_table = table.data();
  uint8_t via_layer[3] = {};
  layer_scale_alpha(layer, via_layer, pixels + 3, 4, 3);
  EXPECT_EQ(std::vector<uint8_t>(via_layer, via_layer + 3),
            std::vector<uint8_t>(packed, packed + 3));
}

TEST(AlphaScale, MaskKeepsPixelAtFullAndClearsAlphaAtZero) {
  struct mask_case {
    uint8_t alpha, mask, expected;
  };
  const mask_case cases[] = {
      {255, 255, 255}, {200, 255, 200}, {1, 255, 1},  {255, 0, 0},
      {77, 0, 0},      {255, 128, 128}, {100, 128, 50}, {3, 128, 2},
  };
  for (const auto& c : cases) {
    const uint8_t px[4] = {10, 20, 30, c.alpha};
    uint8_t out[4] = {};
    mask_pixels(out, px, &c.mask, 1);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 20);
    EXPECT_EQ(out[2], 30);
    EXPECT_EQ(out[3], c.expected) << int(c.alpha) << " under " << int(c.mask);
  }
  for (int a = 0; a < 256; ++a) {
    const uint8_t px[4] = {0, 0, 0, static_cast<uint8_t>(a)};
    const uint8_t full = 255;
    uint8_t out[4];
    mask_pixels(out, px, &full, 1);
    ASSERT_EQ(out[3], a);
  }
}

TEST(AlphaScale, ApplyLayerMaskUsesTheTemporaryOnlyWithBothTiles) {
  std::vector<uint8_t> tile(tile_pixel_count * 4, 255), temporary(tile_pixel_count * 4, 0);
  std::vector<uint8_t> mask(tile_pixel_count, 255);
  mask[5] = 0;

  EXPECT_EQ(apply_layer_mask(tile.data(), nullptr, temporary.data()), tile.data());
  EXPECT_EQ(apply_layer_mask(nullptr, mask.data(), temporary.data()), nullptr);

  const uint8_t* masked = apply_layer_mask(tile.data(), mask.data(), temporary.data());
  ASSERT_EQ(masked, temporary.data());
  EXPECT_EQ(masked[4 * 4 + 3], 255);
  EXPECT_EQ(masked[5 * 4 + 3], 0);
  EXPECT_EQ(masked[5 * 4], 255);
  EXPECT_EQ(masked[(tile_pixel_count - 1) * 4 + 3], 255);
  EXPECT_EQ(tile[5 * 4 + 3], 255) << "the layer's own tile is never changed";
}

}  // namespace

namespace {

TEST(AlphaScale, OpacityTablesOfEveryOpacityOnEveryAlpha) {
  // A run's own alphas through an opacity table are computed in vector lanes; every opacity on
  // every alpha (and a ragged end) must give the table's entries, as must a table of no such form.
  std::vector<uint8_t> pixels(259 * 4);
  for (size_t i = 0; i < 259; ++i) pixels[i * 4 + 3] = static_cast<uint8_t>(i * 7 + 3);
  std::array<uint8_t, 256> odd{};
  for (size_t i = 0; i < 256; ++i) odd[i] = static_cast<uint8_t>(255 - i / 3);
  for (int opacity = 0; opacity <= 256; ++opacity) {
    const auto table = opacity == 256 ? odd : opacity_table(opacity);
    std::vector<uint8_t> out(259);
    scale_alpha(table.data(), out.data(), pixels.data() + 3, 4, 259);
    for (size_t i = 0; i < 259; ++i)
      ASSERT_EQ(out[i], table[pixels[i * 4 + 3]]) << "opacity " << opacity << " pixel " << i;
  }
  EXPECT_EQ(table_opacity(opacity_table(77).data()), 77);
  EXPECT_EQ(table_opacity(odd.data()), -1);
}

}  // namespace

namespace {

// The alphas may be a plain array read every fourth byte, not only a pixel run's alpha bytes:
// nothing before the array or past its last alpha is read (the array here holds exactly up to
// the last alpha, so a read outside it is caught).
TEST(AlphaScale, PlainArrayWithAStepOfFour) {
  const auto table = opacity_table(200);
  for (size_t count : {1u, 16u, 17u, 33u, 4096u}) {
    std::vector<uint8_t> alpha(4 * (count - 1) + 1);
    for (size_t i = 0; i < count; ++i) alpha[4 * i] = static_cast<uint8_t>(i * 5 + 1);
    std::vector<uint8_t> out(count);
    scale_alpha(table.data(), out.data(), alpha.data(), 4, count);
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(out[i], (i * 5 + 1) % 256 * 200 / 255) << count << " at " << i;
  }
}

}  // namespace
