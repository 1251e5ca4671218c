#include "brush/gradient/gradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "brush/fill/fill_test_support.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_simd.h"
#include "document/pic_test_fixture.h"
#include "document/compose/blend_simd.h"
#include "foundation/config_globals.h"

namespace {

using filltest::scoped_setting;
using paint::gradient_color;
using Tiles = std::vector<std::pair<int, int>>;

constexpr int one_shot_fill = 33;
constexpr uint32_t pure_red = 0x0000ff;    // red 255
constexpr uint32_t pure_green = 0x00ff00;  // green 255
constexpr uint16_t full = 65280;           // 255 x 256

// Red, green, blue, alpha words of a work pixel or a row-buffer entry.
struct words {
  int r, g, b, a;
  bool operator==(const words&) const = default;
};
std::ostream& operator<<(std::ostream& o, const words& w) {
  return o << "{" << w.r << ", " << w.g << ", " << w.b << ", " << w.a << "}";
}

struct gradient : filltest::fixture {
  // A picture with the drawing colour red and the background colour green, painting begun.
  void start(int w, int h, uint32_t drawing = pure_red, uint32_t background = pure_green) {
    make(w, h);
    colors.set_drawing_color(drawing);
    colors.set_background_color(background);
    engine->BeginPaint(pic.get(), nullptr, one_shot_fill);
  }
  words at(int x, int y) {
    const paint::paper_pixel& p = work_pixel(x, y);
    return {p.r, p.g, p.b, p.a};
  }
  // The row buffers as a gradient has them, for the row-level entry points.
  void open_rows() {
    engine->gradient_colors = std::make_unique<uint16_t[]>(static_cast<size_t>(pic->width) * paint::BrushEngine::gradient_color_stride);
    engine->gradient_coverage = std::make_unique<uint16_t[]>(static_cast<size_t>(pic->width));
  }
  words entry(int x) const {
    const uint16_t* c = engine->gradient_colors.get() + x * paint::BrushEngine::gradient_color_stride;
    return {c[2], c[1], c[0], engine->gradient_coverage[static_cast<size_t>(x)]};
  }
};

const gradient_color red_end{full, 0, 0, full};
const gradient_color green_end{0, full, 0, full};

TEST_F(gradient, a_horizontal_drag_steps_each_column_in_fixed_point) {
  start(200, 70);
  engine->LinearGradient(10.7, 30, 110.2, 30);
  // Per column red steps by (-65280 x 256) / 100 = -167116 (truncated) and green by +167116,
  // from 65280 x 256; each column shows its value / 256.
  const struct {
    int x;
    words expected;
  } columns[] = {
      {0, {full, 0, 0, full}},          {9, {full, 0, 0, full}},
      {10, {full, 0, 0, full}},         {11, {64627, 652, 0, full}},  // 16544564 / 256, 167116 / 256
      {12, {63974, 1305, 0, full}},     {109, {653, 64626, 0, full}},  // 167196 / 256, 16544484 / 256
      {110, {0, full, 0, full}},  // past the band the end colour itself, not the 16711600 / 256
      {199, {0, full, 0, full}},  // = 65279 that the steps reach
  };
  for (int y : {0, 30, 69})
    for (const auto& c : columns) EXPECT_EQ(at(c.x, y), c.expected) << c.x << "," << y;
  engine->EndPaint();
  // The whole picture was prepared, so every tile is in the record.
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(gradient, vertical_drags_step_each_row_and_upward_equals_downward_with_the_colours_exchanged) {
  start(20, 100);
  engine->LinearGradient(5, 60.9, 5, 10.2);  // upwards: rows 10 to 59 run from green to red
  engine->EndPaint();
  std::vector<words> upward;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 20; ++x) upward.push_back(at(x, y));
  // Step per row: 65280 x 256 / 50 = 334233 (truncated) toward red, away from green.
  EXPECT_EQ(at(3, 9), (words{0, full, 0, full}));
  EXPECT_EQ(at(3, 10), (words{0, full, 0, full}));
  EXPECT_EQ(at(3, 11), (words{1305, 63974, 0, full}));  // 334233 / 256, 16377447 / 256
  EXPECT_EQ(at(3, 59), (words{63974, 1305, 0, full}));  // 49 steps: 16377417 / 256, 334263 / 256
  EXPECT_EQ(at(3, 60), (words{full, 0, 0, full}));

  start(20, 100, pure_green, pure_red);
  engine->LinearGradient(5, 10.2, 5, 60.9);
  engine->EndPaint();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(at(x, y), upward[static_cast<size_t>(y * 20 + x)]) << x << "," << y;
}

TEST_F(gradient, a_diagonal_drag_bands_perpendicular_to_it) {
  start(64, 64);
  // From (0, 0) to (20, 20): the perpendiculars cross row r at -r and 40 - r, a band 40 wide
  // stepping red by -65280 x 256 / 40 = -417792 per column.
  engine->LinearGradient(0, 0, 20, 20);
  EXPECT_EQ(at(0, 0), (words{full, 0, 0, full}));
  EXPECT_EQ(at(1, 0), (words{63648, 1632, 0, full}));    // 417792 / 256 = 1632
  EXPECT_EQ(at(0, 10), (words{48960, 16320, 0, full}));  // 10 steps in at column 0
  EXPECT_EQ(at(10, 10), (words{32640, 32640, 0, full}));
  EXPECT_EQ(at(40, 0), (words{0, full, 0, full}));
  EXPECT_EQ(at(39, 0), (words{1632, 63648, 0, full}));
  EXPECT_EQ(at(63, 63), (words{0, full, 0, full}));
  // Along a band the colour stays.
  EXPECT_EQ(at(5, 15), at(15, 5));
  engine->EndPaint();
}

TEST_F(gradient, row_runs_clip_to_the_picture_and_a_zero_width_band_is_a_hard_edge) {
  start(100, 1);
  open_rows();
  const struct {
    const char* name;
    int64_t xs, xe;
    words at0, at49, at50, at99;
  } rows[] = {
      // Ends reversed: the run goes from the end colour at 90 back to the start colour at 10.
      // Steps of 65280 x 256 / 80 = 208896.
      {"reversed", 90, 10, {0, full, 0, full}, {31824, 33456, 0, full}, {32640, 32640, 0, full}, {full, 0, 0, full}},
      // Starting 100 columns left of the picture: each column steps by 65280 x 256 / 200 = 83558
      // (truncated) and column 0 is 100 of those steps in: 8355800 / 256 green, 8355880 / 256 red.
      {"from the left", -100, 100, {32640, 32639, 0, full}, {16646, 48633, 0, full}, {16320, 48959, 0, full},
       {326, 64953, 0, full}},
      // Columns past the picture are never visited; column 0 is 50 steps in (4177900 / 256 green),
      // column 99 is 99 steps on from it.
      {"past the right", -50, 150, {48960, 16319, 0, full}, {32966, 32313, 0, full}, {32640, 32639, 0, full},
       {16646, 48633, 0, full}},
      {"zero width", 50, 50, {full, 0, 0, full}, {full, 0, 0, full}, {0, full, 0, full}, {0, full, 0, full}},
      {"all right of the picture", 100, 300, {full, 0, 0, full}, {full, 0, 0, full}, {full, 0, 0, full},
       {full, 0, 0, full}},
      {"all left of the picture", -300, 0, {0, full, 0, full}, {0, full, 0, full}, {0, full, 0, full},
       {0, full, 0, full}},
      // A band trillions of columns wide: its steps truncate to 0, so every column keeps the start
      // colour however far in (a drag never makes such a run: it projects instead).
      {"far away", -2000000000000, 2000000000000, {full, 0, 0, full}, {full, 0, 0, full}, {full, 0, 0, full},
       {full, 0, 0, full}},
  };
  for (const auto& r : rows) {
    engine->GradientRowLerp(r.xs, red_end, r.xe, green_end);
    EXPECT_EQ(entry(0), r.at0) << r.name;
    EXPECT_EQ(entry(49), r.at49) << r.name;
    EXPECT_EQ(entry(50), r.at50) << r.name;
    EXPECT_EQ(entry(99), r.at99) << r.name;
  }
  engine->EndPaint();
}

// A black-to-white band from column -1000 to 200: steps of 65280 x 256 / 1200 = 13926 (truncated).
// Column 0 lies 1000 steps in: 13926000 / 256 = 54398; column 199 1199 steps in: 16697274 / 256 =
// 65223. The drag gives the same columns on every row.
TEST_F(gradient, a_band_starting_off_the_picture_counts_truncated_steps) {
  constexpr uint32_t black = 0x000000, white = 0xffffff;
  const words col0{54398, 54398, 54398, full}, col199{65223, 65223, 65223, full};
  start(200, 3, black, white);
  open_rows();
  engine->GradientRowLerp(-1000, gradient_color{0, 0, 0, full}, 200, gradient_color{full, full, full, full});
  EXPECT_EQ(entry(0), col0);
  EXPECT_EQ(entry(199), col199);
  engine->EndPaint();

  start(200, 3, black, white);
  engine->LinearGradient(-1000, 1, 200.5, 1);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(at(0, y), col0) << y;
    EXPECT_EQ(at(199, y), col199) << y;
  }
  engine->EndPaint();
  // The same band down the rows of a vertical drag.
  start(3, 200, black, white);
  engine->LinearGradient(1, -1000, 1, 200.5);
  EXPECT_EQ(at(1, 0), col0);
  EXPECT_EQ(at(1, 199), col199);
  engine->EndPaint();
}

