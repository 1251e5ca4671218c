#include <gtest/gtest.h>

#include "brush/types/draw_rows.h"
#include "brush/types/pool_backoff.h"

namespace {

TEST(split_dab_rows, SplitsOnlyWorkThatPaysAndGivesEachTaskSeveralChunks) {
  struct split_case {
    int rows, width, workers;
    int tasks, chunk;
  } cases[] = {
      {400, 400, 7, 8, 12},  // the whole pool, four chunks of 12 rows a task (the last one short)
      {256, 256, 7, 8, 8},
      {160, 160, 7, 3, 13},  // 25 600 pixels: enough for three tasks only
      {156, 156, 7, 1, 156},  // 24 336 pixels: drawn in place
      {128, 128, 7, 1, 128},
      {64, 64, 7, 1, 64},
      {19, 19, 7, 1, 19},
      {300, 300, 3, 4, 18},  // four processors
      {300, 300, 1, 2, 37},
      {300, 300, 0, 1, 300},  // no pool
      {3, 20000, 7, 3, 1},    // wide and short: a task a row
      {1, 100000, 7, 1, 1},
      {0, 500, 7, 1, 1},
      {200, 50, 7, 1, 200},  // clipped by the picture's edge to 10 000 pixels
  };
  for (const split_case& c : cases) {
    const paint::row_split s = paint::split_dab_rows(c.rows, c.width, c.workers);
    EXPECT_EQ(s.tasks, c.tasks) << c.rows << "x" << c.width << " on " << c.workers;
    EXPECT_EQ(s.chunk, c.chunk) << c.rows << "x" << c.width << " on " << c.workers;
  }
}

// A split that did not pay pauses the pool for four dabs, then eight, sixteen... up to 256; each
// split that pays halves the next pause again, down to four.
TEST(pool_backoff, PausesGrowWhileSplitsFailAndShrinkWhileTheyPay) {
  paint::pool_backoff b;
  auto refused_run = [&b] {
    int refused = 0;
    while (!b.allow()) ++refused;
    return refused;
  };
  const int64_t paid = 20'000, failed = 2'000'000, in_place = 100'000;
  EXPECT_TRUE(b.allow());
  b.report(99'999, in_place);  // just faster
  EXPECT_EQ(refused_run(), 0);
  b.report(100'000, in_place);  // no faster: no gain for the trouble
  EXPECT_EQ(b.paused(), 4);
  EXPECT_EQ(refused_run(), 4);
  b.report(failed, in_place);
  EXPECT_EQ(refused_run(), 8);
  b.report(failed, in_place);
  EXPECT_EQ(refused_run(), 16);
  b.report(paid, in_place);
  b.report(failed, in_place);
  EXPECT_EQ(refused_run(), 16);
  for (int i = 0; i < 10; ++i) {
    b.report(failed, in_place);
    refused_run();
  }
  b.report(failed, in_place);
  EXPECT_EQ(refused_run(), 256);
  for (int i = 0; i < 10; ++i) b.report(paid, in_place);
  b.report(failed, in_place);
  EXPECT_EQ(refused_run(), 4);
}

}  // namespace
