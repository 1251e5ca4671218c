// Properties every input must keep, checked over many random pixels: painting never lowers
// alpha, and an uncovered pixel is never touched.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/kernel_choice.h"
#include "brush/kernels/stroke_tags.h"

namespace {

using paint::c_span;
using paint::dab_kernel_id;
using paint::paper_pixel;

struct random_row {
  std::vector<paper_pixel> pixels;
  std::vector<uint16_t> coverage;
  std::vector<uint16_t> source;  // four words a pixel
  std::vector<uint8_t> mask;

  random_row(int n, uint32_t seed, bool with_zero_coverage) : pixels(n), coverage(n), source(4 * n), mask(n) {
    std::mt19937 rng(seed);
    auto word = [&] {
      // Mostly the loaded form (byte x 256), sometimes the extremes, sometimes anything.
      switch (rng() % 4) {
        case 0: return static_cast<uint16_t>((rng() % 256) << 8);
        case 1: return static_cast<uint16_t>(rng() % 2 ? 0 : 65280);
        case 2: return static_cast<uint16_t>(65535);
        default: return static_cast<uint16_t>(rng());
      }
    };
    for (int i = 0; i < n; ++i) {
      pixels[i] = {word(), word(), word(), word(), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                   static_cast<uint8_t>(rng() % 8), 0};
      coverage[i] = with_zero_coverage && rng() % 3 == 0 ? 0 : word();
      for (int c = 0; c < 4; ++c) source[4 * i + c] = word();
      mask[i] = static_cast<uint8_t>(rng());
    }
  }

  c_span span() {
    c_span s;
    s.coverage = coverage.data();
    s.dest = pixels.data();
    s.mask = mask.data();
    s.count = static_cast<int>(pixels.size());
    s.source = source.data();
    s.source_stride = 4;
    s.red = 0x1200;
    s.green = 0x3400;
    s.blue = 0x5600;
    return s;
  }
};

bool same(const paper_pixel& a, const paper_pixel& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(KernelInvariants, PaintingNeverLowersAlpha) {
  const dab_kernel_id painting[] = {
      dab_kernel_id::normal,     dab_kernel_id::multiply,     dab_kernel_id::screen,
      dab_kernel_id::linear_burn, dab_kernel_id::darken,      dab_kernel_id::lighten,
      dab_kernel_id::difference, dab_kernel_id::linear_light, dab_kernel_id::add,
      dab_kernel_id::overlay,    dab_kernel_id::hard_light,   dab_kernel_id::pin_light,
      dab_kernel_id::flat,       dab_kernel_id::alpha_add,    dab_kernel_id::hsv,
  };
  for (dab_kernel_id id : painting) {
    SCOPED_TRACE(static_cast<int>(id));
    random_row row(20000, 7u + static_cast<uint32_t>(id), false);
    const std::vector<paper_pixel> before = row.pixels;
    c_span s = row.span();
    paint::dab_kernel(id)(&s);
    int lowered = 0;
    for (size_t i = 0; i < before.size(); ++i)
      if (row.pixels[i].a < before[i].a) ++lowered;
    EXPECT_EQ(lowered, 0);
  }
}

TEST(KernelInvariants, UncoveredPixelsAreNeverTouched) {
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  paint::g_stroke_tags.serial = 200;
  paint::g_stroke_tags.line_eraser_target = 3;
  static int brush_storage;
  for (int i = 0; i <= static_cast<int>(dab_kernel_id::selection_subtract); ++i) {
    SCOPED_TRACE(i);
    for (bool with_brush : {false, true}) {
      random_row row(4000, 99u + static_cast<uint32_t>(i), true);
      const random_row before = row;
      c_span s = row.span();
      if (with_brush) {
        s.brush = reinterpret_cast<paint::c_brush*>(&brush_storage);
        s.settings.mix = 200;
        s.settings.supplement = 100;
      }
      paint::dab_kernel(static_cast<dab_kernel_id>(i))(&s);
      int touched = 0;
      for (size_t p = 0; p < row.pixels.size(); ++p)
        if (row.coverage[p] == 0 &&
            (!same(row.pixels[p], before.pixels[p]) || row.mask[p] != before.mask[p] ||
             std::memcmp(&row.source[4 * p], &before.source[4 * p], 8) != 0))
          ++touched;
      EXPECT_EQ(touched, 0);
    }
  }
  paint::g_stroke_tags = kept;
}

}  // namespace