TEST_F(gradient, degenerate_drags_stay_defined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  start(64, 64);
  // Equal or non-finite points paint nothing.
  for (const auto& d : {std::array<double, 4>{3, 3, 3, 3}, {nan, 0, 5, 5}, {0, 0, inf, 5}, {0, 0, 5, -inf}}) {
    engine->LinearGradient(d[0], d[1], d[2], d[3]);
    engine->RadialGradient(d[0], d[1], d[2], d[3]);
    EXPECT_EQ(at(10, 10).a, 0);
  }
  // Ends less than a pixel apart truncate to one column (or row): a hard edge there. The
  // perpendiculars of the diagonal cross row r at 20.7 - r and 20.9 - r.
  engine->LinearGradient(10.2, 10.5, 10.3, 10.6);
  EXPECT_EQ(at(9, 10), (words{full, 0, 0, full}));
  EXPECT_EQ(at(10, 10), (words{0, full, 0, full}));
  EXPECT_EQ(at(14, 5), (words{full, 0, 0, full}));
  EXPECT_EQ(at(15, 5), (words{0, full, 0, full}));
  engine->EndPaint();
  start(64, 64);
  engine->LinearGradient(30.2, 5, 30.7, 5);
  EXPECT_EQ(at(29, 40), (words{full, 0, 0, full}));
  EXPECT_EQ(at(30, 40), (words{0, full, 0, full}));
  engine->EndPaint();
  start(64, 64);
  engine->LinearGradient(5, 40.2, 5, 40.7);
  EXPECT_EQ(at(50, 39), (words{full, 0, 0, full}));
  EXPECT_EQ(at(50, 40), (words{0, full, 0, full}));
  engine->EndPaint();

  // A nearly vertical drag puts the band ends millions of columns away; rows still run from red
  // to green like a vertical drag (row 32 is 32 of 64 rows in).
  for (double x1 : {20.000001, 20 + 1e-12, 20 + 1e-300, 20 - 1e-300}) {
    start(64, 64);
    engine->LinearGradient(20, 0, x1, 64);
    EXPECT_EQ(at(0, 0).r, full) << x1;
    EXPECT_NEAR(at(0, 32).r, 32640, 2) << x1;
    EXPECT_NEAR(at(63, 32).g, 32640, 2) << x1;
    EXPECT_NEAR(at(30, 63).r, 1020, 2) << x1;  // one row short of the end: 65280 / 64
    engine->EndPaint();
  }

  // Ends far outside the picture, in both directions and both gradients.
  start(64, 64);
  for (const auto& d : {std::array<double, 4>{-1e300, 5, 1e300, 7}, {5, -1e300, 7, 1e300}, {0, -1e19, 0, 1e19},
                        {-1e19, 0, 1e19, 0}, {1e18, 1e18, -1e18, 9}}) {
    engine->LinearGradient(d[0], d[1], d[2], d[3]);
    engine->RadialGradient(d[0], d[1], d[2], d[3]);
  }
  engine->EndPaint();
}

