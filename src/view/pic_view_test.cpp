// The view's geometry: the two mappings, the setters with their clamps and normalisation, the
// anchored changes, fitting, the weight table and what the view tells the application.

#include "view/pic_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "document/pic_test_fixture.h"
#include "platform/clock.h"
#include "view/view_services.h"
#include "view/view_window.h"
#include "view/zoom_steps.h"

namespace {

using paint::c_pic_view;
using paint::Pos2d;

constexpr double pi = 3.141592653589793;

// A headless view on no control that counts its redraws and the changes it reports.
struct counting_view : c_pic_view {
  // The control and canvas stay null, so nothing here needs a real window; the picture is optional
  // because most of the tests below check geometry alone.
  explicit counting_view(paint::Pic* p = nullptr) : c_pic_view(nullptr, nullptr, p) {}
  // Counting comes first and the base still redraws, so the cells and buffers behave as in a plain
  // view.
  void Redraw() override {
    ++redraws;
    c_pic_view::Redraw();
  }
  int redraws = 0;
};

// Member order matters: now and changed come before the two hooks whose lambdas use them, and the
// hooks come before view, so they are in place while it is built and outlive it.
struct view_geometry : ::testing::Test {
  uint32_t now = 1000;
  std::vector<c_pic_view*> changed;
  hook_scope<decltype(clock_hook)> clock{clock_hook, [this] { return now; }};
  hook_scope<decltype(paint::on_view_changed)> told{paint::on_view_changed,
                                                    [this](c_pic_view* v) { changed.push_back(v); }};
  counting_view view;
  // Giving the view a new size reports a change, so the list is emptied afterwards and a test
  // counts only its own changes.
  view_geometry() {
    view.Resize(800, 600);
    changed.clear();
  }
};

TEST_F(view_geometry, MappingsInvertEachOtherUnderEveryZoomAngleAndMirror) {
  const Pos2d points[] = {{0, 0}, {-50.5, 1000.25}, {3999, 2999}, {123.25, 77.5}};
  // 0.0625 and 16 are the ends of the range SetView accepts, so the zooms here are stored as
  // given.
  for (double zoom : {0.0625, 0.3, 1.0, 2.5, 16.0})
    for (double degrees : {0.0, 30.0, 200.0})
      for (int mirrors = 0; mirrors < 4; ++mirrors) {
        // Bit 0 of the counter is the horizontal mirror and bit 1 the vertical one, so 0 to 3
        // covers the four combinations.
        view.SetHMirror(mirrors & 1);
        view.SetVMirror(mirrors & 2);
        // The centre equals the last point of the table, which therefore checks the pivot itself,
        // where zoom and angle must have no effect.
        view.SetView(123.25, 77.5, zoom, degrees * pi / 180);
        for (const Pos2d& p : points) {
          const Pos2d s = view.PicToScreen(p.x, p.y);
          const Pos2d back = view.ScreenToPic(s.x, s.y);
          EXPECT_NEAR(back.x, p.x, 1e-9) << zoom << " " << degrees << " " << mirrors;
          EXPECT_NEAR(back.y, p.y, 1e-9) << zoom << " " << degrees << " " << mirrors;
        }
      }
}

TEST_F(view_geometry, PositiveAngleTurnsThePictureCounterClockwise) {
  view.Resize(200, 100);
  view.SetView(50, 50, 1, pi / 6);
  // Ten pixels right of the centre show up and to the right: (100 + 5 sqrt 3, 50 - 5).
  const Pos2d s = view.PicToScreen(60, 50);
  // The client centre is (100, 50). Ten pixels at 30 degrees are 10 cos 30 = 8.66 across and 10
  // sin 30 = 5 up, and up means a smaller y.
  EXPECT_NEAR(s.x, 108.66025403784438, 1e-9);
  EXPECT_NEAR(s.y, 45, 1e-9);
  // Mirrors flip the client side: x becomes 200 - x, y becomes 100 - y.
  view.SetHMirror(true);
  view.SetVMirror(true);
  const Pos2d m = view.PicToScreen(60, 50);
  // 200 - 108.66 = 91.34, and below 100 - 45 = 55.
  EXPECT_NEAR(m.x, 91.33974596215562, 1e-9);
  EXPECT_NEAR(m.y, 55, 1e-9);
  // Another zoom and angle for a preview: at 2x and no turn, client (110, 50) is 5 pixels right.
  view.SetHMirror(false);
  view.SetVMirror(false);
  // Client x 110 lies 10 right of the client centre; divided by the zoom of 2 that is 5, and 50 +
  // 5 = 55.
  const Pos2d at = view.ScreenToPicAt(110, 50, 2, 0);
  EXPECT_NEAR(at.x, 55, 1e-12);
  EXPECT_NEAR(at.y, 50, 1e-12);
  // Without the substitution this would divide by zero; with it the point is 50 + 10 / 1 = 60.
  EXPECT_NEAR(view.ScreenToPicAt(110, 50, 0, 0).x, 60, 1e-12) << "a zoom of 0 counts as 1";
  // The preview takes its zoom and angle as arguments and must leave the stored ones alone, so
  // lengths below still scale by 1 and not by 2.
  EXPECT_EQ(view.GetZoom(), 1);
  EXPECT_EQ(view.ToScreenLength(3), 3);
}

TEST_F(view_geometry, SetViewClampsTheZoomAndNormalisesTheAngle) {
  // The stored angle and the tenths of a degree are separate expectations: the first is wrapped
  // into one turn, the second keeps the sign and the whole turns of the angle asked for.
  struct row {
    double zoom, angle;
    double stored_zoom, stored_angle;
    int tenths;
  };
  const double two_pi = 6.283185307179586;
  // Tenths are the asked radians times 1800 / pi, cut towards zero: -0.1 gives -57.3, so -57, and
  // 7 gives 4010.7, so 4010. Angles within 0.004 of a full turn are stored as exactly 0, yet their
  // tenths stay 2 and 3597. 31415 is reduced by its 4999 whole turns, while 40000 is not reduced
  // but stored as 0.
  const row rows[] = {
      {20, 0, 16, 0, 0},
      {0.01, 0, 0.0625, 0, 0},
      {NAN, 0, 0.0625, 0, 0},
      {INFINITY, 0, 16, 0, 0},
      {-3, 0, 0.0625, 0, 0},
      {1, -0.1, 1, two_pi - 0.1, -57},
      {1, 0.004, 1, 0, 2},
      {1, two_pi - 0.004, 1, 0, 3597},
      {1, 40000, 1, 0, 22918311},
      {1, -40000, 1, 0, -22918311},
      {1, NAN, 1, 0, 0},
      {1, 7, 1, 7 - two_pi, 4010},
      {1, 31415, 1, 31415 - 4999 * two_pi, 17999469},
  };
  for (const row& r : rows) {
    // No row expects zoom 2 or angle 1, so a call that was ignored cannot pass on leftover state.
    view.SetView(10, 20, 2, 1);
    view.SetView(10, 20, r.zoom, r.angle);
    EXPECT_EQ(view.GetZoom(), r.stored_zoom) << r.zoom << " " << r.angle;
    EXPECT_NEAR(view.angle, r.stored_angle, 1e-8) << r.zoom << " " << r.angle;
    EXPECT_EQ(view.GetAngleTenths(), r.tenths) << r.zoom << " " << r.angle;
    // The view keeps the cosine and the sine of the negated angle beside the angle; they must
    // follow the stored angle, not the one asked for.
    EXPECT_NEAR(view.cos_angle, std::cos(r.stored_angle), 1e-8);
    EXPECT_NEAR(view.sin_neg_angle, -std::sin(r.stored_angle), 1e-8);
  }
}

TEST_F(view_geometry, SetZoomStoresAnyUsableZoomAndRefusesTheRest) {
  struct row {
    double asked, stored;
  };
  // The range is 1/16384 to 16384, wider than SetView's, so 20 and 0.01 survive here. Zero,
  // negative and non-finite zooms are refused rather than clamped, which leaves the 3 set before
  // each row.
  const row rows[] = {
      {20, 20},           {0.01, 0.01},     {1e9, 16384}, {1e-9, 1.0 / 16384},
      {0, 3},             {-2, 3},          {NAN, 3},     {INFINITY, 3},
      {-INFINITY, 3},
  };
  for (const row& r : rows) {
    view.SetZoom(3);
    view.SetZoom(r.asked);
    EXPECT_EQ(view.GetZoom(), r.stored) << r.asked;
  }
  // A refused zoom changes nothing and tells nobody.
  changed.clear();
  // The clock is moved on so that a stamp made by the refused call would show as 5000.
  now = 5000;
  view.SetZoom(0);
  EXPECT_TRUE(changed.empty());
  EXPECT_NE(view.view_change_time, 5000u);
  // A stored one flags every cell and is told, but does not paint.
  for (auto& c : view.cells) c = paint::ViewCell();
  // The cells were just reset to their defaults, so the flags checked below can come only from
  // this call.
  view.SetZoom(4);
  EXPECT_EQ(changed.size(), 1u);
  EXPECT_EQ(view.view_change_time, 5000u);
  // The count runs from the start of the test, so it also shows that no call made for the table
  // painted.
  EXPECT_EQ(view.redraws, 0);
  // The first and the last cell stand for the whole array, each checked for one of the two flags.
  EXPECT_EQ(view.cells.front().dirty, 1);
  EXPECT_EQ(view.cells.back().smooth_pending, 1);
}

TEST_F(view_geometry, SetViewRedrawsOnlyWhenSomethingChanged) {
  now = 77;
  // The first call changes the view and the identical second one must stop before redrawing,
  // stamping the time or reporting.
  view.SetView(5, 6, 2, 0.5);
  view.SetView(5, 6, 2, 0.5);
  EXPECT_EQ(view.redraws, 1);
  EXPECT_EQ(changed.size(), 1u);
  EXPECT_EQ(view.view_change_time, 77u);
  view.SetView(5, 6, 30, 0.5);  // 16 after the clamp
  // The comparison is made after the clamp: 40 becomes the 16 already stored, so only the call
  // with 30 adds a redraw.
  view.SetView(5, 6, 40, 0.5);
  EXPECT_EQ(view.redraws, 2);
  // The whole call is dropped, not just the centre: its zoom of 2 differs from the stored 16 and
  // would otherwise cause a third redraw.
  view.SetView(NAN, 6, 2, 0.5);
  EXPECT_EQ(view.center_x, 5) << "a centre that is not a number is refused";
  EXPECT_EQ(view.redraws, 2);
}

TEST_F(view_geometry, RotationTurnsClockwiseOnScreenWhateverTheMirrors) {
  struct row {
    bool h, v;
    double expected;
  };
  // A single mirror reverses the sense of rotation on screen, so the step is added to the angle (1
  // + 0.1); with none or both it is subtracted (1 - 0.1).
  const row rows[] = {{false, false, 0.9}, {true, true, 0.9}, {true, false, 1.1}, {false, true, 1.1}};
  for (const row& r : rows) {
    view.SetView(0, 0, 1, 1);
    view.SetHMirror(r.h);
    view.SetVMirror(r.v);
    view.RotateBy(0.1);
    EXPECT_NEAR(view.angle, r.expected, 1e-12) << r.h << r.v;
  }
  view.SetHMirror(false);
  view.SetVMirror(false);
  // -45 degrees is stored as 315, which is 7 pi / 4, while the tenths read back with their sign.
  view.SetAngleTenths(-450);
  EXPECT_EQ(view.GetAngleTenths(), -450);
  EXPECT_NEAR(view.angle, 7 * pi / 4, 1e-12);
  const int before = view.redraws;
  // With false as second argument the angle is stored without a redraw; 1 radian is 572.96 tenths,
  // read as 572.
  view.SetAngle(1, false);
  EXPECT_EQ(view.redraws, before);
  EXPECT_EQ(view.GetAngleTenths(), 572);
}

TEST_F(view_geometry, AnchoredChangesKeepThePointUnderTheCursor) {
  view.SetView(300, 200, 1, 0.3);
  // The point is well off the client centre (400, 300); at the centre a zoom or turn would keep it
  // in place even without an anchor.
  const double x = 130, y = 470;
  auto under = [&] { return view.ScreenToPic(x, y); };
  // Taken once and never renewed, so errors of the successive steps would add up against the same
  // reference.
  const Pos2d before = under();
  auto expect_kept = [&](const char* what) {
    const Pos2d now_under = under();
    EXPECT_NEAR(now_under.x, before.x, 1e-9) << what;
    EXPECT_NEAR(now_under.y, before.y, 1e-9) << what;
  };
  view.ZoomAt(2.5, x, y);
  EXPECT_EQ(view.GetZoom(), 2.5);
  expect_kept("zoom");
  view.RotateAround(0.7, x, y);
  // With no mirror set the turn subtracts: 0.3 - 0.7 = -0.4, wrapped up by one full turn.
  EXPECT_NEAR(view.angle, 0.3 - 0.7 + 2 * pi, 1e-12);
  expect_kept("rotate");
  view.SetHMirrorAt(true, x, y);
  expect_kept("h mirror");
  view.SetVMirrorAt(true, x, y);
  expect_kept("v mirror");
  // Beyond the range the zoom stops at 16 and the point still stays put.
  view.ZoomAt(40, x, y);
  EXPECT_EQ(view.GetZoom(), 16);
  expect_kept("zoom beyond the range");
  const int redraws = view.redraws;
  // The zoom already stands at 16, so 50 clamps to no change.
  view.ZoomAt(50, x, y);
  view.ZoomAt(0, x, y);
  view.ZoomAt(NAN, x, y);
  view.RotateAround(NAN, x, y);
  view.SetHMirrorAt(true, x, y);
  EXPECT_EQ(view.redraws, redraws) << "unchanged or refused changes do nothing";
  expect_kept("after refused changes");
}

TEST_F(view_geometry, ZoomStepsThroughTheApplicationsList) {
  // Declared before the hook, which hands out the raw pointer, so the list outlives its use.
  const auto steps = paint::load_zoom_steps();
  hook_scope<decltype(paint::get_zoom_steps)> app{paint::get_zoom_steps, [&] { return steps.get(); }};
  view.SetZoom(1);
  view.ZoomIn();
  // The steps around 1 are 0.5 and 2, so one step in and two out end at 0.5.
  EXPECT_EQ(view.GetZoom(), 2);
  view.ZoomOut();
  view.ZoomOut();
  EXPECT_EQ(view.GetZoom(), 0.5);
  view.SetView(300, 200, 0.5, 0);
  const Pos2d before = view.ScreenToPic(10, 20);
  view.ZoomInAt(10, 20);
  EXPECT_EQ(view.GetZoom(), 1);
  EXPECT_NEAR(view.ScreenToPic(10, 20).x, before.x, 1e-9);
  view.ZoomOutAtPos(Pos2d(10, 20));
  EXPECT_EQ(view.GetZoom(), 0.5);
  paint::pic_view_zoom_in(&view);
  EXPECT_EQ(view.GetZoom(), 1);
  // A null view has to be tolerated; the call is only required to return.
  paint::pic_view_set_zoom(nullptr, 3);
  paint::pic_view_set_zoom(&view, 3);
  EXPECT_EQ(view.GetZoom(), 3);
}

TEST_F(view_geometry, WithoutAnApplicationZoomingInAndOutKeepsTheZoom) {
  view.SetZoom(1.5);
  view.ZoomIn();
  view.ZoomOut();
  // The zoom is read only after the pair, so this fixes the result of stepping in and then out,
  // not that of each step.
  EXPECT_EQ(view.GetZoom(), 1.5);
}

TEST_F(view_geometry, WeightTableSmoothsBelowOneAndAHalfAndSharpensAbove) {
  uint32_t t[256];
  paint::build_weight_table(2, t);
  for (int i = 0; i <= 64; ++i) EXPECT_EQ(t[i], 0u) << i;
  // At 2x the ramp has slope 2 around the middle: entry 191 is 2 * 127 = 254, and entry 192 would
  // be 256, hence the cap at 255 from there on.
  for (int i = 65; i <= 191; ++i) EXPECT_EQ(t[i], 2u * (i - 64)) << i;
  for (int i = 192; i < 256; ++i) EXPECT_EQ(t[i], 255u) << i;
  paint::build_weight_table(1, t);
  EXPECT_EQ(t[0], 0u);
  // The values at 1x lie on 256 * (3t^2 - 2t^3) with t = i / 256: for 64, t is 0.25 and the result
  // 256 * 0.15625 = 40.
  EXPECT_EQ(t[64], 40u);
  EXPECT_EQ(t[128], 128u);
  EXPECT_EQ(t[192], 216u);
  EXPECT_EQ(t[255], 255u);
  // The view rebuilds its own table with every zoom it takes.
  view.SetZoom(2);
  // 2 * (100 - 64) = 72 from the steep ramp; going back to 1x through SetView must bring the
  // smooth curve's 40 again.
  EXPECT_EQ(view.weights[100], 72u);
  view.SetView(0, 0, 1, 0);
  EXPECT_EQ(view.weights[64], 40u);
}

TEST_F(view_geometry, CursorPositionComesFromTheWindowSystem) {
  EXPECT_EQ(view.CursorClientPos().x, 0);
  hook_scope<decltype(paint::cursor_client_pos)> cursor{paint::cursor_client_pos,
                                                        [](TControl*) { return Pos2d(12, 34); }};
  EXPECT_EQ(view.CursorClientPos().y, 34);
}

TEST_F(view_geometry, ResizeMakesBuffersAndCellsOnlyForANewSize) {
  EXPECT_EQ(view.picture_buffer()->width, 800);
  EXPECT_EQ(view.screen_buffer()->height, 600);
  // Cells are 64 pixels wide and high and a partial one counts: 800 / 64 = 12.5 gives 13 columns,
  // 600 / 64 = 9.4 gives 10 rows.
  EXPECT_EQ(view.cell_cols, 13);
  EXPECT_EQ(view.cell_rows, 10);
  c_dib24* buffer = view.picture_buffer();
  // Asking for the current size must keep the same buffer and report nothing.
  view.Resize(800, 600);
  EXPECT_EQ(view.picture_buffer(), buffer);
  EXPECT_TRUE(changed.empty());
  // An empty client area leaves the view without a buffer or cells, and still counts as a change.
  view.Resize(0, 0);
  EXPECT_EQ(view.picture_buffer(), nullptr);
  EXPECT_EQ(view.cell_cols, 0);
  EXPECT_EQ(changed.size(), 1u);
}

struct view_of_picture : view_geometry {
  pictest::pools pools;
  // The picture is built on the pools' manager, so the pools are declared first and destroyed
  // last.
  std::unique_ptr<paint::Pic> pic = std::make_unique<paint::Pic>(&pools.mgr, 400, 301);
  ~view_of_picture() override { view.SetPic(nullptr); }  // the picture goes before the view
};

TEST_F(view_of_picture, ShowingAPictureCentresItAndListensToIt) {
  view.SetPic(pic.get());
  EXPECT_EQ(view.center_x, 200);
  // The centre is a whole pixel: 301 / 2 gives 150, not 150.5.
  EXPECT_EQ(view.center_y, 150);
  EXPECT_EQ(view.rot_symmetry_center.y, 150);
  // One stamp per picture tile, partial ones included: 400 / 64 rounds up to 7 and 301 / 64 to 5.
  EXPECT_EQ(view.tile_stamps.size(), 7u * 5u);
  EXPECT_EQ(pic->GetListenerCount(), 1);
  EXPECT_EQ(pic->GetListener(0)->name, "pic_view");
  view.SetPic(nullptr);
  EXPECT_EQ(pic->GetListenerCount(), 0);
  EXPECT_TRUE(view.tile_stamps.empty());
  {
    // A picture given to the constructor is listened to as well, and the inner block ends the view
    // while the picture lives on.
    counting_view other(pic.get());
    EXPECT_EQ(pic->GetListenerCount(), 1);
  }
  EXPECT_EQ(pic->GetListenerCount(), 0) << "a view leaves its picture when it goes";
}

TEST_F(view_of_picture, FittingShowsTheWholePicture) {
  view.SetPic(pic.get());
  view.Resize(200, 100);
  view.SetView(0, 0, 1, pi / 2);
  EXPECT_FALSE(view.IsFitWhole());
  view.FitWhole();
  // Turned a quarter, the 400 x 301 picture needs a 301 x 400 box: min(200 / 301, 100 / 400).
  EXPECT_DOUBLE_EQ(view.GetZoom(), 0.25);
  EXPECT_EQ(view.center_x, 200);
  EXPECT_EQ(view.center_y, 150);
  EXPECT_NEAR(view.angle, pi / 2, 1e-12);
  EXPECT_TRUE(view.IsFitWhole());
  // The view fits at its quarter turn, but the second test also asks for an angle of 0.
  EXPECT_FALSE(view.IsFitWholeRot0());
  view.FitWholeRot0();
  // Unturned, the height is the tighter side: 100 / 301 = 0.33 against 200 / 400 = 0.5.
  EXPECT_EQ(view.GetZoom(), 100.0 / 301);
  EXPECT_EQ(view.angle, 0);
  EXPECT_TRUE(view.IsFitWholeRot0());
  view.SetZoom(1);
  EXPECT_FALSE(view.IsFitWholeRot0());
  EXPECT_NEAR(paint::rotated_box_width(400, 301, pi / 2), 301, 1e-9);
  // The height of the turned box is w sin a + h cos a, here 400 * 0.5 + 301 * 0.866.
  EXPECT_NEAR(paint::rotated_box_height(400, 301, pi / 6), 200 + 301 * 0.8660254037844386, 1e-9);
}

TEST_F(view_of_picture, ScrollingMovesTheCentreAndOnlyTheUncoveredStripsRedraw) {
  view.SetPic(pic.get());
  // This makes a grid of 4 by 2 cells of 64 pixels, small enough to list the rectangles by hand.
  view.Resize(256, 128);
  view.SetView(100, 100, 1, 0);
  // What reaches the window: the moved picture buffer, then the cells of the uncovered strips.
  using rect = std::tuple<int, int, int, int>;
  std::vector<rect> blits;
  hook_scope<decltype(paint::view_window_blit)> window(
      paint::view_window_blit,
      [&](c_pic_view*, const c_dib24*, int x, int y, int w, int h, HDC) { blits.emplace_back(x, y, w, h); });
  auto clean = [&] {
    blits.clear();
    changed.clear();
  };
  clean();
  // A marker in the buffer: after a scroll of 10 to the right it must be found at x = 15.
  view.picture_buffer()->pixel_address(5, 5)[0] = 77;
  view.ScrollBy(10.7, 0);  // whole pixels: 10
  EXPECT_EQ(view.center_x, 90);
  EXPECT_EQ(view.center_y, 100);
  EXPECT_EQ(view.picture_buffer()->pixel_address(15, 5)[0], 77) << "the buffer moves along";
  EXPECT_EQ(blits, (std::vector<rect>{{0, 0, 256, 128}, {0, 0, 64, 64}, {0, 64, 64, 64}}))
      << "the left strip: column 0 of both cell rows";
  EXPECT_EQ(changed.size(), 1u);
  // At 2x, 20 client pixels up are 10 picture pixels; the bottom strip is cell row 1.
  view.SetView(90, 100, 2, 0);
  clean();
  view.ScrollBy(0, -20);
  // Moving the picture up moves the centre down it: 100 + 20 / 2 = 110.
  EXPECT_EQ(view.center_y, 110);
  EXPECT_EQ(blits, (std::vector<rect>{{0, 0, 256, 128}, {0, 64, 64, 64}, {64, 64, 64, 64}, {128, 64, 64, 64},
                                      {192, 64, 64, 64}}));
  // Turned a quarter, moving the picture right moves the centre up the picture.
  view.SetView(90, 100, 1, pi / 2);
  view.ScrollBy(10, 0);
  EXPECT_NEAR(view.center_x, 90, 1e-9);
  EXPECT_NEAR(view.center_y, 90, 1e-9);
  // Far off the picture the centre stops on its border, and the view redraws in full.
  view.SetView(90, 100, 1, 0);
  clean();
  view.ScrollBy(-1000, 0);
  // Unlimited, the centre would land at 90 + 1000 = 1090; it stops at the picture's width.
  EXPECT_EQ(view.center_x, 400);
  // One blit for each cell and none for a moved buffer, as nothing of the old content is reused.
  EXPECT_EQ(blits.size(), view.cells.size());
  EXPECT_EQ(changed.size(), 1u);
  clean();
  view.ScrollBy(-1000, 0);
  EXPECT_TRUE(changed.empty()) << "already on the border";
  // Both parts are cut towards zero; rounding down would turn -0.9 into a scroll of one pixel.
  view.ScrollBy(0.5, -0.9);
  EXPECT_TRUE(changed.empty()) << "less than a pixel";
}

}  // namespace
