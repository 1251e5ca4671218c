/*
 * Pins the byte order with two hand-written pixels, then holds each SSE2 form to its plain form on
 * random data.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "files/psd_pixels.h"

TEST(PsdPixels, InterleaveBytesIntoPixels) {
  const unsigned char b[] = {1, 2}, g[] = {3, 4}, r[] = {5, 6}, a[] = {7, 8};
  unsigned char out[8];
  // Two pixels are too few for an SSE2 step, so this reaches only the plain tail.
  paint::interleave_bgra(out, b, g, r, a, 2);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 8), (std::vector<unsigned char>{1, 3, 5, 7, 2, 4, 6, 8}));
  unsigned char red[2];
  paint::extract_channel(red, out, 2, 2);
  EXPECT_EQ(red[0], 5);
  EXPECT_EQ(red[1], 6);
}

TEST(PsdPixels, SimdAndPlainFormsAgreeOnRandomRows) {
  std::mt19937 rng(3);
  // The lengths straddle the sixteen-pixel step: 15 is all tail, 16 is one step without a tail, 17
  // is one step and one pixel.
  for (size_t n : {0, 1, 15, 16, 17, 63, 64, 100}) {
    std::vector<unsigned char> planes(4 * n), pixels(4 * n);
    for (auto& v : planes) v = static_cast<unsigned char>(rng());
    for (auto& v : pixels) v = static_cast<unsigned char>(rng());
    const unsigned char* p = planes.data();
    // The extra 0xEE byte after each output exposes a write past the end by either form, unless
    // both write the same value there.
    std::vector<unsigned char> fast(4 * n + 1, 0xEE), plain(4 * n + 1, 0xEE);
    paint::interleave_bgra(fast.data(), p, p + n, p + 2 * n, p + 3 * n, n);
    paint::interleave_bgra_plain(plain.data(), p, p + n, p + 2 * n, p + 3 * n, n);
    EXPECT_EQ(fast, plain) << n;
    for (int which = 0; which < 4; ++which) {
      std::vector<unsigned char> one(n + 1, 0xEE), other(n + 1, 0xEE);
      paint::extract_channel(one.data(), pixels.data(), n, which);
      paint::extract_channel_plain(other.data(), pixels.data(), n, which);
      EXPECT_EQ(one, other) << n << " " << which;
    }
  }
}