TEST_F(gradient, radial_shades_by_the_distance_from_the_centre) {
  start(100, 100);
  engine->RadialGradient(50, 50, 50, 58);  // radius 8
  EXPECT_EQ(at(50, 50), (words{full, 0, 0, full}));
  EXPECT_EQ(at(54, 50), (words{32640, 32640, 0, full}));  // halfway out
  EXPECT_EQ(at(46, 50), (words{32640, 32640, 0, full}));
  EXPECT_EQ(at(50, 56), (words{16320, 48960, 0, full}));  // three quarters of the way
  EXPECT_EQ(at(58, 50), (words{0, full, 0, full}));       // on the circle
  EXPECT_EQ(at(50, 42), (words{0, full, 0, full}));
  EXPECT_EQ(at(99, 50), (words{0, full, 0, full}));
  EXPECT_EQ(at(0, 50), (words{0, full, 0, full}));
  EXPECT_EQ(at(50, 20), (words{0, full, 0, full}));  // rows the circle misses take the end colour
  engine->EndPaint();

  // The centre outside the picture: the scans start from the nearest column.
  start(64, 64);
  engine->RadialGradient(-5, 10, 5, 10);
  EXPECT_EQ(at(0, 10), (words{32640, 32640, 0, full}));
  EXPECT_EQ(at(5, 10), (words{0, full, 0, full}));
  engine->EndPaint();
}

