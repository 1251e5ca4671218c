// The canvas popups seen on the window: where the layer-name popup lands, how long it and the
// flashed size circle stay (on a clock that only moves when told), the circle's ring and its
// redraw threshold, the brush-size drag, and the window given back byte for byte when they go.

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <vector>

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/app_services.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/pool_scope.h"
#include "foundation/tool_kinds.h"
#include "platform/clock.h"
#include "platform/gui/draw/bitmap.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"
#include "view/view_blits_scope.h"
#include "widgets/param_controls.h"

namespace {

using paint::CanvasView;

// A 400 x 300 white picture in a 400 x 300 client at 100 %, drawn on a bitmap that stands in for
// the window; the clock starts at 1000 and moves only when told.
struct popups : ::testing::Test {
  fake_clock clock{1000};
  paint::tile_pools_scope pools;
  paint::view_blits_scope blits;
  paint::Pic pic{&pools.mgr, 400, 300};
  paint::c_tool_data data;
  paint::c_brush_mgr mgr;
  paint::c_brush* brush = new paint::c_brush;
  paint::Layer* layer = nullptr;
  TBitmap window;
  std::unique_ptr<CanvasView> view;

  popups() {
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
    layer = pic.layers->new_layer(0);
    layer->name = "ink";
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) pictest::put_pixel(*layer->image->image, x, y, 255, 255, 255, 255);
    for (int row = 0; row < pic.tiles_y; ++row)
      for (int col = 0; col < pic.tiles_x; ++col) pic.GetTileInfo(col, row)->dirty = 1;
    pic.SetCurrentLayer(layer);
    give_thumbnail(layer, 40, 30);
    window.SetSize(400, 300);
    view = std::make_unique<CanvasView>(nullptr, window.Canvas(), &pic);
    view->Resize(400, 300);
    view->SetView(200, 150, 1, 0);
    view->InvalidateAll();
    idle();
  }
  ~popups() override {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
  static void give_thumbnail(paint::Layer* l, int w, int h) {
    l->thumbnail = std::make_unique<c_dib24>();
    ASSERT_TRUE(l->thumbnail->create(w, h));
    l->thumbnail->fill(0, 128, 255);
  }
  void idle() {
    int budget = 1000;
    bool done = true;
    view->Idle(budget, done);
  }
  // The window's pixels, red in the high byte of each 0xRRGGBB.
  uint32_t at(int x, int y) const { return window.image().pixel(x, y) & 0xFFFFFF; }
  std::vector<uint8_t> bytes() const {
    const QImage& image = window.image();
    const auto* p = image.constBits();
    return std::vector<uint8_t>(p, p + image.sizeInBytes());
  }
};

TEST_F(popups, PopupLandsBelowRightOrFlipsAtTheClientsEdges) {
  // A 40 x 30 thumbnail; the client is 400 x 300.
  struct row {
    int x, y;
    double px, py;
  };
  const row rows[] = {
      {100, 100, 120, 110},  // room to the right and below
      {340, 100, 360, 110},  // 340 + 40 + 20 = 400: still fits
      {341, 100, 291, 110},  // one more and it goes left: 341 - 40 - 10
      {370, 100, 320, 110},
      {100, 280, 120, 240},  // no room below: 280 - 30 - 10
  };
  for (const row& r : rows) {
    const paint::Pos2d at = paint::place_layer_popup(&view->layer_popup, layer, r.x, r.y);
    EXPECT_EQ(at.x, r.px) << r.x << "," << r.y;
    EXPECT_EQ(at.y, r.py) << r.x << "," << r.y;
  }
}

TEST_F(popups, PopupShowsNameAndFramedThumbnailAndHidingGivesTheWindowBack) {
  const std::vector<uint8_t> before = bytes();
  paint::show_layer_popup(&view->layer_popup, layer, 100, 100);
  const paint::c_layer_popup& p = view->layer_popup;
  ASSERT_EQ(p.shown, 1);
  EXPECT_EQ(view->edge_anim_suspended, 1);
  EXPECT_EQ(p.text_x, 120);
  EXPECT_EQ(p.text_y, 110);
  EXPECT_EQ(p.thumb_x, 120);
  EXPECT_EQ(p.thumb_y, 110 + p.text_h);
  EXPECT_EQ(p.thumb_w, 40);
  EXPECT_EQ(p.thumb_h, 30);
  EXPECT_GT(p.text_w, 4);
  // The frame (225, 10, 10) on the thumbnail's border, the thumbnail (0, 128, 255) inside.
  EXPECT_EQ(at(120, p.thumb_y), 0xE10A0Au);
  EXPECT_EQ(at(159, p.thumb_y + 29), 0xE10A0Au);
  EXPECT_EQ(at(140, p.thumb_y + 15), 0x0080FFu);
  EXPECT_NE(bytes(), before);
  paint::hide_layer_popup(&view->layer_popup);
  EXPECT_EQ(p.shown, 0);
  EXPECT_EQ(view->edge_anim_suspended, 0);
  EXPECT_TRUE(bytes() == before) << "the window is not what it was";
}

TEST_F(popups, LayerWithoutThumbnailShowsNothingButIsKept) {
  paint::Layer* bare = pic.layers->new_layer(1);
  const std::vector<uint8_t> before = bytes();
  paint::show_layer_popup(&view->layer_popup, bare, 50, 60);
  EXPECT_EQ(view->layer_popup.shown, 0);
  EXPECT_EQ(view->layer_popup.layer, bare);
  EXPECT_EQ(view->layer_popup.x, 50);
  EXPECT_EQ(view->layer_popup.y, 60);
  EXPECT_TRUE(bytes() == before);
}

TEST_F(popups, PickedPopupStaysWhileHeldAndGoesAtTheFirstPassAfter250ms) {
  const std::vector<uint8_t> before = bytes();
  data.tool = tool_id::pick_layer;
  view->PointerDown(370, 100, 0);
  const paint::c_layer_popup& p = view->layer_popup;
  ASSERT_EQ(p.shown, 1);
  EXPECT_EQ(p.held, 1);
  EXPECT_EQ(p.layer, layer);
  EXPECT_EQ(p.thumb_x, 320);
  const int frame_y = p.thumb_y;
  // Held: a full redraw of the picture in an idle pass would wipe it; it is drawn again.
  for (int i = 0; i < 5; ++i) {
    clock.advance(400);
    view->InvalidateAll();
    idle();
    ASSERT_EQ(p.shown, 1) << "pass " << i;
    EXPECT_EQ(at(320, frame_y), 0xE10A0Au) << "pass " << i;
  }
  view->PointerDrag(372, 102, 0);
  view->PointerUp(372, 102, 0);  // at 3000
  EXPECT_EQ(p.held, 0);
  EXPECT_EQ(p.hide_time, 3000u);
  clock.set(3250);
  idle();
  EXPECT_EQ(p.shown, 1) << "250 ms is not more than 250";
  clock.set(3251);
  idle();
  EXPECT_EQ(p.shown, 0);
  EXPECT_TRUE(bytes() == before) << "the window is not what it was";
}

TEST_F(popups, PickDragOntoAnotherLayerMovesThePopupAndTheCurrentLayer) {
  // A second layer, opaque on the left half only, above the white one.
  paint::Layer* top = pic.layers->new_layer(1);
  top->name = "top";
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < 200; ++x) pictest::put_pixel(*top->image->image, x, y, 0, 0, 0, 255);
  give_thumbnail(top, 20, 20);
  pic.SetCurrentLayer(layer);
  data.tool = tool_id::pick_layer;
  view->PointerDown(300, 100, 0);
  EXPECT_EQ(view->layer_popup.layer, layer);
  view->PointerDrag(100, 120, 0);
  EXPECT_EQ(view->layer_popup.layer, top);
  EXPECT_EQ(view->layer_popup.thumb_x, 120);
  EXPECT_EQ(view->layer_popup.thumb_w, 20);
  EXPECT_EQ(pic.GetCurrentLayer(), top);
  view->PointerUp(100, 120, 0);
}

