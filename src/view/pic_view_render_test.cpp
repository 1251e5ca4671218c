// The cell renderer: the grey of a view without picture, what Resize redoes, which cells a changed
// tile re-renders and blits, the idle redraw resuming row by row under a fake clock (also after
// the picture shrinks), the source and blit each zoom draws from, and the blocks a window scroll
// renders, and a cell copied to the screen buffer as soon as it is rendered giving what rendering
// every cell first gave.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "document/compose/dib_cache.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/pic_view.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "foundation/task_mgr.h"
#include "platform/clock.h"
#include "platform/gui/forms.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "view/view_services.h"
#include "view/view_window.h"

namespace {

using paint::c_pic_view;
using paint::Pic;

using rect = std::tuple<int, int, int, int>;  // x, y, w, h

// What reached the window: blits of screen_buffer, fills, scrolls.
struct window_sink {
  std::vector<rect> blits;
  std::vector<std::tuple<int, int, uint32_t>> fills;
  std::vector<std::pair<int, int>> scrolls;
  hook_scope<decltype(paint::view_window_blit)> blit{
      paint::view_window_blit,
      [this](c_pic_view*, const c_dib24*, int x, int y, int w, int h, HDC) { blits.emplace_back(x, y, w, h); }};
  hook_scope<decltype(paint::view_window_fill)> fill{
      paint::view_window_fill, [this](c_pic_view*, int w, int h, uint32_t c) { fills.emplace_back(w, h, c); }};
  hook_scope<decltype(paint::view_window_scroll)> scroll{paint::view_window_scroll,
                                                         [this](c_pic_view* v, int dx, int dy) {
                                                           scrolls.emplace_back(dx, dy);
                                                           return paint::uncovered_by_scroll(
                                                               v->client_width, v->client_height, dx, dy);
                                                         }};
  void clear() {
    blits.clear();
    fills.clear();
    scrolls.clear();
  }
  std::vector<rect> sorted_blits() const {
    std::vector<rect> r = blits;
    std::sort(r.begin(), r.end());
    return r;
  }
};

// Every one-for-one blit (the unrotated 100 % view draws with it) by its client rectangle, after
// drawing it for real.
struct one_to_one_blits {
  std::vector<rect> rects;
  hook_scope<decltype(blt_dib_1to1)> spy{
      blt_dib_1to1, [this](c_dib24* t, c_dib24* s, mask_window* m, double x, double y, int sx, int sy, int w, int h,
                           unsigned char hm, unsigned char vm, uint32_t f, unsigned char tint) {
        rects.emplace_back(sx, sy, w, h);
        paint::blt_dib_1to1(t, s, m, x, y, sx, sy, w, h, hm, vm, f, tint);
      }};
  std::vector<rect> sorted() const {
    std::vector<rect> r = rects;
    std::sort(r.begin(), r.end());
    return r;
  }
};

// A 640 x 384 picture (10 x 6 tiles) shown at 100 % in a 640 x 384 client, so tile (c, r) lies
// on client pixels 64c..64c+63 x 64r..64r+63.
struct view_render : ::testing::Test {
  uint32_t now = 100000;
  hook_scope<decltype(clock_hook)> clock{clock_hook, [this] { return now; }};
  paint::tile_pools_scope pools;
  paint::view_blits_scope blits;
  std::unique_ptr<Pic> pic = std::make_unique<Pic>(&pools.mgr, 640, 384);
  window_sink window;
  c_pic_view view{nullptr, nullptr, pic.get()};

  view_render() {
    view.high_quality2 = 0;
    view.Resize(640, 384);
    settle();
  }

  // Redraws until nothing is left, then forgets what reached the window.
  void settle() {
    int budget = 1000;
    bool done = true;
    view.Idle(budget, done);
    window.clear();
  }
  // The view's stamp of tile (c, r) matches the picture's counter.
  bool taken(int c, int r) { return view.tile_stamps[static_cast<size_t>(r) * 10 + c].stamp == pic->GetTileStamp(c, r); }
  void mark_all_tiles_dirty() {
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) pic->GetTileInfo(c, r)->dirty = 1;
  }
  std::tuple<int, int, int> screen_rgb(int x, int y) {
    const unsigned char* p = view.screen_buffer()->pixel_address(x, y);
    return {p[2], p[1], p[0]};
  }
};