TEST_F(gradient, fading_out_ends_at_alpha_0_and_a_radial_fade_touches_only_the_circle_rows) {
  scoped_setting<int> fade(g_setting_10703, 2);
  start(64, 256);
  engine->RadialGradient(30, 100, 40, 100);
  EXPECT_EQ(at(30, 100), (words{full, 0, 0, full}));
  EXPECT_EQ(at(35, 100), (words{full, 0, 0, 32640}));  // red all the way, alpha halfway
  EXPECT_EQ(at(45, 100).a, 0);
  EXPECT_EQ(at(30, 80).a, 0);
  engine->EndPaint();
  // Rows 90 to 110: only tile row 1 was prepared.
  EXPECT_EQ(saved_tiles(last_record()), (Tiles{{0, 1}}));
}

TEST_F(gradient, opacity_sets_the_alpha_of_both_ends) {
  scoped_setting<int> opacity(g_gradation_opacity, 128);
  start(64, 64);
  engine->LinearGradient(0, 0, 10, 0);
  EXPECT_EQ(at(0, 5), (words{full, 0, 0, 32640}));
  EXPECT_EQ(at(40, 5), (words{0, full, 0, 32640}));
  engine->EndPaint();
}

// A black-to-white gradient at full opacity over an opaque layer of one grey: the layer's pixels
// after it, row by row.
std::vector<std::array<int, 4>> gradient_over(gradient& t, unsigned char grey, bool radial, double x0, double y0,
                                              double x1, double y1) {
  t.make(200, 128);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 4; ++col) pictest::fill_grid_tile(*t.layer->image->image, col, row, grey, grey, grey, 255);
  t.colors.set_drawing_color(0x000000);
  t.colors.set_background_color(0xffffff);
  t.engine->BeginPaint(t.pic.get(), nullptr, one_shot_fill);
  if (radial)
    t.engine->RadialGradient(x0, y0, x1, y1);
  else
    t.engine->LinearGradient(x0, y0, x1, y1);
  t.engine->EndPaint();
  std::vector<std::array<int, 4>> pixels;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 200; ++x) pixels.push_back(pictest::layer_pixel(t.layer, x, y));
  return pixels;
}

