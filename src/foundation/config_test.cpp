#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "foundation/app_services.h"
#include "foundation/blend_by_mask.h"
#include "foundation/config.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/language.h"
#include "test_support.h"

using paint::c_config;
using paint::c_config_file;

namespace {

// Each test starts with an empty settings folder in the test data root and a screen of its own.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(std::string(dir()));
    std::filesystem::create_directories(std::string(dir()));
  }
  void TearDown() override { g_undo_limit = 10; }

  static AnsiString dir() { return qvtest::data_root() + "/config"; }
  static AnsiString file(const char* name) { return dir() + "/" + name; }
  // The saved main file, read back.
  static std::unique_ptr<c_config_file> saved_main() {
    auto f = std::make_unique<c_config_file>(0);
    EXPECT_TRUE(f->load(file("qv.cfg")));
    return f;
  }

  c_screen_size screen_{1280, 1024};
  hook_scope<hook<c_screen_size()>> screen_hook_{screen_size_hook, [this] { return screen_; }};
};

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
    EXPECT_EQ(g_undo_limit, 20);
    EXPECT_EQ(g_max_brush_size, 400);
    EXPECT_EQ(g_html_save_width, 1280);
    EXPECT_EQ(g_html_save_height, 1024);
    EXPECT_EQ(g_simd_level, has_sse2() ? 4 : 0);
    EXPECT_FALSE(g_dev_mode);
    ids = all_ids(config);
  }
  EXPECT_EQ(get_main_config(), nullptr);
  EXPECT_EQ(get_config(), nullptr);
  EXPECT_EQ(ids.size(), 88u);
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
  auto saved = saved_main();
  EXPECT_EQ(saved->items().size(), ids.size());
  for (int id : ids) EXPECT_NE(saved->find_item("n" + std::to_string(id)), nullptr) << id;
  EXPECT_EQ(saved->get_string("n30520", ""), "400");
  EXPECT_EQ(saved->get_string("n10101", ""), "1");
  EXPECT_TRUE(std::filesystem::exists(std::string(file("layout.cfg"))));
}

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
  EXPECT_EQ(saved_main()->get_int("n30002", 0), 12);
}

TEST_F(ConfigTest, MalformedValuesKeepTheDefaultAndOutOfRangeValuesAreClamped) {
  qvtest::write_file(file("qv.cfg"),
                     "n10104=abc\r\nn10204=999\r\nn10103=-5\r\nn30520=1E9\r\nn20003=x1\r\n"
                     "n10101=junk\r\nn10102=0\r\nn10106=7\r\nn30003=3\r\nn30011=-70000\r\ndev_mode=yes\r\n");
  testing::internal::CaptureStderr();
  {
    c_config config;
    config.load();
    struct {
      int id;
      double want;
    } cases[] = {
        {10104, 32}, {10204, 255}, {10103, 0}, {30520, 800}, {20003, 72},
        {10101, 1},  {10102, 0},   {10106, 1}, {30003, 5},   {30011, -60000},
    };
    for (const auto& c : cases) {
      double got = config.find_i_param(c.id)   ? *config.find_i_param(c.id)->var
                   : config.find_d_param(c.id) ? *config.find_d_param(c.id)->var
                                               : *config.find_b_param(c.id)->var;
      EXPECT_EQ(got, c.want) << c.id;
    }
    EXPECT_EQ(g_undo_limit, 5);
    EXPECT_FALSE(g_dev_mode);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  for (const char* key : {"n10104", "n20003", "n10101", "dev_mode"}) EXPECT_NE(err.find(key), std::string::npos) << key;
  EXPECT_EQ(err.find("n10204"), std::string::npos);
  auto saved = saved_main();
  EXPECT_EQ(saved->get_int("n10104", 0), 32);  // the garbled value is replaced
  EXPECT_EQ(saved->get_int("n10204", 0), 255);

  qvtest::write_file(file("qv.cfg"), "dev_mode=1\r\n");
  c_config config;
  config.load();
  EXPECT_TRUE(g_dev_mode);
  g_dev_mode = false;
}

TEST_F(ConfigTest, LayoutFallsBackBySizeOfScreenAndIsSavedAsLayoutCfg) {
  struct {
    int w, h;
    bool main_layout;
    const char* want;
  } cases[] = {
      {1280, 1024, false, "1280"}, {1920, 1080, false, "1280"}, {1279, 1024, false, "1024"},
      {1024, 768, false, "1024"},  {1024, 767, false, ""},      {0, 0, false, ""},
      {1920, 1200, true, "own"},
  };
  for (const auto& c : cases) {
    SetUp();
    screen_ = {c.w, c.h};
    qvtest::write_file(file("layout1280.cfg"), "from=1280\r\n");
    qvtest::write_file(file("layout1024.cfg"), "from=1024\r\n");
    if (c.main_layout) qvtest::write_file(file("layout.cfg"), "from=own\r\n");
    {
      c_config config;
      config.load();
      EXPECT_EQ(config.layout_file()->get_string("from", ""), c.want) << c.w << "x" << c.h;
    }
    c_config_file back(0);
    back.load(file("layout.cfg"));
    EXPECT_EQ(back.get_string("from", ""), c.want) << c.w << "x" << c.h;
  }
}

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
  c_config english;
  english.register_params();
  EXPECT_EQ(english.find_i_param(10104)->name, "tolerance");
  EXPECT_EQ(english.find_i_param(10110)->name, "隙間を閉じる");
  EXPECT_EQ(english.find_b_param(30004)->name, "");
  g_language_english = language;
}

