#include "platform/gui/key_map.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/input_state.h"
#include "platform/virtual_keys.h"

namespace {

int g_modifiers = -1;

struct key_pair {
  int qt;
  int vk;
};

// Every key with a code of its own, apart from the letter, digit and function-key ranges.
constexpr key_pair key_table[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Printer, VK_PRINT},
    {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_SysReq, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    // The Japanese input keys: henkan 28, muhenkan 29, and the kana key.
    {Qt::Key_Henkan, VK_CONVERT},
    {Qt::Key_Muhenkan, VK_NONCONVERT},
    {Qt::Key_Hiragana_Katakana, VK_KANA},
    {Qt::Key_Katakana, VK_KANA},
    {Qt::Key_Hiragana, VK_KANA},
    {Qt::Key_Kana_Lock, VK_KANA},
    {Qt::Key_Kana_Shift, VK_KANA},
    {Qt::Key_Kanji, VK_KANJI},
    // Punctuation by the legends of a Japanese keyboard, plain and shifted.
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Asterisk, VK_OEM_1},
    {Qt::Key_Semicolon, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Equal, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_At, VK_OEM_3},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_yen, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_AsciiCircum, VK_OEM_7},
    {Qt::Key_AsciiTilde, VK_OEM_7},
    {Qt::Key_Backslash, VK_OEM_102},
    {Qt::Key_Underscore, VK_OEM_102},
    // The shifted digits of a Japanese keyboard give their digit's code.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_QuoteDbl, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_Ampersand, '6'},
    {Qt::Key_Apostrophe, '7'},
    {Qt::Key_ParenLeft, '8'},
    {Qt::Key_ParenRight, '9'},
};

// Keys that the keypad gives codes of its own (with the keypad modifier).
constexpr key_pair keypad_table[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

// The main block's keys by XKB key code (evdev code + 8; the old XFree86 codes of these keys are
// the same numbers, so the table also holds under Xvfb), with the codes a US keyboard gives them;
// the two keys only a Japanese keyboard has get the Japanese codes.
struct scan_pair {
  unsigned scan;
  int vk;
};
constexpr scan_pair physical_table[] = {
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'},
    {20, VK_OEM_MINUS}, {21, VK_OEM_PLUS},
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'}, {33, 'P'},
    {34, VK_OEM_4}, {35, VK_OEM_6},
    {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'},
    {47, VK_OEM_1}, {48, VK_OEM_7}, {49, VK_OEM_3}, {51, VK_OEM_5},
    {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    {59, VK_OEM_COMMA}, {60, VK_OEM_PERIOD}, {61, VK_OEM_2},
    {94, VK_OEM_102},  // the extra key of a 102-key keyboard, beside the left Shift
    {97, VK_OEM_102},  // the Japanese \ _ key beside the right Shift
    {132, VK_OEM_5},   // the Japanese yen key beside Backspace
};

bool digit_row(unsigned scan) { return scan >= 10 && scan <= 19; }

int physical_vk(unsigned scan) {
  for (const scan_pair& k : physical_table)
    if (k.scan == scan) return k.vk;
  return 0;
}

// The punctuation keys by the characters they print, as the US and the Japanese Windows layouts
// code them: the plain character decides, the shifted one only where a plain character sits on
// different keys of the two (';' with ':' is the US key, ';' with '+' the Japanese one; '\' with
// '_' is the Japanese key beside the right Shift). The first matching row wins.
struct legend_row {
  uint32_t plain;
  uint32_t shifted;  // 0: any
  int vk;
};
constexpr uint32_t keysym_yen = 0xA5;
constexpr legend_row legend_table[] = {
    {';', '+', VK_OEM_PLUS},  {';', 0, VK_OEM_1},         {':', 0, VK_OEM_1},       {'=', 0, VK_OEM_PLUS},
    {'+', 0, VK_OEM_PLUS},    {',', 0, VK_OEM_COMMA},     {'-', 0, VK_OEM_MINUS},   {'.', 0, VK_OEM_PERIOD},
    {'/', 0, VK_OEM_2},       {'`', 0, VK_OEM_3},         {'@', 0, VK_OEM_3},       {'[', 0, VK_OEM_4},
    {'\\', '_', VK_OEM_102}, {'\\', 0, VK_OEM_5},       {keysym_yen, 0, VK_OEM_5}, {']', 0, VK_OEM_6},
    {'\'', 0, VK_OEM_7},      {'^', 0, VK_OEM_7},         {'<', 0, VK_OEM_102},
};

int lookup(const key_pair* begin, const key_pair* end, int qt) {
  for (const key_pair* k = begin; k != end; ++k)
    if (k->qt == qt) return k->vk;
  return 0;
}

}  // namespace

int vk_of_qt_key(int k, bool keypad) {
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return (keypad ? static_cast<int>(VK_NUMPAD0) : '0') + (k - Qt::Key_0);
  if (keypad) {
    if (const int vk = lookup(std::begin(keypad_table), std::end(keypad_table), k)) return vk;
  }
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
  return lookup(std::begin(key_table), std::end(key_table), k);
}

int vk_of_legend(key_legend legend) {
  const uint32_t c = legend.plain;
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c);
  if (c >= '0' && c <= '9') return static_cast<int>(c);
  for (const legend_row& r : legend_table)
    if (r.plain == c && (r.shifted == 0 || r.shifted == legend.shifted)) return r.vk;
  return 0;
}

int vk_of_key(int qt_key, unsigned scan, bool keypad, key_legend legend) {
  // The keypad's keys are not in the tables; the layout gives the letters (Windows names the key
  // marked A on a French keyboard 'A', though it sits where a US keyboard has Q).
  if (keypad || (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)) return vk_of_qt_key(qt_key, keypad);
  if (scan != 0 && digit_row(scan)) return physical_vk(scan);
  // A legend no table knows (another language's letters and signs) goes by the key's place.
  if (legend.plain != 0) {
    const int vk = vk_of_legend(legend);
    return vk != 0 ? vk : physical_vk(scan);
  }
  if (const int vk = vk_of_qt_key(qt_key)) return vk;
  return scan != 0 ? physical_vk(scan) : 0;
}

namespace {

// Keys whose code may depend on what the layout prints on them: every key that types a
// character, apart from the letters and Space. The others need no question to the X server.
bool prints_character(int qt_key) {
  return qt_key > Qt::Key_Space && qt_key < Qt::Key_Escape && !(qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z);
}

// The X server's core keyboard mapping of one key: group 1 plain and shifted, then group 2.
key_legend x11_legend(unsigned scan, unsigned native_modifiers) {
  if (!qGuiApp || scan < 8 || scan > 255) return {};
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return {};
  const auto cookie = xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(scan), 1);
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
      xcb_get_keyboard_mapping_reply(c, cookie, nullptr), &std::free);
  if (!reply) return {};
  const int per_key = reply->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  // The XKB group sits in bits 13-14 of a key event's state.
  const int first = ((native_modifiers >> 13) & 3) == 1 && per_key >= 4 ? 2 : 0;
  key_legend legend;
  if (per_key > first) legend.plain = syms[first];
  if (per_key > first + 1) legend.shifted = syms[first + 1];
  return legend;
}