TEST_F(popups, CircleRingAroundTheClientCentreAndHidingGivesTheWindowBack) {
  const std::vector<uint8_t> before = bytes();
  // Size 40 at 100 %: radius 20 around (200, 150), box 180..220 x 130..170, end-exclusive.
  view->ShowBrushSizeCircle(40, true);
  const paint::c_size_circle& c = view->size_circle;
  ASSERT_EQ(c.shown, 1);
  EXPECT_EQ(c.last_radius, 20);
  EXPECT_EQ(at(180, 150), 0x000000u);  // the pen merged with the inverted white
  EXPECT_EQ(at(200, 130), 0x000000u);
  EXPECT_EQ(at(179, 150), 0xFFFFFFu);
  EXPECT_EQ(at(200, 129), 0xFFFFFFu);
  EXPECT_EQ(at(200, 150), 0xFFFFFFu);  // a ring, not a disc
  view->ShowBrushSizeCircle(40, false);
  EXPECT_EQ(c.shown, 0);
  EXPECT_EQ(c.last_radius, 0);
  EXPECT_TRUE(bytes() == before) << "the window is not what it was";
  // At 200 % the same size is a radius of 40 on the screen.
  view->SetView(200, 150, 2, 0);
  idle();
  const uint32_t left = at(160, 150), outside = at(159, 150);
  view->ShowBrushSizeCircle(40, true);
  EXPECT_EQ(c.last_radius, 40);
  EXPECT_EQ(at(160, 150), ~left & 0xFFFFFFu);
  EXPECT_EQ(at(159, 150), outside);
  view->ShowBrushSizeCircle(40, false);
}

