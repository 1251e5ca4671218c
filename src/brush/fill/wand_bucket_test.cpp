#include <gtest/gtest.h>

#include <optional>

#include "brush/fill/fill_test_support.h"
#include "brush/fill/seed_fill_hooks.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"

namespace {

using filltest::scoped_setting;
using Tiles = std::vector<std::pair<int, int>>;
using Pixel = std::array<int, 4>;

constexpr int paint_wand = 7;
constexpr int paint_bucket = 8;
// The low byte is red: 0x0a = 10, 0x14 = 20, 0x1e = 30, the first three numbers the pixel checks
// expect.
constexpr uint32_t rgb_10_20_30 = 0x1e140a;

// A 128 x 64 picture: columns 0..39 opaque blue, the rest transparent with a tile block, so that a
// click at x >= 40 finds the region [40, 128) x [0, 64).
struct wand_bucket : filltest::fixture {
  int seed_fills = 0;
  int quick_wands = 0;
  // Replaces the region the stand-in seed fill finds: every pixel, inside the given box.
  bool whole_picture_in_box = false;
  int box[4] = {0, 0, 0, 0};  // x0, x1, y0, y1
  std::optional<hook_scope<decltype(paint::seed_fill_mask)>> seed_hook;
  hook_scope<decltype(paint::magic_wand_select)> quick_hook{paint::magic_wand_select,
                                                            [this](paint::Pic*, int, int) { ++quick_wands; }};
  scoped_setting<int> tolerance{g_bucket_tolerance, 0};
  scoped_setting<int> wand_tolerance{g_wand_tolerance, 0};
  scoped_setting<int> opacity{g_bucket_opacity, 256};
  // Antialiasing on keeps wand clicks off the quick path unless a test turns it off.
  scoped_setting<bool> wand_aa{g_wand_aa, true};

  paint::c_bitmap<unsigned char>* seed_fill(c_set_cursor* cursor, paint::Pic* p, int x, int y,
                                            paint::c_bitmap<unsigned char>* a, paint::c_bitmap<unsigned char>* b,
                                            paint::seed_fill_param& param) {
    ++seed_fills;
    EXPECT_NE(cursor, nullptr);
    EXPECT_NE(a, b);
    // The flood fill works in b and the boxed form in a, so between them the tests cover both
    // bitmaps the tools accept as a mask.
    if (!whole_picture_in_box) return filltest::flood_fill(p, x, y, b, param);
    a->fill_rect(0, 0, p->width, p->height, 255);
    param.result_x0 = box[0];
    param.result_x1 = box[1];
    param.result_y0 = box[2];
    param.result_y1 = box[3];
    return a;
  }

  void SetUp() override {
    seed_hook.emplace(paint::seed_fill_mask, [this](c_set_cursor* cursor, paint::Pic* p, int x, int y,
                                                    paint::c_bitmap<unsigned char>* a,
                                                    paint::c_bitmap<unsigned char>* b, paint::seed_fill_param& param) {
      return seed_fill(cursor, p, x, y, a, b, param);
    });
    make(128, 64);
    paint_layer(0, 0, 40, 64, 0, 0, 255, 255);
    paint_layer(40, 0, 88, 64, 0, 0, 0, 0);
    colors.set_drawing_color(rgb_10_20_30);
  }
  // Ends the stroke before returning, so a check of the work surface needs its own BeginPaint and
  // EndPaint, as in the half opacity test.
  void click(int mode, int x, int y) {
    engine->BeginPaint(pic.get(), nullptr, mode);
    if (mode == paint_wand)
      engine->MagicWand(x, y);
    else
      engine->Bucket(x, y);
    engine->EndPaint();
  }
};

TEST_F(wand_bucket, bucket_at_half_opacity_gives_coverage_mask_times_128) {
  g_bucket_opacity = 128;
  engine->BeginPaint(pic.get(), nullptr, paint_bucket);
  engine->Bucket(60, 30);
  // Full coverage 255 x opacity 128 = 32640, against 255 x 256 = 65280 for opaque. The finished
  // layer holds it as 127.
  EXPECT_EQ(work_pixel(60, 30).a, 32640);
  EXPECT_EQ(work_pixel(127, 63).a, 32640);
  EXPECT_EQ(work_pixel(40, 0).a, 32640);
  EXPECT_EQ(work_pixel(39, 0).a, 65280);  // the blue part is another region
  EXPECT_EQ(work_pixel(39, 0).b, 65280);
  engine->EndPaint();
  EXPECT_EQ(seed_fills, 1);
  EXPECT_EQ(pixel(60, 30), (Pixel{10, 20, 30, 127}));
  EXPECT_EQ(pixel(39, 0), (Pixel{0, 0, 255, 255}));
  // Columns 40 to 127 reach into both 64-wide tiles, so both are saved.
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{0, 0}, {1, 0}}));
}