TEST_F(view_render, ViewWithoutPictureIsGreyAndAnEmptyClientPaintsNothing) {
  c_pic_view empty(nullptr, nullptr, nullptr);
  empty.Resize(120, 70);
  empty.Paint();
  ASSERT_EQ(window.fills.size(), 2u);  // Resize paints, then Paint again
  EXPECT_EQ(window.fills[1], std::make_tuple(120, 70, 0xBBBBBBu));
  EXPECT_TRUE(window.blits.empty());

  window.clear();
  view.Resize(0, 0);
  EXPECT_EQ(view.picture_buffer(), nullptr);
  EXPECT_EQ(view.screen_buffer(), nullptr);
  view.Paint();
  int budget = 50;
  bool done = true;
  view.Idle(budget, done);
  EXPECT_TRUE(window.fills.empty());
  EXPECT_TRUE(window.blits.empty());
}

TEST_F(view_render, ResizeToTheSameSizeKeepsTheBuffersAndDoesNothing) {
  int changes = 0;
  hook_scope<decltype(paint::on_view_changed)> told(paint::on_view_changed, [&](c_pic_view*) { ++changes; });
  c_dib24* before = view.picture_buffer();
  view.Resize(640, 384);
  EXPECT_EQ(view.picture_buffer(), before);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(window.blits.empty());
  // A new size makes new buffers and cells and paints every cell.
  view.Resize(130, 70);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(view.picture_buffer()->width, 130);
  EXPECT_EQ(view.cell_cols, 3);
  EXPECT_EQ(view.cell_rows, 2);
  EXPECT_EQ(window.sorted_blits(), (std::vector<rect>{{0, 0, 64, 64},
                                                      {0, 64, 64, 6},
                                                      {64, 0, 64, 64},
                                                      {64, 64, 64, 6},
                                                      {128, 0, 2, 64},
                                                      {128, 64, 2, 6}}));
}

TEST_F(view_render, ChangedTileRendersAndBlitsOnlyTheCellsOverIt) {
  // A red pixel in tile (2, 1), told through the tile's change counter.
  unsigned char* p = pic->composite->pixel_address(1 + 150, 1 + 100);
  p[0] = 0, p[1] = 0, p[2] = 255;
  pic->GetTileInfo(2, 1)->counter++;
  EXPECT_FALSE(view.AllCellsClean());
  one_to_one_blits rendered;
  int budget = 1000;
  bool done = true;
  view.Idle(budget, done);
  EXPECT_TRUE(done);
  // The tile's corners (128, 64) and (192, 128) plus one pixel reach into cells 2-3 x 1-2.
  const std::vector<rect> cells{{128, 64, 64, 64}, {128, 128, 64, 64}, {192, 64, 64, 64}, {192, 128, 64, 64}};
  EXPECT_EQ(rendered.sorted(), cells);
  EXPECT_EQ(window.sorted_blits(), cells);
  EXPECT_EQ(screen_rgb(150, 100), std::make_tuple(255, 0, 0));
  EXPECT_TRUE(view.AllCellsClean());
  // With every cell clean a paint blits the whole buffer at once.
  window.clear();
  view.Paint();
  EXPECT_EQ(window.blits, (std::vector<rect>{{0, 0, 640, 384}}));
}

