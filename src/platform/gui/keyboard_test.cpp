// Keys: the one table from Qt keys to virtual-key codes, the flags of mouse messages, the held-key
// state behind GetKeyState with X11's auto-repeat releases dropped, focus loss, and Alt alone
// leaving the menu bar alone.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/key_names.h"
#include "platform/clock.h"
#include "platform/gui/application.h"
#include "platform/gui/desktop_services.h"
#include "platform/gui/control_helpers.h"
#include "platform/gui/forms.h"
#include "platform/gui/key_map.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/menus.h"
#include "platform/input_state.h"

namespace {

TEST(KeyMap, QtKeysToVirtualKeys) {
  struct row {
    int qt;
    bool keypad;
    int vk;
  };
  const row table[] = {
      {Qt::Key_A, false, 0x41},
      {Qt::Key_Z, false, 0x5A},
      {Qt::Key_0, false, 0x30},
      {Qt::Key_9, false, 0x39},
      {Qt::Key_0, true, 0x60},
      {Qt::Key_7, true, 0x67},
      {Qt::Key_9, true, 0x69},
      {Qt::Key_Period, true, 0x6E},
      {Qt::Key_Comma, true, 0x6E},
      {Qt::Key_Asterisk, true, 0x6A},
      {Qt::Key_Plus, true, 0x6B},
      {Qt::Key_Minus, true, 0x6D},
      {Qt::Key_Slash, true, 0x6F},
      {Qt::Key_Enter, true, 0x0D},
      {Qt::Key_Home, true, 0x24},  // the keypad without Num Lock
      {Qt::Key_F1, false, 0x70},
      {Qt::Key_F12, false, 0x7B},
      {Qt::Key_Return, false, 0x0D},
      {Qt::Key_Escape, false, 0x1B},
      {Qt::Key_Tab, false, 0x09},
      {Qt::Key_Backtab, false, 0x09},
      {Qt::Key_Backspace, false, 0x08},
      {Qt::Key_Delete, false, 0x2E},
      {Qt::Key_Insert, false, 0x2D},
      {Qt::Key_Home, false, 0x24},
      {Qt::Key_End, false, 0x23},
      {Qt::Key_PageUp, false, 0x21},
      {Qt::Key_PageDown, false, 0x22},
      {Qt::Key_Left, false, 0x25},
      {Qt::Key_Up, false, 0x26},
      {Qt::Key_Right, false, 0x27},
      {Qt::Key_Down, false, 0x28},
      {Qt::Key_Shift, false, 16},
      {Qt::Key_Control, false, 17},
      {Qt::Key_Alt, false, 18},
      {Qt::Key_Space, false, 32},
      {Qt::Key_Henkan, false, 28},
      {Qt::Key_Muhenkan, false, 29},
      {Qt::Key_Hiragana_Katakana, false, 0x15},
      // Punctuation by a Japanese keyboard's legends, plain and shifted.
      {Qt::Key_Colon, false, 0xBA},
      {Qt::Key_Asterisk, false, 0xBA},
      {Qt::Key_Semicolon, false, 0xBB},
      {Qt::Key_Plus, false, 0xBB},
      {Qt::Key_Comma, false, 0xBC},
      {Qt::Key_Less, false, 0xBC},
      {Qt::Key_Minus, false, 0xBD},
      {Qt::Key_Equal, false, 0xBD},
      {Qt::Key_Period, false, 0xBE},
      {Qt::Key_Slash, false, 0xBF},
      {Qt::Key_Question, false, 0xBF},
      {Qt::Key_At, false, 0xC0},
      {Qt::Key_BracketLeft, false, 0xDB},
      {Qt::Key_yen, false, 0xDC},
      {Qt::Key_Bar, false, 0xDC},
      {Qt::Key_BracketRight, false, 0xDD},
      {Qt::Key_AsciiCircum, false, 0xDE},
      {Qt::Key_AsciiTilde, false, 0xDE},
      {Qt::Key_Backslash, false, 0xE2},
      {Qt::Key_Underscore, false, 0xE2},
      {Qt::Key_Exclam, false, '1'},
      {Qt::Key_ParenLeft, false, '8'},
      {Qt::Key_VolumeUp, false, 0},
  };
  for (const row& r : table) EXPECT_EQ(vk_of_qt_key(r.qt, r.keypad), r.vk) << std::hex << r.qt << " " << r.keypad;

  QKeyEvent keypad_five(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, "5");
  EXPECT_EQ(vk_of_key_event(keypad_five), 0x65);
}

// The legends of the main block's punctuation keys in the X server's "us" and "jp" layouts, by
// XKB key code, as the server's keyboard mapping gives them (plain, shifted).
struct legend_of_key {
  unsigned scan;
  key_legend legend;
};
const legend_of_key us_layout[] = {
    {20, {'-', '_'}}, {21, {'=', '+'}},  {34, {'[', '{'}},  {35, {']', '}'}}, {47, {';', ':'}},
    {48, {'\'', '"'}}, {49, {'`', '~'}}, {51, {'\\', '|'}}, {59, {',', '<'}}, {60, {'.', '>'}},
    {61, {'/', '?'}}, {94, {'<', '>'}},  {38, {'a', 'A'}},
};
const legend_of_key jp_layout[] = {
    {20, {'-', '='}},  {21, {'^', '~'}},  {34, {'@', '`'}},   {35, {'[', '{'}},  {47, {';', '+'}},
    {48, {':', '*'}},  {51, {']', '}'}},  {59, {',', '<'}},   {60, {'.', '>'}},  {61, {'/', '?'}},
    {97, {'\\', '_'}}, {132, {'\\', '|'}}, {38, {0x4C1, 0x4C1}},  // kana lock: the key's kana
};

template <size_t N>
auto layout_legends(const legend_of_key (&layout)[N]) {
  return [&layout](unsigned scan, unsigned) {
    for (const legend_of_key& k : layout)
      if (k.scan == scan) return k.legend;
    return key_legend{};
  };
}

// Key events as the X server sends them (the native scan code is the XKB key code) for a US and a
// Japanese layout, with the layout's legends from the server: a punctuation key gives the code of
// the characters it prints, so '[' and ']' are 0xDB and 0xDD on both layouts although they sit on
// different keys; the number row gives its digit, Shift or not; letters their letter.
TEST(KeyMap, KeysByTheCharactersTheyPrintOnUsAndJapaneseLayouts) {
  struct row {
    const char* layout;
    unsigned scan;  // XKB key code
    int qt;
    bool shift;
    int vk;
  };
  const row table[] = {
      {"us", 18, Qt::Key_9, false, 0x39},
      {"us", 18, Qt::Key_ParenLeft, true, 0x39},
      {"us", 19, Qt::Key_ParenRight, true, 0x30},
      {"us", 10, Qt::Key_Exclam, true, 0x31},
      {"us", 11, Qt::Key_At, true, 0x32},
      {"us", 15, Qt::Key_AsciiCircum, true, 0x36},
      {"us", 17, Qt::Key_Asterisk, true, 0x38},
      {"us", 20, Qt::Key_Minus, false, 0xBD},
      {"us", 20, Qt::Key_Underscore, true, 0xBD},
      {"us", 21, Qt::Key_Equal, false, 0xBB},
      {"us", 21, Qt::Key_Plus, true, 0xBB},
      {"us", 34, Qt::Key_BracketLeft, false, 0xDB},
      {"us", 34, Qt::Key_BraceLeft, true, 0xDB},
      {"us", 35, Qt::Key_BracketRight, false, 0xDD},
      {"us", 35, Qt::Key_BraceRight, true, 0xDD},
      {"us", 47, Qt::Key_Semicolon, false, 0xBA},
      {"us", 47, Qt::Key_Colon, true, 0xBA},
      {"us", 48, Qt::Key_Apostrophe, false, 0xDE},
      {"us", 48, Qt::Key_QuoteDbl, true, 0xDE},
      {"us", 49, Qt::Key_QuoteLeft, false, 0xC0},
      {"us", 49, Qt::Key_AsciiTilde, true, 0xC0},
      {"us", 51, Qt::Key_Backslash, false, 0xDC},
      {"us", 51, Qt::Key_Bar, true, 0xDC},
      {"us", 59, Qt::Key_Less, true, 0xBC},
      {"us", 60, Qt::Key_Greater, true, 0xBE},
      {"us", 61, Qt::Key_Question, true, 0xBF},
      {"us", 94, Qt::Key_Less, false, 0xE2},
      {"us", 38, Qt::Key_A, true, 0x41},
      {"us", 58, Qt::Key_M, false, 0x4D},
      {"us", 67, Qt::Key_F1, false, 0x70},
      {"us", 65, Qt::Key_Space, false, 0x20},
      {"jp", 18, Qt::Key_ParenRight, true, 0x39},
      {"jp", 17, Qt::Key_ParenLeft, true, 0x38},
      {"jp", 11, Qt::Key_QuoteDbl, true, 0x32},
      {"jp", 16, Qt::Key_Apostrophe, true, 0x37},
      {"jp", 20, Qt::Key_Minus, false, 0xBD},
      {"jp", 20, Qt::Key_Equal, true, 0xBD},
      {"jp", 21, Qt::Key_AsciiCircum, false, 0xDE},
      {"jp", 21, Qt::Key_AsciiTilde, true, 0xDE},
      {"jp", 34, Qt::Key_At, false, 0xC0},
      {"jp", 34, Qt::Key_QuoteLeft, true, 0xC0},
      {"jp", 35, Qt::Key_BracketLeft, false, 0xDB},
      {"jp", 35, Qt::Key_BraceLeft, true, 0xDB},
      {"jp", 47, Qt::Key_Semicolon, false, 0xBB},
      {"jp", 47, Qt::Key_Plus, true, 0xBB},
      {"jp", 48, Qt::Key_Colon, false, 0xBA},
      {"jp", 48, Qt::Key_Asterisk, true, 0xBA},
      {"jp", 51, Qt::Key_BracketRight, false, 0xDD},
      {"jp", 51, Qt::Key_BraceRight, true, 0xDD},
      {"jp", 97, Qt::Key_Backslash, false, 0xE2},
      {"jp", 97, Qt::Key_Underscore, true, 0xE2},
      {"jp", 132, Qt::Key_Backslash, false, 0xDC},  // the yen key; XKB types a backslash there
      {"jp", 132, Qt::Key_Bar, true, 0xDC},
      {"jp", 38, 0x30C1, false, 0x41},  // kana lock: the key's kana, its letter's code
      {"jp", 100, Qt::Key_Henkan, false, 0x1C},
      {"jp", 102, Qt::Key_Muhenkan, false, 0x1D},
  };
  for (const row& r : table) {
    const bool us = std::string_view(r.layout) == "us";
    hook_scope<decltype(key_legend_hook)> layout(key_legend_hook,
                                                 us ? decltype(key_legend_hook)::fn_type(layout_legends(us_layout))
                                                    : decltype(key_legend_hook)::fn_type(layout_legends(jp_layout)));
    const Qt::KeyboardModifiers mods = r.shift ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent e(QEvent::KeyPress, r.qt, mods, r.scan, 0, 0);
    EXPECT_EQ(vk_of_key_event(e), r.vk) << r.layout << " key code " << r.scan << std::hex << " qt 0x" << r.qt;
  }

  // The keypad keeps its own codes, Num Lock on or off.
  QKeyEvent keypad_seven(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, 79, 0, 0, "7");
  EXPECT_EQ(vk_of_key_event(keypad_seven), 0x67);
  QKeyEvent keypad_home(QEvent::KeyPress, Qt::Key_Home, Qt::KeypadModifier, 79, 0, 0);
  EXPECT_EQ(vk_of_key_event(keypad_home), 0x24);
  QKeyEvent keypad_star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, 63, 0, 0, "*");
  EXPECT_EQ(vk_of_key_event(keypad_star), 0x6A);
  // The layout gives the letter keys (a French keyboard's A sits where a US keyboard has Q).
  QKeyEvent french_a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 24, 0, 0, "a");
  EXPECT_EQ(vk_of_key_event(french_a), 0x41);
  // No scan code (synthesised input): the Qt key decides, as it always did.
  QKeyEvent synthesised(QEvent::KeyPress, Qt::Key_ParenLeft, Qt::ShiftModifier, 0, 0, 0, "(");
  EXPECT_EQ(vk_of_key_event(synthesised), '8');
}

