#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "vector/bezier.h"
#include "vector/conv_vec.h"

using namespace paint;

namespace {

// Distance in picture pixels from a 24.8 sample to the segment, measured against 4097 points
// along it (their spacing on these curves is well under a hundredth of a pixel).
double pixels_to_curve(const c_cv_bezier& s, const c_cv_point& p) {
  const Pos2d p0(s.x0, s.y0), p1(s.x1, s.y1), p2(s.x2, s.y2), p3(s.x3, s.y3);
  double best = 1e300;
  for (int k = 0; k <= 4096; ++k) {
    Pos2d b = vec::bezier_point(p0, p1, p2, p3, k / 4096.0);
    best = std::min(best, std::hypot(b.x - p.x256, b.y - p.y256));
  }
  return best / 256;
}

}  // namespace

TEST(CurveFit, SamplesAreFixedPointAndRepeatsAreDropped) {
  c_conv_vec fit;
  fit.add_point(1, 1, 0.5);
  fit.add_point(1.001, 1.001, 0.7);  // 256.256 truncates to the same 256
  fit.add_point(1.004, 1, 0.9);      // 257.024: a new sample
  fit.add_point(-1.001, -2.5, 1);    // truncated toward zero
  ASSERT_EQ(fit.points.size(), 3);
  EXPECT_EQ(fit.points[0]->x256, 256);
  EXPECT_EQ(fit.points[0]->pressure, 0.5);
  EXPECT_EQ(fit.points[1]->x256, 257);
  EXPECT_EQ(fit.points[1]->y256, 256);
  EXPECT_EQ(fit.points[2]->x256, -256);
  EXPECT_EQ(fit.points[2]->y256, -640);
  fit.clear();
  EXPECT_EQ(fit.points.size(), 0);
}

TEST(CurveFit, RefusesUnusableSamples) {
  c_conv_vec fit;
  fit.add_point(3, 3, 1);
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e6 + 1, -2e9};
  for (double v : bad) {
    EXPECT_THROW(fit.add_point(v, 0, 1), const char*);
    EXPECT_THROW(fit.add_point(0, v, 1), const char*);
  }
  EXPECT_EQ(fit.points.size(), 1);
  fit.add_point(1e6, -1e6, 1);  // the limit itself is fine: 2.56e8 fits the fixed point
  EXPECT_EQ(fit.points.size(), 2);
}

TEST(CurveFit, TwoSamplesGetTangentsButNoSegment) {
  c_conv_vec fit;
  fit.convert();  // nothing at all
  fit.add_point(0, 0, 1);
  fit.convert();
  fit.add_point(10, 0, 1);
  fit.convert();
  EXPECT_EQ(fit.segments.size(), 0);
  EXPECT_EQ(fit.points[0]->tangent.x, 1);
  EXPECT_EQ(fit.points[1]->tangent.x, 1);
  EXPECT_EQ(fit.points[1]->tangent.y, 0);
}

