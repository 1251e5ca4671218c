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
#include "brush/types/brush_type.h"
#include "document/compose/dib_cache.h"
#include "document/paint/prepare_rect.h"
#include "document/paint/write_back.h"
#include "foundation/dib.h"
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

// Every brush type's strokes, with the display recomposed only in the box the dabs wrote since the
// last write-back (each dab notes its square, each prepared rectangle its own) and once with every
// written tile recomposed whole: the composite and its three reduced copies after every stroke,
// and the layers at the end, must agree byte for byte. Random sizes, tips, pressure, opacity,
// spacing, blur, rotation and jitter, over the picture's edges, above a layer of noise, with the
// picture brought up to date in the middle of strokes and strokes taken back.
struct written_box : enginetest::fixture {
  std::vector<unsigned char> strokes(bool whole, unsigned seed) {
    paint::g_recompose_whole_tiles = whole;
    paint::g_brush_random.seed(7);
    paint::g_stroke_tags.serial = 1;
    make(300, 200);
    pic->CreateCompositeImages();
    paint::Layer* below = pic->layers->new_layer(0);
    std::mt19937 rng(seed);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        const auto v = static_cast<uint32_t>(rng());
        pictest::put_pixel(*below->image->image, x, y, v & 255, (v >> 8) & 255, (v >> 16) & 255, v % 3 ? v >> 24 : 0);
      }
    pic->SetCurrentLayer(layer);
    pic->RebuildTree();
    pic->RecomposeAll(3);
    std::vector<int> types;
    for (paint::c_brush_type* t : engine->registry) types.push_back(t->type_id);
    std::vector<unsigned char> out;
    auto coord = [&](int n) { return (static_cast<int>(rng() % (n * 64 + 4000)) - 2000) / 64.0; };
    for (int stroke = 0; stroke < static_cast<int>(types.size()) + 8; ++stroke) {
      brush->slots[paint::bp_type].set(types[static_cast<size_t>(stroke) % types.size()]);
      brush->set_size(1 + static_cast<int>(rng() % (rng() % 4 ? 24 : 70)), false);
      brush->set_aa(rng() % 4 != 0, false);
      brush->prs_bits = static_cast<int>(rng() % 4);
      brush->slots[paint::bp_opacity].set(50 + static_cast<int>(rng() % 207));
      brush->slots[paint::bp_spacing].set(8 + static_cast<int>(rng() % 120));
      brush->slots[paint::bp_blur].set(rng() % 3 == 0 ? static_cast<int>(rng() % 100) : 0);
      brush->slots[paint::bp_rot_mode].set(static_cast<int>(rng() % 3));
      brush->slots[paint::bp_jitter].set(rng() % 3 == 0 ? static_cast<int>(rng() % 100) : 0);
      colors.set_drawing_color(rng() & 0xffffff);
      engine->BeginPaint(pic.get(), nullptr, 2);
      double t = 0;
      engine->StrokeBegin(coord(300), coord(200), 512 + rng() % 3585, t);
      const int points = 2 + static_cast<int>(rng() % 8);
      for (int i = 0; i < points; ++i) {
        engine->StrokeMove(coord(300), coord(200), 512 + rng() % 3585, t += 8);
        if (rng() % 5 == 0) pic->Update();
      }
      engine->StrokeEnd(coord(300), coord(200), 512 + rng() % 3585, t + 8);
      engine->EndPaint();
      if (rng() % 6 == 0) pic->Undo();
      for (const c_dib24* d : {pic->composite.get(), &pic->caches[0]->dib, &pic->caches[1]->dib,
                                      &pic->caches[2]->dib})
        out.insert(out.end(), d->bits, d->bits + d->image_bytes());
    }
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c) {
        paint::c_tile_r view(layer->GetImageTile(c, r));
        out.push_back(view.data() ? 1 : 0);
        if (view.data()) out.insert(out.end(), view.data(), view.data() + 64 * 64 * 4);
      }
    paint::g_recompose_whole_tiles = false;
    return out;
  }
};

TEST_F(written_box, RecomposingTheWrittenBoxShowsWhatWholeTilesShow) {
  for (unsigned seed = 1; seed <= 1; ++seed) {
    const std::vector<unsigned char> whole = strokes(true, seed);
    const std::vector<unsigned char> boxed = strokes(false, seed);
    ASSERT_EQ(whole.size(), boxed.size());
    size_t first = 0;
    while (first < whole.size() && whole[first] == boxed[first]) ++first;
    EXPECT_EQ(first, whole.size()) << "seed " << seed << ": byte " << first << " differs";
  }
}

}  // namespace