// Without a legend from the window system, the printed character of the event decides ('[' and
// ']' by their own codes); a key that no table knows gets the code of its place on a US keyboard.
TEST(KeyMap, WithoutALegendTheCharacterAndThenThePlaceDecide) {
  hook_scope<decltype(key_legend_hook)> none(key_legend_hook, [](unsigned, unsigned) { return key_legend{}; });
  const struct {
    unsigned scan;
    int qt;
    int vk;
  } table[] = {
      {34, Qt::Key_BracketLeft, 0xDB}, {35, Qt::Key_BracketRight, 0xDD}, {35, Qt::Key_BracketLeft, 0xDB},
      {34, Qt::Key_At, 0xC0},          {34, Qt::Key_Udiaeresis, 0xDB},   {47, Qt::Key_Odiaeresis, 0xBA},
  };
  for (const auto& r : table) {
    QKeyEvent e(QEvent::KeyPress, r.qt, Qt::NoModifier, r.scan, 0, 0);
    EXPECT_EQ(vk_of_key_event(e), r.vk) << "key code " << r.scan << std::hex << " qt 0x" << r.qt;
  }
  // A legend the tables do not know goes by the place too (a German keyboard's key of u-umlaut).
  EXPECT_EQ(vk_of_key(Qt::Key_Udiaeresis, 34, false, key_legend{0xFC, 0xDC}), 0xDB);
}

