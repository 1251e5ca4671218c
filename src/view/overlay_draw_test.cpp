// Plotting of curves, lines and the marching ants into a 24-bit DIB. Each case paints over a DIB
// filled with a background colour and compares the whole picture with a hand-drawn map:
// '.' untouched, '#' the drawing colour, 'W' white, 'B' black.

#include "view/overlay_draw.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using paint::Pos2d;

constexpr uint32_t ink = paint::overlay_rgb(10, 200, 30);

struct canvas {
  canvas(int w, int h) { dib.create(w, h), dib.fill(1, 2, 3); }
  // The DIB as one string per row, top row first.
  std::vector<std::string> map() const {
    std::vector<std::string> rows;
    for (int y = 0; y < dib.height; ++y) {
      std::string row;
      for (int x = 0; x < dib.width; ++x) {
        const unsigned char* p = dib.pixel_address(x, y);
        const int b = p[0], g = p[1], r = p[2];
        if (r == 1 && g == 2 && b == 3)
          row += '.';
        else if (r == 10 && g == 200 && b == 30)
          row += '#';
        else if (r == 255 && g == 255 && b == 255)
          row += 'W';
        else if (r == 0 && g == 0 && b == 0)
          row += 'B';
        else
          row += '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
  c_dib24 dib;
};

std::vector<std::string> blank(int w, int h) { return std::vector<std::string>(h, std::string(w, '.')); }

TEST(overlay_curve, AnchorsWithinOnePixelPlotOnePixelWhateverTheHandles) {
  canvas c(8, 6);
  const Pos2d p[4] = {{3.2, 2.7}, {300, -80}, {-90, 400}, {3.9, 3.6}};
  paint::draw_dib_bezier(&c.dib, p, ink);
  std::vector<std::string> want = blank(8, 6);
  want[2][3] = '#';
  EXPECT_EQ(c.map(), want);
}

TEST(overlay_curve, ACurveOutsideTheViewPlotsNothingAndOneAcrossItOnlyInside) {
  canvas c(12, 4);
  const Pos2d left[4] = {{-40, 1}, {-5, -30}, {-8, 30}, {-0.5, 2}};
  paint::draw_dib_bezier(&c.dib, left, ink);
  const Pos2d below[4] = {{2, 4.5}, {20, 9}, {-20, 9}, {9, 4.5}};
  paint::draw_dib_bezier(&c.dib, below, ink);
  EXPECT_EQ(c.map(), blank(12, 4));
  // A straight line with evenly placed handles, from far left to far right along row 1.
  const Pos2d across[4] = {{-32, 1.5}, {-32 + 64.0 / 3, 1.5}, {-32 + 128.0 / 3, 1.5}, {32, 1.5}};
  paint::draw_dib_bezier(&c.dib, across, ink);
  std::vector<std::string> want = blank(12, 4);
  want[1] = "############";
  EXPECT_EQ(c.map(), want);
}

TEST(overlay_curve, NonFiniteControlPointsDrawNothing) {
  canvas c(4, 4);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Pos2d p[4] = {{0, 0}, {nan, 1}, {2, 2}, {3, 3}};
  paint::draw_dib_bezier(&c.dib, p, ink);
  const Pos2d q[4] = {{0, 0}, {1, 1}, {2, std::numeric_limits<double>::infinity()}, {3, 3}};
  paint::draw_dib_bezier(&c.dib, q, ink);
  EXPECT_EQ(c.map(), blank(4, 4));
}

struct line_case {
  const char* what;
  double x0, y0, x1, y1;
  int step;
  std::vector<std::string> want;
};

TEST(overlay_line, PlotsOnePixelPerStepAlongTheLongerAxisWithoutTheFarEnd) {
  const line_case cases[] = {
      {"x-major, slope 0.4", 2, 1, 7, 3, 1, {"........", "..###...", ".....##.", "........"}},
      {"the same line given backwards", 7, 3, 2, 1, 1, {"........", "..###...", ".....##.", "........"}},
      {"dotted", 0, 0, 8, 0, 2, {"#.#.#.#.", "........", "........", "........"}},
      {"y-major, slope 0.5", 0, 0, 2, 4, 1, {"#.......", "#.......", ".#......", ".#......"}},
      {"clipped at the left edge", -4, 0, 4, 4, 1, {"........", "........", "##......", "..##...."}},
      {"clipped at the right edge", 5, 2, 30, 2, 1, {"........", "........", ".....###", "........"}},
      {"rows outside are skipped", 0, 5, 8, 5, 1, {"........", "........", "........", "........"}},
      {"coinciding endpoints", 3, 3, 3, 3, 1, {"........", "........", "........", "........"}},
      {"a step below 1 counts as 1", 0, 1, 3, 1, 0, {"........", "###.....", "........", "........"}},
  };
  for (const line_case& lc : cases) {
    canvas c(8, 4);
    paint::draw_dib_line(&c.dib, lc.x0, lc.y0, lc.x1, lc.y1, ink, lc.step);
    EXPECT_EQ(c.map(), lc.want) << lc.what;
  }
}

// An 8 x 8 picture (composite 11 x 11 with its frame) whose selection mask is given as rows of
// digits: '0' unselected, '3' 63, '4' 64, any other digit 255.
struct selection {
  explicit selection(const std::vector<std::string>& rows) : bitmap(8, 8) {
    composite.create(11, 11);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const char d = rows[y][x];
        bitmap.row(y)[x] = d == '0' ? 0 : d == '3' ? 63 : d == '4' ? 64 : 255;
      }
  }
  void draw(canvas& c, double angle, double px, double py, int sx, int sy, int w, int h, double zoom, int phase,
            unsigned char hm = 0, unsigned char vm = 0) {
    paint::blt_select_edge(&c.dib, &composite, &mask, angle, px, py, sx, sy, w, h, hm, vm, zoom, phase);
  }
  c_dib24 composite;
  paint::c_bitmap<unsigned char> bitmap;
  paint::mask_window mask{&bitmap, 0, 0, 8, 8, false};
};

const std::vector<std::string> square = {
    "00000000", "00000000", "00999900", "00999900", "00999900", "00999900", "00000000", "00000000",
};

TEST(select_edge, EdgePixelsAreWhiteExactlyWhereBitTwoOfXPlusYPlusPhaseIsSet) {
  selection s(square);
  canvas c(8, 8);
  s.draw(c, 0, 0, 0, 0, 0, 8, 8, 1, 0);
  EXPECT_EQ(c.map(), (std::vector<std::string>{"........", "........", "..WWWW..", "..W..B..", "..W..B..",
                                               "..WBBB..", "........", "........"}));
  // Phase 4 turns every dash to the other colour; phase 1 moves the dashes one pixel.
  s.draw(c, 0, 0, 0, 0, 0, 8, 8, 1, 4);
  EXPECT_EQ(c.map(), (std::vector<std::string>{"........", "........", "..BBBB..", "..B..W..", "..B..W..",
                                               "..BWWW..", "........", "........"}));
  s.draw(c, 0, 0, 0, 0, 0, 8, 8, 1, 1);
  EXPECT_EQ(c.map(), (std::vector<std::string>{"........", "........", "..WWWB..", "..W..B..", "..W..B..",
                                               "..BBBB..", "........", "........"}));
}

TEST(select_edge, ARectangleSeesItsNeighboursOutsideIt) {
  selection s(square);
  canvas c(8, 8);
  // Only (2, 2)-(3, 3), whose corner shows picture point (2, 2): (3, 3) has selected neighbours
  // outside the rectangle, so it is no edge. A rectangle cut off at the left starts as many
  // pixels further into the picture: client (0, 5) shows picture point (2, 1).
  s.draw(c, 0, 2, 2, 2, 2, 2, 2, 1, 0);
  s.draw(c, 0, -3, 1, -5, 5, 10, 3, 1, 0);
  EXPECT_EQ(c.map(), (std::vector<std::string>{"........", "........", "..WW....", "..W.....", "........",
                                               "........", "WWBB....", "W..B...."}));
}

TEST(select_edge, MaskOf64CountsAndTheCompositeFrameBoundsTheSelection) {
  // Everything selected at 64 but one pixel at 63; the view shows the picture two pixels in.
  selection s({"44444444", "44444444", "44444444", "44444444", "44444444", "44434444", "44444444", "44444444"});
  canvas c(12, 12);
  s.draw(c, 0, -2, -2, 0, 0, 12, 12, 1, 4);
  EXPECT_EQ(c.map(), (std::vector<std::string>{"............", "............", "..BBBBWWWW..", "..B......B..",
                                               "..B......B..", "..B......B..", "..W..W...B..", "..W.W.B..W..",
                                               "..W..B...W..", "..WBBBBWWW..", "............",
                                               "............"}));
}

TEST(select_edge, ZoomScalesAndAHalfTurnWalksBackwardsLikeBothMirrors) {
  selection s({"00000000", "01110000", "01110000", "00000000", "00000000", "00000000", "00000000", "00000000"});
  canvas zoomed(8, 8);
  s.draw(zoomed, 0, 0, 0, 0, 0, 8, 8, 2, 0);
  EXPECT_EQ(zoomed.map(), (std::vector<std::string>{"........", "........", "..WWWWBB", "..W....B", "..W....B",
                                                    "..WBBBBW", "........", "........"}));
  canvas turned(8, 8), mirrored(8, 8);
  s.draw(turned, 3.141592653589793, 7, 7, 0, 0, 8, 8, 1, 0);
  s.draw(mirrored, 0, 7, 7, 0, 0, 8, 8, 1, 0, 1, 1);
  const std::vector<std::string> want = {"........", "........", "........", "........",
                                         "........", "....BBB.", "....BBW.", "........"};
  EXPECT_EQ(turned.map(), want);
  EXPECT_EQ(mirrored.map(), want);
}

TEST(select_edge, NothingWithoutAMaskOrOffTheDestination) {
  selection s(square);
  canvas c(8, 8);
  paint::blt_select_edge(&c.dib, &s.composite, nullptr, 0, 0, 0, 0, 0, 8, 8, 0, 0, 1, 0);
  s.draw(c, 0, 0, 0, 8, 0, 4, 4, 1, 0);
  s.draw(c, 0, 0, 0, -4, 0, 4, 8, 1, 0);
  s.draw(c, 0, 0, 0, 0, 0, 8, 8, 0, 0);
  EXPECT_EQ(c.map(), blank(8, 8));
}

}  // namespace
