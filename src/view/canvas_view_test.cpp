// Rendering seen from the canvas: magnified pixels sit where the pen and the overlays put them,
// smoothed or not, from the composite and from the work surface; a picture replaced by a smaller
// one leaves nothing of itself behind.

#include <gtest/gtest.h>

#include <memory>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "view/view_blits.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/pool_scope.h"
#include "platform/clock.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "view/view_window.h"

namespace {

using paint::c_pic_view;
using paint::Pic;

// Windowless view: nothing reaches a window, the buffers hold the result.
struct no_window {
  hook_scope<decltype(paint::view_window_blit)> blit{paint::view_window_blit,
                                                     [](c_pic_view*, const c_dib24*, int, int, int, int, HDC) {}};
  hook_scope<decltype(paint::view_window_fill)> fill{paint::view_window_fill, [](c_pic_view*, int, int, uint32_t) {}};
};

int grey_of(const c_dib24* dib, int x, int y) {
  const unsigned char* p = dib->pixel_address(x, y);
  return (p[0] + p[1] + p[2]) / 3;
}

void settle(c_pic_view& view) {
  for (int i = 0; i < 20; ++i) {
    int budget = 100000;
    bool done = true;
    view.Idle(budget, done);
    if (done) break;
  }
}

// One opaque layer of one colour; every tile to be composed again.
paint::Layer* fill_picture(Pic& pic, unsigned char r, unsigned char g, unsigned char b) {
  paint::Layer* layer = pic.layers->new_layer(0);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) pictest::put_pixel(*layer->image->image, x, y, r, g, b, 255);
  for (int row = 0; row < pic.tiles_y; ++row)
    for (int col = 0; col < pic.tiles_x; ++col) pic.GetTileInfo(col, row)->dirty = 1;
  return layer;
}

// White 16 x 16 picture with a black pixel at (5, 5), shown at zoom 16 so that PicToScreen (5, 5)
// is client (80, 80): the black square covers client 80..95 both ways, nearest or smoothed.
TEST(canvas_render, MagnifiedPixelCoversItsOwnSquareWithAndWithoutSmoothing) {
  uint32_t now = 1000;
  hook_scope<decltype(clock_hook)> clock{clock_hook, [&] { return now; }};
  paint::tile_pools_scope pools;
  paint::view_blits_scope blits;
  no_window window;
  Pic pic(&pools.mgr, 16, 16);
  paint::Layer* layer = fill_picture(pic, 255, 255, 255);
  pictest::put_pixel(*layer->image->image, 5, 5, 0, 0, 0, 255);
  for (int aa : {0, 1}) {
    c_pic_view view(nullptr, nullptr, &pic);
    view.antialias = static_cast<unsigned char>(aa);
    view.Resize(256, 256);
    view.SetView(8, 8, 16, 0);
    ASSERT_EQ(view.PicToScreen(5, 5).x, 80);
    view.InvalidateAll();
    settle(view);
    const c_dib24* dib = view.picture_buffer();
    for (int k = 80; k <= 95; ++k) {
      EXPECT_LT(grey_of(dib, k, 88), 10) << "aa " << aa << " x " << k;
      EXPECT_LT(grey_of(dib, 88, k), 10) << "aa " << aa << " y " << k;
    }
    for (int k : {79, 96}) {
      EXPECT_GT(grey_of(dib, k, 88), 128) << "aa " << aa << " x " << k;
      EXPECT_GT(grey_of(dib, 88, k), 128) << "aa " << aa << " y " << k;
    }
    view.SetPic(nullptr);
  }
}

// The work surface blits the same way: a black opaque pixel at (5, 5) of a transparent 16 x 16
// surface, drawn from picture point (0, 0) at zoom 16 into a 256 x 256 client.
TEST(canvas_render, MagnifiedWorkSurfacePixelCoversItsOwnSquare) {
  paint::c_paper paper{nullptr, 16, 16};
  paint::paper_pixel& p = paper.buffer->row(5)[5];
  p.a = 255 << 8;
  p.r = p.g = p.b = 0;
  c_dib24 dib;
  ASSERT_TRUE(dib.create(256, 256));
  paint::blt_paper_nn(&dib, &paper, 0, 1.0 / 16, 0, 0, 0, 0, 256, 256, 0, 0);
  for (int k = 80; k <= 95; ++k) {
    EXPECT_LT(grey_of(&dib, k, 88), 10) << "x " << k;
    EXPECT_LT(grey_of(&dib, 88, k), 10) << "y " << k;
  }
  for (int k : {79, 96}) {
    EXPECT_GT(grey_of(&dib, k, 88), 128) << "x " << k;
    EXPECT_GT(grey_of(&dib, 88, k), 128) << "y " << k;
  }
  // Smoothed, the surface is a plain bilinear ramp: it must be centred on the same square, so
  // columns 80 + i and 95 - i (and the rows) come out alike, darkest in the middle.
  paint::blt_paper_aa(&dib, &paper, 0, 1.0 / 16, 0, 0, 0, 0, 256, 256, 0, 0);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(grey_of(&dib, 80 + i, 88), grey_of(&dib, 95 - i, 88), 1) << "x " << 80 + i;
    EXPECT_NEAR(grey_of(&dib, 88, 80 + i), grey_of(&dib, 88, 95 - i), 1) << "y " << 80 + i;
  }
  EXPECT_LT(grey_of(&dib, 87, 88), 20);
  EXPECT_LT(grey_of(&dib, 88, 87), 20);
  EXPECT_GT(grey_of(&dib, 64, 88), 250);
  EXPECT_GT(grey_of(&dib, 111, 88), 250);
}

// A red 512 x 512 picture fills a 256 x 256 client at 100 %; a blue 64 x 64 one put in its place
// shows in the middle with the view's grey around it, not the old red.
TEST(canvas_render, SetPicRedrawsEveryCell) {
  uint32_t now = 1000;
  hook_scope<decltype(clock_hook)> clock{clock_hook, [&] { return now; }};
  paint::tile_pools_scope pools;
  paint::view_blits_scope blits;
  no_window window;
  Pic red(&pools.mgr, 512, 512);
  fill_picture(red, 255, 0, 0);
  Pic blue(&pools.mgr, 64, 64);
  fill_picture(blue, 0, 0, 255);
  c_pic_view view(nullptr, nullptr, &red);
  view.Resize(256, 256);
  view.SetView(256, 256, 1, 0);
  settle(view);
  ASSERT_EQ(view.screen_buffer()->pixel_address(10, 10)[2], 255);
  view.SetPic(&blue);
  settle(view);
  const unsigned char* corner = view.screen_buffer()->pixel_address(10, 10);
  EXPECT_EQ(corner[0], 117);
  EXPECT_EQ(corner[1], 117);
  EXPECT_EQ(corner[2], 117);
  const unsigned char* middle = view.screen_buffer()->pixel_address(128, 128);
  EXPECT_EQ(middle[0], 255);
  EXPECT_EQ(middle[1], 0);
  EXPECT_EQ(middle[2], 0);
  view.SetPic(nullptr);
}

}  // namespace