TEST(KeyMap, PunctuationKeysCarryTheNamesTheKeyFilesUse) {
  const std::pair<int, const char*> table[] = {
      {Qt::Key_At, "@"},     {Qt::Key_Semicolon, ";"}, {Qt::Key_Colon, ":"},     {Qt::Key_BracketLeft, "["},
      {Qt::Key_Minus, "-"},  {Qt::Key_AsciiCircum, "^"}, {Qt::Key_Backslash, "＼"}, {Qt::Key_yen, "\\"},
      {Qt::Key_5, "5"},
  };
  for (auto [qt, name] : table) EXPECT_EQ(key_code_to_name(vk_of_qt_key(qt)), name) << name;
  EXPECT_EQ(key_code_to_name(vk_of_qt_key(Qt::Key_1, true)), "num1");
}

TEST(KeyMap, MouseFlagsAndShiftState) {
  const int all_buttons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
  EXPECT_EQ(mk_flags(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton | Qt::MiddleButton), 0x1Du);
  EXPECT_EQ(mk_flags(Qt::AltModifier, Qt::RightButton), 0x02u) << "Alt has no MK_ flag";
  EXPECT_EQ(shift_state(Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, all_buttons), 0x3F);
  EXPECT_EQ(shift_state(Qt::AltModifier, Qt::NoButton), 0x02);
  // Alt comes from the keyboard's state, which the events of earlier tests leave as they left it.
  const int saved = set_current_qt_modifiers(Qt::NoModifier);
  EXPECT_EQ(KeysToShiftState(0x1D), 0x01 | 0x04 | 0x08 | 0x20);
  set_current_qt_modifiers(Qt::AltModifier);
  EXPECT_EQ(KeysToShiftState(0x1D), 0x01 | 0x02 | 0x04 | 0x08 | 0x20);
  set_current_qt_modifiers(saved);
}