// The old pixel never shows through a gradient at full opacity: over black and over white it
// leaves the same bytes, and its white end is white (255 x 256 in the row buffers, where the
// truncated steps of a 100-column band reach only 65279).
TEST_F(gradient, a_full_gradient_replaces_what_is_under_it_exactly) {
  const struct {
    bool radial;
    double x0, y0, x1, y1;
    int end_x, end_y;  // a pixel at the white end
  } drags[] = {
      {false, 10.7, 30, 110.2, 30, 150, 64},   // horizontal
      {false, 10.7, 0.5, 110.2, 3.5, 199, 0},  // diagonal: a band per row
      {false, 20, 10.2, 20, 110.9, 30, 120},   // vertical
      {true, 100, 64, 140.5, 64, 0, 0},        // radial
  };
  const std::array<int, 4> white{255, 255, 255, 255};
  for (const auto& d : drags) {
    std::vector<std::array<int, 4>> first;
    // Whole rows by the plain statements, rows in chunks, and those with the widest lanes.
    for (int form = 0; form < 3; ++form) {
      scoped_setting<bool> forms(paint::g_gradient_vector, form > 0);
      scoped_setting<int> lanes(g_blend_kernel_level, form == 2 ? blend_simd::best_kernel_level() : 1);
      const auto over_black = gradient_over(*this, 0, d.radial, d.x0, d.y0, d.x1, d.y1);
      const auto over_white = gradient_over(*this, 255, d.radial, d.x0, d.y0, d.x1, d.y1);
      const size_t end = static_cast<size_t>(d.end_y * 200 + d.end_x);
      EXPECT_EQ(over_black[end], white) << d.x0 << " form " << form;
      EXPECT_EQ(over_white[end], white) << d.x0 << " form " << form;
      int differing = 0;
      for (size_t i = 0; i < over_black.size(); ++i) differing += over_black[i] != over_white[i];
      EXPECT_EQ(differing, 0) << d.x0 << " form " << form;
      if (form == 0) first = over_black;
      EXPECT_EQ(over_black, first) << d.x0 << " form " << form;
    }
  }
}

TEST_F(gradient, a_selection_scales_the_coverage) {
  start(64, 64);
  select(10, 0, 10, 64, 255);
  select(20, 0, 10, 64, 128);
  engine->LinearGradient(0, 0, 0, 64);
  EXPECT_EQ(at(9, 0).a, 0);
  EXPECT_EQ(at(10, 0), (words{full, 0, 0, 65025}));  // 65280 x 255 >> 8
  EXPECT_EQ(at(20, 0), (words{full, 0, 0, 32640}));  // 65280 x 128 >> 8
  EXPECT_EQ(at(30, 0).a, 0);
  engine->EndPaint();
}

