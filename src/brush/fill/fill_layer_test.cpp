// The layer fill's tiles written straight into the layer against the same fill painted on the work
// surface, on seeded random layers and selections, and under allocation failures.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brush/fill/fill_test_support.h"
#include "brush/fill/mask_fill.h"
#include "brush/kernels/dab_kernels.h"
#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_view.h"

namespace {

using paint::tile4;
using Tiles = std::vector<std::pair<int, int>>;
// Per tile in row order: its kind followed by its 64 x 64 pixels, or nothing when it has no data.
using Snapshot = std::vector<std::vector<unsigned char>>;

constexpr int layer_fill = 33;

struct scene {
  int width, height;
  uint32_t colour;
  bool selection;
  bool keep_alpha;  // the layer preserves transparency
  bool residue;     // an earlier stroke leaves its words on the work surface
  unsigned seed;
};

struct outcome {
  Snapshot before, filled, undone, redone;
  Tiles opened;
  int direct = 0;  // tiles the fill wrote without the work surface
};

struct fill_layer : filltest::fixture {
  Snapshot snapshot() const {
    Snapshot s;
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) {
        const tile4* t = layer->GetImageTile(c, r);
        paint::c_tile_r view(t);
        std::vector<unsigned char> bytes;
        if (view.data()) {
          bytes.push_back(t->kind);
          bytes.insert(bytes.end(), view.data(), view.data() + tile4::full_size);
        }
        s.push_back(std::move(bytes));
      }
    return s;
  }

  // The layer's tiles each take one of six forms, and the selection's blocks one of five.
  void build(const scene& s) {
    make(s.width, s.height);
    colors.set_drawing_color(s.colour);
    std::mt19937 random(s.seed);
    auto byte = [&] { return static_cast<unsigned char>(random()); };
    paint::Tiles& grid = *layer->image->image;
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) {
        const int form = static_cast<int>(random() % 6);
        if (form == 0) continue;  // no data
        if (form == 5) {          // one colour over a bit mask
          tile4* t = grid.get(c, r);
          t->kind = paint::tile_kind_bits;
          t->color[0] = byte(), t->color[1] = byte(), t->color[2] = byte();
          grid.mgr()->alloc(t);
          for (int i = 0; i < tile4::mask_size; ++i) t->data[i] = byte();
          continue;
        }
        const unsigned char solid[4] = {byte(), byte(), byte(), 255};
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 64; ++x) {
            unsigned char p[4] = {byte(), byte(), byte(), 255};
            if (form == 2) p[3] = random() % 4 ? byte() : 0;  // partly transparent
            if (form >= 3) std::memcpy(p, solid, 4);
            if (form == 4 && x < 20) p[3] = 0;
            pictest::put_pixel(grid, c * 64 + x, r * 64 + y, p[0], p[1], p[2], p[3]);
          }
        if (form == 4) paint::pack_tile(grid.get(c, r));
      }
    layer->preserve_transparency = s.keep_alpha;
    if (s.residue) {
      auto mask = std::make_unique<paint::c_bitmap<unsigned char>>(static_cast<unsigned>(s.width), s.height);
      for (size_t i = 0; i < static_cast<size_t>(s.width) * static_cast<size_t>(s.height); ++i) mask->data[i] = byte();
      engine->BeginPaint(pic.get(), nullptr, layer_fill);
      engine->FillBitmap(*mask, 0, 0, s.width, s.height, 128, paint::kernel_normal);
      engine->EndPaint();
    }
    if (!s.selection) return;
    paint::c_bitmap_shift<unsigned char>& mask = *pic->work->selection;
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) {
        const int form = static_cast<int>(random() % 5);  // 0 empty, 1 random bytes, 2 full
        for (int y = r * 64; y < r * 64 + 64; ++y)        // 3 full but one byte, 4 a band
          for (int x = c * 64; x < c * 64 + 64; ++x)
            mask.row(y)[x] = form == 1 ? byte() : form == 2 || form == 3 ? 255 : form == 4 && y % 64 < 30 ? 255 : 0;
        if (form == 3) mask.row(r * 64 + static_cast<int>(random() % 64))[c * 64 + static_cast<int>(random() % 64)] = 254;
      }
    pic->has_selection = 1;
  }

  outcome run(const scene& s, bool direct) {
    build(s);
    outcome o;
    o.before = snapshot();
    filltest::scoped_setting<bool> mode(paint::g_fill_layer_direct, direct);
    engine->BeginPaint(pic.get(), nullptr, layer_fill);
    engine->FillLayer();
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c)
        if (pic->paint_record->HasImageTile(c, r) && pic->work->states->get(c, r).state != paint::paper_painted)
          ++o.direct;
    engine->EndPaint();
    o.opened = saved_tiles(last_record());
    o.filled = snapshot();
    pic->Undo();
    o.undone = snapshot();
    pic->Redo();
    o.redone = snapshot();
    return o;
  }
};

