// The zoom presets: the built-in list, an edited config/scale.txt with lines to pass over, and
// the searches through both.

#include "view/zoom_steps.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "test_support.h"

namespace {

using namespace paint;

// Removes config/scale.txt after each test, so that an edited file cannot leak into the next one;
// the built-in list test needs the file to be missing.
struct zoom_steps : ::testing::Test {
  AnsiString path = qvtest::data_root() + "/config/scale.txt";
  void TearDown() override { delete_file(path); }
};

TEST_F(zoom_steps, BuiltInListWhenTheFileIsMissing) {
  const auto steps = load_zoom_steps();
  ASSERT_EQ(steps->Count(), 8);
  EXPECT_EQ((*steps)[2], "0.3333");
  struct row {
    double z, larger, smaller;
  };
  // At either end, and beyond it, the search with no match returns z itself: 8 has nothing larger,
  // 0.1 nothing smaller, while 20 still steps down to 8.
  const row rows[] = {
      {1, 2, 0.5},
      {0.3333, 0.5, 0.25},
      {1.0 / 3, 0.5, 0.25},  // equal to 0.3333 in units of 1/10000
      {8, 8, 4},
      {0.125, 0.25, 0.125},
      {0.1, 0.125, 0.1},
      {20, 20, 8},
      {0.7, 1, 0.5},
  };
  for (const row& r : rows) {
    EXPECT_EQ(next_larger_zoom_step(steps.get(), r.z), r.larger) << r.z;
    EXPECT_EQ(next_smaller_zoom_step(steps.get(), r.z), r.smaller) << r.z;
  }
  EXPECT_EQ(largest_zoom_step(steps.get()), 8);
  EXPECT_EQ(smallest_zoom_step(steps.get()), 0.125);
}

TEST_F(zoom_steps, EditedFilePassesOverLinesThatAreNoPositiveNumber) {
  qvtest::write_file(path, "0.1\r\n\r\nabc\n-2\n0\n0.75\n1.5x\n 1.5 \nnan\ninf\n1e400\n3\n\n");
  const auto steps = load_zoom_steps();
  // Unusable lines stay in the list and are skipped only by the searches. "\r\n" counts as one
  // break, and the final "\n" ends the empty thirteenth line without starting another.
  ASSERT_EQ(steps->Count(), 13);
  struct row {
    double z, larger, smaller;
  };
  // Only 0.1, 0.75, 1.5 and 3 can be found. The spaces around 1.5 are accepted but "1.5x" is not,
  // and the step up from 1.5 passes over nan, inf and 1e400 to reach 3.
  const row rows[] = {
      {0.05, 0.1, 0.05}, {0.1, 0.75, 0.1}, {0.75, 1.5, 0.1}, {1, 1.5, 0.75}, {1.5, 3, 0.75}, {3, 3, 1.5}, {9, 9, 3},
  };
  for (const row& r : rows) {
    EXPECT_EQ(next_larger_zoom_step(steps.get(), r.z), r.larger) << r.z;
    EXPECT_EQ(next_smaller_zoom_step(steps.get(), r.z), r.smaller) << r.z;
  }
  EXPECT_EQ(largest_zoom_step(steps.get()), 3);
  EXPECT_EQ(smallest_zoom_step(steps.get()), 0.1);
}

TEST_F(zoom_steps, EmptyFileOrNoListFindsNothing) {
  qvtest::write_file(path, "");
  const auto steps = load_zoom_steps();
  EXPECT_EQ(steps->Count(), 0);
  // The casts give both elements one type, which the braced list needs for its element type to be
  // deduced.
  for (const TStringList* list : {static_cast<const TStringList*>(steps.get()), static_cast<const TStringList*>(nullptr)}) {
    EXPECT_EQ(largest_zoom_step(list), 8);
    EXPECT_EQ(smallest_zoom_step(list), 0.0625);
    EXPECT_EQ(next_larger_zoom_step(list, 1.25), 1.25);
    EXPECT_EQ(next_smaller_zoom_step(list, 1.25), 1.25);
  }
  // Without an application there is no list.
  EXPECT_EQ(largest_zoom_step(), 8);
  EXPECT_EQ(next_larger_zoom_step(2), 2);
}

}  // namespace
