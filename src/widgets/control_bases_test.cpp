// The control bases: messages to operations (one table for each base), the flags that change
// the routing, capture through an exception, the IME text, erasing, and the pattern rows.

#include "widgets/control_bases.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/ime.h"

namespace {

// Builds the log text of a pointer operation, such as "LeftDown 5 7 5" for x 5, y 7 and key flags
// 5.
std::string entry(const char* name, int x, int y, WPARAM keys) {
  return std::string(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(keys);
}

// Records each routed operation as a line of text in call order, so a test can compare the whole
// sequence and also notice calls that should not have come.
class win_probe : public sgui::TWinControl2 {
 public:
  using sgui::TWinControl2::TWinControl2;
  void LeftDown(int x, int y, WPARAM k) override {
    // Sampled inside the handler, because the order of focus and press can't be seen once the
    // message is over.
    focused_at_left_down = Focused();
    log.push_back(entry("LeftDown", x, y, k));
    // Thrown after logging, so the failed call still appears in the log.
    if (throw_on_left_down) throw std::runtime_error("left down failed");
  }
  void LeftDrag(int x, int y, WPARAM k) override { log.push_back(entry("LeftDrag", x, y, k)); }
  void LeftUp(int x, int y, WPARAM k) override { log.push_back(entry("LeftUp", x, y, k)); }
  void RightDown(int x, int y, WPARAM k) override { log.push_back(entry("RightDown", x, y, k)); }
  void RightDrag(int x, int y, WPARAM k) override { log.push_back(entry("RightDrag", x, y, k)); }
  void RightUp(int x, int y, WPARAM k) override { log.push_back(entry("RightUp", x, y, k)); }
  void MouseHover(int x, int y, WPARAM k) override { log.push_back(entry("MouseHover", x, y, k)); }
  void TabletProximity(LPARAM l) override { log.push_back("TabletProximity " + std::to_string(l)); }
  void FocusGained(WPARAM w) override { log.push_back("FocusGained " + std::to_string(w)); }
  void FocusLost(WPARAM w) override { log.push_back("FocusLost " + std::to_string(w)); }
  void KeyPressed(WPARAM k) override { log.push_back("KeyPressed " + std::to_string(k)); }
  void KeyReleased(WPARAM k) override { log.push_back("KeyReleased " + std::to_string(k)); }
  // Going through unsigned char prints bytes above 127 as positive numbers.
  void CharTyped(char c) override { log.push_back("CharTyped " + std::to_string(static_cast<unsigned char>(c))); }
  void TextTyped(AnsiString text) override { log.push_back("TextTyped " + std::string(text)); }
  void Resized() override { log.push_back("Resized"); }

  // Returns the log and leaves it empty, so the next call reports only what came in between.
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
  bool throw_on_left_down = false;
  bool focused_at_left_down = false;
};

// The windowless counterpart. Its base has no hover, right drag, right release, focus or key
// operations to override.
class graphic_probe : public sgui::TGraphicControl2 {
 public:
  using sgui::TGraphicControl2::TGraphicControl2;
  void LeftDown(int x, int y, WPARAM k) override {
    log.push_back(entry("LeftDown", x, y, k));
    if (throw_on_left_down) throw std::runtime_error("left down failed");
  }
  void LeftDrag(int x, int y, WPARAM k) override { log.push_back(entry("LeftDrag", x, y, k)); }
  void LeftUp(int x, int y, WPARAM k) override { log.push_back(entry("LeftUp", x, y, k)); }
  void RightDown(int x, int y, WPARAM k) override { log.push_back(entry("RightDown", x, y, k)); }
  void Resized() override { log.push_back("Resized"); }
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
  bool throw_on_left_down = false;
};

// One message and the full list of log lines it must produce; an empty list means that no
// operation may be called.
struct step {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  std::vector<std::string> expected;
};

// (-3, -4) packed as the platform packs a point left of and above the client area.
const LPARAM outside = static_cast<LPARAM>(static_cast<int32_t>(0xFFFCFFFD));

// A borderless form with one windowed probe at (10, 20), 60 by 40, built anew for each test.
class ControlBases : public ::testing::Test {
 protected:
  ControlBases() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 200, 150);
    control = new win_probe(form);
    control->SetParent(form);
    control->SetBounds(10, 20, 60, 40);
    // Drops what the setup itself logged, such as the resize, so that tests start from an empty
    // log.
    control->take();
  }
  ~ControlBases() override {
    form->Free();
    // The capture is process-wide, so one that a test still holds would reach into the next test.
    ReleaseCapture();
  }
  // Sends the steps to one control in order. The log is cleared after each comparison, so a wrong
  // step is reported once and does not shift the ones after it.
  void run(const std::vector<step>& steps, sgui::TWinControl2* target, std::vector<std::string>& log) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const step& s = steps[i];
      target->Perform(s.msg, s.wp, s.lp);
      EXPECT_EQ(log, s.expected) << "step " << i << " message 0x" << std::hex << s.msg;
      log.clear();
    }
  }

  TForm* form;
  win_probe* control;
};

