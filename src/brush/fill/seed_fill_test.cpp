// The seed fill: the region it finds on small drawn pictures (one layer, the composite, a wall
// mask, the quick wand into the selection), gap closing, the grown window at the picture's
// corner, a stack that must grow, and a growth that fails.

#include "brush/fill/seed_fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/fill/fill_test_support.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "platform/debug_output.h"

namespace {

using filltest::scoped_setting;
using mask8 = paint::c_bitmap<unsigned char>;
using picture_map = std::vector<std::string>;

// '.' transparent, 'r' opaque red, 'b' opaque blue, '#' opaque black, 'h' black at alpha 16,
// 'H' black at alpha 17.
struct seed_fill : filltest::fixture {
  std::vector<std::string> debug_lines;
  // Declared after debug_lines because members are destroyed in reverse order: the hook object
  // goes before the vector its lambda appends to.
  hook_scope<decltype(debug_output_hook)> quiet{debug_output_hook,
                                                [this](const char* text) { debug_lines.emplace_back(text); }};
  hook_scope<decltype(paint::seed_fill_mask)> real_fill{paint::seed_fill_mask, &paint::run_seed_fill_mask};
  hook_scope<decltype(paint::magic_wand_select)> real_wand{paint::magic_wand_select, &paint::run_magic_wand_select};
  std::unique_ptr<mask8> a, b;

  // Modifier keys are global. Resetting them here stops a test that ends while alt or shift is set
  // from changing the tests after it.
  ~seed_fill() override { g_key_state = c_key_state{}; }

