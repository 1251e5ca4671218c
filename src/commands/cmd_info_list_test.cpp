#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/cmd_info_list.h"
#include "foundation/config.h"
#include "foundation/key_combo_test_support.h"
#include "foundation/key_names.h"
#include "foundation/safe_save.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "test_support.h"

using namespace paint;

using keytest::combo;

namespace {

struct entry {
  int id;
  AnsiString name;
  c_key_combo c1, c2, c3;
  bool operator==(const entry&) const = default;
};

std::vector<entry> snapshot(const c_cmd_info_list& table) {
  std::vector<entry> out;
  for (const c_cmd_info* info : table.entries())
    out.push_back({info->id, info->name, info->combo1, info->combo2, info->combo3});
  return out;
}

int found(const c_cmd_info_list& table, const c_key_combo& key) {
  const c_cmd_info* info = table.find_by_key(key);
  return info ? info->id : 0;
}

// Each test starts without a shortcut file; the table writes one when it goes.
struct Shortcuts : ::testing::Test {
  void SetUp() override {
    std::filesystem::create_directories(std::string(qvtest::data_root() + "/config"));
    std::filesystem::remove(std::string(path()));
    std::filesystem::remove(std::string(backup_file_name(path())));
  }
  void TearDown() override { SetUp(); }
  static AnsiString path() { return qvtest::data_root() + "/config/key.txt"; }
  static void write(const std::string& text) { qvtest::write_file(path(), text); }
  static std::vector<std::string> saved_lines() {
    std::vector<std::string> lines;
    const std::string text = qvtest::read_file(path());
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
};

}  // namespace

TEST_F(Shortcuts, DefaultsInTableOrder) {
  c_cmd_info_list table;
  EXPECT_EQ(table.path(), path());
  const auto& e = table.entries();
  ASSERT_EQ(e.size(), 159);
  EXPECT_EQ(e[0]->id, 0x8201);
  EXPECT_EQ(e[0]->name, "新規作成...");
  EXPECT_EQ(e[0]->combo1, combo('N', true));
  EXPECT_EQ(e[158]->id, 0x905A);
  EXPECT_EQ(e[158]->combo1, combo('V', true, true));
  for (const c_cmd_info* info : e) {
    EXPECT_EQ(info->combo2, c_key_combo()) << info->id;
    EXPECT_EQ(info->combo3, c_key_combo()) << info->id;
  }
  struct row {
    int id;
    const char* name;
    c_key_combo key;
  };
  const row rows[] = {
      {0x8204, "名前を付けて保存...", combo('S', true, true)},
      {0x8212, "次のページ", combo(34, true)},
      {0x8D80, "スタート", c_key_combo()},
      {0x8314, "消去", combo(46)},
      {0x9012, "ブラシサイズ 縮小", combo(219)},
      {0x9011, "ブラシサイズ 拡大", combo(221)},
      {0x9022, "スポイト スクリーン", combo(192)},
      {0x9029, "スポイト アクティブレイヤ", combo(192, true)},
      {0x8D07, "ブラシセット表示切り替え", combo(115)},
      {0x8D06, "", combo(9)},
      {0x8318, "", combo(37, true)},
      {0x8317, "", combo(40, true)},
      {0x8B12, "ズームイン", combo(33)},
      {0x8B14, "等倍", combo(97)},
      {0x8B41, "回転 CCW", combo(191)},
      {0x8B40, "回転 CW", combo(226)},
      {0x8B42, "回転 大 CW", combo(226, false, true)},
      {0x8B15, "全体表示", combo(36, false, true)},
      {0x850A, "レイヤー消去", combo(8)},
      {0x8552, "乾燥", combo('A')},
      {0x9040, "ブラシ濃度100%", c_key_combo()},
  };
  for (const row& r : rows) {
    const c_cmd_info* info = table.find(r.id);
    ASSERT_TRUE(info) << std::hex << r.id;
    EXPECT_EQ(info->name, r.name) << std::hex << r.id;
    EXPECT_EQ(info->combo1, r.key) << std::hex << r.id;
  }
  EXPECT_EQ(table.find(0x903A), nullptr);
}

TEST_F(Shortcuts, KeysMatchWithExactlyTheirModifiers) {
  c_cmd_info_list table;
  EXPECT_EQ(found(table, combo('S', true)), 0x8203);
  EXPECT_EQ(found(table, combo('S', true, true)), 0x8204);
  EXPECT_EQ(found(table, combo('S')), 0x8B25);
  EXPECT_EQ(found(table, combo('S', true, false, true)), 0);
  EXPECT_EQ(found(table, combo('S', false, false, true)), 0);
  EXPECT_EQ(found(table, combo(226, false, true)), 0x8B42);
  EXPECT_EQ(found(table, combo(0)), 0);
  EXPECT_EQ(found(table, combo(0, true)), 0);
}

TEST_F(Shortcuts, TheDefaultsWrittenAndReadBackGiveTheSameTable) {
  std::vector<entry> defaults;
  {
    c_cmd_info_list table;
    defaults = snapshot(table);
  }
  const std::vector<std::string> lines = saved_lines();
  ASSERT_EQ(lines.size(), 154u);  // the five entries without a name are not written
  EXPECT_EQ(lines[0], "513 新規作成... {Ctrl + N} ");
  EXPECT_EQ(lines[3], "516 名前を付けて保存... {Ctrl + Shift + S} ");
  EXPECT_EQ(lines[6], "3456 スタート");
  for (const std::string& line : lines) {
    EXPECT_NE(line.rfind("3334 ", 0), 0u);
    EXPECT_NE(line.rfind("792 ", 0), 0u);
  }
  const std::vector<std::string> expected = {"2880 回転 CW {＼} ", "2836 等倍 {num1} ", "4130 スポイト スクリーン {@} ",
                                             "1290 レイヤー消去 {Backspace} ", "2882 回転 大 CW {Shift + ＼} "};
  for (const std::string& line : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

  c_cmd_info_list again;
  EXPECT_EQ(snapshot(again), defaults);
}

TEST_F(Shortcuts, AFileLineReplacesNameAndKeysOfItsEntry) {
  write("516 名前 {ctrl+shift+s}\r\n515 Save {Ctrl + S}\r\n");
  {
    c_cmd_info_list table;
    ASSERT_EQ(table.entries().size(), 159);
    const c_cmd_info* save_as = table.find(0x8204);
    EXPECT_EQ(table.entries()[3], save_as);  // keeps its place
    EXPECT_EQ(save_as->name, "名前");
    EXPECT_EQ(key_combo_to_text(save_as->combo1), "Ctrl + Shift + S");
    EXPECT_EQ(table.find(0x8203)->name, "Save");
  }
  const std::vector<std::string> lines = saved_lines();
  EXPECT_EQ(lines[2], "515 Save {Ctrl + S} ");
  EXPECT_EQ(lines[3], "516 名前 {Ctrl + Shift + S} ");
}

TEST_F(Shortcuts, CtrlShiftSDoesNotReachCtrlS) {
  write("516 名前を付けて保存...\r\n");  // save as loses its keys
  c_cmd_info_list table;
  EXPECT_EQ(table.find(0x8204)->combo1, c_key_combo());
  EXPECT_EQ(found(table, combo('S', true, true)), 0);
  EXPECT_EQ(found(table, combo('S', true)), 0x8203);
}

TEST_F(Shortcuts, DamagedLinesAreSkippedAndTheRestApplies) {
  write("\r\n# my keys\r\n99999999999 too long {Ctrl + Q}\r\nno digits {Ctrl + Q}\r\n"
        "2147450880 past the last id {Ctrl + Q}\r\n513 New {Ctrl + Q}\r\n");
  c_cmd_info_list table;
  EXPECT_EQ(table.entries().size(), 159);
  EXPECT_EQ(table.find(0x8201)->name, "New");
  EXPECT_EQ(found(table, combo('Q', true)), 0x8201);
  EXPECT_EQ(found(table, combo('N', true)), 0);
}

TEST_F(Shortcuts, EntriesTheDefaultsDoNotHave) {
  write("40000 extra {F9}\r\n40001 twin {Ctrl + S}\r\n515 保存 {} {Ctrl + Q}\r\n1284 下のレイヤーと結合 {Ctrl}\r\n");
  {
    c_cmd_info_list table;
    ASSERT_EQ(table.entries().size(), 161);
    EXPECT_EQ(table.entries()[159]->id, 72768);
    EXPECT_EQ(table.entries()[160]->id, 72769);
    EXPECT_EQ(found(table, combo(120)), 72768);
    // 0x8203 gave Ctrl + S up, so the appended entry answers it; 0x8203 answers Ctrl + Q through
    // its combination 2.
    EXPECT_EQ(found(table, combo('S', true)), 72769);
    EXPECT_EQ(found(table, combo('Q', true)), 0x8203);
    EXPECT_EQ(table.find(0x8504)->combo1, combo(0, true));
    EXPECT_EQ(found(table, combo(0, true)), 0);
    EXPECT_EQ(found(table, combo('E', true)), 0);
  }
  const std::vector<std::string> lines = saved_lines();
  ASSERT_EQ(lines.size(), 156u);
  EXPECT_EQ(lines[2], "515 保存 {}  {Ctrl + Q} ");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "1284 下のレイヤーと結合 {Ctrl + } "), lines.end());
  EXPECT_EQ(lines[154], "40000 extra {F9} ");
  EXPECT_EQ(lines[155], "40001 twin {Ctrl + S} ");
}

