#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "foundation/spline.h"

namespace {

std::unique_ptr<c_spline> from_text(const char* text) { return std::unique_ptr<c_spline>(spline_from_text(text)); }

double second_derivative(c_spline& s, double x) {
  const double e = 1e-4;
  return (s.eval(x + e) - 2 * s.eval(x) + s.eval(x - e)) / (e * e);
}

}  // namespace

TEST(Spline, IdentityCurves) {
  c_spline none;
  none.build();
  EXPECT_EQ(none.eval(0.7), 0.7);
  for (const char* text : {"", "0 0 4096 4096", "0 0 2048 2048 4096 4096"}) {
    auto s = from_text(text);
    for (double x : {0.0, 0.25, 0.5, 0.9, 1.0}) EXPECT_NEAR(s->eval(x), x, 1e-12) << text << " at " << x;
  }
  EXPECT_EQ(from_text("")->points().size(), 2);
}

TEST(Spline, NaturalCubicThroughAMiddlePoint) {
  auto s = from_text("0 0 2048 1024 4096 4096");
  EXPECT_DOUBLE_EQ(s->eval(0.5), 0.25);
  EXPECT_DOUBLE_EQ(s->eval(0), 0);
  EXPECT_DOUBLE_EQ(s->eval(1), 1);
  EXPECT_NEAR(second_derivative(*s, 1e-3), 0, 0.05);
  EXPECT_NEAR(second_derivative(*s, 1 - 1e-3), 0, 0.05);
  // Smooth at the inner point: the slopes from both sides agree.
  const double e = 1e-6;
  EXPECT_NEAR((s->eval(0.5) - s->eval(0.5 - e)) / e, (s->eval(0.5 + e) - s->eval(0.5)) / e, 1e-4);
  // The closed form of this spline on the left half is x^3 + x / 4.
  for (double x : {0.1, 0.25, 0.4}) EXPECT_NEAR(s->eval(x), x * x * x + x / 4, 1e-12);
}

TEST(Spline, InterpolatesEveryPointOfALargerCurve) {
  c_spline s;
  double xs[] = {0, 0.1, 0.3, 0.35, 0.7, 1.0};
  double ys[] = {0, 0.4, 0.2, 0.9, 0.5, 1.0};
  for (int i = 0; i < 6; ++i) s.add_point(xs[i], ys[i]);
  s.build();
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(s.eval(xs[i]), ys[i], 1e-12);
  EXPECT_TRUE(std::isfinite(s.eval(-0.5)));  // extrapolated with the end cubic
  EXPECT_TRUE(std::isfinite(s.eval(1.5)));
}

TEST(Spline, TwoPointsAreTakenAtZeroAndOne) {
  c_spline s;
  s.add_point(0.2, 0.5);
  s.add_point(0.8, 0.7);
  s.build();
  EXPECT_DOUBLE_EQ(s.eval(0), 0.5);
  EXPECT_DOUBLE_EQ(s.eval(0.5), 0.6);
  EXPECT_DOUBLE_EQ(s.eval(1), 0.7);
}

TEST(Spline, EditingPoints) {
  c_spline s;
  s.add_point(0, 0);
  s.add_point(1, 1);
  s.insert_point(0.5, 0.8, 1);
  s.insert_point(0.25, 0.3, 1);
  ASSERT_EQ(s.points().size(), 4);
  EXPECT_EQ(s.points()[1]->x, 0.25);
  EXPECT_EQ(s.points()[2]->x, 0.5);
  for (int i : {0, 3, -1, 4}) s.delete_point(i);  // ends and strangers stay
  EXPECT_EQ(s.points().size(), 4);
  s.delete_point(1);
  EXPECT_EQ(spline_to_text(&s), "0 0 2048 3276 4096 4096");
  s.build();  // one fewer point: the arrays follow
  EXPECT_NEAR(s.eval(0.5), 0.8, 1e-12);
  EXPECT_THROW(s.insert_point(0, 0, 4), const char*);
}