  // Builds a picture of the map's size, one character per pixel. The map needs at least one row,
  // and each row must be as long as the first, because the width comes from row 0.
  void draw(const picture_map& rows) {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    make(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
    finish_drawing();
  }
  void put(int x, int y, char c) {
    switch (c) {
      case 'r': pictest::put_pixel(*layer->image->image, x, y, 255, 0, 0, 255); break;
      case 'b': pictest::put_pixel(*layer->image->image, x, y, 0, 0, 255, 255); break;
      case '#': pictest::put_pixel(*layer->image->image, x, y, 0, 0, 0, 255); break;
      case 'h': pictest::put_pixel(*layer->image->image, x, y, 0, 0, 0, 16); break;
      case 'H': pictest::put_pixel(*layer->image->image, x, y, 0, 0, 0, 17); break;
      default: break;
    }
  }
  // The layer's pixels changed behind the picture's back: reload the surface, recompose.
  void finish_drawing() {
    pic->SetPaperTileStates(paint::paper_not_loaded);
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) {
        pic->GetTileInfo(c, r)->dirty = 1;
        pic->RecomposeTile(c, r, 1);
      }
  }
  // Both masks are picture-sized, as the fill indexes them by picture coordinates. They replace
  // the pair of the previous run, so a pointer returned by that run is no longer valid.
  void fresh_masks() {
    a = std::make_unique<mask8>(static_cast<unsigned>(pic->width), pic->height, mask8::zeroed);
    b = std::make_unique<mask8>(static_cast<unsigned>(pic->width), pic->height, mask8::zeroed);
  }
  // The result is a or b, whichever holds the last pass: a with neither soft edge nor growth, b
  // after one of them, a again after both. The caller's param is changed too, receiving the window
  // and the result bounds.
  mask8* run(int x, int y, paint::seed_fill_param& param) {
    fresh_masks();
    return paint::seed_fill_mask(nullptr, pic.get(), x, y, a.get(), b.get(), param);
  }
  // A region as a map: 'x' inside (nonzero), '.' outside.
  picture_map region_of(const mask8& m) const {
    picture_map rows;
    for (int y = 0; y < pic->height; ++y) {
      std::string row;
      for (int x = 0; x < pic->width; ++x) row += m.at(x, y) ? 'x' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  picture_map selection_map() const {
    picture_map rows;
    for (int y = 0; y < pic->height; ++y) {
      std::string row;
      // A partial value shows as '?', which no expected map contains, so a wand that wrote
      // anything but 0 or 255 fails the comparison.
      for (int x = 0; x < pic->width; ++x) row += selection_at(x, y) == 255 ? 'x' : selection_at(x, y) ? '?' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  void wand_click(int x, int y) {
    engine->BeginPaint(pic.get(), nullptr, 7);
    engine->MagicWand(x, y);
    engine->EndPaint();
  }
};

// Fields not set here keep the defaults of seed_fill_param. The gap size has no effect until gap
// closing is switched on, by the field or by shift.
paint::seed_fill_param plain(int tolerance) {
  paint::seed_fill_param p;
  p.tolerance = tolerance;
  p.contiguous = 1;
  p.gap_size = 2;
  return p;
}

// Red comes in three parts that don't touch: 8 pixels at the top left, a 2 x 2 block at columns 5
// and 6, and the single pixel (2, 4). The other 27 pixels are blue and form one connected region.
const picture_map two_colours = {
    "rrrbbbbb",  //
    "rrrbbrrb",  //
    "rrbbbrrb",  //
    "bbbbbbbb",  //
    "bbrbbbbb",  //
};

struct region_case {
  const char* name;
  picture_map picture;
  int x, y, tolerance;
  bool contiguous, all_layers, use_selection;
  picture_map expected;
};

TEST_F(seed_fill, region_on_small_pictures_by_source) {
  // The flags choose the route through run_seed_fill_mask: none set reads the layer's surface,
  // all_layers reads the composite, and use_selection forces a wall mask. No case selects
  // anything, so that mask holds only the layer's colour walls. In the tolerance 16 case the seed
  // has alpha 0, so 'h' at 16 is in, while 'H' at 17 blocks the way to the transparent columns on
  // the right.
  const region_case cases[] = {
      {"tolerance 0, one layer: the seed's connected colour only",
       two_colours, 0, 0, 0, true, false, false,
       {"xxx.....", "xxx.....", "xx......", "........", "........"}},
      {"tolerance 0, composite", two_colours, 0, 0, 0, true, true, false,
       {"xxx.....", "xxx.....", "xx......", "........", "........"}},
      {"tolerance 0, wall mask of the layer", two_colours, 0, 0, 0, true, false, true,
       {"xxx.....", "xxx.....", "xx......", "........", "........"}},
      {"contiguous off, one layer: unconnected red too", two_colours, 1, 1, 0, false, false, false,
       {"xxx.....", "xxx..xx.", "xx...xx.", "........", "..x....."}},
      {"contiguous off, composite", two_colours, 1, 1, 0, false, true, false,
       {"xxx.....", "xxx..xx.", "xx...xx.", "........", "..x....."}},
      {"blue seed, tolerance 0", two_colours, 7, 4, 0, true, false, false,
       {"...xxxxx", "...xx..x", "..xxx..x", "xxxxxxxx", "xx.xxxxx"}},
      {"tolerance 255 takes every opaque pixel", two_colours, 7, 4, 255, true, false, false,
       {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"}},
      {"transparent area: alpha up to tolerance x 256 is in",
       {"..hH..", "..hH..", "hhhH..", "HHHH.."}, 0, 0, 16, true, false, false,
       {"xxx...", "xxx...", "xxx...", "......"}},
      {"transparent area, tolerance 17 takes alpha 17 too",
       {"..hH..", "..hH..", "hhhH..", "HHHH.."}, 0, 0, 17, true, false, false,
       {"xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx"}},
      {"an opaque seed never takes transparent pixels, however tolerant",
       {"##..", "#h..", "...."}, 0, 0, 255, true, false, false,
       {"xx..", "xx..", "...."}},
  };
  for (const region_case& c : cases) {
    SCOPED_TRACE(c.name);
    draw(c.picture);
    paint::seed_fill_param p = plain(c.tolerance);
    p.contiguous = c.contiguous;
    p.use_all_layers = c.all_layers;
    p.use_selection = c.use_selection;
    mask8* m = run(c.x, c.y, p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(region_of(*m), c.expected);
  }
}

TEST_F(seed_fill, quick_wand_adds_to_the_selection_and_alt_removes) {
  scoped_setting<int> tolerance(g_wand_tolerance, 0);
  scoped_setting<bool> aa(g_wand_aa, false);
  scoped_setting<int> expand(g_wand_expand, 0);
  scoped_setting<bool> close(g_close_gaps, false);
  scoped_setting<bool> use_selection(g_wand_use_selection, false);
  scoped_setting<int> target(g_wand_target, 0);
  scoped_setting<bool> contiguous(g_wand_contiguous, true);
  scoped_setting<bool> use_size(g_wand_use_size, false);
  for (bool all_layers : {false, true}) {
    SCOPED_TRACE(all_layers ? "composite" : "one layer");
    scoped_setting<bool> all(g_wand_use_all_layers, all_layers);
    draw(two_colours);
    select(0, 4, 8, 1, 255);  // the bottom row, selected before
    const auto undo_steps = pic->undo_stack.size();
    wand_click(0, 0);
    EXPECT_EQ(selection_map(), (picture_map{"xxx.....", "xxx.....", "xx......", "........", "xxxxxxxx"}));
    EXPECT_EQ(pic->undo_stack.size(), undo_steps + 1);
    g_key_state.alt = true;
    wand_click(7, 4);  // the blue region, which takes in most of the bottom row
    g_key_state.alt = false;
    // Alt writes 0 over all 27 blue pixels, 7 of them in the bottom row. Pixel (2, 4) is red, so
    // it isn't part of that region and stays selected.
    EXPECT_EQ(selection_map(), (picture_map{"xxx.....", "xxx.....", "xx......", "........", "..x....."}));
    EXPECT_EQ(pic->undo_stack.size(), undo_steps + 2);
  }
}

// The picture is wholly transparent, so only the window stops the fill. The window is half-open:
// size 5 around 8 spans 3 to 12, ten pixels and not eleven. At (2, 1) the low side is cut at 0,
// giving 7 x 6; at (15, 15) the high side is cut at 16, giving 6 x 6.
TEST_F(seed_fill, use_size_keeps_the_region_within_the_square_around_the_seed) {
  struct {
    int x, y;
    int box[4];  // x0, x1, y0, y1 of the region
  } cases[] = {{8, 8, {3, 13, 3, 13}}, {2, 1, {0, 7, 0, 6}}, {15, 15, {10, 16, 10, 16}}};
  draw(picture_map(16, std::string(16, '.')));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    paint::seed_fill_param p = plain(0);
    p.use_size = 1;
    p.size = 5;
    mask8* m = run(c.x, c.y, p);
    ASSERT_NE(m, nullptr);
    int inside = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool in = x >= c.box[0] && x < c.box[1] && y >= c.box[2] && y < c.box[3];
        EXPECT_EQ(m->at(x, y) != 0, in) << x << "," << y;
        inside += m->at(x, y) != 0;
      }
    EXPECT_EQ(inside, (c.box[1] - c.box[0]) * (c.box[3] - c.box[2]));
    EXPECT_EQ(p.result_x0, c.box[0]);
    EXPECT_EQ(p.result_x1, c.box[1]);
    EXPECT_EQ(p.result_y0, c.box[2]);
    EXPECT_EQ(p.result_y1, c.box[3]);
  }
}

// A 24 x 24 picture with a black ring five pixels thick around the 10 x 10 hole [7, 17) and a
// gap three pixels wide through its top at columns 11 to 13.
picture_map ring_with_gap() {
  picture_map rows(24, std::string(24, '.'));
  // The ring covers [2, 22) both ways and leaves a transparent border two pixels wide, through
  // which a leak can run round the whole ring.
  for (int y = 2; y < 22; ++y)
    for (int x = 2; x < 22; ++x) {
      const bool hole = x >= 7 && x < 17 && y >= 7 && y < 17;
      const bool gap = x >= 11 && x <= 13 && y < 7;
      if (!hole && !gap) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    }
  return rows;
}

// The gap is 3 pixels wide and plain sets a gap size of 2, so dilating the walls joins the two
// sides of the gap, and the erosion that follows keeps them joined. Unclosed, the fill runs
// through.
TEST_F(seed_fill, ring_with_a_gap_leaks_unless_gaps_are_closed) {
  draw(ring_with_gap());
  struct {
    const char* name;
    bool close_gaps, shift, leaks;
  } cases[] = {{"plain", false, false, true}, {"close gaps set", true, false, false}, {"shift", false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    paint::seed_fill_param p = plain(0);
    p.close_gaps = c.close_gaps;
    // Shift alone must switch gap closing on. It is released straight after the run, before an
    // ASSERT can leave the test.
    g_key_state.shift = c.shift;
    mask8* m = run(12, 12, p);
    g_key_state.shift = false;
    ASSERT_NE(m, nullptr);
    // The hole is always in; outside the ring's outer box only a leak reaches.
    int hole = 0, outside = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        if (x >= 7 && x < 17 && y >= 7 && y < 17) hole += m->at(x, y) != 0;
        if (x < 2 || x >= 22 || y < 2 || y >= 22) outside += m->at(x, y) != 0;
      }
    EXPECT_EQ(hole, 100);
    // The picture's border outside the ring: 24 x 24 less 20 x 20.
    EXPECT_EQ(outside, c.leaks ? 176 : 0);
    // The outer end of the gap stays out when it is closed.
    EXPECT_EQ(m->at(12, 2) != 0, c.leaks);
    EXPECT_EQ(m->at(12, 3) != 0, c.leaks);
    // close_gaps_fill reports the times of its dilation, its erosion and its fills, one line each;
    // the plain route reports nothing.
    EXPECT_EQ(debug_lines.size(), c.leaks ? 0u : 3u);
    debug_lines.clear();
  }
}

TEST_F(seed_fill, seed_at_the_corner_with_expand_and_antialias_stays_in_the_picture) {
  // A 3 x 3 red corner in blue: the window grown by 17 reaches past the top and left edges.
  picture_map rows(30, std::string(40, 'b'));
  for (int y = 0; y < 3; ++y) rows[static_cast<size_t>(y)].replace(0, 3, "rrr");
  draw(rows);
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close gaps" : "plain");
    paint::seed_fill_param p = plain(0);
    p.expand = 16;
    p.antialias = 1;
    p.close_gaps = close;
    p.use_size = 1;
    p.size = 2;
    // Both passes run, so the result moves from a to b and back to a. With gap closing, b first
    // holds the walls and has to be cleared before the soft edge is written into it; in the plain
    // case it is still empty.
    mask8* m = run(0, 0, p);
    ASSERT_NE(m, nullptr);
    // The reported window is the one before growth: 0 - 2 is cut to 0, and 0 + 2 gives 2. The
    // margin enters only the result bounds.
    EXPECT_EQ(p.window_x0, 0);
    EXPECT_EQ(p.window_x1, 2);
    EXPECT_EQ(p.window_y0, 0);
    EXPECT_EQ(p.window_y1, 2);
    // The region [0, 2) x [0, 2) grown by 16 + 1, cut at the picture's edges.
    EXPECT_EQ(p.result_x0, 0);
    EXPECT_EQ(p.result_x1, 19);
    EXPECT_EQ(p.result_y0, 0);
    EXPECT_EQ(p.result_y1, 19);
    EXPECT_EQ(m->at(0, 0), 255);
    EXPECT_EQ(m->at(17, 0), 255);  // 16 past the region's last column, 1
    EXPECT_EQ(m->at(25, 25), 0);
    EXPECT_EQ(m->at(39, 29), 0);
  }
}

// Row 0 open, row 1 black at every odd column: the first span pushes 10001 runs at once.
picture_map comb(int teeth) {
  // With 10001 teeth the picture is 20002 wide. The even columns of row 1 stay open, 10001 runs of
  // one pixel that meet only through row 0.
  picture_map rows(2, std::string(static_cast<size_t>(teeth) * 2, '.'));
  for (int x = 1; x < teeth * 2; x += 2) rows[1][static_cast<size_t>(x)] = '#';
  return rows;
}

TEST_F(seed_fill, more_than_ten_thousand_pending_runs_grow_the_stack) {
  // walls isn't zeroed on creation, so both of its rows are written in full below.
  mask8 walls(20002, 2), out(20002, 2, mask8::zeroed);
  std::memset(walls.row(0), 0, 20002);
  for (int x = 0; x < 20002; ++x) walls.at(x, 1) = x % 2 ? 255 : 0;
  paint::c_src_bitmap_byte source(&walls, 20002, 2);
  paint::bound_check_bitmap check;
  paint::c_fill_bitmap_obj target{&out};
  paint::c_seed_fill<paint::c_src_bitmap_byte, paint::bound_check_bitmap, paint::c_fill_bitmap_obj> fill(
      &source, &check, &target);
  fill.fill(nullptr, 0, 0, false, 0, true);
  // The stack starts with room for 10000 runs, so the 10001 from one span force a single doubling.
  EXPECT_EQ(fill.stack.capacity, 20000);
  int filled = 0;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 20002; ++x) filled += out.at(x, y) == 255;
  // Row 0 whole and the 10001 even columns of row 1, 30003 pixels: no pending run may be lost in
  // the growth.
  EXPECT_EQ(filled, 20002 + 10001);
  EXPECT_EQ(fill.bx1, 20002);
  EXPECT_EQ(fill.by1, 2);
}

TEST_F(seed_fill, runs_pushed_twice_are_filled_once) {
  // Posts every 4 pixels both ways: each open row lies under 100 spans of a row with posts, so it
  // is pushed up to 100 times before it is taken; only its first taking may push its neighbours.
  mask8 walls(400, 400), out(400, 400, mask8::zeroed);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) walls.at(x, y) = x % 4 == 0 && y % 4 == 0 ? 255 : 0;
  paint::c_src_bitmap_byte source(&walls, 400, 400);
  paint::bound_check_bitmap check;
  paint::c_fill_bitmap_obj target{&out};
  paint::c_seed_fill<paint::c_src_bitmap_byte, paint::bound_check_bitmap, paint::c_fill_bitmap_obj> fill(
      &source, &check, &target);
  fill.fill(nullptr, 1, 1, false, 0, true);
  // Still the starting capacity: the repeated pushes must not leave more than 10000 runs pending.
  EXPECT_EQ(fill.stack.capacity, 10000);
  int filled = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) filled += out.at(x, y) == 255;
  EXPECT_EQ(filled, 400 * 400 - 100 * 100);
}

// The stack's first doubling (20000 entries of 12 bytes) refused.
struct failed_growth : seed_fill {
  // Refuses a request of exactly 240000 bytes and lets others through. If the starting capacity or
  // the entry size changes, the number no longer matches, the growth succeeds and the EXPECT_THROW
  // checks fail.
  hook_scope<decltype(alloc_fault)> no_growth{alloc_fault, [](size_t n) { return n == 240000; }};
};

TEST_F(failed_growth, quick_wand_stops_and_leaves_selection_and_undo_as_they_were) {
  scoped_setting<int> tolerance(g_wand_tolerance, 0);
  scoped_setting<bool> aa(g_wand_aa, false);
  scoped_setting<int> expand(g_wand_expand, 0);
  scoped_setting<bool> close(g_close_gaps, false);
  scoped_setting<bool> use_selection(g_wand_use_selection, false);
  scoped_setting<int> target(g_wand_target, 0);
  scoped_setting<bool> contiguous(g_wand_contiguous, true);
  scoped_setting<bool> use_size(g_wand_use_size, false);
  for (bool all_layers : {false, true}) {
    SCOPED_TRACE(all_layers ? "composite" : "one layer");
    scoped_setting<bool> all(g_wand_use_all_layers, all_layers);
    draw(comb(10001));
    // The value 100 differs from the 255 the wand writes, so the checks below can tell a restored
    // selection from one left over from the fill.
    select(0, 0, 3, 2, 100);
    const auto undo_steps = pic->undo_stack.size();
    engine->BeginPaint(pic.get(), nullptr, 7);
    EXPECT_THROW(engine->MagicWand(0, 0), paint::qv_bad_alloc);
    // AbortPaint takes the place of EndPaint: after the throw the stroke must be dropped, not
    // completed, to leave undo unchanged.
    engine->AbortPaint();
    EXPECT_EQ(pic->undo_stack.size(), undo_steps);
    EXPECT_EQ(pic->has_selection, 1);
    EXPECT_EQ(selection_at(0, 0), 100);
    EXPECT_EQ(selection_at(2, 1), 100);
    EXPECT_EQ(selection_at(3, 0), 0);  // the first span was written, then taken back
    EXPECT_EQ(selection_at(20001, 0), 0);
    EXPECT_EQ(pic->paint_kind, 0);
    EXPECT_EQ(debug_lines, (std::vector<std::string>{"memory alloc error"}));
    debug_lines.clear();
  }
}

TEST_F(failed_growth, bucket_stops_and_leaves_layer_and_undo_as_they_were) {
  scoped_setting<int> tolerance(g_bucket_tolerance, 0);
  scoped_setting<bool> aa(g_bucket_aa, true);
  scoped_setting<bool> all(g_bucket_use_all_layers, false);
  scoped_setting<bool> contiguous(g_bucket_contiguous, true);
  scoped_setting<bool> use_size(g_bucket_use_size, false);
  scoped_setting<int> opacity(g_bucket_opacity, 256);
  colors.set_drawing_color(0x0000ff);
  draw(comb(10001));
  const auto undo_steps = pic->undo_stack.size();
  engine->BeginPaint(pic.get(), nullptr, 8);
  EXPECT_THROW(engine->Bucket(0, 0), paint::qv_bad_alloc);
  engine->AbortPaint();
  EXPECT_EQ(pic->undo_stack.size(), undo_steps);
  EXPECT_EQ(pic->paint_kind, 0);
  // A transparent pixel of the region and a black tooth: neither may carry the drawing colour
  // after the abort.
  EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(1, 1), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(pic->has_selection, 0);
}

TEST_F(seed_fill, bucket_fills_the_seed_region_with_the_drawing_colour) {
  scoped_setting<int> tolerance(g_bucket_tolerance, 0);
  scoped_setting<bool> aa(g_bucket_aa, false);
  scoped_setting<int> expand(g_bucket_expand, 0);
  scoped_setting<bool> all(g_bucket_use_all_layers, false);
  scoped_setting<bool> contiguous(g_bucket_contiguous, true);
  scoped_setting<bool> use_size(g_bucket_use_size, false);
  scoped_setting<bool> close(g_close_gaps, false);
  scoped_setting<int> opacity(g_bucket_opacity, 256);
  draw(two_colours);
  const auto undo_steps = pic->undo_stack.size();
  engine->BeginPaint(pic.get(), nullptr, 8);
  engine->Bucket(0, 0);
  engine->EndPaint();
  // The colour is the engine's; the region is the seed fill's.
  EXPECT_NE(pixel(1, 2), (std::array<int, 4>{255, 0, 0, 255}));
  // Both pixels lie in the seed's region, so whatever colour the engine laid down must be the same
  // at both.
  EXPECT_EQ(pixel(0, 0), pixel(1, 2));
  EXPECT_EQ(pixel(3, 0), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(5, 1), (std::array<int, 4>{255, 0, 0, 255}));  // the other red area
  EXPECT_EQ(pic->undo_stack.size(), undo_steps + 1);
}

}  // namespace