TEST_F(popups, RadiusChangeOfATenthDrawsNothing) {
  view->ShowBrushSizeCircle(40, true);
  const std::vector<uint8_t> drawn = bytes();
  view->ShowBrushSizeCircle(40.2, true);  // radius 20.1
  EXPECT_EQ(view->size_circle.last_radius, 20);
  EXPECT_TRUE(bytes() == drawn) << "the circle was drawn again";
  view->ShowBrushSizeCircle(44, true);  // radius 22: the old ring goes, the new one comes
  EXPECT_EQ(view->size_circle.last_radius, 22);
  EXPECT_EQ(at(180, 150), 0xFFFFFFu);
  EXPECT_EQ(at(178, 150), 0x000000u);
  view->ShowBrushSizeCircle(44, false);
}

TEST_F(popups, FlashGoesAfter300msAndASecondFlashRestartsTheTime) {
  const std::vector<uint8_t> before = bytes();
  view->FlashBrushSizeCircle(40);  // at 1000
  const paint::c_size_circle& c = view->size_circle;
  EXPECT_EQ(c.flash_time, 1000u);
  clock.set(1300);
  idle();
  EXPECT_EQ(c.shown, 1) << "300 ms is not more than 300";
  clock.set(1301);
  idle();
  EXPECT_EQ(c.shown, 0);
  EXPECT_EQ(c.flash_time, 0u);
  EXPECT_TRUE(bytes() == before);

  clock.set(2000);
  view->FlashBrushSizeCircle(40);
  clock.set(2200);
  idle();
  view->FlashBrushSizeCircle(44);
  EXPECT_EQ(c.flash_time, 2200u);
  clock.set(2301);
  idle();
  EXPECT_EQ(c.shown, 1) << "the second flash keeps it to 2500";
  clock.set(2500);
  idle();
  EXPECT_EQ(c.shown, 1);
  clock.set(2501);
  idle();
  EXPECT_EQ(c.shown, 0);
  EXPECT_TRUE(bytes() == before);
}