// A control that records its key messages.
class key_recorder : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void WndProc(TMessage& m) override {
    if (m.Msg >= WM_KEYDOWN && m.Msg <= WM_SYSCHAR) log.push_back({m.Msg, m.WParam, m.LParam});
    TCustomControl::WndProc(m);
  }
  struct entry {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    bool operator==(const entry&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const entry& e) {
      return o << std::hex << "{0x" << e.msg << ", 0x" << e.wp << ", 0x" << static_cast<uint32_t>(e.lp) << "}"
               << std::dec;
    }
  };
  std::vector<entry> log;
};

class Keyboard : public ::testing::Test {
 protected:
  Keyboard() {
    desktop_services()->keyboard().clear();
    form = create_object<TForm>(nullptr);
    control = new key_recorder(form);
    control->SetParent(form);
    control->SetBounds(0, 0, 50, 50);
  }
  ~Keyboard() override {
    form->Free();
    desktop_services()->keyboard().clear();
  }
  void key(QEvent::Type t, int qt, bool repeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(t, qt, mods, QString(), repeat);
    QCoreApplication::sendEvent(control->widget(), &e);
  }
  static bool held(int vk) { return GetKeyState(vk) < 0; }

  TForm* form;
  key_recorder* control;
};

TEST_F(Keyboard, AutoRepeatReleasesAreDroppedSoAHeldKeyStaysDown) {
  key(QEvent::KeyPress, Qt::Key_Space);
  EXPECT_TRUE(held(VK_SPACE));
  for (int i = 0; i < 2; ++i) {
    key(QEvent::KeyRelease, Qt::Key_Space, true);
    EXPECT_TRUE(held(VK_SPACE)) << "a repeat's release is no release";
    key(QEvent::KeyPress, Qt::Key_Space, true);
  }
  key(QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_FALSE(held(VK_SPACE));
  const LPARAM repeat = 0x40000001, up = static_cast<LPARAM>(static_cast<int32_t>(0xC0000001));
  EXPECT_EQ(control->log, (std::vector<key_recorder::entry>{{WM_KEYDOWN, VK_SPACE, 1},
                                                            {WM_KEYDOWN, VK_SPACE, repeat},
                                                            {WM_KEYDOWN, VK_SPACE, repeat},
                                                            {WM_KEYUP, VK_SPACE, up}}));
}

// Shift let go before the key: the press typed '(' and the release is a plain 9, one key all along.
TEST_F(Keyboard, AShiftedDigitIsHeldAndReleasedAsItsKey) {
  QKeyEvent down(QEvent::KeyPress, Qt::Key_ParenLeft, Qt::ShiftModifier, 18, 0, 0, "(");
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_9, Qt::NoModifier, 18, 0, 0, "9");
  QCoreApplication::sendEvent(control->widget(), &down);
  EXPECT_TRUE(held('9'));
  EXPECT_FALSE(held('8'));
  QCoreApplication::sendEvent(control->widget(), &up);
  EXPECT_FALSE(held('9'));
  const LPARAM released = static_cast<LPARAM>(static_cast<int32_t>(0xC0000001));
  EXPECT_EQ(control->log, (std::vector<key_recorder::entry>{
                              {WM_KEYDOWN, '9', 1}, {WM_CHAR, '(', 1}, {WM_KEYUP, '9', released}}));
}

