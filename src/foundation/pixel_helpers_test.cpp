/*
 * Pins small helpers for colour, geometry, tools, keys, the wait cursor, memory status and
 * averaging to worked values, so that a changed rounding or edge case shows. Scoped hooks stand in
 * for the clock, the cursor and the memory status and end with their scope. The tool globals have
 * no such guard and are set back by hand. The meminfo parser is also compared with a second
 * reader, on random texts and on the system's own file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/color_helpers.h"
#include "foundation/geometry.h"
#include "foundation/key_state.h"
#include "foundation/memory_status.h"
#include "foundation/running_average.h"
#include "foundation/tool_kinds.h"
#include "foundation/wait_cursor.h"
#include "platform/clock.h"

using paint::Pos2d;
constexpr double pi = std::numbers::pi;

namespace {

// Red goes in the lowest byte, so rgb(255, 0, 128) is 0x8000FF. Nothing is masked: a component
// outside 0 to 255 would spill into its neighbours.
uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

}  // namespace

TEST(Colour, HsvToRgbSectors) {
  // Hue 420 must give the yellow of 60, as hues wrap at 360. At hue 30 green is half of 255, cut
  // down to 127. With no saturation the hue is ignored and all three components equal the value.
  struct {
    int h, s, v, r, g, b;
  } cases[] = {
      {0, 255, 255, 255, 0, 0},   {120, 255, 255, 0, 255, 0}, {240, 255, 255, 0, 0, 255},
      {60, 255, 255, 255, 255, 0}, {180, 255, 255, 0, 255, 255}, {300, 255, 255, 255, 0, 255},
      {77, 0, 90, 90, 90, 90},     {30, 255, 255, 255, 127, 0},  {420, 255, 255, 255, 255, 0},
  };
  for (const auto& c : cases) {
    Hsv hsv;
    hsv.h = c.h;
    hsv.s = static_cast<unsigned char>(c.s);
    hsv.v = static_cast<unsigned char>(c.v);
    Rgb out = hsv_to_rgb_360(hsv);
    EXPECT_EQ(out.r, c.r) << c.h;
    EXPECT_EQ(out.g, c.g) << c.h;
    EXPECT_EQ(out.b, c.b) << c.h;
  }
}

TEST(Colour, RgbToHsvAndBack) {
  Hsv red = rgb_to_hsv(rgb(255, 0, 0));
  EXPECT_EQ(red.h, 0);
  EXPECT_EQ(red.s, 255);
  EXPECT_EQ(red.v, 255);
  // Blue exceeds green under a red maximum, so the hue falls about 30 degrees below 0 and is
  // brought back to 330.
  EXPECT_EQ(rgb_to_hsv(rgb(255, 0, 128)).h, 330);
  EXPECT_EQ(rgb_to_hsv(rgb(0, 200, 0)).h, 120);
  EXPECT_EQ(rgb_to_hsv(rgb(0, 0, 99)).h, 240);
  // A grey has no spread between its components, so its hue is undefined; it is fixed at 0.
  Hsv grey = rgb_to_hsv(rgb(50, 50, 50));
  EXPECT_EQ(grey.h, 0);
  EXPECT_EQ(grey.s, 0);
  EXPECT_EQ(grey.v, 50);

  // The integer rules lose a little on the way round, never a whole sector.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        // Steps of 15 from 0 to 255 give 18 values a component, 5832 colours in all.
        Rgb back = hsv_to_rgb_360(rgb_to_hsv(rgb(r, g, b)));
        ASSERT_LE(std::abs(back.r - r), 4) << r << " " << g << " " << b;
        ASSERT_LE(std::abs(back.g - g), 4) << r << " " << g << " " << b;
        ASSERT_LE(std::abs(back.b - b), 4) << r << " " << g << " " << b;
      }

  // Each component is multiplied by 256, so 255 becomes 65280 and not 65535.
  Rgb16 words = color_to_rgb16(rgb(1, 128, 255));
  EXPECT_EQ(words.r, 256);
  EXPECT_EQ(words.g, 32768);
  EXPECT_EQ(words.b, 65280);
}

TEST(Geometry, AnglesAndVectors) {
  EXPECT_DOUBLE_EQ(vector_angle(0, -1), -pi / 2);
  EXPECT_DOUBLE_EQ(vector_angle(0, 0), 0);
  EXPECT_DOUBLE_EQ(vector_angle(-1, 0), pi);
  EXPECT_DOUBLE_EQ(distance(1, 1, 4, 5), 5);
  Vec2d u = vec2d_normalize(Vec2d(3, 4));
  EXPECT_DOUBLE_EQ(u.x, 0.6);
  EXPECT_DOUBLE_EQ(u.y, 0.8);
  // A zero vector has no length to divide by and comes back as zero.
  Vec2d zero = vec2d_normalize(Vec2d(0, 0));
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  // From A = (1, 0) to B = (0, 1) around the origin: a quarter turn; the other way round, negative.
  EXPECT_DOUBLE_EQ(angle_between(1, 0, 0, 1, 0, 0), pi / 2);
  EXPECT_DOUBLE_EQ(angle_between(0, 1, 1, 0, 0, 0), -pi / 2);
  // The two directions are taken from 0 to 2 pi and the difference is not folded: from 7 pi / 4 to
  // pi / 4 gives -3 pi / 2, although the short turn is pi / 2.
  EXPECT_DOUBLE_EQ(angle_between(1, -1, 1, 1, 0, 0), pi / 4 - 7 * pi / 4);
  // A point on the centre has no direction, so the angle is 0.
  EXPECT_EQ(angle_between(0, 0, 1, 1, 0, 0), 0);
  // The first point is subtracted from the second: 4 - 1 and 8 - 2.
  Pos2d d = pos_sub(1, 2, 4, 8);
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, 6);
  Pos2d r = pos_rotate(1, 0, pi / 2);
  // The cosine of the rounded pi / 2 is not exactly 0, hence a tolerance here.
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_DOUBLE_EQ(r.y, 1);
}

TEST(Geometry, Lines) {
  // A vertical line has no finite slope; the flag says so and vx holds its x.
  Line2d vertical = line_through_points(3, 0, 3, 9);
  EXPECT_TRUE(vertical.vertical);
  EXPECT_EQ(vertical.vx, 3);
  Line2d diag = line_through_points(0, 2, 1, 3);
  EXPECT_EQ(diag.slope, 1);
  EXPECT_EQ(diag.intercept, 2);

  // The first line is y = x + 2, which meets y = 4 - x at (1, 3). Parallel lines have no crossing,
  // so fixed answers are expected: the first line's point at x = 0, or the origin when both are
  // vertical.
  struct {
    Line2d a, b;
    double x, y;
  } cases[] = {
      {diag, line_parallel_through(diag, 0, 5), 0, 2},        // parallel: first line at x = 0
      {vertical, line_through_points(0, 0, 3, 3), 3, 3},      // vertical first
      {line_through_points(0, 1, 2, 1), vertical, 3, 1},      // vertical second
      {vertical, line_parallel_through(vertical, 7, 7), 0, 0},  // both vertical
      {diag, line_through_points(0, 4, 1, 3), 1, 3},
  };
  for (const auto& c : cases) {
    Pos2d p = line_intersection(c.a, c.b);
    EXPECT_DOUBLE_EQ(p.x, c.x);
    EXPECT_DOUBLE_EQ(p.y, c.y);
  }

  // The slope is -1 / 1, and passing through (1, 1) makes the intercept 2. A flat line has no such
  // reciprocal, so its perpendicular must switch to the vertical form, and the other way round.
  Line2d perp = line_perpendicular_through(diag, 1, 1);
  EXPECT_EQ(perp.slope, -1);
  EXPECT_EQ(perp.intercept, 2);
  EXPECT_TRUE(line_perpendicular_through(line_through_points(0, 4, 5, 4), 2, 9).vertical);
  Line2d flat = line_perpendicular_through(vertical, 2, 9);
  EXPECT_FALSE(flat.vertical);
  EXPECT_EQ(flat.intercept, 9);
}

TEST(Geometry, CurveHandles) {
  Pos2d h1, h2;
  // On a straight run with chords of 10 each handle is 0.3889 x 10 = 3.889 long and lies on the
  // middle chord, pointing inwards.
  curve_handles(Pos2d(0, 0), Pos2d(10, 0), Pos2d(20, 0), Pos2d(30, 0), h1, h2);
  EXPECT_NEAR(h1.x, 10 + 3.889, 1e-12);
  EXPECT_NEAR(h1.y, 0, 1e-12);
  EXPECT_NEAR(h2.x, 20 - 3.889, 1e-12);
  EXPECT_NEAR(h2.y, 0, 1e-12);

  // A right-angle bend at p1 keeps the full length; a sharper one shortens it by angle / (pi/2).
  curve_handles(Pos2d(10, -10), Pos2d(10, 0), Pos2d(20, 0), Pos2d(30, 0), h1, h2);
  EXPECT_NEAR(distance(10, 0, h1.x, h1.y), 3.889, 1e-12);
  // The bend at p1 is now 45 degrees, half of a right angle, so h1 is halved. The handle at p2
  // keeps its length, as the angle there is still straight.
  curve_handles(Pos2d(20, -10), Pos2d(10, 0), Pos2d(20, 0), Pos2d(30, 0), h1, h2);
  EXPECT_NEAR(distance(10, 0, h1.x, h1.y), 3.889 * 0.5, 1e-12);
  EXPECT_NEAR(distance(20, 0, h2.x, h2.y), 3.889, 1e-12);

  // A short first chord limits the first handle.
  curve_handles(Pos2d(8, 0), Pos2d(10, 0), Pos2d(20, 0), Pos2d(30, 0), h1, h2);
  // The first chord is 2 long and the middle one 10; the shorter sets the length, 0.7778.
  EXPECT_NEAR(h1.x, 10 + 2 * 0.3889, 1e-12);
}

TEST(Tools, PredicatesAndUiModes) {
  std::vector<int> brush, select, layer, edit;
  // Sweeping all numbers from 0 to 63 fixes the exact sets, so a tool wrongly added to one fails
  // as surely as one left out.
  for (int t = 0; t < 64; ++t) {
    auto k = static_cast<unsigned short>(t);
    if (is_brush_tool(k)) brush.push_back(t);
    if (is_select_paint(k)) select.push_back(t);
    if (is_layer_paint(k)) layer.push_back(t);
    if (is_layer_edit(k)) edit.push_back(t);
    EXPECT_TRUE(is_tool_allowed(k));
  }
  EXPECT_EQ(brush, (std::vector<int>{2, 3, 5, 6}));
  EXPECT_EQ(select, (std::vector<int>{5, 6, 7, 34}));
  EXPECT_EQ(layer, (std::vector<int>{2, 3, 8, 33}));
  EXPECT_EQ(edit, (std::vector<int>{2, 3, 4, 8, 33}));

  // Some tools depend on the globals: mask editing moves tool 2 from mode 4 to 6 and tool 3 from 5
  // to 7. Tool 13 gives 14 or 15 with lasso 2 and 16 or 17 with lasso 1, flag_b choosing within
  // each pair.
  struct {
    int tool, mask_edit, lasso, flag_b, mode;
  } cases[] = {
      {1, 0, 1, 0, 3},   {2, 0, 1, 0, 4},   {2, 1, 1, 0, 6},   {3, 0, 1, 0, 5},   {3, 1, 1, 0, 7},
      {4, 0, 1, 0, 10},  {5, 0, 1, 0, 8},   {6, 0, 1, 0, 9},   {7, 0, 1, 0, 13},  {8, 0, 1, 0, 12},
      {9, 0, 1, 0, 1},   {37, 0, 1, 0, 1},  {10, 0, 1, 0, 2},  {11, 0, 1, 0, 11}, {13, 0, 2, 0, 14},
      {13, 0, 2, 1, 15}, {13, 0, 1, 0, 16}, {13, 0, 1, 1, 17}, {15, 0, 1, 0, 18}, {15, 0, 1, 1, 19},
      {12, 0, 1, 0, 0},  {0, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    g_mask_edit_mode = static_cast<unsigned char>(c.mask_edit);
    g_lasso_mode = c.lasso;
    g_tool_flag_b = static_cast<unsigned char>(c.flag_b);
    EXPECT_EQ(tool_to_ui_mode(static_cast<unsigned short>(c.tool)), c.mode) << c.tool;
  }
  // These globals outlive the test, so later tests in the same process would see the last row's
  // values.
  g_mask_edit_mode = 0;
  g_lasso_mode = 2;
  g_tool_flag_b = 0;
}

TEST(Keys, ComboTranslatesPunctuation) {
  // Punctuation becomes the Windows virtual-key code of a US keyboard's key, whereas a capital
  // letter is its own code.
  EXPECT_EQ(c_key_combo('-').key, 189);
  EXPECT_EQ(c_key_combo('[').key, 219);
  EXPECT_EQ(c_key_combo(']').key, 221);
  c_key_combo a('A');
  EXPECT_EQ(a.key, 'A');
  EXPECT_EQ(a.shift + a.ctrl + a.alt, 0);
}

TEST(WaitCursor, ShowsTheHourglassAfterTheDelayAndRestores) {
  // 256 ms before the wrap: adding 500 leaves the clock at 244, so elapsed time comes out right
  // only by unsigned subtraction.
  uint32_t now = 0xFFFFFF00u;  // the clock wraps during the operation
  int cursor = 5;
  std::vector<int> sets;
  hook_scope<hook<uint32_t()>> clock(clock_hook, [&] { return now; });
  hook_scope<hook<int()>> get(get_screen_cursor, [&] { return cursor; });
  hook_scope<hook<void(int)>> set(set_screen_cursor, [&](int c) {
    cursor = c;
    sets.push_back(c);
  });
  {
    c_set_cursor wait(500);
    // Exactly the delay is not enough; the hourglass comes one millisecond later.
    now += 500;
    wait.tick();
    EXPECT_TRUE(sets.empty());
    now += 1;
    wait.tick();
    EXPECT_TRUE(wait.switched());
    EXPECT_EQ(cursor, cr_hour_glass);
    wait.tick();  // already shown: not set again
    cursor = 1;   // someone else changed it: shown again
    wait.tick();
    EXPECT_EQ(cursor, cr_hour_glass);
  }
  // The first hourglass, the one after the outside change, then 5 from the destructor: the cursor
  // found at the start is restored, not the 1 set in between. The inner scope must end before this
  // line.
  EXPECT_EQ(sets, (std::vector<int>{cr_hour_glass, cr_hour_glass, 5}));
}

namespace {

// The reading the parser replaced, line by line through a string stream and sscanf: the oracle of
// the test below.
c_memory_status meminfo_by_scan(const char* text) {
  uint64_t mem_total = 0, mem_avail = 0, swap_total = 0, swap_free = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    unsigned long long kb = 0;
    char name[64];
    // The name must have 1 to 63 characters with a colon right after, so one of 64 fails and its
    // line is skipped. White space before the number is optional, and the rest of the line is
    // ignored.
    if (std::sscanf(line.c_str(), "%63[^:]: %llu", name, &kb) != 2) continue;
    const uint64_t bytes = static_cast<uint64_t>(kb) * 1024;
    if (!std::strcmp(name, "MemTotal")) mem_total = bytes;
    else if (!std::strcmp(name, "MemAvailable")) mem_avail = bytes;
    else if (!std::strcmp(name, "SwapTotal")) swap_total = bytes;
    else if (!std::strcmp(name, "SwapFree")) swap_free = bytes;
  }
  // Without this cap the unsigned subtraction below would wrap when more is available than the
  // total.
  if (mem_avail > mem_total) mem_avail = mem_total;
  c_memory_status s;
  s.total_phys = mem_total;
  s.avail_phys = mem_avail;
  s.load = mem_total ? static_cast<uint32_t>((mem_total - mem_avail) * 100 / mem_total) : 0;
  s.total_page_file = mem_total + swap_total;
  s.avail_page_file = mem_avail + swap_free;
  return s;
}

}  // namespace

// Texts made of the pieces a meminfo line has (the four names read, others, colons, white space,
// signs, digits, long names, empty lines), read both ways.
TEST(MemoryStatus, TheParserReadsRandomTextsAsTheLineScanDid) {
  // The runs of 62, 63 and 64 letters straddle the longest name the scan accepts.
  const std::vector<std::string> pieces = {
      "MemTotal", "MemAvailable", "SwapTotal", "SwapFree", "MemFree", ":", ": ", ":\t", " ", "\n", "\n\n", "\r",
      "kB", "+", "-", "0", "7", "12345678", "99999999999999999999999", "x", std::string(62, 'a'),
      std::string(63, 'b'), std::string(64, 'c'), "MemTotal:", "SwapFree: ", "MemAvailable:   "};
  // The seed is fixed and the engine's sequence is standard, so a failing text comes up again on
  // the next run.
  std::mt19937 random(20261215);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 24);
    for (int i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
    const c_memory_status want = meminfo_by_scan(text.c_str());
    const c_memory_status got = parse_meminfo(text.c_str());
    ASSERT_EQ(got.total_phys, want.total_phys) << text;
    ASSERT_EQ(got.avail_phys, want.avail_phys) << text;
    ASSERT_EQ(got.load, want.load) << text;
    ASSERT_EQ(got.total_page_file, want.total_page_file) << text;
    ASSERT_EQ(got.avail_page_file, want.avail_page_file) << text;
  }
  // The system's own file too.
  std::ifstream file("/proc/meminfo");
  // Read once, so both readers see the same text even though the system's figures keep changing.
  std::stringstream whole;
  whole << file.rdbuf();
  const c_memory_status want = meminfo_by_scan(whole.str().c_str());
  EXPECT_EQ(parse_meminfo(whole.str().c_str()).total_phys, want.total_phys);
  // Two zeros would also agree; this makes sure something was read.
  EXPECT_GT(want.total_phys, 0u);
}

TEST(MemoryStatus, ParsesMeminfoAndTestsDriveTheLoad) {
  // MemFree and the garbage line must not count. The load is (8000000 - 2000000) x 100 / 8000000 =
  // 75, and the page file figures are memory plus swap.
  c_memory_status s = parse_meminfo(
      "MemTotal:        8000000 kB\nMemFree:  100 kB\nMemAvailable:    2000000 kB\n"
      "SwapTotal:       1000000 kB\nSwapFree:         500000 kB\ngarbage line\n");
  EXPECT_EQ(s.total_phys, 8000000ull * 1024);
  EXPECT_EQ(s.avail_phys, 2000000ull * 1024);
  EXPECT_EQ(s.load, 75u);
  EXPECT_EQ(s.total_page_file, 9000000ull * 1024);
  EXPECT_EQ(s.avail_page_file, 2500000ull * 1024);
  // With no total there is nothing to divide by, so the load is 0.
  EXPECT_EQ(parse_meminfo("").load, 0u);

  c_memory_status real = get_memory_status();
  EXPECT_GT(real.total_phys, 0u);
  EXPECT_LE(real.load, 100u);

  hook_scope<hook<c_memory_status()>> high(memory_status_hook, [] {
    c_memory_status m;
    m.load = 80;
    return m;
  });
  EXPECT_EQ(get_memory_status().load, 80u);
}

TEST(RunningAverage, FoldsTheMeanOfItsSamples) {
  c_running_average r;
  // A count of 0 must not reach the division for the mean.
  update_running_average(r);  // no samples: unchanged
  EXPECT_EQ(r.average, 0);
  r.average = 100;
  r.sum = 70;
  r.count = 3;  // mean 23
  r.weight = 2;
  r.factor = 3;
  update_running_average(r);
  // The mean is 70 / 3 = 23 in whole numbers, and 2721 / 32 is cut to 85. Sum and count are then
  // cleared, so no sample is folded in twice.
  EXPECT_EQ(r.average, (2600 + 115 + 6) / 32);
  EXPECT_EQ(r.sum, 0);
  EXPECT_EQ(r.count, 0);
}

TEST(Colour, IntegerHsvToRgbWorkedCases) {
  struct row {
    int h, s, v;
    unsigned char r, g, b;
  };
  // Unlike hsv_to_rgb_360, this conversion gives 128 for green at hue 30 and does not wrap: hues
  // 360 and -1 give black.
  const row rows[] = {
      {0, 255, 255, 255, 0, 0},   {120, 255, 255, 0, 255, 0}, {30, 255, 255, 255, 128, 0},
      {359, 255, 200, 200, 0, 3}, {200, 0, 77, 77, 77, 77},  {360, 255, 255, 0, 0, 0},
      {-1, 10, 10, 0, 0, 0},
  };
  for (const row& c : rows) {
    // Starting from 1 shows that the zeros, those for a hue out of range included, are really
    // written.
    unsigned char out[3] = {1, 1, 1};
    hsv_to_rgb(out, c.h, c.s, c.v);
    EXPECT_EQ(out[0], c.r) << c.h;
    EXPECT_EQ(out[1], c.g) << c.h;
    EXPECT_EQ(out[2], c.b) << c.h;
  }
}