// A picture just opened leaves its whole compose for after the first frame
// (Pic::defer_whole_compose). A view that draws part of it composes first the tiles under the
// cells it draws, with the ring of tiles around them that the filtered blits read, so the part
// shows the layer's pixels at once; the tiles further off wait for the whole compose.
TEST_F(view_render, AViewOfAPictureWaitingForItsComposeComposesWhatItDrawsFirst) {
  paint::Layer* layer = pic->layers->new_layer(0);
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) pictest::fill_grid_tile(*layer->image->image, c, r, 10, 200, 30, 255);
  pic->RebuildTree();
  view.Resize(128, 128);
  view.SetView(64, 64, 1, 0);  // picture 0..127 x 0..127: tiles 0-1 x 0-1
  pic->defer_whole_compose();
  view.Redraw();
  EXPECT_EQ(screen_rgb(100, 100), std::make_tuple(10, 200, 30));
  EXPECT_EQ(screen_rgb(5, 120), std::make_tuple(10, 200, 30));
  EXPECT_EQ(pic->GetTileInfo(1, 1)->dirty & 1, 0);
  EXPECT_EQ(pic->GetTileInfo(0, 0)->dirty & 1, 0);
  EXPECT_EQ(pic->GetTileInfo(9, 5)->dirty & 1, 1);
  EXPECT_EQ(pic->GetTileInfo(6, 0)->dirty & 1, 1);
  EXPECT_TRUE(pic->whole_compose_due());
}

TEST_F(view_render, ChangesAreDrawnOnlyByThePictureDrawingView) {
  c_pic_view other(nullptr, nullptr, pic.get());
  other.Resize(640, 384);
  pic->GetTileInfo(4, 4)->counter++;
  pic->paint_view = &other;
  window.clear();
  view.OnPicUpdate();  // not this view's operation
  view.Paint();        // the drawing view paints meanwhile
  view.UpdateChangedTiles();
  EXPECT_TRUE(window.blits.empty());
  other.OnPicUpdate();
  EXPECT_EQ(window.blits.size(), 4u);
  pic->paint_view = nullptr;
  window.clear();
  view.UpdateChangedTiles();
  EXPECT_EQ(window.sorted_blits(), (std::vector<rect>{{256, 256, 64, 64}, {256, 320, 64, 64}, {320, 256, 64, 64}, {320, 320, 64, 64}}));
}

TEST_F(view_render, IdleRedrawResumesAtTheNextRowAndIsDoneAfterAFullCycle) {
  // Each clock reading is one millisecond later: with a budget of 1 the time runs out after the
  // second tile row (t0, then 1 and 2 ms after it).
  hook_scope<decltype(clock_hook)> ticking(clock_hook, [this] { return now++; });
  mark_all_tiles_dirty();
  int budget = 1;
  bool done = true;
  view.Idle(budget, done);
  EXPECT_FALSE(done);
  EXPECT_EQ(budget, 0);
  EXPECT_EQ(view.resume_row, 2);
  for (int c = 0; c < 10; ++c) {
    EXPECT_TRUE(taken(c, 0) && taken(c, 1)) << c;
    EXPECT_FALSE(taken(c, 2)) << c;
  }
  // The cells of the two rows are on the window already.
  EXPECT_EQ(window.blits.size(), 30u);

  // The next call goes on from row 2 and, with time enough, stops when it is back at row 2: six
  // rows read the clock once each after t0, the remainder once more: 100 - 7 = 93 ms left.
  budget = 100;
  done = true;
  view.Idle(budget, done);
  EXPECT_TRUE(done);
  EXPECT_EQ(budget, 93);
  EXPECT_EQ(view.resume_row, 2);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 10; ++c) EXPECT_TRUE(taken(c, r)) << c << "," << r;
  EXPECT_TRUE(view.AllCellsClean());
}

TEST_F(view_render, IdleRedrawSurvivesAShrunkenCanvas) {
  hook_scope<decltype(clock_hook)> ticking(clock_hook, [this] { return now++; });
  mark_all_tiles_dirty();
  int budget = 3;
  bool done = true;
  view.Idle(budget, done);
  EXPECT_EQ(view.resume_row, 4);
  // Down to two tile rows: the redraw starts again from the top.
  ASSERT_TRUE(pic->ResizeCanvas(0, 0, 0, -256));
  ASSERT_EQ(pic->tiles_y, 2);
  EXPECT_EQ(view.resume_row, 0);
  budget = 100;
  done = true;
  view.Idle(budget, done);
  EXPECT_TRUE(done);
  EXPECT_TRUE(view.AllCellsClean());
  // A row left beyond the picture by any other way wraps to the first row too.
  view.resume_row = 7;
  pic->GetTileInfo(3, 1)->dirty = 1;
  budget = 100;
  done = true;
  view.Idle(budget, done);
  EXPECT_TRUE(done);
  EXPECT_TRUE(taken(3, 1));
}

