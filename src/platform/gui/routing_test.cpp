// Qt's input events reach WndProc as one message record each, with the platform's numbers:
// MK_ flags and client coordinates for the mouse, virtual keys for the keyboard, WM_GETDLGCODE
// deciding who keeps Tab and the arrows, windowless children taking their own mouse messages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/ime.h"
#include "platform/gui/stdctrls.h"
#include "platform/gui/dialogs/message_box.h"

namespace {

struct record {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  friend bool operator==(const record&, const record&) = default;
};

std::ostream& operator<<(std::ostream& o, const record& r) {
  return o << std::hex << "{0x" << r.msg << ", 0x" << r.wp << ", 0x" << static_cast<uint32_t>(r.lp) << "}" << std::dec;
}

// The messages worth watching (not painting, sizes or enter and leave).
bool watched(UINT m) {
  return (m >= WM_MOUSEMOVE && m <= WM_MOUSEHWHEEL) || (m >= WM_KEYDOWN && m <= WM_SYSCHAR) ||
         m == WM_GETDLGCODE || m == WM_IME_COMPOSITION || m == WM_CONTEXTMENU;
}

class recorder : public TCustomControl {
 public:
  explicit recorder(TComponent* owner, LRESULT dlg_code = 0) : TCustomControl(owner), dlg_code_(dlg_code) {}
  void WndProc(TMessage& m) override {
    if (watched(m.Msg)) log.push_back({m.Msg, m.WParam, m.LParam});
    if (m.Msg == WM_IME_COMPOSITION && read_ime) {
      HIMC ctx = ImmGetContext(this);
      char buf[64] = {};
      const long n = ImmGetCompositionStringA(ctx, GCS_RESULTSTR, buf, sizeof buf);
      ImmReleaseContext(this, ctx);
      ime_text.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
      return;  // taken: no characters follow
    }
    TCustomControl::WndProc(m);
    if (m.Msg == WM_GETDLGCODE) m.Result |= dlg_code_;
  }
  std::vector<record> log;
  bool read_ime = false;
  std::string ime_text;

 private:
  LRESULT dlg_code_;
};

class graphic_recorder : public TGraphicControl {
 public:
  explicit graphic_recorder(TComponent* owner) : TGraphicControl(owner) {}
  void WndProc(TMessage& m) override {
    if (watched(m.Msg)) log.push_back({m.Msg, m.WParam, m.LParam});
    TGraphicControl::WndProc(m);
  }
  std::vector<record> log;
};

void send(QWidget* w, QEvent& e) { QCoreApplication::sendEvent(w, &e); }

void mouse(QWidget* w, QEvent::Type t, QPointF pos, Qt::MouseButton b, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(t, pos, w->mapToGlobal(pos), b, held, mods);
  send(w, e);
}

void key(QWidget* w, QEvent::Type t, int qt_key, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent e(t, qt_key, mods, text);
  send(w, e);
}

class Routing : public ::testing::Test {
 protected:
  Routing() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 200, 150);
    control = new recorder(form);
    control->SetParent(form);
    control->SetBounds(10, 20, 60, 40);
  }
  ~Routing() override { form->Free(); }
  QWidget* w() const { return control->widget(); }

  TForm* form;
  recorder* control;
};

