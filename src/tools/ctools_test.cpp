// The tool owner's shared helpers: the exact modifier-key test, 45-degree snapping, the square
// constraint, rubber bands that vanish when drawn again, and the owner's adapters.

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/key_state.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/draw/canvas.h"
#include "tools/ctools.h"
#include "view/canvas_view.h"

namespace {

using paint::match_modifier_keys;

// Puts a key state into the global g_key_state for one scope. The destructor resets to the default
// state, not to the earlier one, so code that runs after an inner scope ends sees no keys even if
// an outer scope still lives.
struct keys_scope {
  explicit keys_scope(c_key_state k) { g_key_state = k; }
  ~keys_scope() { g_key_state = c_key_state{}; }
};

// The first three arguments go alt, shift, ctrl. There is none for katakana, which a test sets on
// the state itself.
c_key_state held(bool alt, bool shift, bool ctrl, bool space = false, bool muhenkan = false, bool henkan = false) {
  c_key_state k;
  k.alt = alt, k.shift = shift, k.ctrl = ctrl, k.space = space, k.nonconvert = muhenkan, k.convert = henkan;
  return k;
}

// The held keys must equal the named set: ctrl with shift fails "ctrl", and an empty text matches
// only when nothing is held, so space alone fails it.
TEST(modifier_keys, MatchOnlyExactlyTheNamedKeys) {
  struct row {
    c_key_state keys;
    const char* text;
    bool match;
  };
  const row rows[] = {
      {held(false, true, true), "ctrl", false},
      {held(false, true, true), "ctrl shift", true},
      {held(false, false, true), "ctrl", true},
      {held(true, false, true), "ctrl alt", true},
      {held(false, false, false), "", true},
      {held(false, true, false), "", false},
      {held(false, false, false, true), "", false},
      {held(false, false, false, false, true), "muhenkan", true},
      // "henkan_" is not inside "muhenkan": muhenkan alone does not match it.
      {held(false, false, false, false, true), "henkan_", false},
      {held(false, false, false, false, false, true), "henkan_", true},
      {held(false, false, false, false, false, true), "muhenkan", false},
      {held(true, false, false, true), "alt space", true},
  };
  for (const row& r : rows) {
    keys_scope k(r.keys);
    EXPECT_EQ(match_modifier_keys(r.text), r.match) << '"' << r.text << '"';
  }
  c_key_state kata;
  kata.katakana = true;
  keys_scope k(kata);
  EXPECT_FALSE(match_modifier_keys(""));
  EXPECT_TRUE(match_modifier_keys("katakana"));
}

TEST(snapping, FortyFiveDegreesOnlyWithShift) {
  {
    keys_scope none(held(false, false, false));
    double x = 10.7, y = 1.2;
    paint::snap_to_45_degrees(0.0, 0.0, x, y);
    EXPECT_EQ(x, 10.7);  // not even truncated
    EXPECT_EQ(y, 1.2);
  }
  // Lives to the end of the test, so every row below runs with shift held.
  keys_scope shift(held(false, true, false));
  struct row {
    int sx, sy, x, y, ex, ey;
  };
  // r = |(10, 1)| = 10.05: the candidate (10.05, 0) is nearest, truncated to (10, 0).
  const row rows[] = {
      {0, 0, 10, 1, 10, 0},
      {0, 0, 7, 8, 7, 7},      // r = 10.63, d = 7.52: (7.52, 7.52)
      {0, 0, -1, -10, 0, -10},  // r = 10.05: (0, -10.05)
      {5, 5, 5, 5, 5, 5},      // r = 0: the start itself
      {0, 0, -6, 7, -6, 6},    // r = 9.22, d = 6.52: (-6.52, 6.52) toward zero
  };
  for (const row& r : rows) {
    int x = r.x, y = r.y;
    // The int form changes x and y in place, hence the copies. It cuts toward zero: -6.52 becomes
    // -6, where rounding down would give -7.
    paint::snap_to_45_degrees(r.sx, r.sy, x, y);
    EXPECT_EQ(x, r.ex) << r.x << "," << r.y;
    EXPECT_EQ(y, r.ey) << r.x << "," << r.y;
  }
}

// The longer side shrinks to the shorter and each coordinate keeps its own sign: (3, -9) becomes
// (3, -3).
TEST(snapping, SquareConstraint) {
  keys_scope shift(held(false, true, false));
  struct row {
    int x, y, ex, ey;
  };
  const row rows[] = {
      {10, 4, 4, 4},
      {-10, 4, -4, 4},
      {3, -9, 3, -3},
      {5, 5, 5, 5},  // equal: y changes to the same value
      {-6, -6, -6, -6},
  };
  for (const row& r : rows) {
    int x = r.x, y = r.y;
    paint::constrain_to_square(0, 0, x, y);
    EXPECT_EQ(x, r.ex) << r.x << "," << r.y;
    EXPECT_EQ(y, r.ey) << r.x << "," << r.y;
  }
  // Overwrites the shift state that is still in scope. Both destructors reset to the same default,
  // so their order does not matter.
  keys_scope none(held(false, false, false));
  int x = 10, y = 4;
  paint::constrain_to_square(0, 0, x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 4);
}

// A view over a bitmap's canvas at 100 % with its tool owner.
struct owner_fixture : ::testing::Test {
  // Declared first because pic takes its tile manager from here; members die in reverse order, so
  // the pools outlast the picture.
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 64, 64};
  TBitmap bitmap;
  std::unique_ptr<paint::CanvasView> view;
  owner_fixture() {
    bitmap.SetSize(64, 64);
    // Red is 4x, green 4y and blue x ^ y, at most 252, so no two pixels share a colour. Pixel (10,
    // 30) is 0x287814.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        bitmap.image().setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 4 << 16 | y * 4 << 8 | (x ^ y)));
    view = std::make_unique<paint::CanvasView>(nullptr, bitmap.Canvas(), &pic);
    view->Resize(64, 64);
    view->SetView(32, 32, 1, 0);
  }
  ~owner_fixture() override { view.reset(); }
};

