// Strokes painted with the picture passing over the tiles the operation has already painted, and
// once with every tile of every segment taken through one by one: the layers and the work
// surfaces must agree byte for byte. Random polylines over the picture's edges, smoothing on and
// off, pressure on size, opacity and spacing, colours changing between strokes, the picture
// brought up to date in the middle of strokes (which stores the painted tiles and leaves them
// clean).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/types/brush_random.h"
#include "document/paint/prepare_rect.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"

namespace {

struct stroke_tiles : enginetest::fixture {
  std::vector<unsigned char> strokes(bool tile_by_tile, unsigned seed) {
    paint::g_prepare_rect_tile_by_tile = tile_by_tile;
    paint::g_brush_random.seed(7);
    paint::g_stroke_tags.serial = 1;
    make(300, 200);
    std::mt19937 rng(seed);
    // Points up to about 30 pixels outside the picture.
    auto coord = [&](int n) { return (static_cast<int>(rng() % (n * 64 + 4000)) - 2000) / 64.0; };
    for (int stroke = 0; stroke < 10; ++stroke) {
      brush->set_size(1 + static_cast<int>(rng() % 120), false);
      brush->set_aa(rng() % 4 != 0, false);
      brush->prs_bits = static_cast<int>(rng() % 4);
      brush->slots[paint::bp_opacity].set(50 + static_cast<int>(rng() % 207));
      brush->slots[paint::bp_spacing].set(8 + static_cast<int>(rng() % 120));
      brush->slots[paint::bp_curve_interp].set(rng() % 3 != 0);
      brush->slots[paint::bp_prs_spacing].set(rng() % 3 == 0);
      colors.set_drawing_color(rng() & 0xffffff);
      engine->BeginPaint(pic.get(), nullptr, 2);
      double t = 0;
      engine->StrokeBegin(coord(300), coord(200), 512 + rng() % 3585, t);
      const int points = 2 + static_cast<int>(rng() % 30);
      for (int i = 0; i < points; ++i) {
        engine->StrokeMove(coord(300), coord(200), 512 + rng() % 3585, t += 8);
        if (rng() % 10 == 0) pic->Update();
      }
      engine->StrokeEnd(coord(300), coord(200), 512 + rng() % 3585, t + 8);
      engine->EndPaint();
    }
    // The layer as the strokes left it (a tile never painted reads as empty), then the surface.
    std::vector<unsigned char> out;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c) {
        paint::c_tile_r view(layer->GetImageTile(c, r));
        if (view.data()) out.insert(out.end(), view.data(), view.data() + 64 * 64 * 4);
        else out.insert(out.end(), 64 * 64 * 4, 0);
      }
    engine->BeginPaint(pic.get(), nullptr, 2);
    pic->LoadRect(0, 0, 300, 200);
    const auto* buf = static_cast<paint::be_bitmap*>(pic->GetPaperBuffer());
    for (int y = 0; y < 200; ++y) {
      const auto* row = reinterpret_cast<const unsigned char*>(buf->row(y));
      out.insert(out.end(), row, row + 300 * sizeof(paint::paper_pixel));
    }
    engine->EndPaint();
    paint::g_prepare_rect_tile_by_tile = false;
    return out;
  }
};

TEST_F(stroke_tiles, PassingOverPaintedTilesPaintsTheSameBytes) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const std::vector<unsigned char> one_by_one = strokes(true, seed);
    const std::vector<unsigned char> passed = strokes(false, seed);
    ASSERT_EQ(one_by_one.size(), passed.size());
    size_t painted = 0;  // layer pixels of some alpha
    for (size_t i = 3; i < 20 * 64 * 64 * 4; i += 4) painted += one_by_one[i] != 0;
    EXPECT_GT(painted, 5000u) << "seed " << seed;
    size_t first = 0;
    while (first < one_by_one.size() && one_by_one[first] == passed[first]) ++first;
    EXPECT_EQ(first, one_by_one.size()) << "seed " << seed << ": byte " << first << " differs";
  }
}

}  // namespace
