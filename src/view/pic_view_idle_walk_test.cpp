// The idle redraw passes its walk of the shown tiles over while no tile record changed since a
// walk that found nothing to do: it does so when nothing changed, and every kind of change to
// the picture (a stroke, a layer's visibility or opacity, a filter's preview, undo and redo, the
// paper colour, a record written through GetTileInfo as the readers do, a canvas-size change and
// its undo, a new picture) still reaches the screen at the next idle call.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/paint/filter.h"
#include "document/paint/paint_test_fixture.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "platform/clock.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "view/view_window.h"

namespace {

using paint::c_pic_view;
using paint::Pic;
using rgb = std::tuple<int, int, int>;

// A white 640 x 384 picture (10 x 6 tiles) with one layer, shown at 100 % in a 640 x 384 client:
// picture pixel (x, y) is client pixel (x, y).
struct idle_walk : ::testing::Test {
  uint32_t now = 100000;
  hook_scope<decltype(clock_hook)> clock{clock_hook, [this] { return now; }};
  paint::tile_pools_scope pools;
  paint::view_blits_scope blits;
  int window_blits = 0;
  hook_scope<decltype(paint::view_window_blit)> blit{
      paint::view_window_blit, [this](c_pic_view*, const c_dib24*, int, int, int, int, HDC) { ++window_blits; }};
  std::unique_ptr<Pic> pic = make_picture(640, 384);
  std::unique_ptr<Pic> opened;
  paint::Layer* layer = pic->GetCurrentLayer();
  c_pic_view view{nullptr, nullptr, pic.get()};

  std::unique_ptr<Pic> make_picture(int w, int h) {
    auto made = std::make_unique<Pic>(&pools.mgr, w, h);
    paint::Layer* l = made->layers->new_layer(made->GetLayerCount());
    made->SetCurrentLayer(l);
    made->RebuildTree();
    made->SetPaperColor(255, 255, 255);
    return made;
  }
  idle_walk() {
    view.high_quality2 = 0;
    view.Resize(640, 384);
    idle();
  }
  void idle() {
    int budget = 1000;
    bool done = true;
    view.Idle(budget, done);
  }
  rgb screen(int x, int y) {
    const unsigned char* p = view.screen_buffer()->pixel_address(x, y);
    return {p[2], p[1], p[0]};
  }
  void stroke(int x, int y, painttest::colour c) {
    pic->BeginPaint(nullptr, 2);
    painttest::dab(*pic, x, y, 10, 10, c);
    pic->EndPaint();
  }
  // Idles until a call passes the walk over; false when none does within a few calls.
  bool settled() {
    for (int k = 0; k < 4; ++k) {
      const uint32_t before = view.walks_passed_over;
      idle();
      if (view.walks_passed_over != before) return true;
    }
    return false;
  }
};

TEST_F(idle_walk, NothingChangedPassesTheWalkOverAndDrawsNothing) {
  stroke(150, 100, {255, 0, 0, 255});
  idle();
  EXPECT_EQ(screen(152, 102), rgb(255, 0, 0));
  ASSERT_TRUE(settled());
  window_blits = 0;
  const uint32_t before = view.walks_passed_over;
  for (int k = 0; k < 5; ++k) idle();
  EXPECT_EQ(view.walks_passed_over, before + 5);
  EXPECT_EQ(window_blits, 0);
  // Another view of the picture that shows other tiles walks on its own account.
  c_pic_view other(nullptr, nullptr, pic.get());
  other.high_quality2 = 0;
  other.Resize(100, 100);
  other.SetZoom(0.5);
  int budget = 1000;
  bool done = true;
  other.Idle(budget, done);
  EXPECT_EQ(other.walks_passed_over, 0u);
  // A zoom changes the shown range: the next idle call walks.
  const uint32_t settled_count = view.walks_passed_over;
  view.SetZoom(2);
  idle();
  EXPECT_EQ(view.walks_passed_over, settled_count);
}

TEST_F(idle_walk, EveryKindOfChangeReachesTheScreenAfterAPassedOverWalk) {
  struct change {
    const char* what;
    std::function<void(idle_walk&)> before;  // done and shown before the walk is passed over
    std::function<void(idle_walk&)> make;
    rgb at_dab;  // the client pixel (152, 102) afterwards
  };
  const auto red_dab = [](idle_walk& t) { t.stroke(150, 100, {255, 0, 0, 255}); };
  const auto nothing = [](idle_walk&) {};
  const change changes[] = {
      {"stroke", nothing, red_dab, {255, 0, 0}},
      {"stroke over a stroke", red_dab, [](idle_walk& t) { t.stroke(150, 100, {0, 0, 255, 255}); }, {0, 0, 255}},
      {"layer hidden", red_dab, [](idle_walk& t) { t.pic->layer_ops->SetVisible(t.layer, 0); }, {255, 255, 255}},
      {"layer opacity 0", red_dab, [](idle_walk& t) { t.pic->layer_ops->SetOpacity(t.layer, 0); }, {255, 255, 255}},
      {"filter preview", red_dab,
       [](idle_walk& t) {
         // Red through a table that takes every red away.
         paint::Filter f(t.layer);
         for (int i = 0; i < 256; ++i) f.red[i] = 0;
         f.ResetTiles();
         int budget = 1000;
         bool done = true;
         f.PreviewStep(budget, done);
         f.Commit();
       },
       {0, 0, 0}},
      {"undo", red_dab, [](idle_walk& t) { t.pic->Undo(); }, {255, 255, 255}},
      {"redo", [](idle_walk& t) { t.stroke(150, 100, {255, 0, 0, 255}), t.pic->Undo(); },
       [](idle_walk& t) { t.pic->Redo(); }, {255, 0, 0}},
      {"paper colour", nothing, [](idle_walk& t) { t.pic->SetPaperColor(0, 128, 0); }, {0, 128, 0}},
      {"record written through GetTileInfo", nothing,
       [](idle_walk& t) {
         // As a reader leaves its tiles: pixels in the layer, the tile flagged for display.
         pictest::fill_grid_tile(*t.layer->image->image, 2, 1, 10, 20, 30, 255);
         t.pic->GetTileInfo(2, 1)->dirty |= 1;
       },
       {10, 20, 30}},
      {"canvas enlarged and undone", red_dab,
       [](idle_walk& t) {
         ASSERT_TRUE(t.pic->ResizeCanvas(0, 0, 64, 0));
         t.pic->Undo();
       },
       {255, 0, 0}},
      {"new picture", red_dab,
       [](idle_walk& t) {
         // A picture opened into the view: same size, its own tiles.
         t.opened = t.make_picture(640, 384);
         pictest::fill_grid_tile(*t.opened->GetCurrentLayer()->image->image, 2, 1, 0, 200, 0, 255);
         t.opened->RecomposeAll(3);
         t.view.SetPic(t.opened.get());
       },
       {0, 200, 0}},
  };
  for (const change& c : changes) {
    SCOPED_TRACE(c.what);
    view.SetPic(nullptr);
    pic = make_picture(640, 384);
    layer = pic->GetCurrentLayer();
    view.SetPic(pic.get());
    idle();
    c.before(*this);
    idle();
    ASSERT_TRUE(settled());
    const uint32_t passed_over = view.walks_passed_over;
    c.make(*this);
    idle();
    EXPECT_EQ(screen(152, 102), c.at_dab);
    EXPECT_EQ(view.walks_passed_over, passed_over);
    // Settled again, the picture is still what it shows.
    EXPECT_TRUE(settled());
    EXPECT_EQ(screen(152, 102), c.at_dab);
  }
  view.SetPic(nullptr);
}

}  // namespace
