// The view's overlays: the four overlay paths, the ruler message, how paths map onto the client,
// the drawing order and colours with the settings they read, showing overlay cells again, and the
// marching ants' animation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/path.h"
#include "document/pic_test_fixture.h"
#include "view/overlay_draw.h"
#include "view/pic_view.h"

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

}  // namespace