TEST(Spline, TextForm) {
  c_spline s;
  s.add_point(0.3, 0.3);
  s.add_point(1, 0.5);
  EXPECT_EQ(spline_to_text(&s), "1228 1228 4096 2048");
  EXPECT_EQ(spline_to_text(nullptr), "");
  auto back = from_text(" 1228\t1228  4096 2048 ");
  EXPECT_EQ(spline_to_text(back.get()), "1228 1228 4096 2048");
  EXPECT_EQ(back->points()[0]->x, 1228 / 4096.0);

  for (const char* bad : {"0 0 4096", "0 -1", "0 0 x 1", "1.5 2", "   ", "0 0 99999999999 1"})
    EXPECT_THROW(from_text(bad), EConvertError) << bad;
  const char with_nul[] = "0 0\0 1 1";
  EXPECT_THROW(spline_from_text(AnsiString(with_nul, sizeof with_nul - 1)), EConvertError);

  const char* cursor = "  12\t 34";
  EXPECT_EQ(parse_uint(cursor), 12);
  EXPECT_EQ(*cursor, '3');
}

// Rule for points the maths cannot take: equal x merge into the first of them (evaluation there
// gives the left y), non-finite coordinates are refused, non-finite x evaluates at an end.
TEST(Spline, DegeneratePointsGiveFiniteValues) {
  struct {
    const char* text;
    double x;
    double expect;
  } cases[] = {
      {"0 0 2048 1024 2048 3000 4096 4096", 0.5, 0.25},  // duplicate x: the left y
      {"0 0 0 4096 4096 4096", 0.0, 0.0},                // duplicate first point
      {"0 0 4096 2048 4096 4096", 1.0, 0.5},             // duplicate last point
      {"2048 1000 2048 2000 2048 3000", 0.9, 1000 / 4096.0},  // all at one x: flat
      {"0 0 4096 4096 2048 0", 0.5, 0.5},                // x going back is left out
  };
  for (const auto& c : cases) {
    auto s = from_text(c.text);
    for (double x : {-1.0, 0.0, 0.25, 0.5, 0.75, 1.0, 2.0}) EXPECT_TRUE(std::isfinite(s->eval(x))) << c.text;
    EXPECT_DOUBLE_EQ(s->eval(c.x), c.expect) << c.text;
  }
  // Two points at one x are the plain two-point line.
  EXPECT_DOUBLE_EQ(from_text("2048 0 2048 4096")->eval(0.25), 0.25);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  c_spline s;
  for (double bad : {nan, inf, -inf}) {
    EXPECT_THROW(s.add_point(bad, 0), const char*);
    EXPECT_THROW(s.add_point(0, bad), const char*);
  }
  EXPECT_EQ(s.points().size(), 0);
  s.build();
  EXPECT_EQ(s.eval(nan), 0);
  auto curve = from_text("0 0 2048 1024 4096 4096");
  EXPECT_EQ(curve->eval(nan), 0);
  EXPECT_EQ(curve->eval(inf), 1);
  EXPECT_EQ(curve->eval(-inf), 0);
  auto line = from_text("0 1024 4096 2048");
  EXPECT_EQ(line->eval(inf), 0.5);
  EXPECT_EQ(line->eval(nan), 0.25);
}

// The text form has no sign, so a curve never holds a point it could not write and read back.
TEST(Spline, NegativeCoordinatesAreClampedSoTheTextReadsBack) {
  c_spline s;
  s.add_point(-0.5, 0.25);
  s.insert_point(0.5, -2, 1);
  s.add_point(1, 1);
  EXPECT_EQ(s.points()[0]->x, 0);
  EXPECT_EQ(s.points()[1]->y, 0);
  const AnsiString text = spline_to_text(&s);
  EXPECT_EQ(text, "0 1024 2048 0 4096 4096");
  auto back = from_text(text.c_str());
  EXPECT_EQ(spline_to_text(back.get()), text);
  c_spline huge;
  huge.add_point(1e9, 0);
  EXPECT_EQ(spline_to_text(&huge), "2147483647 0");
}
