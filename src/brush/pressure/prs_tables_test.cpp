/*
 * Exercises the pressure tables from the bottom up: curve texts turned into tables, the cache's
 * order and eviction, the engine's five tables following a brush, then index clamping and the dab
 * radius. The cache tests read the entries directly, where index 0 is the least recently used and
 * 19 the most recent. Since find() also reorders the list, the order of the calls in a test is
 * part of what it checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "brush/library/brush_mgr.h"
#include "brush/pressure/prs_tables.h"
#include "brush/settings/brush.h"

using namespace paint;

namespace {

// Takes both ends, their inner neighbours and the quarter points, so an off-by-one in the sampling
// shows as well as a wrong shape.
std::vector<int> sample(const uint16_t* table) {
  return {table[0], table[1], table[1024], table[2048], table[3072], table[4095], table[4096]};
}

}  // namespace

TEST(PrsTables, TablesFromCurveTexts) {
  const struct {
    const char* text;
    std::vector<int> expected;  // at 0, 1, 1024, 2048, 3072, 4095, 4096
  } cases[] = {
      {"", {0, 1, 1024, 2048, 3072, 4095, 4096}},
      {"0 0 4096 4096", {0, 1, 1024, 2048, 3072, 4095, 4096}},
      {"0 0 4096 0", {0, 0, 0, 0, 0, 0, 0}},
      {"0 2048 4096 2048", {2048, 2048, 2048, 2048, 2048, 2048, 2048}},
      {"0 4096 4096 0", {4096, 4095, 3072, 2048, 1024, 1, 0}},
      // Above 1 the curve saturates (two points are the line from the first y at 0 to the
      // second at 1, here up to 2); below 0 it stops at 0.
      {"0 0 2048 8192", {0, 2, 2048, 4096, 4096, 4096, 4096}},
      {"0 0 2048 2048 4096 4096", {0, 1, 1024, 2048, 3072, 4095, 4096}},
      // A text the spline reader refuses gives the curve's default.
      {"0 0 4096 x", {0, 1, 1024, 2048, 3072, 4095, 4096}},
  };
  for (const auto& c : cases) {
    // A new cache per case makes every text a miss, so the table comes from the spline and not
    // from an earlier copy.
    c_prs_table_cache_list cache;
    uint16_t table[prs_table_size];
    build_prs_table(table, c.text, "", cache);
    EXPECT_EQ(sample(table), c.expected) << '"' << c.text << '"';
  }
  c_prs_table_cache_list cache;
  uint16_t table[prs_table_size];
  // With the zero curve as fallback, a refused text must give zeros; a fixed straight line would
  // fail here.
  build_prs_table(table, "0 0 40", "0 0 4096 0", cache);
  EXPECT_EQ(sample(table), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
}

TEST(PrsTables, CacheHitsCopyAndMoveToTheEnd) {
  c_prs_table_cache_list cache;
  ASSERT_EQ(cache.entries.size(), 20);
  EXPECT_EQ(cache.entries[0]->text, ".");
  uint16_t table[prs_table_size];
  build_prs_table(table, "0 0 4096 0", "", cache);
  build_prs_table(table, "0 4096 4096 4096", "", cache);
  EXPECT_EQ(cache.entries[19]->text, "0 4096 4096 4096");
  EXPECT_EQ(cache.entries[18]->text, "0 0 4096 0");
  // A hit copies the cached values: a mark in the cache shows up in the table.
  cache.entries[18]->table[100] = 777;
  // The hit moves the entry from 18 back to 19; a rebuild would have overwritten the mark with 0.
  build_prs_table(table, "0 0 4096 0", "", cache);
  EXPECT_EQ(table[100], 777);
  EXPECT_EQ(cache.entries[19]->text, "0 0 4096 0");
  EXPECT_EQ(cache.find("nothing"), nullptr);
  EXPECT_EQ(cache.entries.size(), 20);
}

// An entry nothing has filled yet holds zeros: a text equal to its "." copies them.
TEST(PrsTables, AnUnfilledEntryReadsAsZeros) {
  c_prs_table_cache_list cache;
  uint16_t table[prs_table_size];
  std::fill(std::begin(table), std::end(table), uint16_t{0xFFFF});
  // All twenty entries hold "."; the search runs from the end, so it takes entry 19 and entry 0
  // stays unwritten.
  build_prs_table(table, ".", "", cache);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[2048], 0);
  EXPECT_EQ(table[4096], 0);
  EXPECT_EQ(cache.entries[19]->text, ".");
  EXPECT_TRUE(cache.entries[19]->written);
  EXPECT_FALSE(cache.entries[0]->written);
}

TEST(PrsTables, TheTwentyFirstTextEvictsTheOldest) {
  c_prs_table_cache_list cache;
  uint16_t table[prs_table_size];
  auto text = [](int i) { return "0 " + std::to_string(i * 100) + " 4096 4096"; };
  for (int i = 0; i < 21; ++i) build_prs_table(table, text(i), "", cache);
  EXPECT_EQ(cache.find(text(0)), nullptr);
  EXPECT_NE(cache.find(text(1)), nullptr);
  EXPECT_NE(cache.find(text(20)), nullptr);
  // The two hits above moved text(1) and text(20) to the end, so this build takes over the entry
  // of text(2).
  build_prs_table(table, text(0), "", cache);  // computed anew
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(cache.entries[19]->text, text(0));
}

TEST(PrsTables, EngineTablesFollowTheStrokeBrush) {
  c_brush_mgr mgr;
  c_prs_tables t;
  EXPECT_EQ(t.value(201, 1000), 1000);
  EXPECT_EQ(t.value(205, 4096), 0);
  t.UpdatePrsTables(nullptr);  // no stroke brush: nothing changes
  EXPECT_EQ(t.value(202, 3000), 3000);

  c_brush a, b;
  a.set_text_param(202, "0 0 4096 2048");
  b.set_text_param(202, "0 4096 4096 4096");
  b.set_text_param(205, "");  // the straight line: the zero table is rebuilt
  t.UpdatePrsTables(&a);
  EXPECT_EQ(t.value(202, 4096), 2048);
  EXPECT_EQ(t.value(205, 4096), 0);
  EXPECT_EQ(t.text(202), "0 0 4096 2048");
  t.UpdatePrsTables(&b);
  EXPECT_EQ(t.value(202, 0), 4096);
  EXPECT_EQ(t.value(205, 3000), 3000);
  // The cache for 202 still holds a's text, so this switch back is a copy and not a rebuild.
  t.UpdatePrsTables(&a);
  EXPECT_EQ(t.value(202, 4096), 2048);
  EXPECT_EQ(t.value(205, 3000), 0);
  t.ResetPrsTables();
  EXPECT_EQ(t.value(202, 4096), 4096);
  EXPECT_EQ(t.text(205), "0 0 4096 0");
}

TEST(PrsTables, PressureIndexIsClamped) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    double pressure;
    int index;
  } cases[] = {{0, 0}, {1.9, 1}, {4095.99, 4095}, {4096, 4096}, {4096.5, 4096}, {1e30, 4096},
               {-0.5, 0}, {-1e9, 0}, {nan, 0}, {inf, 4096}, {-inf, 0}};
  // NaN and the infinities must be settled before the cast to int, which is undefined for values
  // out of range.
  for (const auto& c : cases) EXPECT_EQ(prs_index(c.pressure), c.index) << c.pressure;
  c_prs_tables t;
  EXPECT_EQ(t.value(201, 99999), 4096);
  EXPECT_EQ(t.value(201, nan), 0);
}

TEST(PrsTables, DabRadius) {
  EXPECT_EQ(prs_radius(10, 2048, 0, true), 5);
  EXPECT_EQ(prs_radius(10, 0, 100, true), 10);
  // Here d = 0.5, so the radius is 10 x 0.5 + 10 x 0.5 x 0 / 4096 = 5.
  EXPECT_EQ(prs_radius(10, 0, 50, true), 5);
  EXPECT_EQ(prs_radius(10, 4096, 0, true), 10);
  EXPECT_EQ(prs_radius(0.2, 0, 0, false), 0.5);
  EXPECT_EQ(prs_radius(0.2, 0, 0, true), 0);
}