// Which blit drew a rectangle, from which image, with which finer image.
struct blit_record {
  const char* blit = "";
  c_dib24* source = nullptr;
  uint32_t factor = 0;
  c_dib24* finer = nullptr;
  double step = 0;
};

struct blit_spy {
  blit_record last;
  using aa = decltype(blt_dib_aa);
  using aa_n = decltype(blt_dib_aa_2);
  hook_scope<aa> a{blt_dib_aa, [this](c_dib24*, c_dib24* s, mask_window*, double, double step, const uint32_t*, double,
                                      double, int, int, int, int, unsigned char, unsigned char, uint32_t f,
                                      unsigned char) { last = {"aa", s, f, nullptr, step}; }};
  hook_scope<aa_n> a2{blt_dib_aa_2, [this](c_dib24*, c_dib24* s, mask_window*, double, double step, const uint32_t*,
                                           double, double, int, int, int, int, unsigned char, unsigned char,
                                           uint32_t f, unsigned char, c_dib24* second) {
                        last = {"aa_2", s, f, second, step};
                      }};
  hook_scope<aa_n> a4{blt_dib_aa_4, [this](c_dib24*, c_dib24* s, mask_window*, double, double step, const uint32_t*,
                                           double, double, int, int, int, int, unsigned char, unsigned char,
                                           uint32_t f, unsigned char, c_dib24* second) {
                        last = {"aa_4", s, f, second, step};
                      }};
  hook_scope<decltype(blt_dib_1to1)> one{blt_dib_1to1,
                                         [this](c_dib24*, c_dib24* s, mask_window*, double, double, int, int, int,
                                                int, unsigned char, unsigned char, uint32_t f,
                                                unsigned char) { last = {"1to1", s, f, nullptr, 1}; }};
  hook_scope<decltype(blt_dib_nn)> nn{blt_dib_nn, [this](c_dib24*, c_dib24* s, mask_window*, double, double step,
                                                         double, double, int, int, int, int, unsigned char,
                                                         unsigned char, uint32_t f, unsigned char) {
                                        last = {"nn", s, f, nullptr, step};
                                      }};
};

TEST_F(view_render, SourceAndBlitFollowTheZoom) {
  c_dib24* full = pic->composite.get();
  c_dib24* x2 = &pic->caches[0]->dib;
  c_dib24* x4 = &pic->caches[1]->dib;
  c_dib24* x8 = &pic->caches[2]->dib;
  struct row {
    double zoom;
    bool smooth;
    const char* blit;
    c_dib24* source;
    uint32_t factor;
    c_dib24* finer;
    double step;
  };
  // high_quality is on (mode 2 for normal rendering); smoothing is mode 4.
  const row rows[] = {
      {0.1, false, "aa_2", x8, 8, x4, 1.25},
      {0.15, false, "aa_2", x4, 4, x2, 1.6666666666666667},
      {0.28, false, "aa_2", x2, 2, full, 1.7857142857142856},
      {0.6, false, "aa_2", full, 1, full, 1.6666666666666667},
      {2, false, "aa_2", full, 1, full, 0.5},
      {3, false, "aa", full, 1, nullptr, 0.3333333333333333},
      {0.1, true, "aa_4", x8, 8, x2, 1.25},
      {0.15, true, "aa_4", x4, 4, full, 1.6666666666666667},
      {1.5, true, "aa_4", x4, 4, full, 0.16666666666666666},
      {2, true, "aa", full, 1, nullptr, 0.5},
      // Exact zooms unrotated never smooth: at 1/2 the x2 cache maps one for one.
      {0.5, true, "1to1", x2, 2, nullptr, 1},
  };
  blit_spy spy;
  for (const row& r : rows) {
    view.SetZoom(r.zoom);
    spy.last = {};
    view.RenderRect(0.5, 0.5, 64, 64, r.smooth);
    EXPECT_STREQ(spy.last.blit, r.blit) << r.zoom << " " << r.smooth;
    EXPECT_EQ(spy.last.source, r.source) << r.zoom << " " << r.smooth;
    EXPECT_EQ(spy.last.factor, r.factor) << r.zoom << " " << r.smooth;
    EXPECT_EQ(spy.last.finer, r.finer) << r.zoom << " " << r.smooth;
    EXPECT_NEAR(spy.last.step, r.step, 1e-12) << r.zoom << " " << r.smooth;
  }
  // Without high quality the normal rendering is plain bilinear; without antialias nearest.
  view.SetZoom(0.6);
  view.high_quality = 0;
  view.RenderRect(0, 0, 64, 64, false);
  EXPECT_STREQ(spy.last.blit, "aa");
  view.antialias = 0;
  view.RenderRect(0, 0, 64, 64, true);
  EXPECT_STREQ(spy.last.blit, "nn");
}

