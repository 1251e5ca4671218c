// The composite kernels are written for the vectoriser (one flat byte loop over a coverage spread
// per byte, a 16-bit form for add); these tests hold them to the plain per-pixel integer
// statements of each mode, on random input and on every (d, s) pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "document/composite_kernels.h"
#include "document/layer_kernels.h"

namespace {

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
uint32_t ref_add(uint32_t d, uint32_t s, uint32_t m) {
  return std::min<uint32_t>(255, d + ((s * m * 257 + 255) >> 16));
}
uint32_t ref_normal(uint32_t d, uint32_t s, uint32_t m) {
  const int diff = static_cast<int>(s) - static_cast<int>(d);
  return static_cast<uint32_t>(static_cast<int>(d) + ((diff * 257 * static_cast<int>(m) + 256) >> 16));
}

bytes random_bytes(size_t n, std::mt19937& rng) {
  bytes b(n);
  // Half of the values from the ends of the range, where rounding and saturation go wrong first.
  const uint8_t edges[] = {0, 1, 2, 127, 128, 254, 255};
  for (auto& v : b)
    v = rng() & 1 ? edges[rng() % sizeof edges] : static_cast<uint8_t>(rng());
  return b;
}

TEST(BlendReference, CompositeKernelsAgreeWithTheirStatements) {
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

TEST(BlendReference, CompositeKernelsAgreeOnEveryTriple) {
  // Every (d, s) pair under a set of coverages that covers the rounding cases.
  bytes src(256 * 256 * 4), base(256 * 256 * 4);
  for (size_t d = 0; d < 256; ++d)
    for (size_t s = 0; s < 256; ++s) {
      const size_t p = (d * 256 + s) * 4;
      base[p] = base[p + 1] = base[p + 2] = static_cast<uint8_t>(d);
      src[p] = src[p + 1] = src[p + 2] = static_cast<uint8_t>(s);
    }
  const std::pair<void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, size_t), channel_fn>
      kernels[] = {{composite_multiply, ref_multiply}, {composite_screen, ref_screen},
                   {composite_overlay, ref_overlay},   {composite_add, ref_add},
                   {composite_normal, ref_normal}};
  for (uint32_t m : {0u, 1u, 2u, 3u, 64u, 127u, 128u, 129u, 200u, 253u, 254u, 255u}) {
    const bytes packed(256 * 256, static_cast<uint8_t>(m));
    for (const auto& [kernel, ref] : kernels) {
      bytes got = base;
      kernel(got.data(), src.data(), packed.data(), 1, 256 * 256);
      for (size_t d = 0; d < 256; ++d)
        for (size_t s = 0; s < 256; ++s)
          ASSERT_EQ(got[(d * 256 + s) * 4], ref(static_cast<uint32_t>(d), static_cast<uint32_t>(s), m))
              << "d " << d << " s " << s << " m " << m;
    }
  }
}

}  // namespace