TEST(CurveFit, ThreeCollinearSamplesKeepTheFirstCandidate) {
  // Samples at x256 0, 256, 512. (100, 100) puts P1 at (512, 0) and P2 at (0, 0); its eight
  // pieces meet exactly at 256, so that sample counts in two boxes and the ends in one: 4. No
  // candidate can count more (every one runs monotonically along the line), and ties keep the
  // earlier.
  c_conv_vec fit;
  for (double x : {0.0, 1.0, 2.0}) fit.add_point(x, 0, 1);
  fit.convert();
  ASSERT_EQ(fit.segments.size(), 1);
  const c_cv_bezier* s = fit.segments[0];
  EXPECT_EQ(s->handle1_percent, 100);
  EXPECT_EQ(s->handle2_percent, 100);
  EXPECT_EQ(s->coverage, 4);
  EXPECT_EQ(s->points.size(), 3);
  const int want[] = {0, 0, 512, 0, 0, 0, 512, 0};
  const int got[] = {s->x0, s->y0, s->x1, s->y1, s->x2, s->y2, s->x3, s->y3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << i;

  fit.convert();  // converting again without clearing appends again
  EXPECT_EQ(fit.segments.size(), 2);
  fit.clear();
  EXPECT_EQ(fit.segments.size(), 0);
}

TEST(CurveFit, QuarterCircleFitsInOneSegment) {
  // 300 samples on a quarter circle of radius 100 px around the origin, at 90 degrees i / 299.
  c_conv_vec fit;
  for (int i = 0; i < 300; ++i) {
    double a = std::numbers::pi / 2 * i / 299;
    fit.add_point(100 * std::cos(a), 100 * std::sin(a), 1);
  }
  ASSERT_EQ(fit.points.size(), 300);
  fit.convert();
  ASSERT_EQ(fit.segments.size(), 1);
  const c_cv_bezier& s = *fit.segments[0];

  // Accepted by the coverage rule: at least 300 * 19 / 20 = 285 samples in the pieces' boxes.
  EXPECT_EQ(s.points.size(), 300);
  EXPECT_GE(s.coverage, 285);

  // The circle's own handle is 4/3 tan(22.5 deg) R = 0.5523 R, 39.05 % of the chord R sqrt 2; the
  // nearest 5 % step is 40 %. The first tangent is the chord to sample 1, (25599, 134) - (25600, 0)
  // = (-1, 134), unit (-0.0074625, 0.9999722); 40 % of the chord 25600 sqrt 2 = 36203.87 along it
  // puts P1 at (25600 - 108.07, 14481.14), truncated (25491, 14481); P2 mirrors it.
  EXPECT_EQ(s.handle1_percent, 40);
  EXPECT_EQ(s.handle2_percent, 40);
  const int want[] = {25600, 0, 25491, 14481, 14481, 25491, 0, 25600};
  const int got[] = {s.x0, s.y0, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << i;

  // What the coverage rule implies: a sample counts only inside the control box of one of the
  // eight pieces the curve is cut into. A piece spans about 90 / 8 = 11.25 degrees of the circle,
  // a chord of 2 * 100 * sin(5.625 deg) = 19.60 px, and a piece running corner to corner through
  // its box leaves no point of the box farther from it than half that diagonal: 9.80 px.
  // The fit itself is much closer: with 40 % handles along the true tangents the curve's middle
  // lies sqrt 2 (4 R + 3 h) / 8 = 100.71 px from the centre, 0.71 px out, and the tangents used
  // here lean inward, which only pulls the curve in.
  double worst = 0;
  for (const c_cv_point* p : fit.points) worst = std::max(worst, pixels_to_curve(s, *p));
  EXPECT_LE(worst, 9.80);
  EXPECT_LE(worst, 0.75);
}

TEST(CurveFit, ACornerIsHalvedIntoAChainOfSegments) {
  // 21 samples along the x axis, then 20 up from (20, 0): no one curve holds 95 % of them.
  c_conv_vec fit;
  for (int i = 0; i <= 20; ++i) fit.add_point(i, 0, 1);
  for (int i = 1; i <= 20; ++i) fit.add_point(20, i, 1);
  fit.convert();
  ASSERT_GT(fit.segments.size(), 1);
  // The whole run of 41 halves to the first 20 samples, straight along the axis.
  const c_cv_bezier* first = fit.segments[0];
  EXPECT_EQ(first->points.size(), 20);
  EXPECT_EQ(first->x0, 0);
  EXPECT_EQ(first->x3, 19 * 256);
  EXPECT_EQ(first->y3, 0);
  // Each run starts on the last sample of the one before, and the chain reaches the last sample.
  for (int i = 1; i < fit.segments.size(); ++i) {
    EXPECT_EQ(fit.segments[i]->x0, fit.segments[i - 1]->x3);
    EXPECT_EQ(fit.segments[i]->y0, fit.segments[i - 1]->y3);
  }
  EXPECT_EQ(fit.segments.back()->x3, 20 * 256);
  EXPECT_EQ(fit.segments.back()->y3, 20 * 256);
  for (const c_cv_bezier* s : fit.segments) {
    const int n = s->points.size();
    if (n > 5) {
      EXPECT_GE(s->coverage, n * 19 / 20);
    }
  }
}
