// The curve editor: picking, adding, dragging and deleting control points, free-hand drawing,
// the reset, and pointer input on plots too small to map.

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/forms.h"
#include "widgets/spline_ctrl.h"

namespace {

// Packs a point as mouse messages carry it, x in the low word and y in the high word. The casts to
// 16 bits keep a negative x from spilling into the y half: -50 becomes 0xFFCE.
LPARAM at_point(int x, int y) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

// A 220 x 220 editor (a 200 x 200 plot from (10, 10)) on a host window; counts the change notices.
class CurveEditor : public ::testing::Test {
 protected:
  CurveEditor() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 300, 300);
    host = new sgui::TWinControl2(form);
    host->SetParent(form);
    host->SetBounds(0, 0, 300, 300);
    form->Show();
    ctrl = new TSplineCtrl(host);
    ctrl->SetParent(host);
    ctrl->SetBounds(0, 0, 220, 220);
    // The handler captures the fixture, so the control must go before the fixture does; the
    // destructor sees to that by freeing the form.
    ctrl->on_change = [this](TObject* sender) {
      EXPECT_EQ(sender, ctrl);
      ++notices;
    };
  }
  // The form owns the host and the host owns the control, so one call frees the three. Some tests
  // end without a button release, so a mouse capture that a press may have left is dropped here.
  ~CurveEditor() override {
    form->Free();
    ReleaseCapture();
  }
  // These helpers send real window messages, so the tests cover the control's message dispatch as
  // well as its handlers.
  void press(int x, int y) { ctrl->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at_point(x, y)); }
  void drag(int x, int y) { ctrl->Perform(WM_MOUSEMOVE, MK_LBUTTON, at_point(x, y)); }
  void release(int x, int y) { ctrl->Perform(WM_LBUTTONUP, 0, at_point(x, y)); }
  // The text lists x and y pairs in units of 1/4096, so a point at (1, 0.5) reads as 4096 2048.
  std::string text() const { return std::string(spline_to_text(ctrl->curve->spline.get()).c_str()); }
  int points() const { return ctrl->curve->spline->points().size(); }
  const c_spline_point& point(int i) const { return *ctrl->curve->spline->points()[static_cast<size_t>(i)]; }
  // The colours compared in these tests are greys, so the byte order of red and blue does not
  // matter.
  uint32_t pixel(int x, int y) { return ColorToRGB(ctrl->Canvas()->Pixels(x, y)); }

  TForm* form;
  sgui::TWinControl2* host;
  TSplineCtrl* ctrl;
  int notices = 0;
};

// Out-of-range indexes are tried after the second curve is selected, so a fall back to the first
// would show up. The last lines check that the default range follows the count.
TEST_F(CurveEditor, NewControlHasOneStraightCurveAndItsPlot) {
  EXPECT_EQ(ctrl->plot_width, 200);
  EXPECT_EQ(ctrl->plot_height, 200);
  ASSERT_EQ(ctrl->curves.size(), 1);
  EXPECT_EQ(ctrl->curve, ctrl->curves[0]);
  EXPECT_EQ(text(), "0 0 4096 4096");
  EXPECT_EQ(ctrl->curve->count, 256);
  EXPECT_EQ(ctrl->curve->range, 256);
  EXPECT_EQ(ctrl->curve->table[200], 200);
  ctrl->AddCurve();
  EXPECT_EQ(ctrl->curve, ctrl->curves[0]) << "an added curve does not become current";
  ctrl->SelectCurve(1);
  EXPECT_EQ(ctrl->curve, ctrl->curves[1]);
  ctrl->SelectCurve(2);
  ctrl->SelectCurve(-1);
  EXPECT_EQ(ctrl->curve, ctrl->curves[1]);
  ctrl->curve->set_size(64);
  EXPECT_EQ(ctrl->curve->range, 64);
  EXPECT_EQ(ctrl->curve->table.size(), 64u);
  EXPECT_EQ(ctrl->curve->table[63], 63);
}

// The press hits the 5 pixel reach around the end point and moves nothing. The drag to row 110
// gives y = (200 - 100) / 200 = 0.5, while x stays at 1 because an end point ignores the pointer's
// column.
TEST_F(CurveEditor, PressNearAPointDragsItAndEndPointsMoveOnlyVertically) {
  press(207, 13);  // 3 px left of and below (1, 1) at (210, 10)
  EXPECT_EQ(ctrl->picked_point, 1);
  EXPECT_EQ(points(), 2) << "no point added";
  drag(150, 110);
  EXPECT_DOUBLE_EQ(point(1).x, 1.0);
  EXPECT_DOUBLE_EQ(point(1).y, 0.5);
  EXPECT_EQ(text(), "0 0 4096 2048");
  EXPECT_GE(notices, 1);
}

