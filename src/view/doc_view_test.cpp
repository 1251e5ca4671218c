// The document view: accessors that accept no view, the control and canvas view it builds and
// frees (with the tablet object the view leaves behind), and the linked companion view.

#include <gtest/gtest.h>

#include <memory>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace {

using paint::c_view;

TEST(doc_view, AccessorsAcceptNoView) {
  EXPECT_EQ(c_view::get_view(nullptr), nullptr);
  EXPECT_EQ(c_view::get_pic(nullptr), nullptr);
  EXPECT_EQ(c_view::get_angle(nullptr), 0.0);
  EXPECT_FALSE(c_view::is_h_mirrored(nullptr));
}

TEST(doc_view, BuildsItsControlAndViewAndFreesTheTabletTheViewLeaves) {
  paint::tile_pools_scope pools;
  paint::Pic pic(&pools.mgr, 64, 64);
  int attached = 0;
  hook_scope<decltype(paint::attach_view)> attach{paint::attach_view, [&](c_view*) { ++attached; }};
  hook_scope<decltype(paint::next_view_number)> number{paint::next_view_number, [] { return 7; }};
  int cursor = 0;
  hook_scope<decltype(paint::set_view_cursor)> cur{paint::set_view_cursor, [&](c_view*, int c) { cursor = c; }};
  {
    c_view plain(&pic);  // never uses the tablet
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(plain.number, 7);
    EXPECT_EQ(plain.control->view, plain.view);
    EXPECT_EQ(plain.control->pic, &pic);
    EXPECT_EQ(plain.control->owner, &plain);
    EXPECT_EQ(c_view::get_pic(&plain), &pic);
    EXPECT_EQ(c_view::get_view(&plain), plain.view);
    plain.set_cursor(3);
    EXPECT_EQ(cursor, 3);
    plain.view->SetAngle(1.0, false);
    EXPECT_DOUBLE_EQ(c_view::get_angle(&plain), 1.0);
    plain.view->SetPic(nullptr);
  }
  {
    c_view with_tablet(&pic);
    EXPECT_NE(with_tablet.view->GetTablet(), nullptr);  // freed after the view (the leak check sees it)
    with_tablet.view->SetPic(nullptr);
  }
}

TEST(doc_view, CompanionViewShowsTheOtherMirrorAtAScaledZoom) {
  paint::tile_pools_scope pools;
  paint::Pic pic(&pools.mgr, 200, 100);
  paint::c_pic_view first(nullptr, nullptr, &pic), second(nullptr, nullptr, &pic);
  first.Resize(200, 100);
  second.Resize(100, 100);
  first.SetView(60, 40, 2, 0.5);
  paint::LinkMirrorView(&first, &second);
  EXPECT_EQ(first.linked_view, &second);
  EXPECT_EQ(second.h_mirror, 1);
  // min(100 / 100, 100 / 200) = 0.5 of zoom 2.
  EXPECT_DOUBLE_EQ(second.zoom, 1);
  EXPECT_DOUBLE_EQ(second.center_x, 60);
  EXPECT_DOUBLE_EQ(second.center_y, 40);
  EXPECT_DOUBLE_EQ(second.angle, 0.5);
  paint::LinkMirrorView(nullptr, &second);  // nothing
  first.SetPic(nullptr);
  second.SetPic(nullptr);
}

// Two document views of one picture, the second kept as the first one's companion: when the
// companion goes, the first view's idle steps go on without it.
TEST(doc_view, ADeletedCompanionIsUnlinkedBeforeTheNextIdleStep) {
  paint::tile_pools_scope pools;
  paint::Pic pic(&pools.mgr, 64, 64);
  c_view first(&pic);
  auto second = std::make_unique<c_view>(&pic);
  first.view->Resize(64, 64);
  second->view->Resize(64, 64);
  paint::LinkMirrorView(first.view, second->view);
  ASSERT_EQ(first.view->linked_view, second->view);
  second.reset();
  EXPECT_EQ(first.view->linked_view, nullptr);
  int budget = 1000;
  bool done = true;
  first.idle(budget, done);
  first.view->SetPic(nullptr);
}

TEST(doc_view, ForgettingAClosedViewUnlinksOnlyThatCompanion) {
  paint::tile_pools_scope pools;
  paint::Pic pic(&pools.mgr, 32, 32);
  paint::c_pic_view a(nullptr, nullptr, &pic), b(nullptr, nullptr, &pic), c(nullptr, nullptr, &pic);
  a.linked_view = &b;
  paint::forget_mirror_view(&a, &c);
  EXPECT_EQ(a.linked_view, &b);
  paint::forget_mirror_view(&a, &b);
  EXPECT_EQ(a.linked_view, nullptr);
  paint::forget_mirror_view(nullptr, &b);  // nothing
  for (paint::c_pic_view* v : {&a, &b, &c}) v->SetPic(nullptr);
}

// The canvas view turned to another picture takes its control, its document view and its tool
// owner along, so the old picture can be closed while the view lives on.
TEST(doc_view, SetPicRebindsEverythingBoundToTheView) {
  paint::tile_pools_scope pools;
  auto old_pic = std::make_unique<paint::Pic>(&pools.mgr, 64, 64);
  paint::Pic next(&pools.mgr, 32, 32);
  c_view doc(old_pic.get());
  paint::CanvasView* view = doc.view;
  view->tools->polyline_down(5, 5);
  view->tools->polyline_down(20, 5);
  ASSERT_EQ(old_pic->command_scope, &view->tools->curve_command);
  view->SetPic(&next);
  EXPECT_EQ(view->pic, &next);
  EXPECT_EQ(doc.pic, &next);
  EXPECT_EQ(c_view::get_pic(&doc), &next);
  EXPECT_EQ(doc.control->pic, &next);
  EXPECT_EQ(view->tools->pic, &next);
  EXPECT_EQ(view->tools->curve_command.pic, &next);
  // No other view shows the old picture: its pending path ended with the change.
  EXPECT_EQ(old_pic->command_scope, nullptr);
  EXPECT_EQ(old_pic->tool_sub_path, nullptr);
  old_pic.reset();
  view->tools->polyline_down(3, 3);
  view->tools->polyline_down(9, 9);
  ASSERT_NE(next.tool_sub_path, nullptr);
  EXPECT_EQ(next.tool_sub_path->items.size(), 2);
  EXPECT_EQ(next.command_scope, &view->tools->curve_command);
  view->tools->polyline_key_down(13);
  EXPECT_EQ(next.tool_sub_path, nullptr);
  view->SetPic(nullptr);
  EXPECT_EQ(doc.control->pic, nullptr);
  EXPECT_EQ(doc.pic, nullptr);
}

}  // namespace
