#include "foundation/key_names.h"

#include <string_view>

#include "platform/virtual_keys.h"

namespace {

struct key_name {
  int code;
  const char* name;  // as written; read back in upper case
};

// Read before a one-byte name is taken as its own code, so "@" is the @ key and "." the period
// key of the main keyboard. Both reverse solidi: the full-width one names the key beside the
// right Shift, the ASCII one the key beside Backspace.
constexpr key_name punctuation[] = {
    {VK_OEM_3, "@"},      {VK_OEM_PLUS, ";"}, {VK_OEM_1, ":"},    {VK_OEM_COMMA, ","},
    {VK_OEM_PERIOD, "."}, {VK_OEM_4, "["},    {VK_OEM_6, "]"},    {VK_OEM_2, "/"},
    {VK_OEM_7, "^"},      {VK_OEM_MINUS, "-"}, {VK_OEM_102, "＼"}, {VK_OEM_5, "\\"},
};

constexpr key_name named[] = {
    {VK_NUMPAD1, "num1"},   {VK_NUMPAD2, "num2"},  {VK_NUMPAD3, "num3"},     {VK_NUMPAD4, "num4"},
    {VK_NUMPAD5, "num5"},   {VK_NUMPAD6, "num6"},  {VK_NUMPAD7, "num7"},     {VK_NUMPAD8, "num8"},
    {VK_NUMPAD9, "num9"},   {VK_NUMPAD0, "num0"},  {VK_ADD, "numplus"},      {VK_SUBTRACT, "num-"},
    {VK_MULTIPLY, "num*"},  {VK_DECIMAL, "num."},  {VK_DIVIDE, "num/"},      {VK_F1, "F1"},
    {VK_F2, "F2"},          {VK_F3, "F3"},         {VK_F4, "F4"},            {VK_F5, "F5"},
    {VK_F6, "F6"},          {VK_F7, "F7"},         {VK_F8, "F8"},            {VK_F9, "F9"},
    {VK_F10, "F10"},        {VK_F11, "F11"},       {VK_F12, "F12"},          {VK_UP, "↑"},
    {VK_DOWN, "↓"},         {VK_LEFT, "←"},        {VK_RIGHT, "→"},          {VK_PRIOR, "PageUp"},
    {VK_NEXT, "PageDown"},  {VK_HOME, "Home"},     {VK_END, "End"},          {VK_BACK, "Backspace"},
    {VK_DELETE, "Delete"},  {VK_INSERT, "Insert"}, {VK_SPACE, "Space"},      {VK_TAB, "Tab"},
    {VK_ESCAPE, "Esc"},     {VK_RETURN, "Enter"},
};

// Read only: a modifier is never written as a key.
constexpr key_name modifiers[] = {{VK_MENU, "ALT"}, {VK_SHIFT, "SHIFT"}, {VK_CONTROL, "CTRL"}};

}  // namespace

AnsiString key_code_to_name(int key) {
  for (const key_name& k : named)
    if (k.code == key) return k.name;
  for (const key_name& k : punctuation)
    if (k.code == key) return k.name;
  if (key <= 0 || key > 255 || key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return "";
  return AnsiString(1, static_cast<char>(key));
}

int key_name_to_code(const AnsiString& name) {
  for (const key_name& k : punctuation)
    if (name == k.name) return k.code;
  if (name.size() == 1) return static_cast<unsigned char>(name[0]);
  for (const key_name& k : named)
    if (name == AnsiString(k.name).UpperCase()) return k.code;
  for (const key_name& k : modifiers)
    if (name == k.name) return k.code;
  return 0;
}

AnsiString key_combo_to_text(const c_key_combo& combo) {
  AnsiString text;
  if (combo.ctrl) text += "Ctrl + ";
  if (combo.alt) text += "Alt + ";
  if (combo.shift) text += "Shift + ";
  return text + key_code_to_name(combo.key);
}

c_key_combo parse_key_combo(const AnsiString& text) {
  c_key_combo combo;
  size_t start = 0;
  for (;;) {
    const size_t plus = text.find('+', start);
    const AnsiString part =
        AnsiString(std::string_view(text).substr(start, plus == std::string::npos ? std::string::npos : plus - start))
            .Trim()
            .UpperCase();
    switch (const int code = key_name_to_code(part)) {
      case VK_MENU: combo.alt = 1; break;
      case VK_SHIFT: combo.shift = 1; break;
      case VK_CONTROL: combo.ctrl = 1; break;
      default: combo.key = code; break;
    }
    if (plus == std::string::npos) return combo;
    start = plus + 1;
  }
}