// Column 114 is x = 104 / 200 = 0.52, between the second and third points in the first two curves.
// An added point therefore takes index 2 there, and index 1 in the last case.
TEST_F(CurveEditor, PressOnTheCurveAddsAPointOnlyWhereTheNeighboursLeaveRoom) {
  struct variant {
    const char* curve;
    int x;
    int points_after;
    int picked;
  };
  // Neighbours at 2048 and 2048 + 163 (0.0398 apart) leave no room; 165 (0.0403) does.
  const variant variants[] = {
      {"0 0 2048 2048 2211 2211 4096 4096", 114, 4, -1},
      {"0 0 2048 2048 2213 2213 4096 4096", 114, 5, 2},
      {"", 110, 3, 1},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.curve);
    ctrl->SetCurveText(v.curve);
    notices = 0;
    press(v.x, 200);  // y 0.05, away from every point
    EXPECT_EQ(points(), v.points_after);
    EXPECT_EQ(ctrl->picked_point, v.picked);
    // An added point sends one notice, from the DragPoint call that ends the press. A refused one
    // sends none.
    EXPECT_EQ(notices, v.picked < 0 ? 0 : 1);
    release(v.x, 200);
  }
  // These values belong to the last variant, whose curve is still in place after the loop.
  EXPECT_DOUBLE_EQ(point(1).x, 0.5);
  EXPECT_DOUBLE_EQ(point(1).y, 0.05);
}

// Each case starts from a middle point at (0.5, 0.5), which lies at pixel (110, 110). The press
// picks it without a notice, so the single notice counted afterwards comes from the drag.
TEST_F(CurveEditor, InnerPointKeepsItsDistanceAndGoesWhenDraggedPastANeighbour) {
  struct variant {
    int to_x, to_y;
    int points_after;
    double x, y;
  };
  const variant variants[] = {
      {11, 110, 3, 0.02, 0.5},     // 0.005 is held 0.02 right of the first point
      {209, 110, 3, 0.98, 0.5},    // 0.995 is held 0.02 left of the last
      {110, -50, 3, 0.5, 1.0},     // far above the plot
      {110, 400, 3, 0.5, 0.0},     // far below it
      {9, 110, 2, 1.0, 1.0},       // left of the first point's column: deleted
      {211, 110, 2, 1.0, 1.0},     // right of the last point's column: deleted
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(std::to_string(v.to_x) + "," + std::to_string(v.to_y));
    ctrl->SetCurveText("0 0 2048 2048 4096 4096");
    press(110, 110);
    ASSERT_EQ(ctrl->picked_point, 1);
    notices = 0;
    drag(v.to_x, v.to_y);
    EXPECT_EQ(notices, 1);
    // This has to stop the test on a mismatch, because the lines below index the points. After a
    // deletion, point 1 is the end point at (1, 1).
    ASSERT_EQ(points(), v.points_after);
    EXPECT_NEAR(point(1).x, v.x, 1e-12);
    EXPECT_NEAR(point(1).y, v.y, 1e-12);
    if (v.points_after == 2) {
      EXPECT_EQ(ctrl->picked_point, -1);
      drag(110, 110);
      EXPECT_EQ(points(), 2) << "the drag after a deletion moves nothing";
    }
    release(v.to_x, v.to_y);
  }
}

// Both directions must give the same table. The stroke runs from entry 10 at level 10 to entry 110
// at level 60, a slope of 0.5, and levels are cut to whole numbers: entry 13 gets 10 + 3 * 0.5 =
// 11.5, stored as 11.
TEST_F(CurveEditor, FreeHandDragFillsEveryEntryBetweenTwoEventsBothWays) {
  // 201 entries over 200 columns: index = x - 10, level = 210 - y.
  struct variant {
    int from_x, from_y, to_x, to_y;
  };
  const variant variants[] = {{20, 200, 120, 150}, {120, 150, 20, 200}};
  for (const variant& v : variants) {
    SCOPED_TRACE(v.from_x);
    ctrl->curve->free_hand = true;
    ctrl->curve->set_size(201);
    // Zeros replace the identity so that an entry the stroke skipped, or one written outside it,
    // can be told apart.
    for (int& e : ctrl->curve->table) e = 0;
    press(v.from_x, v.from_y);
    EXPECT_EQ(notices, 0) << "the press only remembers the point";
    drag(v.to_x, v.to_y);
    EXPECT_EQ(notices, 1);
    const auto& t = ctrl->curve->table;
    for (int i = 10; i <= 110; ++i) EXPECT_GE(t[static_cast<size_t>(i)], 10) << i;
    const int expected[][2] = {{9, 0}, {10, 10}, {11, 10}, {12, 11}, {13, 11}, {59, 34}, {109, 59}, {110, 60}, {111, 0}};
    for (const auto& e : expected) EXPECT_EQ(t[static_cast<size_t>(e[0])], e[1]) << e[0];
    release(v.to_x, v.to_y);
    notices = 0;
  }
  // The same column twice sets that entry alone, limited to the top level.
  press(50, 100);
  // Row -300 maps to level 210 + 300 = 510, which is cut to the top level, 200. Entry 41 still
  // holds 10 + 31 * 0.5 = 25.5, stored as 25.
  drag(50, -300);
  EXPECT_EQ(ctrl->curve->table[40], 200);
  EXPECT_EQ(ctrl->curve->table[41], 25) << "as the earlier stroke left it";
}