TEST_F(Shortcuts, AnEarlierEntryWinsAKeyHeldTwice) {
  write("40001 twin {Ctrl + S}\r\n");
  c_cmd_info_list table;
  EXPECT_EQ(found(table, combo('S', true)), 0x8203);
}

TEST_F(Shortcuts, AFileOfTheWindowsVersion) {
  write("515 \x95\xDB\x91\xB6 {Ctrl + S}\r\n2864 \x83\x7B {\x81\xA9}\r\n");  // 保存, ボ, ←
  c_cmd_info_list table;
  EXPECT_EQ(table.find(0x8203)->name, "保存");
  EXPECT_EQ(table.find(0x8B30)->name, "ボ");
  EXPECT_EQ(table.find(0x8B30)->combo1, combo(37));
}

TEST_F(Shortcuts, ASaveThatFailsLeavesTheFileAsItWas) {
  write("515 Mine {F2}\r\n");
  {
    hook_scope disk(file_write_fault, [](const AnsiString&, long long, long long) { return true; });
    c_cmd_info_list table;
    EXPECT_THROW(table.save(), EWriteError);
    EXPECT_EQ(qvtest::read_file(path()), "515 Mine {F2}\r\n");
  }  // the destructor's save fails as well: reported, not thrown
  EXPECT_EQ(qvtest::read_file(path()), "515 Mine {F2}\r\n");
  EXPECT_FALSE(file_exists(temp_file_name(path())));
  {
    c_cmd_info_list table;
  }
  EXPECT_EQ(saved_lines()[2], "515 Mine {F2} ");
  EXPECT_EQ(qvtest::read_file(backup_file_name(path())), "515 Mine {F2}\r\n");
}