TEST_F(ControlBases, TheWindowedRouterTurnsMessagesIntoOperations) {
  // The steps build on each other, since the drag flags carry over from one to the next. The last
  // number of a pointer entry is the sum of the MK_ flags: left 1 plus shift 4 gives 5, left 1
  // plus control 8 gives 9. The wheel message has no case in the router and must log nothing.
  const std::vector<step> steps = {
      {WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), {"MouseHover 3 4 0"}},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 7), {"LeftDown 5 7 5"}},
      // Captured: the move and release outside arrive with sign-extended coordinates.
      {WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, outside, {"LeftDrag -3 -4 9"}},
      {WM_LBUTTONUP, 0, outside, {"LeftUp -3 -4 0"}},
      {WM_MOUSEMOVE, 0, MAKELPARAM(1, 1), {"MouseHover 1 1 0"}},
      // Not overridden, a double click is a second press, and it starts a left drag.
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2), {"LeftDown 2 2 1"}},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6), {"LeftDrag 6 6 1"}},
      {WM_LBUTTONUP, 0, MAKELPARAM(6, 6), {"LeftUp 6 6 0"}},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1), {"RightDown 1 1 2"}},
      {WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(2, 3), {"RightDrag 2 3 2"}},
      {WM_RBUTTONUP, 0, MAKELPARAM(2, 3), {"RightUp 2 3 0"}},
      {WM_MOUSEMOVE, 0, MAKELPARAM(9, 9), {"MouseHover 9 9 0"}},
      {WM_MOUSEWHEEL, 0, MAKELPARAM(9, 9), {}},
      {WM_KEYDOWN, 0x41, 0, {"KeyPressed 65"}},
      {WM_KEYUP, 0x41, 0, {"KeyReleased 65"}},
      {WM_CHAR, 0x0161, 0, {"CharTyped 97"}},  // the low byte only
      {WM_KILLFOCUS, 0, 0, {"FocusLost 0"}},
      {WM_SETFOCUS, 0, 0, {"FocusGained 0"}},
      {WT_PROXIMITY, 0, 1, {"TabletProximity 1"}},
  };
  run(steps, control, control->log);
  // Each press above had its release, so neither flag may survive the sequence.
  EXPECT_FALSE(control->left_drag);
  EXPECT_FALSE(control->right_drag);
}

