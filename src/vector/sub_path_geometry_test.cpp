#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/pic_listener.h"
#include "document/pic_test_fixture.h"
#include "vector/sub_path_geometry.h"

using namespace paint;

namespace {

// Items with both handles on the anchor: straight segments.
std::unique_ptr<SubPath> polyline(std::initializer_list<Pos2d> anchors) {
  auto sub = std::make_unique<SubPath>();
  for (const Pos2d& a : anchors) sub->AddItem(a, a, a, 1, 2);
  return sub;
}

void expect_item(const c_path_item* it, Pos2d in, Pos2d anchor, Pos2d out) {
  EXPECT_EQ(it->in_handle.x, in.x);
  EXPECT_EQ(it->in_handle.y, in.y);
  EXPECT_EQ(it->anchor.x, anchor.x);
  EXPECT_EQ(it->anchor.y, anchor.y);
  EXPECT_EQ(it->out_handle.x, out.x);
  EXPECT_EQ(it->out_handle.y, out.y);
}

}  // namespace

TEST(SubPathGeometry, NearestItemAndSegment) {
  struct query_case {
    const char* what;
    std::vector<Pos2d> anchors;
    Pos2d q;
    int item, segment;
  };
  const query_case cases[] = {
      {"empty", {}, {5, 5}, -1, -1},
      {"one item", {{3, 4}}, {100, 100}, 0, -1},
      {"nearest item", {{0, 0}, {10, 0}, {20, 0}}, {16, 1}, 2, 1},
      {"tie between items keeps the lower", {{0, 0}, {10, 0}, {20, 0}}, {5, 3}, 0, 0},
      {"tie between segments at their shared anchor", {{0, 0}, {10, 0}, {20, 0}}, {10, 5}, 1, 0},
      {"coincident items", {{7, 7}, {7, 7}, {7, 7}}, {0, 0}, 0, 0},
      {"second segment", {{0, 0}, {10, 0}, {10, 10}}, {12, 6}, 2, 1},
  };
  for (const query_case& c : cases) {
    SCOPED_TRACE(c.what);
    SubPath sub;
    for (const Pos2d& a : c.anchors) sub.AddItem(a, a, a, 1, 2);
    EXPECT_EQ(NearestItem(&sub, c.q.x, c.q.y), c.item);
    EXPECT_EQ(NearestSegment(&sub, c.q), c.segment);
  }
  EXPECT_EQ(NearestItem(nullptr, 0, 0), -1);
  EXPECT_EQ(NearestSegment(nullptr, Pos2d(0, 0)), -1);
}

TEST(SubPathGeometry, SegmentDistanceMeasuresToTheEndsOfSmallPieces) {
  // Handles at the thirds: the curve runs x = 16 t, and halving leaves pieces of 1 pixel (2 is
  // not under 2), whose ends sit on whole pixels.
  const Pos2d p0(0, 0), p1(16.0 / 3, 0), p2(32.0 / 3, 0), p3(16, 0);
  EXPECT_NEAR(segment_distance(p0, p1, p2, p3, {5, 3}), 3, 1e-9);
  EXPECT_NEAR(segment_distance(p0, p1, p2, p3, {5.5, 0}), 0.5, 1e-9);  // on the curve, between two ends
  EXPECT_NEAR(segment_distance(p0, p1, p2, p3, {-3, 4}), 5, 1e-9);
  EXPECT_NEAR(segment_distance(p0, p1, p2, p3, {20, 3}), 5, 1e-9);
  // A piece already under 2 pixels is not split: the nearer of its two ends.
  EXPECT_EQ(segment_distance({0, 0}, {0, 50}, {1, 50}, {1, 0}, {0.5, 40}), std::hypot(0.5, 40));
}

// Numbers that no entry point lets in can still be written into an item's fields directly; the
// geometry must end on them all the same.
TEST(SubPathGeometry, SegmentDistanceEndsOnUnusableNumbers) {
  const double nan_v = std::numeric_limits<double>::quiet_NaN();
  const double inf_v = std::numeric_limits<double>::infinity();
  EXPECT_EQ(segment_distance({0, 0}, {nan_v, 0}, {5, 5}, {10, 10}, {0, 0}), inf_v);
  EXPECT_EQ(segment_distance({0, 0}, {1, 1}, {5, 5}, {inf_v, 10}, {0, 0}), inf_v);
  EXPECT_EQ(segment_distance({0, 0}, {1, 1}, {5, 5}, {10, 10}, {nan_v, 0}), inf_v);
  EXPECT_EQ(segment_distance({-1e300, 0}, {-1e300, 0}, {1e300, 0}, {1e300, 0}, {0, 5}), inf_v);
  EXPECT_EQ(segment_distance({0, 0}, {0, 0}, {0, 0}, {1e6 + 1, 0}, {0, 5}), inf_v);
  EXPECT_EQ(segment_distance({0, 0}, {0, 0}, {0, 0}, {1e6, 0}, {0, 5}), 5);  // the limit itself is in range

  SubPath sub;
  sub.AddItem({}, {0, 0}, {}, 1, 2);
  sub.AddItem({}, {10, 0}, {}, 1, 2);
  sub.AddItem({}, {20, 0}, {}, 1, 2);
  sub.items[1]->out_handle.x = nan_v;  // the second segment can never be the nearest
  EXPECT_EQ(NearestSegment(&sub, Pos2d(18, 0)), 0);
}