TEST_F(Keyboard, KeysWithAltAreSystemKeys) {
  QKeyEvent alt_down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QKeyEvent a_down(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, "a");
  QKeyEvent a_up(QEvent::KeyRelease, Qt::Key_A, Qt::AltModifier, "a");
  QKeyEvent alt_up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QKeyEvent b_down(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
  for (QKeyEvent* e : {&alt_down, &a_down, &a_up, &alt_up, &b_down}) QCoreApplication::sendEvent(control->widget(), e);
  const LPARAM sys = 0x20000001, sys_up = static_cast<LPARAM>(static_cast<int32_t>(0xE0000001));
  EXPECT_EQ(control->log, (std::vector<key_recorder::entry>{{WM_SYSKEYDOWN, VK_MENU, sys},
                                                            {WM_SYSKEYDOWN, 'A', sys},
                                                            {WM_SYSCHAR, 'a', sys},
                                                            {WM_SYSKEYUP, 'A', sys_up},
                                                            {WM_SYSKEYUP, VK_MENU, sys_up},
                                                            {WM_KEYDOWN, 'B', 1},
                                                            {WM_CHAR, 'b', 1}}));
  EXPECT_TRUE(held('B'));
  EXPECT_FALSE(held(VK_MENU));
}

TEST_F(Keyboard, HeldKeysAndLockToggles) {
  key(QEvent::KeyPress, Qt::Key_Control);
  key(QEvent::KeyPress, Qt::Key_Muhenkan);
  EXPECT_TRUE(held(VK_CONTROL));
  EXPECT_TRUE(held(VK_LCONTROL)) << "either Ctrl key is Ctrl";
  EXPECT_TRUE(held(VK_NONCONVERT));
  EXPECT_FALSE(held(VK_CONVERT));
  EXPECT_FALSE(held(VK_SHIFT));
  key(QEvent::KeyRelease, Qt::Key_Control);
  EXPECT_FALSE(held(VK_CONTROL));
  EXPECT_TRUE(held(VK_NONCONVERT));

  key(QEvent::KeyPress, Qt::Key_CapsLock);
  key(QEvent::KeyRelease, Qt::Key_CapsLock);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1) << "released, toggled on";
  key(QEvent::KeyPress, Qt::Key_CapsLock);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), static_cast<short>(0x8000)) << "held, toggled off";
  key(QEvent::KeyRelease, Qt::Key_CapsLock);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
}