TEST_F(wand_bucket, bucket_paints_only_inside_the_box_the_seed_fill_reports) {
  whole_picture_in_box = true;
  // Columns 64 to 127. The mask is 255 everywhere and the click at 60 lies outside the box, so an
  // unpainted column 63 can only come from the box.
  const int reported[4] = {64, 128, 0, 64};
  std::copy(reported, reported + 4, box);
  click(paint_bucket, 60, 30);
  EXPECT_EQ(pixel(63, 30), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(pixel(64, 30), (Pixel{10, 20, 30, 255}));
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{1, 0}}));
}

TEST_F(wand_bucket, bucket_with_alt_erases_the_region_over_the_whole_picture) {
  // Makes the right part opaque first; it starts at alpha 0, where the erase checks would pass
  // with nothing erased.
  paint_layer(40, 0, 88, 64, 0, 255, 0, 255);
  whole_picture_in_box = true;
  const int reported[4] = {64, 128, 0, 64};
  std::copy(reported, reported + 4, box);
  scoped_setting<bool> alt(g_key_state.alt, true);
  click(paint_bucket, 60, 30);
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(63, 30)[3], 0);
  EXPECT_EQ(pixel(127, 63)[3], 0);
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{0, 0}, {1, 0}}));
}

TEST_F(wand_bucket, clicks_outside_the_picture_do_nothing) {
  // One step past each edge: x = 128 and y = 64 are the width and height, the first values
  // outside.
  for (auto [x, y] : {std::pair{-1, 5}, std::pair{128, 5}, std::pair{5, 64}, std::pair{5, -1}}) {
    click(paint_bucket, x, y);
    click(paint_wand, x, y);
  }
  EXPECT_EQ(seed_fills, 0);
  EXPECT_EQ(quick_wands, 0);
  EXPECT_EQ(pixel(60, 30), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(pic->has_selection, 0);
}

TEST_F(wand_bucket, wand_adds_the_region_to_the_selection_and_alt_takes_it_away) {
  click(paint_wand, 60, 30);
  EXPECT_EQ(seed_fills, 1);
  EXPECT_EQ(quick_wands, 0);
  EXPECT_EQ(pic->has_selection, 1);
  EXPECT_EQ(selection_at(40, 0), 255);
  EXPECT_EQ(selection_at(127, 63), 255);
  EXPECT_EQ(selection_at(39, 0), 0);

  // A level of 100 everywhere tells adding from replacing: the part not clicked must still read
  // 100 afterwards.
  select(0, 0, 128, 64, 100);
  click(paint_wand, 10, 10);  // added to what is there, at most 255
  EXPECT_EQ(selection_at(39, 63), 255);
  EXPECT_EQ(selection_at(40, 63), 100);

  scoped_setting<bool> alt(g_key_state.alt, true);
  click(paint_wand, 60, 30);
  EXPECT_EQ(selection_at(40, 0), 0);
  EXPECT_EQ(selection_at(127, 63), 0);
  EXPECT_EQ(selection_at(39, 0), 255);
  // Each click is an undoable selection step and leaves the layer alone.
  EXPECT_NE(dynamic_cast<paint::UndoSelectData*>(pic->undo_stack.back()), nullptr);
  EXPECT_EQ(pixel(60, 30), (Pixel{0, 0, 0, 0}));
  // Takes back the Alt click alone: 100 is the level just before it.
  pic->Undo();
  EXPECT_EQ(selection_at(40, 0), 100);
}

TEST_F(wand_bucket, wand_without_extra_passes_takes_the_quick_path) {
  scoped_setting<bool> aa(g_wand_aa, false);
  scoped_setting<int> expand(g_wand_expand, 0);
  scoped_setting<bool> gaps(g_close_gaps, false);
  scoped_setting<bool> use_selection(g_wand_use_selection, false);
  scoped_setting<int> target(g_wand_target, 0);
  click(paint_wand, 60, 30);
  EXPECT_EQ(quick_wands, 1);
  EXPECT_EQ(seed_fills, 0);
  {
    // The inner scope restores 0 at its end, so the next block tests the target setting alone.
    scoped_setting<int> expanded(g_wand_expand, 2);
    click(paint_wand, 60, 30);
  }
  {
    scoped_setting<int> targeted(g_wand_target, 1);
    click(paint_wand, 60, 30);
  }
  EXPECT_EQ(quick_wands, 1);
  EXPECT_EQ(seed_fills, 2);
}

TEST_F(wand_bucket, without_the_canvas_tools_nothing_is_found) {
  // Dropping the hook early brings back the default. Antialiasing is on, so the wand also goes to
  // the seed fill, and both clicks meet a null mask.
  seed_hook.reset();
  click(paint_bucket, 60, 30);
  click(paint_wand, 60, 30);
  EXPECT_EQ(pixel(60, 30), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(pic->has_selection, 0);
}

}  // namespace