TEST_F(view_render, WindowScrollRendersExactlyTheUncoveredBlocks) {
  view.Resize(200, 100);
  window.clear();
  one_to_one_blits rendered;
  const double cx = view.center_x, cy = view.center_y;
  // The picture moves 40 left and 10 down: the window's pixels too, uncovering the right 40
  // columns and the top 10 rows.
  view.ScrollWindowBy(-40.7, 10.2);
  EXPECT_EQ(window.scrolls, (std::vector<std::pair<int, int>>{{-40, 10}}));
  EXPECT_EQ(view.center_x, cx + 40);
  EXPECT_EQ(view.center_y, cy - 10);
  // 32 x 32 blocks: columns 5 and 6 (x 160..223) in every row 0..3, and row 0 for columns 0..4.
  std::vector<rect> blocks;
  for (int by = 0; by < 4; ++by)
    for (int bx = 5; bx < 7; ++bx) blocks.emplace_back(bx * 32, by * 32, 32, 32);
  for (int bx = 0; bx < 5; ++bx) blocks.emplace_back(bx * 32, 0, 32, 32);
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(rendered.sorted(), blocks);
  // The window gets the same blocks, clipped to the 200 x 100 client.
  std::vector<rect> clipped;
  for (auto [x, y, w, h] : blocks) clipped.emplace_back(x, y, std::min(w, 200 - x), std::min(h, 100 - y));
  std::sort(clipped.begin(), clipped.end());
  EXPECT_EQ(window.sorted_blits(), clipped);
  // No cell was flagged: the drag ends with a full redraw.
  for (const paint::ViewCell& c : view.cells) EXPECT_FALSE(c.dirty || c.overlay_dirty || c.rendered);
}

TEST_F(view_render, ScrollStepRendersOnlyTheUncoveredStrip) {
  one_to_one_blits rendered;
  // The picture moves 64 right: the left strip is new, and its cells are those the strip's
  // rectangle (0, 0, 64, 384) reaches, its right edge included (columns 0 and 1).
  view.ScrollBy(64, 0);
  ASSERT_FALSE(window.blits.empty());
  EXPECT_EQ(window.blits[0], std::make_tuple(0, 0, 640, 384));  // the moved picture buffer
  EXPECT_EQ(rendered.sorted(), (std::vector<rect>{{0, 0, 64, 64},
                                                  {0, 64, 64, 64},
                                                  {0, 128, 64, 64},
                                                  {0, 192, 64, 64},
                                                  {0, 256, 64, 64},
                                                  {0, 320, 64, 64},
                                                  {64, 0, 64, 64},
                                                  {64, 64, 64, 64},
                                                  {64, 128, 64, 64},
                                                  {64, 192, 64, 64},
                                                  {64, 256, 64, 64},
                                                  {64, 320, 64, 64}}));
}

