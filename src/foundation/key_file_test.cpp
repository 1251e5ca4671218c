#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/key_combo_test_support.h"
#include "foundation/key_file.h"
#include "foundation/key_names.h"

using keytest::combo;

TEST(KeyNames, NamesReadAsTheirCodes) {
  struct row {
    const char* name;
    int code;
  };
  const row rows[] = {
      {"@", 192},     {";", 187},     {":", 186},      {",", 188},         {".", 190},      {"[", 219},
      {"]", 221},     {"/", 191},     {"^", 222},      {"-", 189},         {"＼", 226},     {"\\", 220},
      {"A", 65},      {"1", 49},      {"a", 97},       {"~", 126},         {"NUM1", 97},    {"NUM0", 96},
      {"NUMPLUS", 107}, {"NUM-", 109}, {"NUM*", 106},  {"NUM.", 110},      {"NUM/", 111},   {"F1", 112},
      {"F12", 123},   {"↑", 38},      {"↓", 40},       {"←", 37},          {"→", 39},       {"PAGEUP", 33},
      {"PAGEDOWN", 34}, {"HOME", 36}, {"END", 35},     {"BACKSPACE", 8},   {"DELETE", 46},  {"INSERT", 45},
      {"SPACE", 32},  {"TAB", 9},     {"ESC", 27},     {"ENTER", 13},      {"ALT", 18},     {"SHIFT", 16},
      {"CTRL", 17},   {"", 0},        {"F13", 0},      {"num1", 0},        {"Ctrl", 0},
  };
  for (const row& r : rows) EXPECT_EQ(key_name_to_code(r.name), r.code) << r.name;
}

TEST(KeyNames, CodesWriteAsTheirNames) {
  struct row {
    int code;
    const char* name;
  };
  const row rows[] = {
      {112, "F1"},  {123, "F12"},     {38, "↑"},        {33, "PageUp"}, {34, "PageDown"}, {36, "Home"},
      {35, "End"},  {8, "Backspace"}, {46, "Delete"},   {45, "Insert"}, {32, "Space"},    {9, "Tab"},
      {27, "Esc"},  {13, "Enter"},    {97, "num1"},     {96, "num0"},   {107, "numplus"}, {109, "num-"},
      {106, "num*"}, {110, "num."},   {111, "num/"},    {192, "@"},     {187, ";"},       {186, ":"},
      {188, ","},   {190, "."},       {219, "["},       {221, "]"},     {191, "/"},       {222, "^"},
      {189, "-"},   {226, "＼"},      {220, "\\"},      {65, "A"},      {49, "1"},        {124, "|"},
      {0, ""},      {16, ""},         {17, ""},         {18, ""},       {300, ""},
  };
  for (const row& r : rows) EXPECT_EQ(key_code_to_name(r.code), r.name) << r.code;
}

TEST(KeyNames, CombinationsAsText) {
  EXPECT_EQ(key_combo_to_text(combo('S', true, true)), "Ctrl + Shift + S");
  EXPECT_EQ(key_combo_to_text(combo(226, false, true)), "Shift + ＼");
  EXPECT_EQ(key_combo_to_text(combo(115)), "F4");
  EXPECT_EQ(key_combo_to_text(combo('Z', true, true, true)), "Ctrl + Alt + Shift + Z");
  EXPECT_EQ(key_combo_to_text(combo(0, true)), "Ctrl + ");
  EXPECT_EQ(key_combo_to_text(c_key_combo()), "");
}

TEST(KeyNames, CombinationsReadInAnyOrderAndCase) {
  for (const char* text : {"ctrl+shift+s", "Ctrl + Shift + S", "Shift + Ctrl + S", " \tshift+\tCTRL +s "})
    EXPECT_EQ(parse_key_combo(text), combo('S', true, true)) << text;
  EXPECT_EQ(parse_key_combo("num1"), combo(97));
  EXPECT_EQ(parse_key_combo("a"), combo(65));
  EXPECT_EQ(parse_key_combo("1"), combo(49));
  EXPECT_EQ(parse_key_combo("alt+@"), combo(192, false, false, true));
  EXPECT_EQ(parse_key_combo("A + B"), combo('B'));    // a later key replaces an earlier one
  EXPECT_EQ(parse_key_combo("B + nope"), combo(0));   // an unknown name is key 0
  EXPECT_EQ(parse_key_combo("Ctrl"), combo(0, true));
  EXPECT_EQ(parse_key_combo("Ctrl + "), combo(0, true));
  EXPECT_EQ(parse_key_combo(""), c_key_combo());
}