TEST_F(Keyboard, LosingTheFocusReleasesSpaceHenkanAndMuhenkan) {
  key(QEvent::KeyPress, Qt::Key_Space);
  key(QEvent::KeyPress, Qt::Key_Henkan);
  key(QEvent::KeyPress, Qt::Key_Muhenkan);
  key(QEvent::KeyPress, Qt::Key_A);
  ASSERT_TRUE(held(VK_SPACE) && held(VK_CONVERT) && held(VK_NONCONVERT));
  QApplicationStateChangeEvent away(Qt::ApplicationInactive);
  QCoreApplication::sendEvent(qApp, &away);
  EXPECT_FALSE(held(VK_SPACE));
  EXPECT_FALSE(held(VK_CONVERT));
  EXPECT_FALSE(held(VK_NONCONVERT));
  EXPECT_TRUE(held('A')) << "other keys are reported by their own release";
  QApplicationStateChangeEvent back(Qt::ApplicationActive);
  QCoreApplication::sendEvent(qApp, &back);
  EXPECT_FALSE(held(VK_SPACE));
}

// Ctrl+Shift+S opens a modal dialog while the keys are down; their releases go to the window
// the dialog blocks, and Qt drops them there. When a window of the program gets the keyboard
// back, the modifiers are what the keyboard says (here: none held), not what the filter last saw.
TEST_F(Keyboard, KeysReleasedWhileAnotherWindowHadTheKeyboardAreReleasedWhenItComesBack) {
  const struct {
    const char* how;
    std::function<void()> come_back;
  } ways[] = {
      {"a window activated after a modal dialog",
       [this] {
         QEvent activate(QEvent::WindowActivate);
         QCoreApplication::sendEvent(control->widget()->window(), &activate);
       }},
      {"the focus back from a menu",
       [this] {
         QFocusEvent focus(QEvent::FocusIn, Qt::PopupFocusReason);
         QCoreApplication::sendEvent(control->widget(), &focus);
       }},
      {"the focus back with its window",
       [this] {
         QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
         QCoreApplication::sendEvent(control->widget(), &focus);
       }},
  };
  for (const auto& way : ways) {
    // The presses carry no modifier flags, so the keyboard's state as Qt knows it stays "none
    // held", as it is once the releases have happened elsewhere.
    key(QEvent::KeyPress, Qt::Key_Control);
    key(QEvent::KeyPress, Qt::Key_Shift);
    key(QEvent::KeyPress, Qt::Key_Space);
    ASSERT_TRUE(held(VK_SHIFT) && held(VK_CONTROL) && held(VK_SPACE)) << way.how;
    // A focus change between the program's own controls is no return of the keyboard.
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control->widget(), &tab);
    EXPECT_TRUE(held(VK_SHIFT) && held(VK_CONTROL) && held(VK_SPACE)) << way.how;
    way.come_back();
    EXPECT_FALSE(held(VK_SHIFT)) << way.how;
    EXPECT_FALSE(held(VK_CONTROL)) << way.how;
    EXPECT_FALSE(held(VK_SPACE)) << way.how;
  }
}