// The vector kernels the gradient rows now reach give the bytes of the plain statements: random
// colours, opacities, kernels, fades, selections and drags (two gradients, the second over the
// first), painted once with the plain statements and once with the widest forms.
TEST_F(gradient, random_gradients_match_the_plain_kernels) {
  std::mt19937 rng(51);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto coord = [&](int hi) { return std::uniform_real_distribution<double>(-60, hi + 60)(rng); };
  const int best = paint::dab_simd::best_dab_kernel_level();
  for (int round = 0; round < 24; ++round) {
    const int w = pick(1, 150), h = pick(1, 90);
    const uint32_t drawing = static_cast<uint32_t>(pick(0, 0xffffff)), background = static_cast<uint32_t>(pick(0, 0xffffff));
    scoped_setting<int> opacity(g_gradation_opacity, pick(0, 256));
    scoped_setting<int> kernel(g_setting_10704, pick(1, 3));
    scoped_setting<int> fade(g_setting_10703, pick(0, 1) * 2);
    const int sx = pick(0, w - 1), sy = pick(0, h - 1), sw = pick(1, w - sx), sh = pick(1, h - sy);
    const bool selected = pick(0, 1);
    std::vector<unsigned char> mask(static_cast<size_t>(sw) * sh);
    for (unsigned char& m : mask) m = static_cast<unsigned char>(pick(0, 255));
    double ends[2][4];
    for (auto& e : ends) e[0] = coord(w), e[1] = coord(h), e[2] = coord(w), e[3] = coord(h);
    const bool radial[2] = {pick(0, 1) == 1, pick(0, 1) == 1};
    std::vector<words> painted[2];
    for (int form = 0; form < 2; ++form) {
      scoped_setting<int> level(g_dab_kernel_level, form == 0 ? 0 : best);
      start(w, h, drawing, background);
      if (selected) {
        for (int j = 0; j < sh; ++j)
          for (int i = 0; i < sw; ++i) pic->work->selection->row(sy + j)[sx + i] = mask[static_cast<size_t>(j * sw + i)];
        pic->has_selection = 1;
      }
      for (int g = 0; g < 2; ++g) {
        if (radial[g])
          engine->RadialGradient(ends[g][0], ends[g][1], ends[g][2], ends[g][3]);
        else
          engine->LinearGradient(ends[g][0], ends[g][1], ends[g][2], ends[g][3]);
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) painted[form].push_back(at(x, y));
      engine->EndPaint();
    }
    ASSERT_EQ(painted[0], painted[1]) << "round " << round;
  }
}

// Radial rows worked four columns at a time, and mirrored about a centre on a whole or half pixel,
// give the words of the plain statements: random centres (on and off the picture, on whole, half
// and other positions), radii from under one column to past the picture, colours, opacities,
// fades and selections, one gradient over another, compared pixel by pixel.
TEST_F(gradient, random_radial_rows_match_the_plain_statements) {
  std::mt19937 rng(77);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  scoped_setting<int> level(g_blend_kernel_level, blend_simd::best_kernel_level());
  for (int round = 0; round < 120; ++round) {
    const int w = pick(1, 300), h = pick(1, 60);
    const uint32_t drawing = static_cast<uint32_t>(pick(0, 0xffffff)), background = static_cast<uint32_t>(pick(0, 0xffffff));
    scoped_setting<int> opacity(g_gradation_opacity, pick(0, 256));
    scoped_setting<int> fade(g_setting_10703, pick(0, 1) * 2);
    // Centres on whole pixels, half pixels or anywhere, across and down.
    auto centre = [&](double lo, double hi) {
      const double v = real(lo, hi);
      switch (pick(0, 2)) {
        case 0: return std::floor(v);
        case 1: return std::floor(v) + 0.5;
        default: return v;
      }
    };
    const bool selected = pick(0, 1) == 1;
    std::vector<unsigned char> mask(static_cast<size_t>(w) * h);
    for (unsigned char& m : mask) m = static_cast<unsigned char>(pick(0, 255));
    double ends[2][4];
    for (auto& e : ends) {
      e[0] = centre(-20, w + 20);
      e[1] = centre(-10, h + 10);
      const double r = pick(0, 4) == 0 ? real(0.1, 3) : real(1, w * 1.5);
      const double a = real(0, 6.28);
      e[2] = e[0] + r * std::cos(a);
      e[3] = e[1] + r * std::sin(a);
    }
    std::vector<words> painted[2];
    for (int form = 0; form < 2; ++form) {
      scoped_setting<bool> vector(paint::g_gradient_vector, form == 1);
      start(w, h, drawing, background);
      if (selected) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) pic->work->selection->row(y)[x] = mask[static_cast<size_t>(y * w + x)];
        pic->has_selection = 1;
      }
      for (auto& e : ends) engine->RadialGradient(e[0], e[1], e[2], e[3]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) painted[form].push_back(at(x, y));
      engine->EndPaint();
    }
    ASSERT_EQ(painted[0], painted[1]) << "round " << round;
  }
}

