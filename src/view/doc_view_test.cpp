// The document view: accessors that accept no view, the control and canvas view it builds and
// frees (with the tablet object the view leaves behind), and the linked companion view.

#include <gtest/gtest.h>

#include <memory>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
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

}  // namespace