TEST_F(ControlBases, MouseEnabledOffStopsThePointerOperationsOnly) {
  // Erasing is switched off as well, so that the last check can show WM_ERASEBKGND being answered
  // while the pointer is disabled.
  control->mouse_enabled = false;
  control->erase_background = false;
  const std::vector<step> steps = {
      {WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), {}},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7), {}},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 7), {}},
      {WM_LBUTTONUP, 0, MAKELPARAM(6, 7), {}},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 7), {}},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 7), {}},
      {WM_RBUTTONUP, 0, MAKELPARAM(5, 7), {}},
      {WM_KEYDOWN, 0x26, 0, {"KeyPressed 38"}},
      {WM_KILLFOCUS, 0, 0, {"FocusLost 0"}},
  };
  run(steps, control, control->log);
  // The disabled press leaves the router before it sets the flag or records the capture.
  EXPECT_FALSE(control->left_drag);
  EXPECT_EQ(sgui::capture_window(), nullptr);
  // One pixel wider than before; unchanged bounds would bring no Resized.
  control->SetBounds(10, 20, 61, 40);
  EXPECT_EQ(control->take(), std::vector<std::string>{"Resized"});
  EXPECT_EQ(control->Perform(WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(ControlBases, ArrowsAndTabStayWithTheControl) {
  // The mask picks DLGC_WANTARROWS (1) and DLGC_WANTTAB (2); other bits of the answer are left
  // open.
  EXPECT_EQ(control->Perform(WM_GETDLGCODE, 0, 0) & 3, 3);
}

TEST_F(ControlBases, FocusIsTakenBeforeLeftDownOnlyWithFocusOnClick) {
  // A second control that holds the focus first, so that taking it or leaving it makes a visible
  // difference.
  auto* other = new win_probe(form);
  other->SetParent(form);
  other->SetBounds(100, 20, 30, 30);
  other->SetTabStop(true);
  control->SetTabStop(true);
  form->Show();
  // Focus needs a shown and active window, and the activation takes effect through the event
  // queue.
  QApplication::setActiveWindow(form->window_widget());
  QCoreApplication::processEvents();
  other->SetFocus();
  // An assertion that ends the test, because the checks below mean nothing if the focus never
  // reached the other control.
  ASSERT_TRUE(other->Focused());

  // First half: the press goes through without moving the focus. The release ends the drag before
  // the second press.
  control->focus_on_click = false;
  control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  control->Perform(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  EXPECT_FALSE(control->focused_at_left_down);
  EXPECT_TRUE(other->Focused());

  control->focus_on_click = true;
  control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  // True only if SetFocus ran before LeftDown; a focus taken afterwards would leave the sample
  // false.
  EXPECT_TRUE(control->focused_at_left_down);
  control->Perform(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

TEST_F(ControlBases, AnExceptionInLeftDownIsDroppedAndTheReleaseStillEndsTheDrag) {
  control->throw_on_left_down = true;
  control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  // The throw comes from inside LeftDown, so capture, record and flag must have been set before
  // the call.
  EXPECT_EQ(GetCapture(), control);
  EXPECT_EQ(sgui::capture_window(), control);
  EXPECT_TRUE(control->left_drag);
  // The release takes its normal path even though the press failed, and undoes all three.
  control->Perform(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(sgui::capture_window(), nullptr);
  EXPECT_FALSE(control->left_drag);
  EXPECT_EQ(control->take(), (std::vector<std::string>{"LeftDown 4 4 1", "LeftUp 4 4 0"}));
}

TEST_F(ControlBases, AnImeResultIsOneTextWithNoCharacters) {
  {
    // The composition text is supplied for the length of this block.
    ime_scope ime("日本語");
    control->Perform(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
  }
  // The whole result is one entry; CharTyped would have logged a line for each byte.
  EXPECT_EQ(control->take(), std::vector<std::string>{"TextTyped 日本語"});
  // A result longer than the buffer arrives cut to its 1034 bytes.
  {
    ime_scope ime(AnsiString(std::string(2000, 'x')));
    control->Perform(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
  }
  EXPECT_EQ(control->take(), std::vector<std::string>{"TextTyped " + std::string(1034, 'x')});
  // Without a result string the message is no text; with erasing off it is answered 1.
  control->erase_background = false;
  // An lParam of 0 has no GCS_RESULTSTR flag, so the message follows the same rule as erasing.
  EXPECT_EQ(control->Perform(WM_IME_COMPOSITION, 0, 0), 1);
  EXPECT_TRUE(control->log.empty());
}

TEST_F(ControlBases, EraseOffAnswersOneAndLeavesTheBackground) {
  form->Show();
  TCanvas* c = control->Canvas();
  // A red mark shows whether anything painted over the background.
  c->SetPixel(5, 5, clRed);
  control->erase_background = false;
  EXPECT_EQ(control->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(c->Handle()), 0), 1);
  // Colours are 0xBBGGRR, so red reads 0x0000FF.
  EXPECT_EQ(ColorToRGB(c->Pixels(5, 5)), 0x0000FFu);
  control->erase_background = true;
  // White differs from the red mark, which makes the platform's erase visible at that pixel.
  control->SetColor(clWhite);
  control->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(c->Handle()), 0);
  EXPECT_EQ(ColorToRGB(c->Pixels(5, 5)), 0xFFFFFFu) << "the platform erased";
}

TEST_F(ControlBases, TheWindowlessRouterHasPressDragReleaseAndRightPressOnly) {
  auto* g = new graphic_probe(form);
  g->SetParent(form);
  g->SetBounds(80, 20, 30, 30);
  g->take();
  // Moves are logged only between a left press and its release. The right press is reported, but
  // the move and release after it are not, because the windowless router has no cases for them.
  const std::vector<step> steps = {
      {WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), {}},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7), {"LeftDown 5 7 1"}},
      {WM_MOUSEMOVE, MK_LBUTTON, outside, {"LeftDrag -3 -4 1"}},
      {WM_LBUTTONUP, 0, outside, {"LeftUp -3 -4 0"}},
      {WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), {}},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2), {"LeftDown 2 2 1"}},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3), {"LeftDrag 3 3 1"}},
      {WM_LBUTTONUP, 0, MAKELPARAM(3, 3), {"LeftUp 3 3 0"}},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1), {"RightDown 1 1 2"}},
      {WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(2, 2), {}},
      {WM_RBUTTONUP, 0, MAKELPARAM(2, 2), {}},
      {WM_KEYDOWN, 0x41, 0, {}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    // The messages go straight to the control, without a parent routing them.
    g->Perform(steps[i].msg, steps[i].wp, steps[i].lp);
    EXPECT_EQ(g->take(), steps[i].expected) << "step " << i;
  }
  // Resized once per change of the bounds, moves included; none when nothing changes.
  g->SetBounds(81, 20, 30, 30);
  g->SetBounds(81, 20, 32, 31);
  g->SetBounds(81, 20, 32, 31);
  // Two entries for three calls: the last one repeats the bounds (81, 20, 32, 31).
  EXPECT_EQ(g->take(), (std::vector<std::string>{"Resized", "Resized"}));
  // Exceptions go through to the caller.
  g->throw_on_left_down = true;
  EXPECT_THROW(g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0), std::runtime_error);
  // The flag is set before LeftDown is called, so it stays on after the throw until a release
  // arrives.
  EXPECT_TRUE(g->left_drag);
}

