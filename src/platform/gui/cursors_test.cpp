// Cursors: files through our reader, the screen's slots and their fallbacks, the screen-wide
// cursor pushed and popped in balance, and the wait cursor after its delay.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>

#include "foundation/cursor_file_test_support.h"
#include "foundation/wait_cursor.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/gui/cursors.h"
#include "platform/gui/forms.h"
#include "platform/gui/screen.h"
#include "test_support.h"

namespace {

// A 4 x 3 picture with its hotspot at (1, 2) and twelve opaque pixels of one colour.
std::string small_cursor() {
  return curtest::cursor_file({curtest::argb_image(4, 3, 1, 2, std::vector<uint32_t>(12, 0xFF336699))});
}

class Cursors : public ::testing::Test {
 protected:
  // Slots and the screen cursor are global, so they are put back here to keep one test's cursors
  // out of the next.
  ~Cursors() override {
    free_screen_cursor_slots();
    Screen->SetCursor(crDefault);
  }
  qvtest::scratch_dir dir;
};

TEST_F(Cursors, AFileLoadsWithItsHotspotAndABrokenOneIsRefused) {
  qvtest::write_file(dir.file("ok.cur"), small_cursor());
  qvtest::write_file(dir.file("short.cur"), small_cursor().substr(0, 60));
  HCURSOR c = LoadCursorFromFileA(dir.file("ok.cur").c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->cursor.hotSpot(), QPoint(1, 2));
  EXPECT_EQ(c->cursor.pixmap().size(), QSize(4, 3));
  // (3, 2) is the last pixel of the 4 x 3 picture, so a wrong row length or a lost row would show
  // here.
  EXPECT_EQ(c->cursor.pixmap().toImage().pixel(3, 2), 0xFF336699u);
  EXPECT_TRUE(DestroyCursor(c));

  std::vector<std::string> lines;
  // Collects the debug output while in scope; the two refusals below must give one line each.
  hook_scope<decltype(debug_output_hook)> debug(debug_output_hook, [&](const char* t) { lines.emplace_back(t); });
  EXPECT_EQ(LoadCursorFromFileA(dir.file("short.cur").c_str()), nullptr);
  EXPECT_EQ(LoadCursorFromFileA(dir.file("missing.cur").c_str()), nullptr);
  EXPECT_EQ(lines.size(), 2u) << "each refusal says why";
}

TEST_F(Cursors, SlotsBuiltInCursorsAndFallbacks) {
  EXPECT_EQ(LoadCursorA(HInstance, "no_such_cursor"), nullptr);
  HCURSOR lasso = LoadCursorA(HInstance, "lasso_fill_minus_cursor");
  ASSERT_NE(lasso, nullptr);
  EXPECT_EQ(lasso->cursor.shape(), Qt::BitmapCursor);
  // From here the screen owns the cursor, so the test does not free it; emptying the slot at the
  // end does.
  Screen->SetCursors(14, lasso);
  EXPECT_EQ(Screen->Cursors(14), lasso);
  EXPECT_FALSE(DestroyCursor(lasso)) << "the screen owns what is in its slots";

  EXPECT_EQ(qt_cursor_of(14).shape(), Qt::BitmapCursor);
  EXPECT_EQ(qt_cursor_of(1).shape(), Qt::ArrowCursor) << "a slot without a cursor shows the arrow";
  EXPECT_EQ(qt_cursor_of(crNo).shape(), Qt::ForbiddenCursor);
  EXPECT_EQ(qt_cursor_of(crHourGlass).shape(), Qt::WaitCursor);

  TForm* form = create_object<TForm>(nullptr);
  auto* control = new TCustomControl(form);
  control->SetParent(form);
  control->SetCursor(crNo);
  EXPECT_EQ(control->widget()->cursor().shape(), Qt::ForbiddenCursor);
  control->SetCursor(14);
  EXPECT_EQ(control->widget()->cursor().shape(), Qt::BitmapCursor);
  // Slot 2 was never filled. The control has to change to the arrow and not keep the picture of
  // slot 14.
  control->SetCursor(2);
  EXPECT_EQ(control->widget()->cursor().shape(), Qt::ArrowCursor);
  form->Free();

  Screen->SetCursors(14, nullptr);
  EXPECT_EQ(Screen->Cursors(14), nullptr);
}

TEST_F(Cursors, TheScreenCursorIsPushedAndPoppedOnce) {
  QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));  // someone else's
  Screen->SetCursor(crHourGlass);
  // Setting the same id twice must not push a second entry, or the single reset below would leave
  // an hourglass on the stack.
  Screen->SetCursor(crHourGlass);
  Screen->SetCursor(crNo);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
  Screen->SetCursor(crDefault);
  // The second reset finds nothing of its own to pop; popping anyway would take the cross away.
  Screen->SetCursor(crDefault);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor) << "the other cursor is still there";
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Cursors, TheHourglassAppearsAfterHalfASecondAndGoesAtTheEnd) {
  // The start is 256 ms before the 32-bit wrap, so after 500 ms the clock reads 244. Only an
  // unsigned difference still gives 500 there.
  fake_clock clock(0xFFFFFF00u);  // the delay runs across the clock's wrap
  {
    c_set_cursor wait(500);
    // Exactly 500 ms is not yet enough; the cursor comes with the first tick past the delay, at
    // 501.
    clock.advance(500);
    wait.tick();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    clock.advance(1);
    wait.tick();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
  }
  // The inner scope has ended, and the destructor of the wait object took the cursor back.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

}  // namespace
