// Strokes of small antialiased dabs, drawn once on the quickest forms this machine has (tips
// resampled in registers, vector kernels) and once on the plain statements of every step: the work
// surfaces must agree byte for byte. Random polylines, pressures on size and opacity, diameters from
// 1 to 40 pixels, a tip of noise so that no symmetry can hide a misplaced element.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/kernels/dab_simd.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/types/brush_random.h"

namespace {

struct small_dabs : enginetest::fixture {
  std::unique_ptr<paint::BrushBitmap> tip;

  void SetUp() override {
    std::mt19937 rng(17);
    tip = std::make_unique<paint::BrushBitmap>(150);
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 150; ++x) tip->at(x, y) = static_cast<uint16_t>(rng() % 256);
  }

  // The work surface after the same random strokes, at a kernel level.
  std::vector<unsigned char> strokes_at(int level, unsigned seed) {
    const int saved = g_dab_kernel_level;
    g_dab_kernel_level = level;
    paint::g_brush_random.seed(7);
    // Both runs stamp the same stroke serials.
    paint::g_stroke_tags.serial = 1;
    make(160, 120);
    engine->SetBrushBitmap(tip.get());
    brush->set_aa(true, false);
    brush->prs_bits = 3;
    brush->slots[paint::bp_opacity].set(200);
    brush->slots[paint::bp_spacing].set(24);
    brush->slots[paint::bp_curve_interp].set(1);
    std::mt19937 rng(seed);
    auto coord = [&](int n) { return (rng() % (n * 64)) / 64.0; };
    for (int stroke = 0; stroke < 8; ++stroke) {
      brush->set_size(1 + static_cast<int>(rng() % 40), false);
      engine->BeginPaint(pic.get(), nullptr, 2);
      double t = 0;
      engine->StrokeBegin(coord(160), coord(120), 512 + rng() % 3585, t);
      const int points = 2 + static_cast<int>(rng() % 10);
      for (int i = 0; i < points; ++i) engine->StrokeMove(coord(160), coord(120), 512 + rng() % 3585, t += 8);
      engine->StrokeEnd(coord(160), coord(120), 512 + rng() % 3585, t + 8);
      if (stroke + 1 < 8) engine->EndPaint();
    }
    pic->LoadRect(0, 0, 160, 120);
    const auto* buf = static_cast<paint::be_bitmap*>(pic->GetPaperBuffer());
    std::vector<unsigned char> out;
    for (int y = 0; y < 120; ++y) {
      const auto* row = reinterpret_cast<const unsigned char*>(buf->row(y));
      out.insert(out.end(), row, row + 160 * sizeof(paint::paper_pixel));
    }
    engine->EndPaint();
    g_dab_kernel_level = saved;
    return out;
  }
};

TEST_F(small_dabs, QuickestFormsPaintThePlainStatementsBytes) {
  const int best = paint::dab_simd::best_dab_kernel_level();
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    const std::vector<unsigned char> plain = strokes_at(0, seed);
    const std::vector<unsigned char> quick = strokes_at(best, seed);
    ASSERT_EQ(plain.size(), quick.size());
    size_t painted = 0;
    for (size_t i = 0; i < plain.size(); i += sizeof(paint::paper_pixel))
      if (plain[i] != 0 || plain[i + 1] != 0) ++painted;
    EXPECT_GT(painted, 500u) << "seed " << seed;
    size_t first = 0;
    while (first < plain.size() && plain[first] == quick[first]) ++first;
    EXPECT_EQ(first, plain.size()) << "seed " << seed << ": pixel " << first / sizeof(paint::paper_pixel)
                                   << " differs";
  }
}

}  // namespace