TEST_F(Routing, MousePressMoveDragOutsideAndRelease) {
  mouse(w(), QEvent::MouseButtonPress, {5, 7}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(GetCaptureControl(), control) << "a press captures the mouse";
  mouse(w(), QEvent::MouseMove, {6, 8}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  mouse(w(), QEvent::MouseMove, {-3, -4}, Qt::NoButton, Qt::LeftButton);
  mouse(w(), QEvent::MouseButtonRelease, {-3, -4}, Qt::LeftButton, Qt::NoButton);
  mouse(w(), QEvent::MouseButtonPress, {2, 3}, Qt::RightButton, Qt::RightButton);
  mouse(w(), QEvent::MouseButtonRelease, {2, 3}, Qt::RightButton, Qt::NoButton);
  mouse(w(), QEvent::MouseMove, {7, 1}, Qt::NoButton, Qt::NoButton);
  const std::vector<record> expected = {
      {WM_LBUTTONDOWN, 0x0005, 0x00070005},
      {WM_MOUSEMOVE, 0x0009, 0x00080006},
      {WM_MOUSEMOVE, 0x0001, static_cast<LPARAM>(static_cast<int32_t>(0xFFFCFFFD))},
      {WM_LBUTTONUP, 0x0000, static_cast<LPARAM>(static_cast<int32_t>(0xFFFCFFFD))},
      {WM_RBUTTONDOWN, 0x0002, 0x00030002},
      {WM_RBUTTONUP, 0x0000, 0x00030002},
      // The right release asks for a context menu at the screen point: client (2, 3) of a
      // control at (10, 20) in a borderless form at (100, 50).
      {WM_CONTEXTMENU, reinterpret_cast<WPARAM>(static_cast<TWinControl*>(control)), 0x00490070},
      {WM_MOUSEMOVE, 0x0000, 0x00010007},
  };
  EXPECT_EQ(control->log, expected);
  EXPECT_EQ(GET_X_LPARAM(expected[2].lp), -3);
  EXPECT_EQ(GET_Y_LPARAM(expected[2].lp), -4);
  EXPECT_EQ(GetCaptureControl(), nullptr) << "the release ends the capture";
}

TEST_F(Routing, DoubleClickIsASecondDownWhenTheControlTakesNoDoubleClicks) {
  auto click_twice = [&] {
    mouse(w(), QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton);
    mouse(w(), QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton);
    mouse(w(), QEvent::MouseButtonDblClick, {1, 1}, Qt::LeftButton, Qt::LeftButton);
    mouse(w(), QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton);
  };
  int downs = 0, double_downs = 0;
  control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) {
    ++downs;
    if (s & ssDouble) ++double_downs;
  };
  click_twice();
  EXPECT_EQ(control->log, (std::vector<record>{{WM_LBUTTONDOWN, 1, 0x00010001},
                                               {WM_LBUTTONUP, 0, 0x00010001},
                                               {WM_LBUTTONDBLCLK, 1, 0x00010001},
                                               {WM_LBUTTONUP, 0, 0x00010001}}));
  EXPECT_EQ(downs, 2) << "the unhandled double click is the second press";
  EXPECT_EQ(double_downs, 1);

  control->log.clear();
  control->ControlStyle &= ~csDoubleClicks;
  click_twice();
  EXPECT_EQ(control->log, (std::vector<record>{{WM_LBUTTONDOWN, 1, 0x00010001},
                                               {WM_LBUTTONUP, 0, 0x00010001},
                                               {WM_LBUTTONDOWN, 1, 0x00010001},
                                               {WM_LBUTTONUP, 0, 0x00010001}}));
}

TEST_F(Routing, WheelGivesNotchesOf120AndScreenCoordinates) {
  const QPointF pos(4, 5);
  QWheelEvent toward_user(pos, QPointF(104, 205), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
  send(w(), toward_user);
  QWheelEvent away(pos, QPointF(104, 205), QPoint(), QPoint(0, 240), Qt::LeftButton, Qt::ShiftModifier,
                   Qt::NoScrollPhase, false);
  send(w(), away);
  EXPECT_EQ(control->log, (std::vector<record>{{WM_MOUSEWHEEL, 0xFF880000, 0x00CD0068},
                                               {WM_MOUSEWHEEL, 0x00F00005, 0x00CD0068}}));
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(control->log[0].wp), -120);
}

TEST_F(Routing, WheelTheControlDoesNotTakeGoesToItsParent) {
  std::vector<int> deltas;
  struct catcher : TForm {
    using TForm::TForm;
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_MOUSEWHEEL) deltas->push_back(GET_WHEEL_DELTA_WPARAM(m.WParam));
      TForm::WndProc(m);
    }
    std::vector<int>* deltas = nullptr;
  };
  auto* parent = new catcher(nullptr);
  parent->deltas = &deltas;
  control->SetParent(parent);
  QWheelEvent e(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  send(w(), e);
  EXPECT_EQ(deltas, std::vector<int>{120});
  control->SetParent(form);
  parent->Free();
}