TEST_F(Shortcuts, AFileThatCannotBeReadIsNeitherUsedNorReplaced) {
  // A socket is there but cannot be opened as a file.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string native = std::string(path());
  ASSERT_LT(native.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  {
    c_cmd_info_list table;
    EXPECT_EQ(found(table, combo('S', true)), 0x8203);
  }
  struct stat st {};
  ASSERT_EQ(::stat(native.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  ::close(fd);
}

TEST_F(Shortcuts, TheSettingsStoreHoldsTheTable) {
  install_shortcut_table();
  EXPECT_EQ(find_cmd_info(0x8203), nullptr);
  EXPECT_EQ(command_name(0x8203), "33283");
  {
    c_config config;
    config.load();
    EXPECT_EQ(config.find_command_by_key(combo('S', true)), 0x8203);
    EXPECT_EQ(config.find_command_by_key(combo('S', true, true)), 0x8204);
    EXPECT_EQ(config.find_command_by_key(combo('S', true, false, true)), 0x8000);
    EXPECT_EQ(config.find_command_by_key(combo(0)), 0x8000);
    ASSERT_TRUE(find_cmd_info(0x8203));
    EXPECT_EQ(find_cmd_info(0x8203)->combo1, combo('S', true));
    EXPECT_EQ(command_name(0x8203), "保存");
    EXPECT_EQ(command_name(0x8D06), "");
    EXPECT_EQ(command_name(0), "");
    EXPECT_EQ(command_name(40000), "40000");
    EXPECT_FALSE(file_exists(path()));
  }
  EXPECT_EQ(find_cmd_info(0x8203), nullptr);
  EXPECT_EQ(saved_lines().size(), 154u);
  create_shortcut_table.reset();
  delete_shortcut_table.reset();
  find_shortcut_command.reset();
}

TEST_F(Shortcuts, AFileThatIsMostlyNotShortcutsIsNeitherUsedNorReplaced) {
  // Text that is no shortcut file (each line holds digits, as encoded binary does), then bytes
  // with control characters in every line.
  std::string text = "515 Mine {Ctrl + Q}\r\n";
  for (int i = 0; i < 40; ++i) text += "QmFzZTY0IGxpbmUg" + std::to_string(i * 7919) + "aGVyZQ\n";
  std::string bytes = "515 Mine {Ctrl + Q}\r\n";
  for (int i = 0; i < 40; ++i) bytes += "12\x01\x02" + std::string(1, static_cast<char>(0x80 + i)) + "\x1b 3\n";
  for (const std::string& file : {text, bytes}) {
    write(file);
    {
      c_cmd_info_list table;
      EXPECT_EQ(table.entries().size(), 159);  // the defaults alone
      EXPECT_EQ(found(table, combo('S', true)), 0x8203);
      EXPECT_NE(table.find(0x8203)->name, "Mine");
    }
    EXPECT_EQ(qvtest::read_file(path()), file);
  }
}