// While another program has the keyboard, Shift, Ctrl and Alt are asked of the keyboard itself,
// once for all three until an event comes or an idle pass begins.
TEST_F(Keyboard, TheKeyboardIsAskedOnceForAllModifiersUntilTheNextEvent) {
  int asked = 0;
  Qt::KeyboardModifiers answer = Qt::ShiftModifier | Qt::AltModifier;
  hook_scope<decltype(query_keyboard_modifiers)> keyboard(query_keyboard_modifiers, [&] {
    ++asked;
    return answer;
  });
  QApplicationStateChangeEvent away(Qt::ApplicationInactive);
  QCoreApplication::sendEvent(qApp, &away);
  EXPECT_TRUE(held(VK_SHIFT));
  EXPECT_FALSE(held(VK_CONTROL));
  EXPECT_TRUE(held(VK_MENU));
  EXPECT_TRUE(held(VK_LSHIFT));
  EXPECT_EQ(asked, 1);
  // An event (here a timer's) passes the filter: the next question asks again.
  answer = Qt::ControlModifier;
  QTimerEvent tick(1);
  QCoreApplication::sendEvent(control->widget(), &tick);
  EXPECT_FALSE(held(VK_SHIFT));
  EXPECT_TRUE(held(VK_CONTROL));
  EXPECT_FALSE(held(VK_MENU));
  EXPECT_EQ(asked, 2);
  // Each idle pass asks afresh, also one that follows the last without an event.
  std::vector<int> asked_by_pass;
  QEventLoop loop;
  Application->OnIdle = [&](TObject*, bool& done) {
    held(VK_SHIFT);
    held(VK_CONTROL);
    asked_by_pass.push_back(asked);
    done = asked_by_pass.size() >= 2;
    if (done) loop.quit();
  };
  loop.exec();
  Application->OnIdle = nullptr;
  EXPECT_EQ(asked_by_pass, (std::vector<int>{3, 4}));
  QApplicationStateChangeEvent back(Qt::ApplicationActive);
  QCoreApplication::sendEvent(qApp, &back);
}

TEST_F(Keyboard, InputIsStampedWithTheClockWhenItIsDispatched) {
  fake_clock clock(0xFFFFFFF0u);
  key(QEvent::KeyPress, Qt::Key_B);
  EXPECT_EQ(GetMessageTime(), 0xFFFFFFF0u);
  clock.advance(0x30);  // past the wrap
  EXPECT_EQ(timeGetTime(), 0x20u);
  EXPECT_EQ(timeGetTime() - GetMessageTime(), 0x30u) << "the message's age across the wrap";
  key(QEvent::KeyRelease, Qt::Key_B);
  EXPECT_EQ(GetMessageTime(), 0x20u);
}

TEST_F(Keyboard, AltAloneLeavesTheMenuBarAlone) {
  auto* menu = new TMainMenu(form);
  add_menu_item(menu->Items(), "&File", nullptr);
  form->SetMenu(menu);
  auto* bar = form->window_widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar), 0);
  form->Show();
  control->SetTabStop(true);
  control->SetFocus();
  QKeyEvent override_alt(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(control->widget(), &override_alt);
  key(QEvent::KeyPress, Qt::Key_Alt, false, Qt::AltModifier);
  key(QEvent::KeyRelease, Qt::Key_Alt);
  EXPECT_EQ(bar->activeAction(), nullptr);
  ASSERT_EQ(control->log.size(), 2u);
  EXPECT_EQ(control->log[0].msg, WM_SYSKEYDOWN);
  EXPECT_EQ(control->log[0].wp, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(control->log[1].msg, WM_SYSKEYUP);
}

}  // namespace