TEST_F(Routing, KeysArriveAsVirtualKeysWithCharacters) {
  key(w(), QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
  key(w(), QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A");
  key(w(), QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, "");
  key(w(), QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, " ");
  const LPARAM up = static_cast<LPARAM>(static_cast<int32_t>(0xC0000001));
  EXPECT_EQ(control->log, (std::vector<record>{{WM_KEYDOWN, 0x41, 1},
                                               {WM_CHAR, 0x41, 1},
                                               {WM_KEYUP, 0x41, up},
                                               {WM_KEYDOWN, 0x74, 1},
                                               {WM_SYSKEYDOWN, 0x20, 0x20000001},
                                               {WM_SYSCHAR, 0x20, 0x20000001}}));
}

TEST_F(Routing, KeyHandlersSeeTheShiftState) {
  std::vector<std::pair<WORD, TShiftState>> seen;
  control->OnKeyDown = [&](TObject*, WORD& k, TShiftState s) { seen.emplace_back(k, s); };
  key(w(), QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a");
  key(w(), QEvent::KeyPress, Qt::Key_7, Qt::AltModifier, "7");
  EXPECT_EQ(seen, (std::vector<std::pair<WORD, TShiftState>>{{'Z', ssCtrl | ssShift}, {'7', ssAlt}}));
}

TEST_F(Routing, TabAndArrowsReachOnlyAControlThatAsksForThem) {
  auto* wants = new recorder(form, DLGC_WANTTAB | DLGC_WANTARROWS);
  wants->SetParent(form);
  wants->SetBounds(80, 20, 30, 30);
  key(wants->widget(), QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  key(wants->widget(), QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, "");
  EXPECT_EQ(wants->log, (std::vector<record>{{WM_GETDLGCODE, VK_TAB, 0},
                                             {WM_KEYDOWN, VK_TAB, 1},
                                             {WM_CHAR, 9, 1},
                                             {WM_GETDLGCODE, VK_LEFT, 0},
                                             {WM_KEYDOWN, VK_LEFT, 1}}));
  key(w(), QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  key(w(), QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, "");
  EXPECT_EQ(control->log, (std::vector<record>{{WM_GETDLGCODE, VK_TAB, 0}, {WM_GETDLGCODE, VK_DOWN, 0}}))
      << "the dialog navigation keeps them";
}

TEST_F(Routing, WindowlessChildrenGetTheirMouseInTheirOwnCoordinates) {
  auto* child = new graphic_recorder(form);
  child->SetParent(control);
  child->SetBounds(10, 10, 20, 20);
  std::vector<TPoint> parent_moves;
  int parent_downs = 0;
  control->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { parent_moves.emplace_back(x, y); };
  control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++parent_downs; };
  mouse(w(), QEvent::MouseMove, {12, 15}, Qt::NoButton, Qt::NoButton);
  mouse(w(), QEvent::MouseButtonPress, {12, 15}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(GetCaptureControl(), child);
  mouse(w(), QEvent::MouseMove, {45, -5}, Qt::NoButton, Qt::LeftButton);
  mouse(w(), QEvent::MouseButtonRelease, {45, -5}, Qt::LeftButton, Qt::NoButton);
  mouse(w(), QEvent::MouseMove, {3, 3}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(child->log, (std::vector<record>{{WM_MOUSEMOVE, 0, 0x00050002},
                                             {WM_LBUTTONDOWN, 1, 0x00050002},
                                             {WM_MOUSEMOVE, 1, static_cast<LPARAM>(static_cast<int32_t>(0xFFF10023))},
                                             {WM_LBUTTONUP, 0, static_cast<LPARAM>(static_cast<int32_t>(0xFFF10023))}}));
  EXPECT_EQ(parent_moves, std::vector<TPoint>{TPoint(3, 3)}) << "the parent handles only what its child does not hold";
  EXPECT_EQ(parent_downs, 0);
}

TEST_F(Routing, CaptureSendsTheMouseToTheCapturingControl) {
  auto* other = new recorder(form);
  other->SetParent(form);
  other->SetBounds(100, 20, 30, 30);
  SetCapture(other);
  // Client (5, 5) of the first control is screen (115, 75); the other control's client
  // origin is screen (200, 70).
  mouse(w(), QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(control->log.empty());
  EXPECT_EQ(other->log, (std::vector<record>{{WM_MOUSEMOVE, 0, MAKELPARAM(-85, 5)}}));
  EXPECT_EQ(GetCapture(), other);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Routing, ImeResultTextArrivesWhole) {
  control->read_ime = true;
  QInputMethodEvent e;
  e.setCommitString(QString::fromUtf8("日本"));
  send(w(), e);
  EXPECT_EQ(control->log, (std::vector<record>{{WM_IME_COMPOSITION, 0, GCS_RESULTSTR}}));
  EXPECT_EQ(control->ime_text, "日本");

  control->read_ime = false;
  control->log.clear();
  send(w(), e);
  EXPECT_EQ(control->log, (std::vector<record>{{WM_IME_COMPOSITION, 0, GCS_RESULTSTR},
                                               {WM_CHAR, 0x65E5, 1},
                                               {WM_CHAR, 0x672C, 1}}))
      << "text nobody takes becomes characters";
}

TEST_F(Routing, ApplicationMessageHookSeesInputFirst) {
  ASSERT_NE(Application, nullptr);
  std::vector<UINT> hooked;
  Application->OnMessage = [&](MSG& m, bool& handled) {
    hooked.push_back(m.message);
    handled = m.message == WM_SYSKEYDOWN && m.wParam == VK_MENU;
  };
  key(w(), QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, "");
  key(w(), QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
  Application->OnMessage = nullptr;
  EXPECT_EQ(hooked, (std::vector<UINT>{WM_SYSKEYDOWN, WM_KEYDOWN, WM_CHAR}));
  EXPECT_EQ(control->log, (std::vector<record>{{WM_KEYDOWN, 'B', 1}, {WM_CHAR, 'b', 1}}))
      << "the hook took Alt";
}

// The hook sees a key as a message taken from the queue: before the form's dialog keys, and a
// press it takes neither presses the default button nor types a character.
TEST_F(Routing, ApplicationMessageHookSeesTheDialogKeysFirst) {
  auto* ok = new TButton(form);
  ok->SetParent(form);
  ok->SetBounds(100, 100, 60, 24);
  ok->Default = true;
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  std::vector<UINT> hooked;
  bool take = true;
  Application->OnMessage = [&](MSG& m, bool& handled) {
    hooked.push_back(m.message);
    handled = take && m.message == WM_KEYDOWN;
  };
  key(w(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  key(w(), QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
  EXPECT_EQ(clicks, 0);
  take = false;
  key(w(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  Application->OnMessage = nullptr;
  form->Hide();
  EXPECT_EQ(clicks, 1) << "the press the hook left presses the default button";
  EXPECT_EQ(hooked, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN}));
  for (const record& r : control->log) EXPECT_EQ(r.msg, static_cast<UINT>(WM_GETDLGCODE)) << r;
}

TEST_F(Routing, ExceptionInAHandlerReachesTheExceptionBox) {
  std::vector<AnsiString> boxes;
  hook_scope<decltype(message_box_hook)> box(message_box_hook, [&](const AnsiString& text, const AnsiString&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  control->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw Exception("broken handler"); };
  mouse(w(), QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton);
  mouse(w(), QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(boxes, std::vector<AnsiString>{"broken handler"});
  EXPECT_EQ(control->log.size(), 2u) << "the release still arrives";
  EXPECT_EQ(GetCaptureControl(), nullptr) << "and ends the capture the press took";
}

TEST_F(Routing, BoundsChangesAreReportedAsWindowPositionMessages) {
  std::vector<WINDOWPOS> seen;
  int resized = 0;
  struct pos_recorder : TCustomControl {
    using TCustomControl::TCustomControl;
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_WINDOWPOSCHANGED) seen->push_back(*reinterpret_cast<WINDOWPOS*>(m.LParam));
      if (m.Msg == WM_SIZE) sizes.push_back(m.LParam);
      if (m.Msg == WM_MOVE) moves.push_back(m.LParam);
      TCustomControl::WndProc(m);
    }
    std::vector<WINDOWPOS>* seen = nullptr;
    std::vector<LPARAM> sizes, moves;
  };
  auto* c = new pos_recorder(form);
  c->seen = &seen;
  c->OnResize = [&](TObject*) { ++resized; };
  c->SetParent(form);
  c->SetBounds(1, 2, 30, 40);
  c->SetBounds(5, 2, 30, 40);
  c->SetBounds(5, 2, 30, 40);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(c->sizes, (std::vector<LPARAM>{MAKELPARAM(30, 40)}));
  EXPECT_EQ(c->moves, (std::vector<LPARAM>{MAKELPARAM(1, 2), MAKELPARAM(5, 2)}));
  EXPECT_EQ(seen[0].cx, 30);
  EXPECT_EQ(seen[0].cy, 40);
  EXPECT_EQ(seen[1].x, 5);
  EXPECT_EQ(resized, 1) << "only a change of size is a resize";
}

}  // namespace

namespace {

TEST(RoutingLifetime, AControlFreedByItsOwnHandlerTakesNoMoreMessages) {
  TForm* form = new TForm(nullptr);
  auto* victim = new recorder(form);
  victim->SetParent(form);
  victim->SetBounds(0, 0, 20, 20);
  QPointer<QWidget> widget = victim->widget();
  victim->OnKeyDown = [&](TObject*, WORD&, TShiftState) { victim->Free(); };
  key(widget, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_EQ(form->ControlCount(), 0);
  EXPECT_FALSE(widget.isNull()) << "the widget was inside its event: it goes afterwards";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull());
  form->Free();
}

}  // namespace