TEST_F(popups, SizeDragSetsTwiceThePictureDistanceAndShowsItAroundThePress) {
  view->SetView(200, 150, 2, 0);
  idle();
  const std::vector<uint8_t> before = bytes();
  const uint32_t rim_before = at(40, 100);
  data.tool = tool_id::size_drag;
  view->PointerDown(100, 100, 0);
  // 60 client pixels right at 200 % is 30 picture pixels: size 60, a radius of 60 on the screen.
  view->PointerDrag(160, 100, 0);
  EXPECT_EQ(brush->size, 60);
  const paint::c_size_circle& c = view->size_circle;
  EXPECT_EQ(c.centre.x, 100);
  EXPECT_EQ(c.centre.y, 100);
  EXPECT_EQ(c.rim.x, 40);
  EXPECT_EQ(c.rim.y, 100);
  EXPECT_EQ(c.last_radius, 60);
  EXPECT_EQ(at(40, 100), ~rim_before & 0xFFFFFFu);
  view->PointerDrag(100, 124, 0);  // 12 picture pixels down
  EXPECT_EQ(brush->size, 24);
  EXPECT_EQ(c.last_radius, 24);
  view->PointerUp(100, 124, 0);
  EXPECT_EQ(c.shown, 0);
  EXPECT_TRUE(bytes() == before);
}

TEST_F(popups, AnyPressTakesPopupAndCircleAway) {
  const std::vector<uint8_t> before = bytes();
  paint::show_layer_popup(&view->layer_popup, layer, 100, 100);
  view->FlashBrushSizeCircle(40);
  data.tool = tool_id::hand;
  view->PointerDown(10, 10, 0);
  EXPECT_EQ(view->layer_popup.shown, 0);
  EXPECT_EQ(view->size_circle.shown, 0);
  EXPECT_EQ(view->size_circle.flash_time, 0u);
  view->PointerUp(10, 10, 0);
  EXPECT_TRUE(bytes() == before);
}

TEST_F(popups, PressOverNothingDoesNotBringAnEarlierLayerBack) {
  data.tool = tool_id::pick_layer;
  view->PointerDown(100, 100, 0);
  view->PointerUp(100, 100, 0);
  clock.advance(1000);
  idle();
  ASSERT_EQ(view->layer_popup.shown, 0);
  layer->visible = 0;  // nothing to pick now
  view->PointerDown(100, 100, 0);
  view->InvalidateAll();
  idle();
  EXPECT_EQ(view->layer_popup.shown, 0);
  view->PointerUp(100, 100, 0);
}

TEST_F(popups, SliderDragShowsTheCircleOnTheActiveViewOnly) {
  {
    hook_scope<decltype(paint::get_current_pic_view)> none{paint::get_current_pic_view, [] {
      return static_cast<paint::PicView*>(nullptr);
    }};
    paint::show_active_brush_size_circle(40, true);  // no active view: nothing
  }
  EXPECT_EQ(view->size_circle.shown, 0);
  hook_scope<decltype(paint::get_current_pic_view)> active{paint::get_current_pic_view,
                                                           [this]() -> paint::PicView* { return view.get(); }};
  paint::show_active_brush_size_circle(40, true);
  EXPECT_EQ(view->size_circle.shown, 1);
  EXPECT_EQ(view->size_circle.last_radius, 20);
  paint::show_active_brush_size_circle(40, false);
  EXPECT_EQ(view->size_circle.shown, 0);
  // The brush-size sliders reach it through their hook.
  paint::show_brush_size_circle(60, true);
  EXPECT_EQ(view->size_circle.last_radius, 30);
  paint::show_brush_size_circle(60, false);
  EXPECT_EQ(view->size_circle.shown, 0);
}

TEST_F(popups, ViewWithoutCanvasShowsNeither) {
  CanvasView headless(nullptr, nullptr, &pic);
  headless.Resize(400, 300);
  headless.ShowBrushSizeCircle(40, true);
  EXPECT_EQ(headless.size_circle.shown, 0);
  paint::show_layer_popup(&headless.layer_popup, layer, 10, 10);
  EXPECT_EQ(headless.layer_popup.shown, 0);
}

}  // namespace
