// The view's overlays: the four overlay paths, the ruler message, how paths map onto the client,
// the drawing order and colours with the settings they read, showing overlay cells again, and the
// marching ants' animation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/path.h"
#include "document/pic_test_fixture.h"
#include "foundation/config_globals.h"
#include "tools/tool_data.h"
#include "view/overlay_draw.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "view/view_window.h"

namespace {

using paint::c_pic_view;
using paint::Pos2d;
using paint::SubPath;

// A straight segment chain: each item's handles lie a third of the way toward its neighbours, so
// the curve runs at even speed and halving steps along it evenly.
SubPath* polyline(const std::vector<Pos2d>& points) {
  auto* sub = new SubPath;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const Pos2d& p = points[i];
    const Pos2d& prev = points[i ? i - 1 : i];
    const Pos2d& next = points[i + 1 < n ? i + 1 : i];
    sub->AddItem({p.x + (prev.x - p.x) / 3, p.y + (prev.y - p.y) / 3}, p,
                 {p.x + (next.x - p.x) / 3, p.y + (next.y - p.y) / 3}, 1, 2);
  }
  return sub;
}

using rect = std::tuple<int, int, int, int>;  // x, y, w, h

// The rectangles of screen_buffer that reached the window, in order.
struct window_blits {
  std::vector<rect> rects;
  hook_scope<decltype(paint::view_window_blit)> spy{
      paint::view_window_blit,
      [this](c_pic_view*, const c_dib24*, int x, int y, int w, int h, HDC) { rects.emplace_back(x, y, w, h); }};
  std::vector<rect> sorted() const {
    std::vector<rect> r = rects;
    std::sort(r.begin(), r.end());
    return r;
  }
};

// A headless view on a picture of the client's size, so picture and client pixels coincide.
struct overlay_view : ::testing::Test {
  pictest::pools pools;
  std::unique_ptr<paint::Pic> pic = std::make_unique<paint::Pic>(&pools.mgr, 16, 16);
  c_pic_view view{nullptr, nullptr, pic.get()};
  overlay_view() { view.Resize(16, 16); }
};

