// The dab walk with an area places the same dabs as the walk that steps through every segment
// (no area) and keeps those inside: random chains of segments carrying the distance from one to
// the next, the spacing fixed or changing with the pressure, the area a rectangle and a disc that
// the chains cross in and out of.

#include "brush/types/dab_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace {

using paint::walk_area;

struct placed {
  double x, y, r;
  bool operator==(const placed&) const = default;
};

// Radius in proportion to the pressure, or fixed; spacing a share of the radius.
struct test_policy {
  double p0, p1, length, half;
  int sp;
  bool by_size, prs_spacing, strict_;
  std::vector<placed>* out;
  double pressure_at(double w) const { return p0 + (p1 - p0) * (w / length); }
  double radius(double w) const { return by_size ? half * pressure_at(w) / 4096 + 0.5 : half; }
  double spacing(double r) const { return sp * r * 0.0078125; }
  double increment(double w, double step) const { return prs_spacing ? step * pressure_at(w) / 4096 : step; }
  bool constant() const { return p0 == p1 || (!by_size && !prs_spacing); }
  bool strict() const { return strict_; }
  void first_step(double&, double) {}
  void draw(double x, double y, double, double r) { out->push_back({x, y, r}); }
};

struct chain {
  std::vector<std::tuple<double, double, double>> points;  // x, y, pressure
  double half;
  int sp;
  bool by_size, prs_spacing, strict;
};

std::vector<placed> walk(const chain& c, const walk_area& area) {
  std::vector<placed> out;
  double dist = 0;
  for (size_t i = 1; i < c.points.size(); ++i) {
    const auto [x0, y0, q0] = c.points[i - 1];
    const auto [x1, y1, q1] = c.points[i];
    test_policy pol{q0, q1, std::hypot(x1 - x0, y1 - y0), c.half, c.sp, c.by_size, c.prs_spacing, c.strict, &out};
    paint::walk_dabs(pol, area, x0, y0, x1, y1, dist);
  }
  return out;
}

TEST(DabWalk, AreaWalkPlacesTheDabsOfTheFullWalkInsideIt) {
  std::mt19937 rng(29);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  size_t compared = 0, outside = 0;
  for (int round = 0; round < 300; ++round) {
    walk_area area;
    area.left = uniform(0, 300);
    area.top = uniform(0, 300);
    area.right = area.left + uniform(20, 400);
    area.bottom = area.top + uniform(20, 400);
    if (round % 3 == 0) {
      area.discs = 1;
      area.cx[0] = uniform(-200, 800);
      area.cy[0] = uniform(-200, 800);
      area.radius[0] = uniform(10, 300);
    }
    chain c;
    c.half = uniform(2, 30);
    c.sp = 16 + static_cast<int>(rng() % 100);
    c.by_size = rng() % 2;
    c.prs_spacing = rng() % 3 == 0;
    c.strict = rng() % 4 == 0;
    const bool steady = rng() % 2;  // one pressure for the whole chain: the spacing is fixed
    const double q = uniform(512, 4096);
    const int n = 2 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      // Short pieces (as a curve is flattened) and long ones that cross the area.
      double x = uniform(-800, 1500), y = uniform(-800, 1500);
      if (i > 0 && rng() % 2) {
        x = std::get<0>(c.points.back()) + uniform(-1, 1);
        y = std::get<1>(c.points.back()) + uniform(-1, 1);
      }
      c.points.emplace_back(x, y, steady ? q : uniform(512, 4096));
    }
    walk_area everywhere;
    everywhere.unbounded = true;
    std::vector<placed> full;
    for (const placed& d : walk(c, everywhere))
      if (area.contains(d.x, d.y)) full.push_back(d);
    outside += walk(c, everywhere).size() - full.size();
    const std::vector<placed> clipped = walk(c, area);
    ASSERT_EQ(clipped.size(), full.size()) << "round " << round;
    for (size_t i = 0; i < full.size(); ++i) {
      ASSERT_EQ(clipped[i], full[i]) << "round " << round << ", dab " << i;
      ++compared;
    }
  }
  // The chains must have crossed the area's border often for the comparison to mean anything.
  EXPECT_GT(compared, 5000u);
  EXPECT_GT(outside, 5000u) << compared;
}

}  // namespace
