#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "document/path.h"

using namespace paint;

namespace {

const double nan_v = std::numeric_limits<double>::quiet_NaN();
const double inf_v = std::numeric_limits<double>::infinity();

}  // namespace

TEST(PathModel, NewItemsCarryTheirDefaults) {
  c_path_item item;
  EXPECT_EQ(item.anchor.x, 0);
  EXPECT_EQ(item.pressure, 1.0);
  EXPECT_EQ(item.smooth, 0);
  EXPECT_EQ(item.key, 1);
  EXPECT_EQ(item.width, 2.0);
  SubPath sub;
  EXPECT_EQ(sub.closed, 1);
  Path path;
  EXPECT_EQ(path.name, "");
}

TEST(PathModel, AddAndInsertPlaceItemsWithTheirValues) {
  SubPath sub;
  c_path_item* a = sub.AddItem({1, 2}, {3, 4}, {5, 6}, 0.5, 3.0);
  c_path_item* c = sub.AddItem({0, 0}, {30, 0}, {0, 0}, 1.0, 10.0);
  c_path_item* b = sub.InsertItem(1, {7, 8}, {9, 10}, {11, 12}, 0.25);
  c_path_item* d = sub.InsertItem(3, {0, 0}, {40, 0}, {0, 0}, 1.0);
  ASSERT_EQ(sub.items.size(), 4);
  EXPECT_EQ(sub.items[0], a);
  EXPECT_EQ(sub.items[1], b);
  EXPECT_EQ(sub.items[2], c);
  EXPECT_EQ(sub.items[3], d);
  EXPECT_EQ(a->in_handle.y, 2);
  EXPECT_EQ(a->anchor.x, 3);
  EXPECT_EQ(a->out_handle.y, 6);
  EXPECT_EQ(a->pressure, 0.5);
  EXPECT_EQ(a->width, 3.0);
  EXPECT_EQ(a->smooth, 0);
  EXPECT_EQ(a->key, 1);
  EXPECT_EQ(b->anchor.y, 10);
  EXPECT_EQ(b->pressure, 0.25);
  EXPECT_EQ(b->width, 2.0);  // inserting takes no width
  EXPECT_THROW(sub.InsertItem(5, {}, {}, {}, 1), std::out_of_range);
  EXPECT_THROW(sub.InsertItem(-1, {}, {}, {}, 1), std::out_of_range);
  EXPECT_EQ(sub.items.size(), 4);
  sub.DeleteItems();
  EXPECT_EQ(sub.items.size(), 0);
}

// Scripts and tools hand numbers straight to these; the geometry recurses and steps by them.
TEST(PathModel, BuildersRefuseNonFiniteAndFarCoordinatesAndChangeNothing) {
  struct bad_case {
    Pos2d in, anchor, out;
    double pressure, width;
  };
  const Pos2d ok(10, 10);
  const bad_case cases[] = {
      {{nan_v, 0}, ok, ok, 1, 2},       {ok, {0, inf_v}, ok, 1, 2},     {ok, ok, {-inf_v, 0}, 1, 2},
      {ok, {1e6 + 1, 0}, ok, 1, 2},     {ok, ok, {0, -1000001}, 1, 2}, {{1e300, 1e300}, ok, ok, 1, 2},
      {ok, ok, ok, nan_v, 2},           {ok, ok, ok, inf_v, 2},         {ok, ok, ok, 1, nan_v},
  };
  for (const bad_case& c : cases) {
    SubPath sub;
    sub.AddItem(ok, ok, ok, 1, 2);
    EXPECT_THROW(sub.AddItem(c.in, c.anchor, c.out, c.pressure, c.width), const char*);
    if (std::isfinite(c.width)) {
      EXPECT_THROW(sub.InsertItem(0, c.in, c.anchor, c.out, c.pressure), const char*);
    }
    EXPECT_EQ(sub.items.size(), 1);
  }
  // The limit itself is still a path coordinate.
  SubPath edge;
  edge.AddItem({-1e6, 1e6}, {1e6, -1e6}, {0, 0}, 0, 0);
  EXPECT_EQ(edge.items.size(), 1);
}

TEST(PathModel, CloneCopiesEveryItemFieldAndMarksTheCopyClosed) {
  SubPath sub;
  sub.closed = 0;
  c_path_item* a = sub.AddItem({1, 2}, {3, 4}, {5, 6}, 0.75, 3.0);
  a->smooth = 1;
  a->key = 0;
  std::unique_ptr<SubPath> copy(sub.Clone());
  EXPECT_EQ(copy->closed, 1);
  ASSERT_EQ(copy->items.size(), 1);
  const c_path_item* c = copy->items[0];
  EXPECT_NE(c, a);
  EXPECT_EQ(c->in_handle.x, 1);
  EXPECT_EQ(c->anchor.y, 4);
  EXPECT_EQ(c->out_handle.x, 5);
  EXPECT_EQ(c->pressure, 0.75);
  EXPECT_EQ(c->width, 3.0);
  EXPECT_EQ(c->smooth, 1);
  EXPECT_EQ(c->key, 0);
}

TEST(PathModel, PathsOwnAndCopySubPaths) {
  Path* p = new_path();
  auto* s1 = new SubPath;
  s1->AddItem({}, {1, 1}, {}, 1, 2);
  p->AddSubPath(s1);
  p->AddSubPath(nullptr);
  p->AddSubPath(new SubPath);
  EXPECT_EQ(p->sub_paths.size(), 2);

  Path q;
  q.AddSubPath(new SubPath);
  q.AppendCopies(*p);
  ASSERT_EQ(q.sub_paths.size(), 3);
  EXPECT_NE(q.sub_paths[1], s1);
  ASSERT_EQ(q.sub_paths[1]->items.size(), 1);
  EXPECT_EQ(q.sub_paths[1]->items[0]->anchor.x, 1);
  q.AppendCopies(q);  // copying itself doubles it
  EXPECT_EQ(q.sub_paths.size(), 6);
  q.DeleteSubPaths();
  EXPECT_EQ(q.sub_paths.size(), 0);

  ptrvector<Path> list;
  list.push_back(p);
  list.push_back(new_path());
  delete_paths(list);
  EXPECT_EQ(list.size(), 0);
  delete_path(nullptr);
  delete_sub_path(nullptr);
  delete_sub_path(new SubPath);
}