// The count of one also shows that SetCurveText, called first, sends no notice of its own.
TEST_F(CurveEditor, RightClickResetsTheCurveAndNotifies) {
  ctrl->SetCurveText("0 0 2048 1000 4096 3000");
  ctrl->Perform(WM_RBUTTONDOWN, MK_RBUTTON, at_point(50, 50));
  EXPECT_EQ(text(), "0 0 4096 4096");
  EXPECT_EQ(notices, 1);
}

// A valid curve that differs from the default is set first, so a reset to the default would not
// pass for an unchanged curve.
TEST_F(CurveEditor, BadCurveTextLeavesTheCurve) {
  ctrl->SetCurveText("0 0 2048 1000 4096 3000");
  EXPECT_THROW(ctrl->SetCurveText("0 0 x"), EConvertError);
  EXPECT_EQ(text(), "0 0 2048 1000 4096 3000");
}

TEST_F(CurveEditor, PlotTooSmallOrOneLevelIgnoresThePointer) {
  struct variant {
    int side;
    bool free_hand;
    int range;
  };
  // With margins of 10, a side of 10 gives a plot size of -10 and a side of 20 gives 0. The last
  // case has a full plot but one output level.
  const variant variants[] = {{10, false, 256}, {10, true, 256}, {20, false, 256},
                              {20, true, 256},  {220, true, 1}};
  for (const variant& v : variants) {
    SCOPED_TRACE(std::to_string(v.side) + (v.free_hand ? " free hand" : " spline") + " range " +
                 std::to_string(v.range));
    ctrl->SetBounds(0, 0, v.side, v.side);
    ctrl->SetCurveText("");
    ctrl->curve->free_hand = v.free_hand;
    // Refills the table with the identity, so entry 100 shows at the end whether a stroke reached
    // it.
    ctrl->curve->set_size(256, v.range);
    notices = 0;
    for (int x : {0, 5, 9, 15}) {
      press(x, x);
      drag(x + 3, 1);
      drag(0, 9);
      release(0, 9);
    }
    // Painting must also cope with these sizes, since Draw still runs when the plot is empty but
    // the control is not.
    host->Repaint();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(text(), "0 0 4096 4096");
    EXPECT_EQ(ctrl->curve->table[100], 100);
  }
}

// The sampled pixels follow from the 200 pixel plot: the first grid line lies at 10 + 200 / 4 =
// 60. Column 100 is x = 0.45, so the straight curve passes row 10 + 200 - 90 = 120.
TEST_F(CurveEditor, DrawsGridCurvePointsAndFrame) {
  host->Repaint();
  EXPECT_EQ(pixel(5, 5), 0xE0E0E0u) << "button face outside the plot";
  EXPECT_EQ(pixel(60, 100), 0x808080u) << "the grid's first vertical line";
  EXPECT_EQ(pixel(100, 60), 0x808080u) << "the grid's first horizontal line";
  EXPECT_EQ(pixel(100, 120), 0x323232u) << "the straight curve";
  EXPECT_EQ(pixel(7, 212), 0x000000u) << "the first point's frame";
  EXPECT_EQ(pixel(209, 150), 0x000000u) << "the plot's frame, right";
  EXPECT_EQ(pixel(150, 210), 0x000000u) << "the plot's frame, bottom row included";
  EXPECT_EQ(pixel(150, 211), 0xE0E0E0u);
  // A disabled control draws grid and curve in one grey, so both pixels change to the same value.
  ctrl->SetEnabled(false);
  host->Repaint();
  EXPECT_EQ(pixel(100, 120), 0x969696u);
  EXPECT_EQ(pixel(60, 100), 0x969696u);
}

}  // namespace