// Linear band rows worked four columns at a time give the plain statements' words: random band
// ends inside, across and far outside the row, either way round and of zero width, random colours
// and alphas, compared entry by entry; then whole diagonal gradients compared pixel by pixel.
TEST_F(gradient, random_linear_rows_match_the_plain_statements) {
  std::mt19937 rng(91);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto word = [&] { return static_cast<uint16_t>(pick(0, 65280)); };
  scoped_setting<int> level(g_blend_kernel_level, blend_simd::best_kernel_level());
  start(300, 1);
  open_rows();
  for (int round = 0; round < 2000; ++round) {
    const int64_t far = round % 5 == 0 ? 100000000 : 400;
    const int64_t xs = pick(-static_cast<int>(far), static_cast<int>(far));
    const int64_t xe = round % 17 == 0 ? xs : pick(-static_cast<int>(far), static_cast<int>(far));
    const gradient_color a{word(), word(), word(), word()}, b{word(), word(), word(), word()};
    std::vector<words> rows[2];
    for (int form = 0; form < 2; ++form) {
      scoped_setting<bool> vector(paint::g_gradient_vector, form == 1);
      engine->GradientRowLerp(xs, a, xe, b);
      for (int x = 0; x < 300; ++x) rows[form].push_back(entry(x));
    }
    ASSERT_EQ(rows[0], rows[1]) << "round " << round << " from " << xs << " to " << xe;
  }
  engine->EndPaint();
  for (int round = 0; round < 20; ++round) {
    const int w = pick(1, 300), h = pick(1, 40);
    std::uniform_real_distribution<double> across(-50, 350);
    const double e[4] = {across(rng), across(rng), across(rng), across(rng)};
    std::vector<words> painted[2];
    for (int form = 0; form < 2; ++form) {
      scoped_setting<bool> vector(paint::g_gradient_vector, form == 1);
      start(w, h, static_cast<uint32_t>(round * 0x123457), static_cast<uint32_t>(round * 0x3456789));
      engine->LinearGradient(e[0], e[1], e[2], e[3]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) painted[form].push_back(at(x, y));
      engine->EndPaint();
    }
    ASSERT_EQ(painted[0], painted[1]) << "round " << round;
  }
}