TEST_F(ConfigTest, ShortcutTableComesFromTheCommandsLibrary) {
  auto* table = reinterpret_cast<paint::c_cmd_info_list*>(0x40);
  std::vector<paint::c_cmd_info_list*> deleted;
  hook_scope<hook<paint::c_cmd_info_list*()>> create(create_shortcut_table, [table] { return table; });
  hook_scope<hook<void(paint::c_cmd_info_list*)>> drop(delete_shortcut_table,
                                                        [&](paint::c_cmd_info_list* t) { deleted.push_back(t); });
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
  EXPECT_EQ(deleted, std::vector<paint::c_cmd_info_list*>{table});
}

TEST_F(ConfigTest, FailedSaveIsReportedNotThrownAndSwitchesAreHonoured) {
  testing::internal::CaptureStderr();
  {
    c_config config;
    config.load();
    std::filesystem::remove_all(std::string(dir()));
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Settings not saved"), std::string::npos) << err;

  SetUp();
  g_save_main_config = false;
  {
    c_config config;
    config.load();
  }
  g_save_main_config = true;
  EXPECT_FALSE(std::filesystem::exists(std::string(file("qv.cfg"))));
  EXPECT_TRUE(std::filesystem::exists(std::string(file("layout.cfg"))));
}

TEST_F(ConfigTest, ScreenSizedDefaultsAndProgramStartDefaults) {
  screen_ = {0, 0};  // no window system: the defaults stay 0, only stored values are clamped
  {
    c_config config;
    config.load();
    EXPECT_EQ(g_html_save_width, 0);
    EXPECT_EQ(g_html_save_height, 0);
  }
  qvtest::write_file(file("qv.cfg"), "n30410=5000\r\nn30411=3\r\n");
  {
    c_config config;
    config.load();
    EXPECT_EQ(g_html_save_width, 2000);
    EXPECT_EQ(g_html_save_height, 10);
  }
  g_wand_tolerance = 3;
  g_pack_undo = false;
  screen_ = {800, 600};
  set_config_defaults();
  EXPECT_EQ(g_wand_tolerance, 32);
  EXPECT_TRUE(g_pack_undo);
  EXPECT_EQ(g_html_save_width, 800);
}