TEST_F(owner_fixture, RubberBandsDrawnAndHiddenLeaveTheSurfaceAsItWas) {
  const QImage before = bitmap.image().copy();
  paint::c_ctools& t = *view->tools;
  // The owner keeps the corners in picture coordinates, while the band is drawn in screen ones.
  // hide_guide_rect takes no corners, so these must map back to the same rectangle for the second
  // drawing to cancel the first.
  t.start_point = view->ScreenToPic(10, 12);
  t.end_point = view->ScreenToPic(40, 50);
  const TPenMode mode = bitmap.Canvas()->Pen->Mode();
  paint::draw_rubber_band_rect(bitmap.Canvas(), 10, 12, 40, 50);
  EXPECT_NE(bitmap.image(), before);
  // The point lies on the band's left edge, x = 10 with y between 12 and 50: 0x287814 turns into
  // 0xD787EB. The mask leaves alpha out of the comparison.
  EXPECT_EQ(bitmap.image().pixel(10, 30) & 0xFFFFFF, ~before.pixel(10, 30) & 0xFFFFFF);  // inverted
  // The drawing helper gets only a canvas and cannot mark the owner, so the flag is set by hand.
  t.guide_drawn = 1;
  t.hide_guide_rect();
  EXPECT_EQ(t.guide_drawn, 0);
  EXPECT_EQ(bitmap.image(), before);
  EXPECT_EQ(bitmap.Canvas()->Pen->Mode(), mode);
  EXPECT_EQ(bitmap.Canvas()->Brush->Style(), bsSolid);
  // Hidden again: nothing is drawn.
  t.hide_guide_rect();
  // A further inverting pass would bring the band back, so an unchanged image shows that the
  // cleared flag is obeyed.
  EXPECT_EQ(bitmap.image(), before);
}

TEST_F(owner_fixture, AdaptersForwardToTheirOwnerAndTheShapesClearThemselves) {
  paint::c_ctools& t = *view->tools;
  EXPECT_EQ(t.pic, &pic);
  EXPECT_EQ(t.view, view.get());
  EXPECT_EQ(t.canvas, bitmap.Canvas());
  EXPECT_EQ(t.picked_index, -1);
  EXPECT_NE(t.curve_fitter, nullptr);
  EXPECT_EQ(t.curve_command.owner, &t);
  t.activate(t.circle_tool);
  EXPECT_EQ(t.current, t.circle_tool);
  EXPECT_EQ(t.circle_tool->owner, &t);
  EXPECT_EQ(t.circle_tool->view, view.get());
  EXPECT_EQ(t.circle_tool->canvas, bitmap.Canvas());
  // The circle tool's release sets current to null, so another tool must be activated before
  // current is used again.
  t.current->up(1, 1, 0);
  EXPECT_EQ(t.current, nullptr);
  t.activate(t.rect_tool);
  t.current->up(1, 1, 0);
  EXPECT_EQ(t.current, nullptr);
  t.activate(t.vec_trace_tool);
  // No press comes before the release here, so the pressed state is set by hand. Unlike the
  // shapes, this tool clears it and stays current.
  t.trace_pressed = 1;
  t.current->up(1, 1, 0);
  EXPECT_EQ(t.trace_pressed, 0);
  EXPECT_EQ(t.current, t.vec_trace_tool);
}

TEST(pen_mode, ScopeRestoresTheMode) {
  TBitmap b;
  b.SetSize(4, 4);
  // Set explicitly so the last check proves a return to the mode found on entry, not to some fixed
  // default.
  b.Canvas()->Pen->SetMode(pmXor);
  {
    paint::c_set_pen_mode m(b.Canvas(), pmMergePenNot);
    EXPECT_EQ(b.Canvas()->Pen->Mode(), pmMergePenNot);
  }
  EXPECT_EQ(b.Canvas()->Pen->Mode(), pmXor);
}

}  // namespace