// The legend asked for last, with the event it was asked for.
struct legend_memo {
  quint64 timestamp = 0;
  unsigned scan = 0;
  unsigned modifiers = 0;
  key_legend legend;
  bool valid = false;
};

}  // namespace

hook<key_legend(unsigned, unsigned)> key_legend_hook(x11_legend);

int vk_of_key_event(const QKeyEvent& e) {
  const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
  const unsigned scan = e.nativeScanCode();
  key_legend legend;
  if (scan != 0 && !keypad && !digit_row(scan) && prints_character(e.key())) {
    // One key event is seen by the held-key filter and by every control it passes on its way
    // up: the server is asked once per event.
    static legend_memo last;
    const unsigned mods = e.nativeModifiers();
    if (last.valid && e.timestamp() != 0 && last.timestamp == e.timestamp() && last.scan == scan && last.modifiers == mods) {
      legend = last.legend;
    } else {
      legend = key_legend_hook(scan, mods);
      last = legend_memo{e.timestamp(), scan, mods, legend, true};
    }
  }
  return vk_of_key(e.key(), scan, keypad, legend);
}

WPARAM mk_flags(int mods, int buttons) {
  WPARAM w = 0;
  if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
  if (buttons & Qt::RightButton) w |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
  if (mods & Qt::ControlModifier) w |= MK_CONTROL;
  return w;
}

TShiftState shift_state(int mods, int buttons) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

int current_qt_modifiers() {
  if (g_modifiers >= 0) return g_modifiers;
  return qGuiApp ? static_cast<int>(QGuiApplication::keyboardModifiers()) : 0;
}

int set_current_qt_modifiers(int mods) { return std::exchange(g_modifiers, mods); }

TShiftState KeysToShiftState(WPARAM mk) {
  TShiftState s = 0;
  if (mk & MK_SHIFT) s |= ssShift;
  if (mk & MK_CONTROL) s |= ssCtrl;
  if (mk & MK_LBUTTON) s |= ssLeft;
  if (mk & MK_RBUTTON) s |= ssRight;
  if (mk & MK_MBUTTON) s |= ssMiddle;
  if (current_qt_modifiers() & Qt::AltModifier) s |= ssAlt;
  return s;
}

namespace {

// The X key codes that carry a keysym in the core keyboard mapping (group 1, plain).
std::vector<unsigned> x11_key_codes_of(xcb_connection_t* c, xcb_keysym_t wanted) {
  std::vector<unsigned> codes;
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (!setup) return codes;
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const auto cookie = xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count));
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
      xcb_get_keyboard_mapping_reply(c, cookie, nullptr), &std::free);
  if (!reply || reply->keysyms_per_keycode == 0) return codes;
  const int per_key = reply->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int n = xcb_get_keyboard_mapping_keysyms_length(reply.get()) / per_key;
  for (int i = 0; i < n; ++i)
    if (syms[i * per_key] == wanted) codes.push_back(static_cast<unsigned>(first + i));
  return codes;
}

}  // namespace

bool x11_key_down_now(int virtual_key) {
  // Only the keys a busy program is asked about: Escape, which stops a running script.
  if (virtual_key != VK_ESCAPE) return (GetKeyState(virtual_key) & 0x8000) != 0;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return (GetKeyState(virtual_key) & 0x8000) != 0;
  static const std::vector<unsigned> escape_codes = x11_key_codes_of(c, 0xff1b);  // XK_Escape
  std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
      xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
  if (!keys) return false;
  for (unsigned code : escape_codes)
    if (code < 256 && (keys->keys[code / 8] >> (code % 8)) & 1) return true;
  return false;
}
