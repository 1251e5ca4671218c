#include "document/filter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/color_helpers.h"

using namespace paint;

namespace {

using bytes = std::vector<unsigned char>;

bytes random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

// A selection block of 64 rows, 80 bytes apart as in the picture's wider mask.
constexpr size_t mask_stride = 80;

bytes uniform_mask(unsigned char m) { return bytes(mask_stride * 64, m); }

void random_tables(c_filter_tables& t, unsigned seed) {
  std::mt19937 rng(seed);
  for (unsigned char* table : {t.master, t.red, t.green, t.blue, t.alpha, t.saturation, t.value})
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(rng());
  for (int i = 0; i < 360; ++i) t.hue[i] = static_cast<int32_t>(rng() % 360);
}

}  // namespace

TEST(FilterPixels, IdentityTablesChangeNothing) {
  const c_filter_tables identity;
  const bytes src = random_bytes(16384, 1);
  for (int m : {-1, 0, 1, 128, 255}) {
    SCOPED_TRACE(m);
    const bytes mask = uniform_mask(static_cast<unsigned char>(m < 0 ? 0 : m));
    bytes dst(16384, 0);
    filter_table_pixels(identity, src.data(), dst.data(), m < 0 ? nullptr : mask.data(), mask_stride);
    EXPECT_EQ(dst, src);
  }
}

TEST(FilterPixels, TableFilterMapsChannelsThenMasterAndBlendsBySelection) {
  c_filter_tables t;
  random_tables(t, 5);
  const bytes src = random_bytes(16384, 2);
  const bytes mask = random_bytes(mask_stride * 64, 3);
  bytes plain(16384), masked(16384);
  filter_table_pixels(t, src.data(), plain.data(), nullptr, 0);
  filter_table_pixels(t, src.data(), masked.data(), mask.data(), mask_stride);
  for (size_t i = 0; i < 4096; ++i) {
    const unsigned char* s = &src[i * 4];
    const int f[4] = {t.master[t.blue[s[0]]], t.master[t.green[s[1]]], t.master[t.red[s[2]]], t.alpha[s[3]]};
    const int m = mask[(i / 64) * mask_stride + i % 64];
    const int e = (255 - m) * 257;
    for (int c = 0; c < 4; ++c) {
      ASSERT_EQ(plain[i * 4 + c], f[c]) << i;
      ASSERT_EQ(masked[i * 4 + c], f[c] + (((s[c] - f[c]) * e + 256) >> 16)) << i;
    }
  }
}

TEST(FilterPixels, SelectionEndsTakeTheResultOrKeepTheSource) {
  c_filter_tables t;
  random_tables(t, 9);
  const bytes src = random_bytes(16384, 4);
  bytes full(16384), none(16384), half(16384), plain(16384);
  filter_table_pixels(t, src.data(), plain.data(), nullptr, 0);
  filter_table_pixels(t, src.data(), full.data(), uniform_mask(255).data(), mask_stride);
  filter_table_pixels(t, src.data(), none.data(), uniform_mask(0).data(), mask_stride);
  filter_table_pixels(t, src.data(), half.data(), uniform_mask(128).data(), mask_stride);
  EXPECT_EQ(full, plain);
  EXPECT_EQ(none, src);
  for (size_t i = 0; i < 16384; ++i) {
    const int x = src[i], f = plain[i];
    ASSERT_EQ(half[i], f + (((x - f) * 32639 + 256) >> 16));
  }
}

TEST(FilterPixels, HsvFilterMapsThroughTheTablesAndNeverTouchesAlpha) {
  c_filter_tables t;
  random_tables(t, 11);
  const bytes src = random_bytes(16384, 6);
  const bytes mask = random_bytes(mask_stride * 64, 7);
  const bytes before = random_bytes(16384, 8);  // what the target held
  bytes plain = before, masked = before;
  filter_hsv_pixels(t, src.data(), plain.data(), nullptr, 0);
  filter_hsv_pixels(t, src.data(), masked.data(), mask.data(), mask_stride);
  for (size_t i = 0; i < 4096; ++i) {
    const unsigned char* s = &src[i * 4];
    const Hsv hsv = rgb_to_hsv(static_cast<uint32_t>(s[2] | s[1] << 8 | s[0] << 16));
    unsigned char rgb[3];
    hsv_to_rgb(rgb, t.hue[hsv.h], t.saturation[hsv.s], t.value[hsv.v]);
    const int f[3] = {rgb[2], rgb[1], rgb[0]};
    const int m = mask[(i / 64) * mask_stride + i % 64];
    const int e = (255 - m) * 257;
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(plain[i * 4 + c], f[c]) << i;
      const int expected = m ? f[c] + (((s[c] - f[c]) * e + 256) >> 16) : before[i * 4 + c];
      ASSERT_EQ(masked[i * 4 + c], expected) << i;
    }
    ASSERT_EQ(plain[i * 4 + 3], before[i * 4 + 3]);
    ASSERT_EQ(masked[i * 4 + 3], before[i * 4 + 3]);
  }
}
