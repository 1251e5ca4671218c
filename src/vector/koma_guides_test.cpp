#include "vector/koma_guides.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace paint;

namespace {

// Guide lines and their crossings, owned for the test's life.
struct guides {
  ptrvector<ck_line> lines;
  ptrvector<Pos2d> crossings;
  ~guides() {
    for (ck_line* l : lines) delete l;
    for (Pos2d* c : crossings) delete c;
  }
  guides& add(double x0, double y0, double x1, double y1) {
    lines.push_back(new ck_line({x0, y0}, {x1, y1}));
    return *this;
  }
  void recompute() { koma_recompute_crossings(lines, crossings); }
  std::vector<std::pair<double, double>> points() const {
    std::vector<std::pair<double, double>> out;
    for (const Pos2d* c : crossings) out.emplace_back(c->x, c->y);
    return out;
  }
};

using pts = std::vector<std::pair<double, double>>;

Pos2d same(const Pos2d& p) { return p; }

}  // namespace

TEST(KomaGuides, CrossingsOfLinePairs) {
  struct row {
    const char* name;
    ck_line a, b;
    bool crosses;
    Pos2d at;
  };
  const row rows[] = {
      {"vertical then horizontal", {{30, 0}, {30, 100}}, {{0, 40}, {100, 40}}, true, {30, 40}},
      {"horizontal then vertical", {{0, 40}, {100, 40}}, {{30, 0}, {30, 100}}, true, {30, 40}},
      {"two verticals", {{30, 0}, {30, 100}}, {{50, 0}, {50, 10}}, false, {}},
      {"two horizontals", {{0, 1}, {9, 1}}, {{0, 5}, {9, 5}}, false, {}},
      {"parallel diagonals", {{0, 0}, {10, 10}}, {{0, 5}, {10, 15}}, false, {}},
      // y = x and y = -x + 10 meet at (5, 5).
      {"two diagonals", {{0, 0}, {1, 1}}, {{0, 10}, {10, 0}}, true, {5, 5}},
      // x = 4 and y = 2x + 1.
      {"vertical and diagonal", {{4, 0}, {4, 1}}, {{0, 1}, {1, 3}}, true, {4, 9}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    Pos2d at(-7, -7);
    EXPECT_EQ(koma_crossing(r.a, r.b, at), r.crosses);
    if (!r.crosses) continue;
    EXPECT_DOUBLE_EQ(at.x, r.at.x);
    EXPECT_DOUBLE_EQ(at.y, r.at.y);
  }
}

TEST(KomaGuides, CrossingsComeInPairOrderAlsoWhereOnlyTheExtensionsMeet) {
  guides g;
  // y = 0 over x 0..5, x = 10 over y 1..5, y = x + 2 over x 20..30: no two segments touch.
  g.add(0, 0, 5, 0).add(10, 1, 10, 5).add(20, 22, 30, 32);
  g.recompute();
  EXPECT_EQ(g.points(), (pts{{10, 0}, {-2, 0}, {10, 12}}));
  // One line: nothing; recomputing drops the old crossings.
  guides one;
  one.add(0, 0, 5, 5);
  one.recompute();
  EXPECT_TRUE(one.crossings.empty());
  delete g.lines.back();
  g.lines.pop_back();
  g.recompute();
  EXPECT_EQ(g.points(), (pts{{10, 0}}));
}

TEST(KomaGuides, SnapGoesToTheNearestCrossingWhereverItIs) {
  guides g;
  g.add(30, 0, 30, 100).add(0, 40, 100, 40);
  g.recompute();
  const int points[][2] = {{0, 0}, {31, 41}, {2000, -900}, {30, 40}};
  for (const auto& p : points) {
    int x = p[0], y = p[1];
    EXPECT_TRUE(snap_to_crossing(g.crossings, same, x, y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
  }
  // Through the window mapping, truncated toward zero: (30, 40) shows at (65.9, 87.5).
  int x = 0, y = 0;
  snap_to_crossing(g.crossings, [](const Pos2d& p) { return Pos2d(2 * p.x + 5.9, 2 * p.y + 7.5); }, x, y);
  EXPECT_EQ(x, 65);
  EXPECT_EQ(y, 87);
}

TEST(KomaGuides, SnapWithoutCrossingsLeavesThePointAndTheFirstOfEquallyNearWins) {
  guides none;
  none.add(30, 0, 30, 100);
  none.recompute();
  int x = 3, y = 4;
  EXPECT_FALSE(snap_to_crossing(none.crossings, same, x, y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);

  ptrvector<Pos2d> two;
  Pos2d a(0, 0), b(2, 0);
  two.push_back(&a);
  two.push_back(&b);
  x = 1, y = 0;
  snap_to_crossing(two, same, x, y);
  EXPECT_EQ(x, 0);
}

TEST(KomaGuides, SnapPassesOverACrossingBeyondTheIntRange) {
  guides g;
  // Slopes 0.001 and 0.001000001: they meet near x = -1e10, which no window int can hold.
  g.add(0, 0, 1000, 1).add(0, 10, 1000, 11.000001);
  g.recompute();
  ASSERT_EQ(g.crossings.size(), 1);
  EXPECT_LT(g.crossings[0]->x, -1e9);
  int x = 100, y = 100;
  EXPECT_FALSE(snap_to_crossing(g.crossings, same, x, y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  // With a vertical guide at x = 30 the near crossings (30, 0.03) and (30, 10.03) remain.
  g.add(30, -5, 30, 5);
  g.recompute();
  ASSERT_EQ(g.crossings.size(), 3);
  EXPECT_TRUE(snap_to_crossing(g.crossings, same, x, y));
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 10);
}