TEST(SubPathGeometry, SubdivideHalvesEachSegmentAndResetsPressureAndWidth) {
  SubPath sub;
  sub.AddItem({-5, -5}, {0, 0}, {0, 8}, 0.3, 7);
  sub.AddItem({8, 8}, {8, 0}, {99, 99}, 0.6, 9);
  std::unique_ptr<SubPath> once(Subdivide(sub, 1));
  // (0,0) (0,8) (8,8) (8,0) halves at (4,6); its inner points are (0,4) (2,6) | (6,6) (8,4).
  ASSERT_EQ(once->items.size(), 3);
  expect_item(once->items[0], {0, 0}, {0, 0}, {0, 4});
  expect_item(once->items[1], {2, 6}, {4, 6}, {6, 6});
  expect_item(once->items[2], {8, 4}, {8, 0}, {8, 0});
  for (const c_path_item* it : once->items) {
    EXPECT_EQ(it->pressure, 1.0);
    EXPECT_EQ(it->width, 2.0);
    EXPECT_EQ(it->smooth, 0);
    EXPECT_EQ(it->key, 1);
  }
  EXPECT_EQ(once->closed, 1);

  std::unique_ptr<SubPath> same(Subdivide(sub, 0));
  ASSERT_EQ(same->items.size(), 2);
  expect_item(same->items[0], {0, 0}, {0, 0}, {0, 8});
  expect_item(same->items[1], {8, 8}, {8, 0}, {8, 0});
}

TEST(SubPathGeometry, SubdivideFourLevelsOfThreeItems) {
  auto sub = polyline({{0, 0}, {32, 16}, {64, 0}});
  sub->items[0]->pressure = 0.1;
  sub->items[2]->pressure = 0.9;
  std::unique_ptr<SubPath> fine(Subdivide(*sub, 4));
  ASSERT_EQ(fine->items.size(), 33);
  EXPECT_EQ(fine->items[16]->anchor.x, 32);
  EXPECT_EQ(fine->items[16]->anchor.y, 16);
  EXPECT_EQ(fine->items[32]->anchor.x, 64);
  EXPECT_EQ(fine->items[32]->anchor.y, 0);
  for (const c_path_item* it : fine->items) EXPECT_EQ(it->pressure, 1.0);
}

TEST(SubPathGeometry, SubdivideOfAtMostOneItemIsACopyAndLevelsAreBounded) {
  SubPath one;
  one.AddItem({1, 2}, {3, 4}, {5, 6}, 0.5, 4);
  std::unique_ptr<SubPath> copy(Subdivide(one, 4));
  ASSERT_EQ(copy->items.size(), 1);
  expect_item(copy->items[0], {1, 2}, {3, 4}, {5, 6});
  EXPECT_EQ(copy->items[0]->pressure, 0.5);
  SubPath none;
  EXPECT_EQ(std::unique_ptr<SubPath>(Subdivide(none, 3))->items.size(), 0);

  auto two = polyline({{0, 0}, {10, 0}});
  EXPECT_THROW(Subdivide(*two, -1), const char*);
  EXPECT_THROW(Subdivide(*two, max_subdivide_levels + 1), const char*);
  EXPECT_EQ(std::unique_ptr<SubPath>(Subdivide(*two, max_subdivide_levels))->items.size(), 65537);
}

namespace {

struct segments_heard : PicListener {
  segments_heard() : PicListener("segments") {}
  std::vector<std::string> heard;
  std::vector<const c_path_item*> items;
  void OnShowPathSegment(c_path_item* a, c_path_item* b, int mode, int flag) override {
    heard.push_back(std::to_string(mode) + " " + std::to_string(flag));
    items.push_back(a);
    items.push_back(b);
  }
};

struct ShowSegments : pictest::fixture {
  segments_heard views;
  void SetUp() override {
    make(100, 100);
    pic->AddListener(&views);
  }
};

}  // namespace

TEST_F(ShowSegments, OnlyARealSegmentReachesTheViews) {
  auto sub = polyline({{0, 0}, {10, 0}, {20, 0}});
  ShowSubPathSegment(pic.get(), sub.get(), -1, 2, 1);
  ShowSubPathSegment(pic.get(), sub.get(), 2, 2, 1);  // the last item starts no segment
  ShowSubPathSegment(pic.get(), nullptr, 0, 2, 1);
  ShowSubPathSegment(nullptr, sub.get(), 0, 2, 1);
  EXPECT_TRUE(views.heard.empty());
  ShowSubPathSegment(pic.get(), sub.get(), 1, 2, 1);
  ShowSubPathSegment(pic.get(), sub.get(), 0, -2, 0);
  EXPECT_EQ(views.heard, (std::vector<std::string>{"2 1", "-2 0"}));
  EXPECT_EQ(views.items, (std::vector<const c_path_item*>{sub->items[1], sub->items[2], sub->items[0], sub->items[1]}));
}

TEST(SubPathGeometry, WithoutAViewShowingDoesNothing) {
  pictest::pools p;
  Pic pic(&p.mgr, 10, 10);
  auto sub = polyline({{0, 0}, {10, 0}});
  ShowSubPathSegment(&pic, sub.get(), 0, 2, 1);
  EXPECT_EQ(pic.GetListenerCount(), 0);
}