TEST_F(fill_layer, tiles_written_straight_into_the_layer_match_the_work_surface_fill) {
  const scene scenes[] = {
      {200, 150, 0x1e140a, false, false, false, 1}, {200, 150, 0xffffff, true, false, false, 2},
      {128, 128, 0x000000, false, true, false, 3},  {200, 150, 0x80ff01, true, true, false, 14},
      {130, 70, 0x123456, false, false, true, 5},   {200, 150, 0xfedcba, true, false, true, 6},
      {200, 150, 0x00ff00, false, true, true, 7},   {190, 140, 0x7f7f80, true, true, true, 8},
  };
  for (const scene& s : scenes) {
    SCOPED_TRACE(s.seed);
    const outcome fast = run(s, true);
    const outcome reference = run(s, false);
    EXPECT_GT(fast.direct, 0);
    EXPECT_EQ(reference.direct, 0);
    EXPECT_EQ(fast.opened, reference.opened);
    EXPECT_TRUE(fast.before == reference.before);
    EXPECT_TRUE(fast.filled == reference.filled);
    EXPECT_TRUE(fast.undone == fast.before);
    EXPECT_TRUE(reference.undone == reference.before);
    EXPECT_TRUE(fast.redone == fast.filled);
    EXPECT_TRUE(reference.redone == reference.filled);
  }
}

TEST_F(fill_layer, a_direct_tile_is_the_colour_at_full_alpha_and_keeps_the_prior_alpha_when_asked) {
  make(64, 64);
  colors.set_drawing_color(0x1e140a);  // red 10, green 20, blue 30
  paint_layer(0, 0, 64, 64, 200, 100, 50, 0);
  paint_layer(5, 5, 1, 1, 200, 100, 50, 77);
  layer->preserve_transparency = 1;
  engine->BeginPaint(pic.get(), nullptr, layer_fill);
  engine->FillLayer();
  EXPECT_EQ(pic->work->states->get(0, 0).state, paint::paper_not_loaded);  // not painted there
  engine->EndPaint();
  EXPECT_EQ(pixel(5, 5), (std::array<int, 4>{10, 20, 30, 77}));
  EXPECT_EQ(pixel(6, 5), (std::array<int, 4>{0, 0, 0, 0}));
  layer->preserve_transparency = 0;
  engine->BeginPaint(pic.get(), nullptr, layer_fill);
  engine->FillLayer();
  engine->EndPaint();
  EXPECT_EQ(pixel(6, 5), (std::array<int, 4>{10, 20, 30, 255}));
  // A stroke after it starts from the layer's bytes.
  engine->BeginPaint(pic.get(), nullptr, layer_fill);
  pic->BeginTilePaint(0, 0);
  EXPECT_EQ(work_pixel(6, 5).a, 255 * 256);
  EXPECT_EQ(work_pixel(6, 5).r, 10 * 256);
  engine->EndPaint();
}

// A failing allocation, once or from some point on, either leaves the picture and its history as
// they were or the fill complete, with or without tiles written straight into the layer: a tile
// whose new block cannot be had is painted on the work surface, and a write-back that fails once
// is tried again at the painting's end.
TEST_F(fill_layer, allocation_failures_leave_all_or_nothing) {
  const scene s{200, 150, 0x1e140a, true, false, true, 9};
  const outcome expected = run(s, false);
  for (const auto& [direct, from_then_on] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
    SCOPED_TRACE(testing::Message() << "direct " << direct << " from then on " << from_then_on);
    filltest::scoped_setting<bool> mode(paint::g_fill_layer_direct, direct);
    int failures = 0;
    for (int n = 0;; ++n) {
      build(s);
      const Snapshot before = snapshot();
      const size_t steps = pic->undo_stack.size();
      pools.mgr.trim();  // every block from the heap, where the failures are
      int calls = 0;
      try {
        hook_scope fault(alloc_fault, [&, from_then_on = from_then_on](size_t) {
          return from_then_on ? calls++ >= n : calls++ == n;
        });
        engine->BeginPaint(pic.get(), nullptr, layer_fill);
        engine->FillLayer();
        engine->EndPaint();
      } catch (const paint::qv_bad_alloc&) {
        ++failures;
        EXPECT_EQ(pic->stroke_record, nullptr) << n;
        EXPECT_EQ(pic->undo_stack.size(), steps) << n;
        EXPECT_TRUE(snapshot() == before) << n;
        continue;
      }
      EXPECT_TRUE(snapshot() == expected.filled) << n << " " << from_then_on;
      EXPECT_EQ(saved_tiles(last_record()), expected.opened) << n;
      pic->Undo();
      EXPECT_TRUE(snapshot() == before) << n;
      if (calls <= n) break;  // no allocation failed
    }
    // A single failure always has a second chance; failing from then on, the fill is taken back
    // whichever allocation fails first.
    if (from_then_on)
      EXPECT_GT(failures, 3);
    else
      EXPECT_EQ(failures, 0);
  }
}

}  // namespace