TEST_F(view_render, OptionsAndSelectionToolsRedrawOnlyOnAChange) {
  one_to_one_blits rendered;
  view.SetAntialias(true);  // already on
  view.SetHighQuality(true);
  view.SetToolNumber(2);
  EXPECT_TRUE(rendered.rects.empty());
  view.SetAntialias(false);
  EXPECT_EQ(rendered.rects.size(), 60u);
  // Brush to eraser changes nothing shown; brush to the selection brush flags every cell (a
  // headless view has no window to redraw at once).
  view.SetToolNumber(3);
  EXPECT_EQ(view.tool_number, 3);
  EXPECT_TRUE(std::none_of(view.cells.begin(), view.cells.end(), [](const paint::ViewCell& c) { return c.dirty; }));
  view.SetToolNumber(5);
  EXPECT_EQ(view.tool_number, 5);
  EXPECT_TRUE(std::all_of(view.cells.begin(), view.cells.end(), [](const paint::ViewCell& c) { return c.dirty; }));
}

TEST_F(view_render, MarchingAntsMakeTheWindowScrollRedrawInFull) {
  const bool shown = g_show_selection;
  g_show_selection = true;
  pic->has_selection = 1;
  view.ScrollWindowBy(-40, 0);
  EXPECT_TRUE(window.scrolls.empty());
  EXPECT_EQ(window.blits.size(), 60u);
  // A selection tool shows the tint instead of the ants: the pixels move along again.
  view.SetToolNumber(5);
  window.clear();
  view.ScrollWindowBy(-40, 0);
  EXPECT_EQ(window.scrolls.size(), 1u);
  pic->has_selection = 0;
  g_show_selection = shown;
}

// A picture that records the rectangles the work surface is loaded over.
struct loading_pic : Pic {
  using Pic::Pic;
  std::vector<rect> loads;
  void LoadRect(int x, int y, int w, int h) override { loads.emplace_back(x, y, w, h); }
};

TEST(view_render_paper, PaperModeLoadsTheWorkSurfaceUnderEachCellOfTheRow) {
  paint::tile_pools_scope pools;
  loading_pic pic(&pools.mgr, 256, 256);
  window_sink window;
  c_pic_view view(nullptr, nullptr, &pic);
  view.paper_mode = 1;
  view.Resize(128, 64);  // picture points 64..192 x 96..160 at 100 %
  EXPECT_EQ(pic.loads, (std::vector<rect>{{64, 96, 64, 64}, {128, 96, 64, 64}}));
  // At 2x a cell covers 32 x 32 picture pixels.
  pic.loads.clear();
  view.SetView(128, 128, 2, 0);
  EXPECT_EQ(pic.loads, (std::vector<rect>{{96, 112, 32, 32}, {128, 112, 32, 32}}));
  view.SetPic(nullptr);
}

// RenderCells copies each cell it renders to the screen buffer at once, and the cells that only
// need showing again afterwards. Against the order of rendering every flagged cell, then copying
// every cell to be shown, then drawing the overlays, on a random picture turned and zoomed, with
// random flags and an overlay crossing many cells that moves between frames: both buffers come out
// byte for byte the same.
struct crossing_overlay_view : c_pic_view {
  using c_pic_view::c_pic_view;
  int shift = 0;  // the diagonal's start column
  void DrawOverlay(c_dib24* dib) override {
    for (int i = 0; i < dib->height && i + shift < dib->width; ++i) {
      unsigned char* p = dib->pixel_address(i + shift, i);
      p[0] = 7, p[1] = 200, p[2] = 99;
    }
  }
};

