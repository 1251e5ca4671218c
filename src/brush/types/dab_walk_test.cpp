// The dab walk with an area places the same dabs as the walk that steps through every segment
// (no area) and keeps those inside: random chains of segments carrying the distance from one to
// the next, the spacing fixed or changing with the pressure, the area a rectangle and a disc that
// the chains cross in and out of.

#include "brush/types/dab_walk.h"

#include "brush/dab/dab_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

std::vector<placed> walk(const chain& c, const walk_area& area, double* carried = nullptr) {
  std::vector<placed> out;
  double dist = 0;
  for (size_t i = 1; i < c.points.size(); ++i) {
    const auto [x0, y0, q0] = c.points[i - 1];
    const auto [x1, y1, q1] = c.points[i];
    test_policy pol{q0, q1, std::hypot(x1 - x0, y1 - y0), c.half, c.sp, c.by_size, c.prs_spacing, c.strict, &out};
    paint::walk_dabs(pol, area, x0, y0, x1, y1, dist);
  }
  if (carried) *carried = dist;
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

// The walk in its current form (the distance in a local, the steps between dabs in a loop of their
// own) against the walk that steps through everything: the same dabs to the last
// bit, and the same distance carried out of the chain. Chains of short pieces (a flattened curve)
// and long ones, fixed and changing spacing, strict and not, steps the size of a thousandth of a
// pixel and of many pixels, and walks with and without an area.
TEST(DabWalk, CurrentFormPlacesTheDabsOfThePreviousForm) {
  std::mt19937 rng(43);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  size_t compared = 0;
  const paint::dab_forms saved = paint::g_dab_forms;
  for (int round = 0; round < 2000; ++round) {
    walk_area area;
    area.unbounded = round % 2 == 0;
    area.left = uniform(0, 300);
    area.top = uniform(0, 300);
    area.right = area.left + uniform(20, 400);
    area.bottom = area.top + uniform(20, 400);
    chain c;
    c.half = round % 5 == 0 ? uniform(0.01, 1) : uniform(1, 120);
    c.sp = 1 + static_cast<int>(rng() % 200);
    c.by_size = rng() % 3 == 0;
    c.prs_spacing = rng() % 3 == 0;
    c.strict = rng() % 3 == 0;
    const bool steady = rng() % 4 != 0;
    const double q = uniform(64, 4096);
    const int n = 2 + static_cast<int>(rng() % 60);
    const double piece = round % 3 == 0 ? uniform(0.001, 0.5) : round % 3 == 1 ? uniform(0.5, 8) : uniform(8, 300);
    double x = uniform(-100, 600), y = uniform(-100, 600);
    for (int i = 0; i < n; ++i) {
      c.points.emplace_back(x, y, steady ? q : uniform(64, 4096));
      const double a = uniform(0, 6.2832), l = piece * uniform(0.2, 1.8);
      x += l * std::cos(a);
      y += l * std::sin(a);
    }
    paint::g_dab_forms = paint::dab_forms::previous();
    double before = 0, now = 0;
    const std::vector<placed> old = walk(c, area, &before);
    paint::g_dab_forms = paint::dab_forms{};
    const std::vector<placed> current = walk(c, area, &now);
    ASSERT_EQ(current.size(), old.size()) << "round " << round;
    for (size_t i = 0; i < old.size(); ++i) ASSERT_EQ(current[i], old[i]) << "round " << round << ", dab " << i;
    ASSERT_EQ(std::memcmp(&now, &before, sizeof now), 0) << "round " << round << ": " << now << " " << before;
    compared += old.size();
  }
  paint::g_dab_forms = saved;
  EXPECT_GT(compared, 100000u);
}

}  // namespace
