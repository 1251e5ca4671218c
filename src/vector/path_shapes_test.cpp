#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "vector/path_shapes.h"
#include "vector/pressure_scale.h"

using namespace paint;

namespace {

struct item_points {
  Pos2d in, anchor, out;
};

void expect_items(const SubPath& sub, const std::vector<item_points>& want) {
  ASSERT_EQ(sub.items.size(), static_cast<int>(want.size()));
  for (int i = 0; i < sub.items.size(); ++i) {
    SCOPED_TRACE(i);
    const c_path_item* it = sub.items[i];
    EXPECT_NEAR(it->in_handle.x, want[i].in.x, 1e-9);
    EXPECT_NEAR(it->in_handle.y, want[i].in.y, 1e-9);
    EXPECT_NEAR(it->anchor.x, want[i].anchor.x, 1e-9);
    EXPECT_NEAR(it->anchor.y, want[i].anchor.y, 1e-9);
    EXPECT_NEAR(it->out_handle.x, want[i].out.x, 1e-9);
    EXPECT_NEAR(it->out_handle.y, want[i].out.y, 1e-9);
    EXPECT_EQ(it->pressure, 4095);
    EXPECT_EQ(it->width, 2.0);
  }
}

}  // namespace

TEST(PathShapes, EllipseInEitherCornerOrder) {
  // Box 0..100 x 0..50: centre (50, 25); handles 2 (sqrt 2 - 1) / 3 = 0.27614237 of the width and
  // the height: 27.6142375 and 13.8071187.
  const double hx = 27.614237491539680, hy = 13.807118745769840;
  const std::vector<item_points> want = {
      {{50 + hx, 0}, {50, 0}, {50 - hx, 0}},      {{0, 25 - hy}, {0, 25}, {0, 25 + hy}},
      {{50 - hx, 50}, {50, 50}, {50 + hx, 50}},   {{100, 25 + hy}, {100, 25}, {100, 25 - hy}},
      {{50 + hx, 0}, {50, 0}, {50 - hx, 0}},
  };
  const double corners[][4] = {{0, 0, 100, 50}, {100, 0, 0, 50}, {0, 50, 100, 0}, {100, 50, 0, 0}};
  for (const auto& c : corners) {
    SubPath sub;
    sub.AddItem({}, {1, 1}, {}, 1, 2);  // replaced
    SetEllipse(&sub, c[0], c[1], c[2], c[3]);
    expect_items(sub, want);
    SubPath again;
    SetEllipse2(&again, c[0], c[1], c[2], c[3]);
    expect_items(again, want);
  }
}

TEST(PathShapes, DegenerateNullAndRefusedEllipses) {
  SubPath dot;
  SetEllipse(&dot, 10, 10, 10, 10);
  expect_items(dot, std::vector<item_points>(5, {{10, 10}, {10, 10}, {10, 10}}));
  SetEllipse(nullptr, 0, 0, 10, 10);

  const double nan_v = std::numeric_limits<double>::quiet_NaN();
  SubPath kept;
  SetEllipse(&kept, 0, 0, 4, 4);
  EXPECT_THROW(SetEllipse(&kept, nan_v, 0, 4, 4), const char*);
  EXPECT_THROW(SetEllipse(&kept, 0, 0, 4, 2e6), const char*);
  ASSERT_EQ(kept.items.size(), 5);
  EXPECT_EQ(kept.items[1]->anchor.y, 2);
}

TEST(PathShapes, LineIsOneStraightSegment) {
  std::unique_ptr<SubPath> line(new_line_sub_path({1, 2}, {30, 40}, 3.0));
  ASSERT_EQ(line->items.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const c_path_item* it = line->items[i];
    const double x = i ? 30 : 1, y = i ? 40 : 2;
    EXPECT_EQ(it->in_handle.x, x);
    EXPECT_EQ(it->anchor.x, x);
    EXPECT_EQ(it->out_handle.y, y);
    EXPECT_EQ(it->pressure, 4095);
    EXPECT_EQ(it->width, 3.0);
  }
  std::unique_ptr<SubPath> point(new_line_sub_path({5, 5}, {5, 5}, 10.0));
  ASSERT_EQ(point->items.size(), 2);
  EXPECT_EQ(point->items[1]->anchor.x, 5);
  EXPECT_THROW(new_line_sub_path({5, 5}, {std::numeric_limits<double>::infinity(), 5}, 1), const char*);
}

// Picture path items hold fractions, pen-stroke outlines the pen scale; the path stroke converts.
TEST(PathShapes, PressureScales) {
  EXPECT_EQ(pen_scale_pressure(1.0), 4096);
  EXPECT_EQ(pen_scale_pressure(0.5), 2048);
  EXPECT_EQ(pen_scale_pressure(0.0), 0);
  EXPECT_EQ(pressure_fraction(4096), 1.0);
  EXPECT_EQ(pressure_fraction(1024), 0.25);
  EXPECT_EQ(c_path_item().pressure, 1.0);  // a new picture path item is at full pressure
}