TEST_F(ControlBases, AWindowlessChildKeepsItsCaptureUnderAWindowedParent) {
  // The press reaches the child through the platform, then the parent's own router; the child
  // must still get its release.
  auto* g = new graphic_probe(control);
  g->SetParent(control);
  g->SetBounds(10, 10, 20, 20);
  g->take();
  // The child sits at (10, 10) in the control, so (15, 15) lies inside it and reaches it as (5,
  // 5).
  control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
  control->Perform(WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
  EXPECT_EQ(g->take(), (std::vector<std::string>{"LeftDown 5 5 1", "LeftUp 5 5 0"}));
  // The parent gets the same press in its own coordinates; the child does not swallow it.
  EXPECT_EQ(control->take(), (std::vector<std::string>{"LeftDown 15 15 1", "LeftUp 15 15 0"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlBases, PatternRowsSetBlackOrGreyAndWhite) {
  form->Show();
  TCanvas* c = control->Canvas();
  c->Brush->SetColor(clRed);
  // Red is neither drawn by the patterns nor used by the inks, so a pixel still red was left
  // alone.
  c->FillRect(TRect(0, 0, 10, 3));
  // Drawn from x = 1: '1' at 1, '2' at 2, while '0' and '3' leave pixels 3 and 4 as they were.
  draw_pattern_row(c, 1, 0, "1203", true);
  draw_pattern_row(c, 1, 1, "1203", false);
  draw_pattern_row_enabled(c, 1, 2, "21");
  // One row for each call above: enabled, disabled, and the shorthand with white before black.
  // Columns 0 and 5 lie outside the patterns and must stay red.
  const uint32_t expected[3][6] = {
      {0x0000FF, 0x000000, 0xFFFFFF, 0x0000FF, 0x0000FF, 0x0000FF},
      {0x0000FF, 0x808080, 0xFFFFFF, 0x0000FF, 0x0000FF, 0x0000FF},
      {0x0000FF, 0xFFFFFF, 0x000000, 0x0000FF, 0x0000FF, 0x0000FF},
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(ColorToRGB(c->Pixels(x, y)), expected[y][x]) << x << "," << y;
}

}  // namespace