TEST_F(view_render, CellsCopiedAsSoonAsRenderedMatchTheRenderThenCopyOrder) {
  std::mt19937 random(2024);
  c_dib24& composite = *pic->composite;
  for (int y = 1; y <= 384; ++y)
    for (int x = 1; x <= 640; ++x) {
      unsigned char* p = composite.pixel_address(x, y);
      p[0] = static_cast<unsigned char>(random()), p[1] = static_cast<unsigned char>(random());
      p[2] = static_cast<unsigned char>(random());
    }
  crossing_overlay_view turned{nullptr, nullptr, pic.get()};
  turned.high_quality2 = 0;
  turned.Resize(300, 200);  // a partial last column and row of cells
  for (const double angle : {0.0, 0.3, 2.5})
    for (const double zoom : {1.0, 0.8, 1.7})
      for (int round = 0; round < 3; ++round) {
        turned.shift = 0;
        turned.SetView(320, 192, zoom, angle);
        turned.shift = 5 + round * 20;
        turned.moving = static_cast<unsigned char>(round == 2);
        std::vector<paint::ViewCell> flags(turned.cells.size());
        for (paint::ViewCell& cell : flags) {
          const unsigned bits = random() % 4;
          cell.dirty = bits & 1;
          cell.overlay_dirty = (bits >> 1) & 1;
        }
        const std::vector<unsigned char> picture_before(
            turned.picture_buffer()->bits, turned.picture_buffer()->bits + turned.picture_buffer()->image_bytes());
        const std::vector<unsigned char> screen_before(
            turned.screen_buffer()->bits, turned.screen_buffer()->bits + turned.screen_buffer()->image_bytes());

        // Render, copy, overlays, each over every cell in turn.
        for (int r = 0; r < turned.cell_rows; ++r)
          for (int c = 0; c < turned.cell_cols; ++c)
            if (flags[static_cast<size_t>(r) * turned.cell_cols + c].dirty) turned.RenderRect(c * 64, r * 64, 64, 64, false);
        for (int r = 0; r < turned.cell_rows; ++r)
          for (int c = 0; c < turned.cell_cols; ++c) {
            const paint::ViewCell& f = flags[static_cast<size_t>(r) * turned.cell_cols + c];
            if (f.dirty || f.overlay_dirty) turned.CopyRectToScreen(c * 64, r * 64, 64, 64);
          }
        turned.DrawOverlays();
        const std::vector<unsigned char> picture_want(
            turned.picture_buffer()->bits, turned.picture_buffer()->bits + turned.picture_buffer()->image_bytes());
        const std::vector<unsigned char> screen_want(
            turned.screen_buffer()->bits, turned.screen_buffer()->bits + turned.screen_buffer()->image_bytes());

        std::copy(picture_before.begin(), picture_before.end(), turned.picture_buffer()->bits);
        std::copy(screen_before.begin(), screen_before.end(), turned.screen_buffer()->bits);
        turned.cells = flags;
        turned.RenderCells(0, 0, 300, 200, 0);
        const bool same_picture = std::equal(picture_want.begin(), picture_want.end(), turned.picture_buffer()->bits);
        const bool same_screen = std::equal(screen_want.begin(), screen_want.end(), turned.screen_buffer()->bits);
        EXPECT_TRUE(same_picture) << "angle " << angle << ", zoom " << zoom << ", round " << round;
        EXPECT_TRUE(same_screen) << "angle " << angle << ", zoom " << zoom << ", round " << round;
      }
  turned.SetPic(nullptr);
}