// Which pixels of a DIB hold the colour, one string per row from the top.
std::vector<std::string> ink_map(const c_dib24& dib, uint32_t colour) {
  std::vector<std::string> rows;
  for (int y = 0; y < dib.height; ++y) {
    std::string row;
    for (int x = 0; x < dib.width; ++x) {
      const unsigned char* p = dib.pixel_address(x, y);
      const uint32_t c = paint::overlay_rgb(p[2], p[1], p[0]);
      row += c == colour ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(overlay_view, AddCreatesEachPathOnFirstUseAndClearDeletesIt) {
  EXPECT_EQ(view.tool_guide_path, nullptr);
  view.AddToolGuidePath(polyline({{1, 1}, {5, 5}}));
  view.AddToolGuidePath(polyline({{2, 2}, {6, 6}}));
  ASSERT_NE(view.tool_guide_path, nullptr);
  EXPECT_EQ(view.tool_guide_path->sub_paths.size(), 2);
  view.AddKomaGuidePath(polyline({{1, 1}, {5, 5}}));
  view.AddCursorPath(polyline({{1, 1}, {5, 5}}));
  paint::CCanvasUI& ui = view;
  ui.AddOutlinePath(polyline({{1, 1}, {5, 5}}));
  ASSERT_NE(view.outline_path, nullptr);
  view.ClearToolGuidePath();
  ui.ClearOutlinePath();
  EXPECT_EQ(view.tool_guide_path, nullptr);
  EXPECT_EQ(view.outline_path, nullptr);
  EXPECT_NE(view.koma_guide_path, nullptr);
  EXPECT_NE(view.cursor_path, nullptr);
  view.ClearKomaGuidePath();
  view.ClearCursorPath();
  EXPECT_EQ(view.koma_guide_path, nullptr);
  EXPECT_EQ(view.cursor_path, nullptr);
  // A null sub-path adds nothing and makes no path.
  view.AddToolGuidePath(nullptr);
  EXPECT_EQ(view.tool_guide_path, nullptr);
}

TEST_F(overlay_view, RulerOffClearsGuidesPreviewsAndOutlinesButKeepsTheCursor) {
  view.AddKomaGuidePath(polyline({{1, 1}, {5, 5}}));
  view.AddToolGuidePath(polyline({{1, 1}, {5, 5}}));
  view.AddOutlinePath(polyline({{1, 1}, {5, 5}}));
  view.AddCursorPath(polyline({{1, 1}, {5, 5}}));
  // Through the picture, as the ruler command sends it to every listener.
  view.OnPicMessage("ruler_on");
  EXPECT_NE(view.koma_guide_path, nullptr);
  EXPECT_NE(view.tool_guide_path, nullptr);
  EXPECT_NE(view.outline_path, nullptr);
  view.OnPicMessage("ruler_off");
  EXPECT_EQ(view.koma_guide_path, nullptr);
  EXPECT_EQ(view.tool_guide_path, nullptr);
  EXPECT_EQ(view.outline_path, nullptr);
  EXPECT_NE(view.cursor_path, nullptr);
}

TEST_F(overlay_view, AClosedSubPathOfThreeItemsDrawsTwoSegments) {
  std::unique_ptr<SubPath> triangle(polyline({{2.8, 2.8}, {12.8, 2.8}, {2.8, 12.8}}));
  triangle->closed = 1;
  c_dib24 dib;
  dib.create(16, 16);
  const uint32_t red = paint::overlay_rgb(255, 0, 0);
  view.DrawSubPath(&dib, triangle.get(), red);
  // The top edge and the diagonal; the closing edge down column 2 is not drawn.
  EXPECT_EQ(ink_map(dib, red), (std::vector<std::string>{
                                   "................", "................", "..###########...", "............#...",
                                   "..........##....", ".........##.....", ".........#......", ".......##.......",
                                   ".......#........", ".....##.........", "....##..........", "....#...........",
                                   "...#............", "................", "................", "................"}));
}

TEST_F(overlay_view, PathsAreDrawnThroughTheViewsMapping) {
  // At zoom 2 around the picture's centre (8, 8), picture x maps to client 2 (x - 8) + 8.
  view.SetView(8, 8, 2, 0);
  paint::Path path;
  path.AddSubPath(polyline({{6.2, 7.2}, {9.2, 7.2}}));
  path.AddSubPath(polyline({{6.2, 10.2}, {6.2, 10.4}}));
  c_dib24 dib;
  dib.create(16, 16);
  const uint32_t blue = paint::overlay_rgb(0, 0, 255);
  view.DrawPath(&dib, &path, blue);
  view.DrawPath(&dib, nullptr, blue);
  std::vector<std::string> want(16, std::string(16, '.'));
  // Client x from 4.4 to 10.4 on row 6.4; the second sub-path is one pixel at (4.4, 12.4).
  want[6] = "....######......";
  want[12][4] = '#';
  EXPECT_EQ(ink_map(dib, blue), want);
}

// The settings the overlays read, put back after each test.
struct overlay_settings {
  int saved[6] = {g_tool_guide_red, g_tool_guide_green, g_tool_guide_blue,
                  g_cursor_outline_red, g_cursor_outline_green, g_cursor_outline_blue};
  bool show_selection = g_show_selection;
  ~overlay_settings() {
    g_tool_guide_red = saved[0], g_tool_guide_green = saved[1], g_tool_guide_blue = saved[2];
    g_cursor_outline_red = saved[3], g_cursor_outline_green = saved[4], g_cursor_outline_blue = saved[5];
    g_show_selection = show_selection;
  }
};

// A view whose own overlay is a green line across row 8, as the canvas view adds its own.
struct own_overlay_view : c_pic_view {
  using c_pic_view::c_pic_view;
  void DrawOverlay(c_dib24* dib) override { paint::draw_dib_line(dib, 0, 8.5, 16, 8.5, paint::overlay_rgb(0, 255, 0), 1); }
};

// Anchors half a pixel apart along row 8 from x = 0.5 to x = end: one pixel per segment, columns
// 0 .. end - 1.
SubPath* row8(int end) {
  std::vector<Pos2d> points;
  for (double x = 0.5; x <= end; x += 0.5) points.emplace_back(x, 8.5);
  return polyline(points);
}

TEST(overlay_order, LaterOverlaysPaintOverEarlierOnesInTheirColours) {
  overlay_settings settings;
  g_tool_guide_red = 1, g_tool_guide_green = 2, g_tool_guide_blue = 3;
  g_cursor_outline_red = 4, g_cursor_outline_green = 5, g_cursor_outline_blue = 6;
  pictest::pools pools;
  paint::Pic pic(&pools.mgr, 16, 16);
  paint::c_tool_data tools;
  own_overlay_view view(nullptr, nullptr, &pic);
  view.Resize(16, 16);
  // Each later overlay stops two columns short of the one before, so each shows in two columns.
  pic.SetToolSubPath(row8(14));
  view.AddToolGuidePath(row8(12));
  view.AddOutlinePath(row8(10));
  view.AddKomaGuidePath(row8(8));
  pic.NewPath("path 1")->AddSubPath(row8(6));
  view.AddCursorPath(row8(4));
  auto row_of_colours = [&view] {
    std::string row;
    for (int x = 0; x < 16; ++x) {
      const unsigned char* p = view.screen_buffer()->pixel_address(x, 8);
      const int r = p[2], g = p[1], b = p[0];
      const struct {
        char code;
        int r, g, b;
      } colours[] = {{'G', 0, 255, 0}, {'R', 255, 0, 0}, {'T', 1, 2, 3}, {'O', 227, 0, 0},
                     {'K', 67, 67, 185}, {'P', 0, 0, 255}, {'C', 4, 5, 6}};
      char code = '?';
      for (const auto& c : colours)
        if (c.r == r && c.g == g && c.b == b) code = c.code;
      row += code;
    }
    return row;
  };
  tools.set_tool(2);  // the brush: the cursor outline shows
  view.RefreshOverlay();
  EXPECT_EQ(row_of_colours(), "CCCCPPKKOOTTRRGG");
  for (unsigned short tool : {1, 4, 7}) {  // hand, move, magic wand
    tools.set_tool(tool);
    view.RefreshOverlay();
    EXPECT_EQ(row_of_colours(), "PPPPPPKKOOTTRRGG") << tool;
  }
  tools.set_tool(6);  // the selection eraser is a brush tool too
  view.RefreshOverlay();
  EXPECT_EQ(row_of_colours(), "CCCCPPKKOOTTRRGG");
}

TEST(overlay_refresh, ClearingThePathsAndRefreshingShowsThePictureBufferAgain) {
  pictest::pools pools;
  paint::view_blits_scope blits;
  paint::Pic pic(&pools.mgr, 200, 150);
  // A picture to show: stripes in the composite, which the one-for-one blit copies.
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      unsigned char* p = pic.composite->pixel_address(x + 1, y + 1);
      p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = static_cast<unsigned char>(x ^ y);
    }
  paint::c_tool_data tools;
  window_blits window;
  c_pic_view view(nullptr, nullptr, &pic);
  view.Resize(200, 150);
  auto same_as_picture = [&view] {
    const c_dib24& a = *view.picture_buffer();
    const c_dib24& b = *view.screen_buffer();
    return std::memcmp(a.bits, b.bits, a.image_bytes()) == 0;
  };
  ASSERT_TRUE(same_as_picture());
  view.AddToolGuidePath(polyline({{-10, 20}, {210, 30}}));
  view.AddOutlinePath(polyline({{20, -10}, {30, 160}}));
  view.AddKomaGuidePath(polyline({{0, 140}, {199, 5}}));
  view.AddCursorPath(polyline({{100, 75}, {120, 95}, {80, 95}}));
  window.rects.clear();
  view.RefreshOverlay();
  EXPECT_FALSE(same_as_picture());
  std::vector<rect> every_cell;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) every_cell.emplace_back(c * 64, r * 64, c < 3 ? 64 : 8, r < 2 ? 64 : 22);
  EXPECT_EQ(window.sorted(), every_cell);

  view.ClearToolGuidePath();
  view.ClearOutlinePath();
  view.ClearKomaGuidePath();
  view.ClearCursorPath();
  window.rects.clear();
  view.RefreshOverlay();
  EXPECT_TRUE(same_as_picture());
  EXPECT_EQ(window.sorted(), every_cell);
}

TEST(overlay_refresh, ARectangleShowsTheCellsItTouchesAndAViewWithoutCellsNothing) {
  pictest::pools pools;
  paint::Pic pic(&pools.mgr, 256, 128);
  window_blits window;
  c_pic_view unsized(nullptr, nullptr, &pic);
  unsized.RefreshOverlay();
  unsized.InvalidateOverlayRect(0, 0, 100, 100);
  EXPECT_TRUE(window.rects.empty());
  c_pic_view view(nullptr, nullptr, &pic);
  view.Resize(256, 128);
  window.rects.clear();
  view.InvalidateOverlayRect(70, 10, 60, 5);
  EXPECT_EQ(window.sorted(), (std::vector<rect>{{64, 0, 64, 64}, {128, 0, 64, 64}}));
  window.rects.clear();
  // Up to (x + w) div 64 inclusive, and clipped to the grid.
  view.InvalidateOverlayRect(-30, 100, 94, 500);
  EXPECT_EQ(window.sorted(), (std::vector<rect>{{0, 64, 64, 64}, {64, 64, 64, 64}}));
}

// A 16 x 250 picture selected in full, shown 1:1 in a client of its size: the ants run down the
// client's left side and along its top. (The selection fills whole tiles, so on the right and at
// the bottom its edge lies one pixel past the picture, outside the client.)
struct ants : ::testing::Test {
  overlay_settings settings;
  pictest::pools pools;
  paint::view_blits_scope blits;
  paint::Pic pic{&pools.mgr, 16, 250};
  window_blits window;
  c_pic_view view{nullptr, nullptr, &pic};
  ants() {
    g_show_selection = true;
    pic.SelectAll();
    view.tool_number = 2;
    view.Resize(16, 250);
    window.rects.clear();
  }
  bool white(int x, int y) { return view.screen_buffer()->pixel_address(x, y)[0] == 255; }
  bool black(int x, int y) {
    const unsigned char* p = view.screen_buffer()->pixel_address(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  }
};

TEST_F(ants, TheSweepRedrawsAndShowsOneHundredRowsAStepWithTheNewPhase) {
  ASSERT_TRUE(pic.has_selection);
  // Rendered with phase 0: white where bit 2 of x + y is set.
  EXPECT_TRUE(black(0, 0));
  EXPECT_TRUE(white(0, 150));  // 150 = 128 + 16 + 4 + 2
  EXPECT_TRUE(black(0, 249));  // 249 = 248 + 1
  view.AnimateSelectEdge(4);
  EXPECT_EQ(view.edge_phase, 4);
  EXPECT_EQ(view.edge_row, 100);
  EXPECT_EQ(window.rects, (std::vector<rect>{{0, 0, 16, 100}}));
  EXPECT_TRUE(white(0, 0));
  EXPECT_TRUE(black(4, 0));    // 4 + 0 + 4 = 8
  EXPECT_TRUE(white(0, 150));  // not reached yet
  view.AnimateSelectEdge(4);
  view.AnimateSelectEdge(4);
  EXPECT_TRUE(black(0, 150));  // 154 = 128 + 16 + 8 + 2
  EXPECT_TRUE(white(0, 249));  // 253 = 248 + 5
  EXPECT_EQ(window.rects, (std::vector<rect>{{0, 0, 16, 100}, {0, 100, 16, 100}, {0, 200, 16, 50}}));
  // The sweep has reached the bottom: nothing more until the application restarts it.
  view.AnimateSelectEdge(5);
  EXPECT_EQ(view.edge_phase, 4);
  EXPECT_EQ(window.rects.size(), 3u);
}

TEST_F(ants, ASuspendedSweepWaitsAndASelectionToolShowsNoAnts) {
  view.edge_anim_suspended = 1;
  view.AnimateSelectEdge(4);
  EXPECT_TRUE(window.rects.empty());
  EXPECT_EQ(view.edge_row, 0);
  view.edge_anim_suspended = 0;
  // While the selection brush is current the ants stay as they are, but the slice is still shown.
  view.tool_number = 5;
  view.AnimateSelectEdge(4);
  EXPECT_TRUE(black(0, 0));
  EXPECT_EQ(window.rects, (std::vector<rect>{{0, 0, 16, 100}}));
  // A rectangle is clipped to the client before it is drawn and shown.
  view.tool_number = 2;
  window.rects.clear();
  view.RenderSelectEdge(-5, 240, 30, 30);
  EXPECT_EQ(window.rects, (std::vector<rect>{{0, 240, 16, 10}}));
  view.RenderSelectEdge(0, 0, 0, 10);
  EXPECT_EQ(window.rects.size(), 1u);
}

TEST_F(ants, TheApplicationTickMovesThePhaseOnlyWhileTheAntsRunAndIdleSweepsUntilTheBottom) {
  paint::c_tool_data tools;
  int counter = 7;
  paint::select_edge_tick(nullptr, counter);
  view.moving = 1;  // dragged with the hand tool
  paint::select_edge_tick(&view, counter);
  view.moving = 0;
  tools.set_tool(5);  // the selection brush shows the tint instead
  paint::select_edge_tick(&view, counter);
  EXPECT_EQ(counter, 7);
  tools.set_tool(2);
  paint::select_edge_tick(&view, counter);
  EXPECT_EQ(counter, 8);
  EXPECT_TRUE(paint::select_edge_idle(&view, counter));
  EXPECT_TRUE(paint::select_edge_idle(&view, counter));
  EXPECT_FALSE(paint::select_edge_idle(&view, counter));  // rows 200-249 were the last
  EXPECT_FALSE(paint::select_edge_idle(&view, counter));
  EXPECT_EQ(window.rects.size(), 3u);
  EXPECT_EQ(view.edge_phase, 8);
  // The next tick starts the sweep again; a suspended sweep asks for no idle time.
  paint::select_edge_tick(&view, counter);
  EXPECT_EQ(view.edge_row, 0);
  EXPECT_EQ(counter, 9);
  view.edge_anim_suspended = 1;
  EXPECT_FALSE(paint::select_edge_idle(&view, counter));
  EXPECT_EQ(window.rects.size(), 3u);
  // Without a selection the phase stands still.
  pic.has_selection = 0;
  paint::select_edge_tick(&view, counter);
  EXPECT_EQ(counter, 9);
}

}  // namespace