TEST(KeyFile, LinesReadAsIdNameAndThreeCombinations) {
  key_file_line line;
  ASSERT_TRUE(parse_key_file_line("516 名前 {ctrl+shift+s}", line));
  EXPECT_EQ(line.id, 0x8204);
  EXPECT_EQ(line.name, "名前");
  EXPECT_EQ(key_combo_to_text(line.combos[0]), "Ctrl + Shift + S");
  EXPECT_EQ(line.combos[1], c_key_combo());
  EXPECT_EQ(line.combos[2], c_key_combo());

  // Anything before the first digit is skipped; text between groups too.
  ASSERT_TRUE(parse_key_file_line("cmd#2880  回転 CW  {＼} and {Ctrl+R} x {F4}{F5}", line));
  EXPECT_EQ(line.id, 0x8B40);
  EXPECT_EQ(line.name, "回転 CW");
  EXPECT_EQ(line.combos[0], combo(226));
  EXPECT_EQ(line.combos[1], combo('R', true));
  EXPECT_EQ(line.combos[2], combo(115));

  // An empty group keeps the place of its combination; no group at all clears them.
  ASSERT_TRUE(parse_key_file_line("515 Save {} {Ctrl + S}", line));
  EXPECT_EQ(line.combos[0], c_key_combo());
  EXPECT_EQ(line.combos[1], combo('S', true));
  ASSERT_TRUE(parse_key_file_line("515", line));
  EXPECT_EQ(line.id, 0x8203);
  EXPECT_EQ(line.name, "");
  EXPECT_EQ(line.combos[0], c_key_combo());

  // A group runs to the next "}", whatever it holds; one left open runs to the end of the line.
  ASSERT_TRUE(parse_key_file_line("515 Save {Ctrl + S {Q}", line));
  EXPECT_EQ(line.combos[0], combo(0, true));  // "S {Q" is no key name
  EXPECT_EQ(line.combos[1], c_key_combo());
  ASSERT_TRUE(parse_key_file_line("515 Save {F2} {F3", line));
  EXPECT_EQ(line.combos[0], combo(113));
  EXPECT_EQ(line.combos[1], combo(114));
  EXPECT_EQ(line.combos[2], c_key_combo());

  // A leading zero is a digit like any other.
  ASSERT_TRUE(parse_key_file_line("000513 新規", line));
  EXPECT_EQ(line.id, 0x8201);
}

TEST(KeyFile, LinesThatNameNoCommandAreRefused) {
  key_file_line line;
  line.id = 77;
  for (const char* text : {"", "   ", "# comment", "名前 {Ctrl + S}", "99999999999 Save {Ctrl + S}",
                           "2147450880 just past the largest id", "21474836470"})
    EXPECT_FALSE(parse_key_file_line(text, line)) << text;
  EXPECT_EQ(line.id, 77);
  ASSERT_TRUE(parse_key_file_line("2147450879 the largest id", line));
  EXPECT_EQ(line.id, 2147483647);
}

TEST(KeyFile, WrittenLinesReadBackAlike) {
  const c_key_combo none[3] = {};
  EXPECT_EQ(key_file_line_text(0x8204, "名前を付けて保存...", {combo('S', true, true), {}, {}}),
            "516 名前を付けて保存... {Ctrl + Shift + S} ");
  EXPECT_EQ(key_file_line_text(0x8B42, "回転 大 CW", {combo(226, false, true), combo(115), combo(0, true)}),
            "2882 回転 大 CW {Shift + ＼}  {F4}  {Ctrl + } ");
  EXPECT_EQ(key_file_line_text(0x8203, "Save", {{}, {}, combo('S', true)}), "515 Save {}  {}  {Ctrl + S} ");
  EXPECT_EQ(key_file_line_text(0x8203, "Save", none), "515 Save");

  key_file_line line;
  ASSERT_TRUE(parse_key_file_line("2882 回転 大 CW {Shift + ＼}  {F4}  {Ctrl + } ", line));
  EXPECT_EQ(line.id, 0x8B42);
  EXPECT_EQ(line.name, "回転 大 CW");
  EXPECT_EQ(line.combos[0], combo(226, false, true));
  EXPECT_EQ(line.combos[1], combo(115));
  EXPECT_EQ(line.combos[2], combo(0, true));
  ASSERT_TRUE(parse_key_file_line("515 Save {}  {}  {Ctrl + S} ", line));
  EXPECT_EQ(line.combos[0], c_key_combo());
  EXPECT_EQ(line.combos[1], c_key_combo());
  EXPECT_EQ(line.combos[2], combo('S', true));
}

TEST(KeyFile, FilesOfTheWindowsVersionReadAsShiftJis) {
  // 保存, then ボ whose second byte is "{", then an arrow: CR LF, LF and CR line ends.
  const std::string sjis = "515 \x95\xDB\x91\xB6 {Ctrl + S}\r\n516 \x83\x7B {\x81\xAA}\n\r517";
  const std::vector<AnsiString> lines = key_file_lines(sjis);
  ASSERT_EQ(lines.size(), 4u);
  key_file_line line;
  ASSERT_TRUE(parse_key_file_line(lines[0], line));
  EXPECT_EQ(line.name, "保存");
  ASSERT_TRUE(parse_key_file_line(lines[1], line));
  EXPECT_EQ(line.name, "ボ");
  EXPECT_EQ(line.combos[0], combo(38));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "517");
  EXPECT_EQ(key_file_lines("515 保存 {↑}\r\n"), std::vector<AnsiString>{"515 保存 {↑}"});
}
