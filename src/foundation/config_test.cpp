/*
 * Drives c_config through its life cycle against a scratch folder: settings files are written
 * there, load reads them into the bound globals, and the destructor saves them again for the test
 * to read back. The inner braces in the tests are therefore part of the check, because a saved
 * file can only be examined once the config has gone out of scope. Hooks stand in for the screen,
 * the disk and the shortcut table, and a hook must outlive the config whose shutdown it is meant
 * to affect. The globals outlive each test, so changes to those outside the parameter table are
 * put back by hand or by the fixture.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "foundation/app_services.h"
#include "foundation/blend_by_mask.h"
#include "foundation/config.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/language.h"
#include "platform/file_stream.h"
#include "test_support.h"

using paint::c_config;
using paint::c_config_file;

namespace {

// Each test starts with an empty settings folder in the test data root and a screen of its own.
class ConfigTest : public ::testing::Test {
 protected:
  // Some tests also call this directly to get an empty folder again between two cases, so it has
  // to work on a folder that already holds files.
  void SetUp() override {
    std::filesystem::remove_all(std::string(dir()));
    std::filesystem::create_directories(std::string(dir()));
  }
  // load changes g_undo_limit, and no parameter is bound to it, so resetting the parameters would
  // not restore it. The value matches its initializer in config_params.cpp.
  void TearDown() override { g_undo_limit = 10; }

  static AnsiString dir() { return qvtest::data_root() + "/config"; }
  static AnsiString file(const char* name) { return dir() + "/" + name; }
  // The saved main file, read back.
  static std::unique_ptr<c_config_file> saved_main() {
    auto f = std::make_unique<c_config_file>(0);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. After a failed load the caller still gets an object, and its own checks fail
    // in turn.
    EXPECT_TRUE(f->load(file("qv.cfg")));
    return f;
  }

  // The hook below reads this member on every call, so a test can assign another size at any time
  // before load. It is declared before the hook and so is destroyed after it.
  c_screen_size screen_{1280, 1024};
  hook_scope<hook<c_screen_size()>> screen_hook_{screen_size_hook, [this] { return screen_; }};
};

// Leaves out the string parameters; the defaults test checks separately that there are none.
std::vector<int> all_ids(const c_config& c) {
  std::vector<int> ids;
  for (auto* p : c.i_params()) ids.push_back(p->id);
  for (auto* p : c.d_params()) ids.push_back(p->id);
  for (auto* p : c.b_params()) ids.push_back(p->id);
  return ids;
}

}  // namespace

TEST_F(ConfigTest, WithoutFilesDefaultsLoadAndEveryParameterIsSaved) {
  EXPECT_EQ(get_main_config(), nullptr);
  std::vector<int> ids;
  {
    // The scope ends the config's life, which writes both files and clears the global pointers
    // checked further down.
    c_config config;
    config.load();
    EXPECT_EQ(get_config(), &config);
    EXPECT_EQ(get_main_config(), config.main_file());
    EXPECT_EQ(get_layout_config(), config.layout_file());
    EXPECT_EQ(config.main_file()->tag(), 700);
    EXPECT_EQ(config.layout_file()->tag(), 701);
    EXPECT_EQ(config.scroll_step, 100);
    for (auto* p : config.i_params()) EXPECT_EQ(*p->var, p->def) << p->id;
    for (auto* p : config.d_params()) EXPECT_EQ(*p->var, p->def) << p->id;
    for (auto* p : config.b_params()) EXPECT_EQ(*p->var, p->def) << p->id;
    EXPECT_TRUE(config.s_params().empty());
    // The 20 is the default of parameter 30003. Neither the old parameter 30002, whose default is
    // 10, nor the initial 10 of the variable wins.
    EXPECT_EQ(g_undo_limit, 20);
    EXPECT_EQ(g_max_brush_size, 400);
    EXPECT_EQ(g_html_save_width, 1280);
    EXPECT_EQ(g_html_save_height, 1024);
    EXPECT_EQ(g_simd_level, has_sse2() ? 4 : 0);
    EXPECT_FALSE(g_dev_mode);
    // The ids are copied out while the config is alive, because they are compared with the saved
    // file after it is gone.
    ids = all_ids(config);
  }
  EXPECT_EQ(get_main_config(), nullptr);
  EXPECT_EQ(get_config(), nullptr);
  // Has to be raised with every row added to the table in config_params.cpp.
  EXPECT_EQ(ids.size(), 88u);
  // A set drops duplicates, so equal sizes mean that no id is registered twice, not even under two
  // different kinds.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
  auto saved = saved_main();
  // Equal counts, together with the lookup of each id below, show that the file holds the
  // parameters and nothing else; dev_mode, for one, is not written.
  EXPECT_EQ(saved->items().size(), ids.size());
  for (int id : ids) EXPECT_NE(saved->find_item("n" + std::to_string(id)), nullptr) << id;
  // A double that is a whole number is stored without a decimal point, and a bool as 1.
  EXPECT_EQ(saved->get_string("n30520", ""), "400");
  EXPECT_EQ(saved->get_string("n10101", ""), "1");
  EXPECT_TRUE(std::filesystem::exists(std::string(file("layout.cfg"))));
}

namespace {

// One row of the parameter table as the settings reference gives it: id, kind (Bool, Int,
// Double), range and display maximum (numbers only), default (as text; "screen_w", "screen_h" and
// "simd" stand for the defaults that are not constants) and the English and Japanese names.
struct param_row {
  int id;
  char kind;
  // The display maximum is written out here even where the table in config_params.cpp leaves it at
  // 0. Row 10110 there has 0 and a maximum of 20, so it appears here with 20 twice.
  double min, max, disp;
  const char* def;
  const char* en;
  const char* ja;
};

// A second copy of the table in config_params.cpp, to be kept in step with it. A row with no
// English name there carries the Japanese one in both columns here.
const param_row param_table[] = {
    {10101, 'B', 0, 0, 0, "1", "use all layer", "すべてのﾚｲﾔｰを使用"},
    {10102, 'B', 0, 0, 0, "1", "aa", "ｱﾝﾁｴｲﾘｱｽ"},
    {10106, 'B', 0, 0, 0, "0", "use size", "サイズ指定"},
    {10107, 'B', 0, 0, 0, "1", "contiguous", "隣接"},
    {10109, 'B', 0, 0, 0, "0", "隙間を閉じる", "隙間を閉じる"},
    {10111, 'B', 0, 0, 0, "0", "選択範囲を使用", "選択範囲を使用"},
    {10110, 'I', 1, 20, 20, "10", "隙間を閉じる", "隙間を閉じる"},
    {10103, 'I', 0, 16, 16, "0", "expand", "拡張"},
    {10104, 'I', 0, 255, 255, "32", "tolerance", "色の範囲"},
    {10105, 'I', 1, 3600, 3600, "30", "size", "サイズ"},
    {10112, 'I', 0, 10000, 10000, "0", "target", "ターゲット"},
    {10201, 'B', 0, 0, 0, "1", "use all layer", "すべてのﾚｲﾔｰを使用"},
    {10202, 'B', 0, 0, 0, "1", "aa", "ｱﾝﾁｴｲﾘｱｽ"},
    {10206, 'B', 0, 0, 0, "1", "contiguous", "隣接"},
    {10208, 'B', 0, 0, 0, "0", "use size", "サイズ指定"},
    {10210, 'B', 0, 0, 0, "0", "use select", "選択範囲を使用"},
    {10203, 'I', 0, 16, 16, "0", "expand", "拡張"},
    {10204, 'I', 0, 255, 255, "32", "tolerance", "色の範囲"},
    {10207, 'I', 1, 3600, 3600, "30", "size", "サイズ"},
    {10211, 'I', 0, 10000, 10000, "0", "target", "ターゲット"},
    {10205, 'I', 0, 256, 100, "256", "opacity", "不透明度"},
    {20001, 'I', 1, 30000, 30000, "800", "幅", "幅"},
    {20002, 'I', 1, 30000, 30000, "800", "高さ", "高さ"},
    {20003, 'D', 1, 2400, 2400, "72", "解像度", "解像度"},
    {20004, 'D', 1, 2400, 2400, "600", "解像度", "解像度"},
    {30409, 'D', 10, 100, 100, "50", "html保存倍率", "html保存倍率"},
    {30410, 'I', 10, 2000, 2000, "screen_w", "width", "幅"},
    {30411, 'I', 10, 2000, 2000, "screen_h", "height", "高さ"},
    {30002, 'I', 5, 10, 10, "10", "取り消し回数", "取り消し回数"},
    {30003, 'I', 5, 50, 50, "20", "取り消し回数", "取り消し回数"},
    {30004, 'B', 0, 0, 0, "0", "", ""},
    {30005, 'B', 0, 0, 0, "1", "", ""},
    {30010, 'B', 0, 0, 0, "0", "", ""},
    {30011, 'I', -60000, 60000, 60000, "0", "", ""},
    {30012, 'I', -60000, 60000, 60000, "0", "", ""},
    {30013, 'I', -60000, 60000, 60000, "0", "", ""},
    {30014, 'I', -60000, 60000, 60000, "0", "", ""},
    {10301, 'I', 0, 256, 100, "256", "fill opacity", "塗りつぶし 濃度"},
    {10302, 'I', 0, 256, 100, "256", "erase opacity", "削除 濃度"},
    {10303, 'B', 0, 0, 0, "1", "aa", "ｱﾝﾁｴｲﾘｱｽ"},
    {10602, 'B', 0, 0, 0, "1", "aa", "ｱﾝﾁｴｲﾘｱｽ"},
    {10305, 'B', 0, 0, 0, "0", "add", "追加"},
    {10501, 'I', 1, 100, 100, "50", "shape prs", "図形 筆圧"},
    {10502, 'B', 0, 0, 0, "0", "symmetry", "左右対称"},
    {10503, 'I', 1, 60, 60, "1", "rot symmetry", "回転対称"},
    {10601, 'I', 0, 256, 256, "256", "opacity", "不透明度"},
    {10605, 'I', 0, 256, 100, "256", "erase opacity", "削除 濃度"},
    {30301, 'I', 8, 24, 24, "16", "", ""},
    {30302, 'I', 8, 24, 24, "16", "", ""},
    {30303, 'I', 8, 24, 24, "12", "", ""},
    {30304, 'I', 8, 24, 24, "12", "", ""},
    {30305, 'I', 120, 360, 360, "150", "", ""},
    {10701, 'I', 0, 256, 256, "256", "opacity", "不透明度"},
    {10702, 'I', 0, 256, 256, "256", "", ""},
    {10703, 'I', 0, 255, 255, "1", "", ""},
    {10704, 'I', 0, 255, 255, "1", "", ""},
    {30404, 'I', 0, 255, 255, "200", "", ""},
    {30405, 'I', 0, 255, 255, "20", "", ""},
    {30406, 'I', 0, 255, 255, "30", "", ""},
    {30412, 'I', 0, 255, 255, "0", "", ""},
    {30413, 'I', 0, 255, 255, "0", "", ""},
    {30414, 'I', 0, 255, 255, "200", "", ""},
    {30415, 'I', 0, 255, 255, "0", "", ""},
    {30416, 'I', 0, 255, 255, "0", "", ""},
    {30417, 'I', 0, 255, 255, "0", "", ""},
    {30502, 'I', 1, 100, 100, "4", "分割1", "分割1"},
    {30503, 'I', 1, 100, 100, "4", "分割2", "分割2"},
    {30480, 'B', 0, 0, 0, "0", "", ""},
    {30501, 'I', 0, 255, 255, "1", "", ""},
    {30403, 'B', 0, 0, 0, "1", "", ""},
    {30580, 'B', 0, 0, 0, "1", "", ""},
    {30581, 'B', 0, 0, 0, "0", "", ""},
    {30570, 'B', 0, 0, 0, "1", "", ""},
    {30571, 'B', 0, 0, 0, "0", "", ""},
    {30550, 'B', 0, 0, 0, "0", "マルチタッチ風てのひらツール", "マルチタッチ風てのひらツール"},
    {30531, 'B', 0, 0, 0, "0", "圧縮 ｱｸﾃｨﾌﾞﾚｲﾔｰ", "圧縮 ｱｸﾃｨﾌﾞﾚｲﾔｰ"},
    {30530, 'B', 0, 0, 0, "0", "圧縮 ﾚｲﾔｰ", "圧縮 ﾚｲﾔｰ"},
    {30532, 'B', 0, 0, 0, "1", "圧縮 Undo", "圧縮 Undo"},
    {30560, 'B', 0, 0, 0, "1", "線消しゴム", "線消しゴム"},
    {30510, 'B', 0, 0, 0, "1", "繰り返し", "繰り返し"},
    {30520, 'D', 400, 800, 800, "400", "最大ブラシサイズ(要再起動効)", "最大ブラシサイズ(要再起動効)"},
    {30407, 'B', 0, 0, 0, "1", "", ""},
    {30540, 'I', 10, 20, 20, "10", "", ""},
    {30541, 'I', 10, 20, 20, "10", "", ""},
    {30590, 'B', 0, 0, 0, "1", "ベクター　自動選択解除", "ベクター　自動選択解除"},
    {30600, 'I', 0, 10, 10, "simd", "", ""},
    {30306, 'I', 0, 1, 1, "1", "", ""},
    {30610, 'I', 0, 60, 60, "0", "自動保存", "自動保存"},
};

// The three names have to be handled first, since stod throws on text that does not begin with a
// number. Anything else is read as a number, so "256" gives 256.
double expected_default(const param_row& row, const c_screen_size& screen) {
  const std::string d = row.def;
  if (d == "screen_w") return screen.width;
  if (d == "screen_h") return screen.height;
  if (d == "simd") return has_sse2() ? 4 : 0;
  return std::stod(d);
}

}  // namespace

// Every registered parameter against the table row by row, in registration order, with its
// names in both languages, its range, display maximum and default, and its bound variable at
// that default.
TEST_F(ConfigTest, ParametersMatchTheTableRowByRow) {
  // The language flag is a global that other tests read too, so it is put back at the end.
  const unsigned char language = g_language_english;
  for (int english : {1, 0}) {
    g_language_english = static_cast<unsigned char>(english);
    c_config config;
    // Registration alone is enough here: without load, no settings file takes part in the
    // comparison.
    config.register_params();
    // A config keeps ints, doubles and bools in separate lists while the table mixes them, so each
    // kind has its own position. Order is therefore compared within a kind: the first three bool
    // rows, 10101, 10102 and 10106, must be the first three entries of b_params.
    size_t i = 0, d = 0, b = 0;
    for (const param_row& row : param_table) {
      SCOPED_TRACE(row.id);
      const char* name = english ? row.en : row.ja;
      const double def = expected_default(row, screen_);
      // Generic because int and double parameters are different types with the same members. The
      // expected values are doubles, and the ints convert to them exactly.
      auto number = [&](const auto* p) {
        EXPECT_EQ(p->id, row.id);
        EXPECT_EQ(p->name, name);
        EXPECT_EQ(p->min, row.min);
        EXPECT_EQ(p->max, row.max);
        EXPECT_EQ(p->disp_max, row.disp);
        EXPECT_EQ(p->def, def);
        EXPECT_EQ(*p->var, def);
      };
      switch (row.kind) {
        case 'I':
          // Stops the test before indexing past the end when fewer parameters are registered than
          // the table has rows.
          ASSERT_LT(i, config.i_params().size());
          number(config.i_params()[i++]);
          break;
        case 'D':
          ASSERT_LT(d, config.d_params().size());
          number(config.d_params()[d++]);
          break;
        default: {
          ASSERT_LT(b, config.b_params().size());
          const paint::c_b_param* p = config.b_params()[b++];
          EXPECT_EQ(p->id, row.id);
          EXPECT_EQ(p->name, name);
          EXPECT_EQ(p->def, def != 0);
          EXPECT_EQ(*p->var, def != 0);
          break;
        }
      }
    }
    // The loop only proves that each row has a parameter. These counts catch the opposite case, a
    // registered parameter with no row in the table.
    EXPECT_EQ(i, config.i_params().size());
    EXPECT_EQ(d, config.d_params().size());
    EXPECT_EQ(b, config.b_params().size());
    EXPECT_TRUE(config.s_params().empty());
  }
  g_language_english = language;
}

// When both undo parameters are stored, 30003 decides, so the limit becomes 40 and not 7. On
// saving, the limit goes out under both ids, and 30002 receives 40 although its declared maximum
// is 10. A key that belongs to no parameter survives the round trip.
TEST_F(ConfigTest, StoredUndoCountBecomesTheLimitAndIsWrittenTwice) {
  qvtest::write_file(file("qv.cfg"), "n30003=40\r\nn30002=7\r\nuser.key=kept\r\n");
  {
    c_config config;
    config.load();
    EXPECT_EQ(g_undo_limit, 40);
  }
  auto saved = saved_main();
  EXPECT_EQ(saved->get_int("n30003", 0), 40);
  EXPECT_EQ(saved->get_int("n30002", 0), 40);
  EXPECT_EQ(saved->get_string("user.key", ""), "kept");

  {
    c_config config;
    config.load();
    g_undo_limit = 12;  // the options dialog
  }
  // The file held 40 before this run, so 12 shows that saving takes the current g_undo_limit and
  // not the value that was loaded.
  EXPECT_EQ(saved_main()->get_int("n30002", 0), 12);
}

// Two parameters accept more from the file than their rows declare: 30003 is declared as 5 to 50
// but is read up to 100, and 30540 as 10 to 20 but is read up to 30. Thus 80 and 30 are kept, 101
// and 31 become 100 and 30, and at the lower end 4 and 9 are raised to the declared 5 and 10.
TEST_F(ConfigTest, UndoCountAndUserBrushSetsKeepWhatThePreferencesOfferBeyondTheirDeclaredRanges) {
  struct {
    const char* stored;
    int undo, sets;
  } cases[] = {{"n30003=80\r\nn30540=30\r\n", 80, 30}, {"n30003=101\r\nn30540=31\r\n", 100, 30},
               {"n30003=4\r\nn30540=9\r\n", 5, 10}};
  for (const auto& c : cases) {
    qvtest::write_file(file("qv.cfg"), c.stored);
    // Saves over the settings file at the end of each pass; the next pass writes its own contents
    // before loading.
    c_config config;
    config.load();
    EXPECT_EQ(g_undo_limit, c.undo) << c.stored;
    EXPECT_EQ(g_setting_30540, c.sets) << c.stored;
  }
}

// Separates two sorts of bad input. Text that is no number keeps the default and is reported,
// while a number outside the range is moved to the nearest end without a report.
TEST_F(ConfigTest, MalformedValuesKeepTheDefaultAndOutOfRangeValuesAreClamped) {
  qvtest::write_file(file("qv.cfg"),
                     "n10104=abc\r\nn10204=999\r\nn10103=-5\r\nn30520=1E9\r\nn20003=x1\r\n"
                     "n10101=junk\r\nn10102=0\r\nn10106=7\r\nn30003=3\r\nn30011=-70000\r\ndev_mode=yes\r\n");
  testing::internal::CaptureStderr();
  {
    c_config config;
    config.load();
    // The less obvious rows: 1E9 is read as a number and cut to 800, 7 counts as true for the bool
    // 10106, and "junk" leaves the bool 10101 at its default of true.
    struct {
      int id;
      double want;
    } cases[] = {
        {10104, 32}, {10204, 255}, {10103, 0}, {30520, 800}, {20003, 72},
        {10101, 1},  {10102, 0},   {10106, 1}, {30003, 5},   {30011, -60000},
    };
    for (const auto& c : cases) {
      // A finder returns null for an id of another kind, so trying int, then double, then bool
      // reaches the parameter whatever its kind.
      double got = config.find_i_param(c.id)   ? *config.find_i_param(c.id)->var
                   : config.find_d_param(c.id) ? *config.find_d_param(c.id)->var
                                               : *config.find_b_param(c.id)->var;
      EXPECT_EQ(got, c.want) << c.id;
    }
    EXPECT_EQ(g_undo_limit, 5);
    EXPECT_FALSE(g_dev_mode);
  }
  std::string err = testing::internal::GetCapturedStderr();
  // One line break in all: the four unreadable values are gathered into a single message rather
  // than reported one by one.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  for (const char* key : {"n10104", "n20003", "n10101", "dev_mode"}) EXPECT_NE(err.find(key), std::string::npos) << key;
  EXPECT_EQ(err.find("n10204"), std::string::npos);
  auto saved = saved_main();
  EXPECT_EQ(saved->get_int("n10104", 0), 32);  // the garbled value is replaced
  // The clamped value is what gets saved, so the 999 is gone from the file after one run.
  EXPECT_EQ(saved->get_int("n10204", 0), 255);

  qvtest::write_file(file("qv.cfg"), "dev_mode=1\r\n");
  c_config config;
  config.load();
  EXPECT_TRUE(g_dev_mode);
  // No parameter is bound to this flag and the fixture does not reset it, so it would otherwise
  // stay on for later tests.
  g_dev_mode = false;
}

// Both sides of the screen have to reach a layout's size. A screen of 1600 x 999 misses the first
// by one row and the second because 999 is below 1024, so it gets the 1024 layout. With the 1600
// file absent, 1920 x 1080 falls to 1280, but 1600 x 1000 falls to 1024. A layout.cfg of the
// user's own beats them all, and an empty result means that no layout fitted.
TEST_F(ConfigTest, LayoutFallsBackBySizeOfScreenAndIsSavedAsLayoutCfg) {
  // The first layouts of the screens at least 1600 x 1000, 1280 x 1024 and 1024 x 768; a missing
  // one gives way to the next that fits.
  struct {
    int w, h;
    bool main_layout, without_1600;
    const char* want;
  } cases[] = {
      {1280, 1024, false, false, "1280"}, {1920, 1080, false, false, "1600"}, {1600, 1000, false, false, "1600"},
      {1599, 1080, false, false, "1280"}, {1600, 999, false, false, "1024"},   {1366, 768, false, false, "1024"},
      {1279, 1024, false, false, "1024"}, {1024, 768, false, false, "1024"},   {1024, 767, false, false, ""},
      {0, 0, false, false, ""},           {1920, 1200, true, false, "own"},    {1920, 1080, false, true, "1280"},
      {1600, 1000, false, true, "1024"},
  };
  for (const auto& c : cases) {
    // Each pass has to start with an empty folder. The previous one saved a layout.cfg, which
    // would otherwise be taken as the user's own and hide the choice by screen size.
    SetUp();
    screen_ = {c.w, c.h};
    if (!c.without_1600) qvtest::write_file(file("layout1600.cfg"), "from=1600\r\n");
    qvtest::write_file(file("layout1280.cfg"), "from=1280\r\n");
    qvtest::write_file(file("layout1024.cfg"), "from=1024\r\n");
    if (c.main_layout) qvtest::write_file(file("layout.cfg"), "from=own\r\n");
    {
      c_config config;
      config.load();
      EXPECT_EQ(config.layout_file()->get_string("from", ""), c.want) << c.w << "x" << c.h;
    }
    // Whichever file the layout came from, it is saved under the name layout.cfg, so it counts as
    // the user's own from the next start.
    c_config_file back(0);
    back.load(file("layout.cfg"));
    EXPECT_EQ(back.get_string("from", ""), c.want) << c.w << "x" << c.h;
  }
}

// set_number on an int parameter drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives
// -2. It does not apply the range either: -2 is stored although 10104 starts at 0. Only values
// read from a file are clamped.
TEST_F(ConfigTest, SettersFindersNamesAndDisplayMaximum) {
  unsigned char language = g_language_english;
  g_language_english = 0;
  c_config config;
  config.load();
  config.set_number(10104, 2.9);
  EXPECT_EQ(g_wand_tolerance, 2);
  config.set_number(10104, -2.9);
  EXPECT_EQ(g_wand_tolerance, -2);
  config.set_number(30520, 512.5);
  EXPECT_EQ(g_max_brush_size, 512.5);
  config.set_bool(30560, false);
  EXPECT_FALSE(g_line_eraser);
  // An unknown id and an id of the wrong kind both throw a plain C string, so a handler for
  // std::exception would not catch them. The finders return null in the same situation.
  EXPECT_THROW(config.set_number(99999, 1), const char*);
  EXPECT_THROW(config.set_bool(10104, true), const char*);
  try {
    config.set_number(99999, 1);
  } catch (const char* e) {
    EXPECT_STREQ(e, "error");
  }
  EXPECT_EQ(config.find_i_param(10104)->name, "色の範囲");
  EXPECT_EQ(config.find_i_param(10110)->name, "隙間を閉じる");
  EXPECT_EQ(config.find_i_param(10205)->disp_max, 100);
  EXPECT_EQ(config.find_i_param(10104)->disp_max, 255);
  EXPECT_EQ(config.find_d_param(30520)->disp_max, 800);
  EXPECT_EQ(config.find_b_param(10104), nullptr);
  EXPECT_EQ(config.find_s_param(10104), nullptr);
  g_language_english = 1;
  // A second config is registered after the switch, because names are picked in the current
  // language at registration. Parameter 10110 has no English name and stays Japanese.
  c_config english;
  english.register_params();
  EXPECT_EQ(english.find_i_param(10104)->name, "tolerance");
  EXPECT_EQ(english.find_i_param(10110)->name, "隙間を閉じる");
  EXPECT_EQ(english.find_b_param(30004)->name, "");
  g_language_english = language;
}

TEST_F(ConfigTest, ShortcutTableComesFromTheCommandsLibrary) {
  // A made-up address that serves only as a marker: the hooks compare it and never dereference it.
  auto* table = reinterpret_cast<paint::c_cmd_info_list*>(0x40);
  std::vector<paint::c_cmd_info_list*> deleted;
  hook_scope<hook<paint::c_cmd_info_list*()>> create(create_shortcut_table, [table] { return table; });
  hook_scope<hook<void(paint::c_cmd_info_list*)>> drop(delete_shortcut_table,
                                                        [&](paint::c_cmd_info_list* t) { deleted.push_back(t); });
  // Answers 0x8123 only for the table made above together with the key B. The call before load
  // therefore shows that the table is not yet in use, and the key C shows that the key is passed
  // through.
  hook_scope<hook<int(paint::c_cmd_info_list*, const c_key_combo&)>> find(
      find_shortcut_command, [table](paint::c_cmd_info_list* t, const c_key_combo& k) {
        return t == table && k.key == 'B' ? 0x8123 : 0x8000;
      });
  {
    c_config config;
    EXPECT_EQ(config.find_command_by_key(c_key_combo('B')), 0x8000);  // not loaded: no table
    config.load();
    EXPECT_EQ(config.find_command_by_key(c_key_combo('B')), 0x8123);
    EXPECT_EQ(config.find_command_by_key(c_key_combo('C')), 0x8000);
  }
  // Exactly one entry, so the config gives the table back once, when it is destroyed. The hooks
  // are still installed then because they were declared outside the inner scope.
  EXPECT_EQ(deleted, std::vector<paint::c_cmd_info_list*>{table});
}

TEST_F(ConfigTest, FailedSaveIsReportedNotThrownAndSwitchesAreHonoured) {
  testing::internal::CaptureStderr();
  {
    // Declared before the config and so destroyed after it, which keeps the fault active while the
    // config's destructor saves. In the opposite order the write would succeed. Only paths
    // containing qv.cfg are affected.
    hook_scope disk(file_write_fault, [](const AnsiString& path, long long, long long) {
      return path.find("qv.cfg") != std::string::npos;
    });
    c_config config;
    config.load();
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Settings not saved: Cannot write \"" + file("qv.cfg") + "\": the disk is full."),
            std::string::npos)
      << err;

  // Removes what the first half left behind, so the layout.cfg found at the end must come from the
  // second config.
  SetUp();
  g_save_main_config = false;
  {
    c_config config;
    config.load();
  }
  // The fixture does not restore the save switches; left off, this one would stop later tests from
  // finding their main file.
  g_save_main_config = true;
  EXPECT_FALSE(std::filesystem::exists(std::string(file("qv.cfg"))));
  EXPECT_TRUE(std::filesystem::exists(std::string(file("layout.cfg"))));
}

// A fresh installation has no settings folder: the first shutdown makes it.
TEST_F(ConfigTest, MissingSettingsFolderIsCreatedOnSave) {
  // Undoes the work of SetUp, which has already created the folder.
  std::filesystem::remove_all(std::string(dir()));
  {
    c_config config;
    config.load();
    g_undo_limit = 33;
  }
  EXPECT_EQ(saved_main()->get_int("n30003", 0), 33);
  EXPECT_TRUE(std::filesystem::exists(std::string(file("layout.cfg"))));
  // With nothing to save, nothing is made.
  std::filesystem::remove_all(std::string(dir()));
  // With both switches off, load and shutdown still run in full, so the missing folder shows that
  // it is made only for an actual save and not while loading.
  g_save_main_config = g_save_layout_config = false;
  {
    c_config config;
    config.load();
  }
  g_save_main_config = g_save_layout_config = true;
  EXPECT_FALSE(std::filesystem::exists(std::string(dir())));
}

// The layout and the main settings are saved independently: a layout file that cannot be written
// does not cost the user the main settings.
TEST_F(ConfigTest, AFailedLayoutSaveStillSavesTheMainSettings) {
  qvtest::write_file(file("layout.cfg"), "panel.form_left=10\r\n");
  testing::internal::CaptureStderr();
  {
    // Outlives the config for the same reason as in the failed save test above, but this time only
    // the layout file is hit.
    hook_scope disk(file_write_fault, [](const AnsiString& path, long long, long long) {
      return path.find("layout.cfg") != std::string::npos;
    });
    c_config config;
    config.load();
    // Makes the layout in memory differ from the file, so the final comparison can tell the old
    // contents from the new.
    config_set_int(get_layout_config(), "panel.form_left", 20);
    g_undo_limit = 31;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("layout.cfg\": the disk is full"), std::string::npos) << err;
  EXPECT_EQ(saved_main()->get_int("n30003", 0), 31);
  // The old file is intact byte for byte: a failed write neither empties it nor leaves half of the
  // new contents.
  EXPECT_EQ(qvtest::read_file(file("layout.cfg")), "panel.form_left=10\r\n");
}

// A settings file that is there but cannot be read (here a socket) is reported; start-up goes on
// with the defaults, and the file is not replaced by them at shutdown.
TEST_F(ConfigTest, UnreadableSettingsFileIsReportedAndKept) {
  const std::string path = std::string(file("qv.cfg"));
  // A socket exists as a path but cannot be opened for reading as a file, not even by root,
  // whereas a file with its permission bits removed would still open for root.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a short array of fixed size. The strict comparison leaves room for the terminating
  // zero that the copy below includes.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Binding is what creates the socket's entry in the folder, at the place where load looks for
  // the main settings.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  qvtest::write_file(file("layout.cfg"), "from=own\r\n");
  testing::internal::CaptureStderr();
  {
    c_config config;
    EXPECT_NO_THROW(config.load());
    EXPECT_EQ(g_undo_limit, 20);
    // The trouble with the main file does not stop the layout beside it from being loaded.
    EXPECT_EQ(config.layout_file()->get_string("from", ""), "own");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  ::close(fd);
  EXPECT_NE(err.find(path + ": cannot be read"), std::string::npos) << err;
  // Shutdown does not attempt the save at all; an attempt that failed would have left this
  // message.
  EXPECT_EQ(err.find("Settings not saved"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_socket(path));
}

TEST_F(ConfigTest, ScreenSizedDefaultsAndProgramStartDefaults) {
  screen_ = {0, 0};  // no window system: the defaults stay 0, only stored values are clamped
  {
    c_config config;
    config.load();
    EXPECT_EQ(g_html_save_width, 0);
    EXPECT_EQ(g_html_save_height, 0);
  }
  // Stored values do obey the declared range of 10 to 2000: 5000 comes down to 2000 and 3 goes up
  // to 10.
  qvtest::write_file(file("qv.cfg"), "n30410=5000\r\nn30411=3\r\n");
  {
    c_config config;
    config.load();
    EXPECT_EQ(g_html_save_width, 2000);
    EXPECT_EQ(g_html_save_height, 10);
  }
  // No config exists from here on. set_config_defaults writes the globals directly, and the 800
  // shows that it asks for the screen size again instead of reusing an earlier one.
  g_wand_tolerance = 3;
  g_pack_undo = false;
  screen_ = {800, 600};
  set_config_defaults();
  EXPECT_EQ(g_wand_tolerance, 32);
  EXPECT_TRUE(g_pack_undo);
  EXPECT_EQ(g_html_save_width, 800);
}