// The idle redraw and the cells on the worker pool (whole tile rows recomposed side by side, rows
// of cells drawn side by side) against one processor, where the loops run one by one on this
// thread: a 1600 x 1000 random picture in a 1100 x 700 client, zoomed and turned; after the
// first idle redraw (everything recomposed and drawn smoothed), after every cell drawn plain and
// after every cell drawn smoothed, the composite image, the reduced caches and both view buffers
// are the same byte for byte with one worker thread and with seven.
TEST(view_render_pool, RecompositionAndCellsOnThePoolGiveTheSameBytesAsOnOneThread) {
  uint32_t now = 100000;
  hook_scope<decltype(clock_hook)> clock{clock_hook, [&] { return now; }};
  int processors = 1;
  hook_scope<hook<int()>> processor_count{processor_count_hook, [&] { return processors; }};
  paint::tile_pools_scope pools;
  paint::view_blits_scope blits;
  window_sink window;
  auto bytes_of = [](const c_dib24& d) { return std::vector<unsigned char>(d.bits, d.bits + d.image_bytes()); };
  using frames = std::vector<std::vector<unsigned char>>;
  auto draw = [&](double zoom, double angle, int processor_count) {
    processors = processor_count;
    destroy_task_mgr();
    Pic big(&pools.mgr, 1600, 1000);
    paint::Layer* layer = big.NewLayer(0);
    std::mt19937 random(31);
    for (int y = 0; y < 1000; ++y)
      for (int x = 0; x < 1600; ++x) {
        const auto v = static_cast<uint32_t>(random());
        pictest::put_pixel(*layer->image->image, x, y, v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >> 24) | 1);
      }
    big.SetCurrentLayer(layer);
    big.InvalidateLayer(layer);
    big.FlushPaper();
    frames out;
    {
      c_pic_view view(nullptr, nullptr, &big);
      view.Resize(1100, 700);
      view.SetView(800, 500, zoom, angle);
      now += 1000;  // past the smoothing delay
      int budget = 1000;
      bool done = true;
      view.Idle(budget, done);
      out.push_back(bytes_of(*big.composite));
      for (auto& cache : big.caches) out.push_back(bytes_of(cache->dib));
      out.push_back(bytes_of(*view.picture_buffer()));
      out.push_back(bytes_of(*view.screen_buffer()));
      for (int smooth_budget : {0, 1000}) {
        view.InvalidateAll();
        view.PaintCells(smooth_budget);
        out.push_back(bytes_of(*view.picture_buffer()));
        out.push_back(bytes_of(*view.screen_buffer()));
      }
      view.SetPic(nullptr);
    }
    destroy_task_mgr();
    return out;
  };
  struct view_case {
    double zoom, angle;
  };
  for (const view_case v : {view_case{0.36, 0}, view_case{0.6, 0.5}, view_case{1.0, 0}, view_case{1.7, 2.5}}) {
    SCOPED_TRACE(v.zoom);
    const frames alone = draw(v.zoom, v.angle, 1);
    for (int processor_count : {2, 8}) {
      SCOPED_TRACE(processor_count);
      const frames pooled = draw(v.zoom, v.angle, processor_count);
      ASSERT_EQ(pooled.size(), alone.size());
      for (size_t i = 0; i < alone.size(); ++i) EXPECT_TRUE(pooled[i] == alone[i]) << "frame " << i;
    }
  }
}

// On a real (offscreen) window: the grey of a view without picture, and the picture's pixels.
TEST(view_render_window, ClientShowsGreyWithoutPictureAndThePictureWithOne) {
  paint::tile_pools_scope pools;
  paint::view_blits_scope blits;
  TForm* form = create_object<TForm>(nullptr);
  form->SetBounds(0, 0, 300, 200);
  auto* control = new TCustomControl(form);
  control->SetParent(form);
  control->SetBounds(0, 0, 128, 96);
  {
    c_pic_view view(control, control->Canvas(), nullptr);
    view.Resize(128, 96);
    view.Paint();
    QImage& image = *control->backing_image();
    for (auto [x, y] : {std::pair{0, 0}, {127, 95}, {64, 40}})
      EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, 0xBBBBBBu) << x << "," << y;
    // A picture with a blue pixel at (10, 20), shown at 100 % from its top-left corner.
    Pic pic(&pools.mgr, 128, 96);
    unsigned char* p = pic.composite->pixel_address(11, 21);
    p[0] = 255, p[1] = 0, p[2] = 0;
    view.SetPic(&pic);
    view.Redraw();
    EXPECT_EQ(image.pixel(10, 20) & 0xFFFFFF, 0x0000FFu);
    view.SetPic(nullptr);
  }
  form->Free();
}

}  // namespace