// Every kind of gradient, worked in chunks of columns with each lane width (plain statements,
// AVX2, AVX-512), gives the work pixels, layer and record of the plain whole-row statements:
// random pictures up to several chunks wide over random paint, drags diagonal, vertical,
// horizontal, nearly vertical and far off, radial centres on whole, half and other positions (on
// and off the picture), every kernel, opacity, fade and a random selection, one gradient over
// another.
TEST_F(gradient, random_gradients_of_every_kind_match_the_whole_row_statements) {
  std::mt19937 rng(2024);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  const int best_dab = paint::dab_simd::best_dab_kernel_level(), best_blend = blend_simd::best_kernel_level();
  for (int round = 0; round < 90; ++round) {
    const int w = pick(1, round % 3 == 0 ? 700 : 200), h = pick(1, 40);
    const uint32_t drawing = static_cast<uint32_t>(pick(0, 0xffffff)), background = static_cast<uint32_t>(pick(0, 0xffffff));
    scoped_setting<int> opacity(g_gradation_opacity, pick(0, 256));
    scoped_setting<int> kernel(g_setting_10704, pick(1, 3));
    scoped_setting<int> fade(g_setting_10703, pick(0, 1) * 2);
    // Lanes: 0 plain statements in chunks, 1 AVX2, 2 AVX-512 (where the processor has them).
    const int lanes = round % 3;
    scoped_setting<int> blend_level(g_blend_kernel_level, lanes == 0 ? 1 : best_blend);
    scoped_setting<int> dab_level(g_dab_kernel_level, lanes == 1 ? std::min(2, best_dab) : best_dab);
    auto centre = [&](double lo, double hi) {
      const double v = real(lo, hi);
      switch (pick(0, 2)) {
        case 0: return std::floor(v);
        case 1: return std::floor(v) + 0.5;
        default: return v;
      }
    };
    struct drag {
      bool radial;
      double e[4];
    } drags[2];
    for (drag& d : drags) {
      const double x0 = centre(-30, w + 30), y0 = centre(-20, h + 20);
      const double r = pick(0, 4) == 0 ? real(0.2, 4) : real(1, w * 1.5);
      const double a = real(0, 6.28);
      d = {pick(0, 1) == 1, {x0, y0, x0 + r * std::cos(a), y0 + r * std::sin(a)}};
      if (d.radial) continue;
      switch (pick(0, 5)) {
        case 0: d.e[2] = d.e[0]; break;                     // vertical
        case 1: d.e[3] = d.e[1]; break;                     // horizontal
        case 2: d.e[2] = d.e[0] + 1e-9; break;              // nearly vertical
        case 3: d.e[0] = -1e7, d.e[2] = 1e7 + 0.25; break;  // far off both sides
        default: break;
      }
    }
    const bool selected = pick(0, 1) == 1;
    std::vector<unsigned char> mask(static_cast<size_t>(w) * h), paint(static_cast<size_t>(w) * h * 4);
    for (unsigned char& m : mask) m = static_cast<unsigned char>(pick(0, 255));
    for (unsigned char& p : paint) p = static_cast<unsigned char>(pick(0, 3) == 0 ? 0 : pick(0, 255));
    std::vector<words> painted[2];
    std::vector<std::array<int, 4>> layers[2];
    Tiles saved[2];
    for (int form = 0; form < 2; ++form) {
      scoped_setting<bool> vector(paint::g_gradient_vector, form == 1);
      make(w, h);
      colors.set_drawing_color(drawing);
      colors.set_background_color(background);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const unsigned char* p = &paint[(static_cast<size_t>(y) * w + x) * 4];
          paint_layer(x, y, 1, 1, p[0], p[1], p[2], p[3]);
        }
      engine->BeginPaint(pic.get(), nullptr, one_shot_fill);
      if (selected) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) pic->work->selection->row(y)[x] = mask[static_cast<size_t>(y * w + x)];
        pic->has_selection = 1;
      }
      for (const drag& d : drags) {
        if (d.radial)
          engine->RadialGradient(d.e[0], d.e[1], d.e[2], d.e[3]);
        else
          engine->LinearGradient(d.e[0], d.e[1], d.e[2], d.e[3]);
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) painted[form].push_back(at(x, y));
      engine->EndPaint();
      saved[form] = saved_tiles(last_record());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) layers[form].push_back(pixel(x, y));
    }
    std::ostringstream what;
    what.precision(17);
    what << "round " << round << ", " << w << "x" << h << (selected ? " with a selection" : "") << ":";
    for (const drag& d : drags)
      what << (d.radial ? " radial" : " linear") << " (" << d.e[0] << ", " << d.e[1] << ") to (" << d.e[2] << ", " << d.e[3] << ")";
    ASSERT_EQ(painted[0], painted[1]) << what.str();
    ASSERT_EQ(layers[0], layers[1]) << what.str();
    ASSERT_EQ(saved[0], saved[1]) << what.str();
  }
}

TEST(gradient_kernel, follows_the_kernel_setting) {
  const struct {
    int setting;
    paint::span_kernel kernel;
  } rows[] = {{2, paint::kernel_multiply}, {3, paint::kernel_screen}, {1, paint::kernel_normal},
              {0, paint::kernel_normal}, {4, paint::kernel_normal}};
  for (const auto& r : rows) {
    scoped_setting<int> kernel(g_setting_10704, r.setting);
    EXPECT_EQ(paint::gradient_kernel(), r.kernel) << r.setting;
  }
}

}  // namespace
