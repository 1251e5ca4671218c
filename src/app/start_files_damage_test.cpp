// Start-up files spoilt on disk: a number that does not parse, a list or key-command file that
// cannot be read, a damaged key-command file. The program starts on defaults, says so once, and
// leaves each file as it found it unless the user changes what the file holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_lists.h"
#include "app/key_cmd.h"
#include "app/key_file_test_support.h"
#include "app/startup.h"
#include "foundation/safe_save.h"
#include "foundation/stream.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/language.h"
#include "test_support.h"
#include "tools/tool_data.h"

namespace paint {
namespace {

AnsiString config_path(const std::string& name) { return get_exe_dir() + "/config/" + name; }

// A path that exists as a file and cannot be read, whoever runs the test (root included): the
// process's own memory file fails every read at offset 0.
void make_unreadable(const AnsiString& path) {
  delete_file(path);
  ASSERT_EQ(::symlink("/proc/self/mem", path.c_str()), 0);
  ASSERT_TRUE(file_exists(path));
}

// Writes a fresh file, never through a link left by make_unreadable.
void write_fresh(const AnsiString& path, const std::string& bytes) {
  delete_file(path);
  qvtest::write_file(path, bytes);
}

std::string link_target(const AnsiString& path) {
  char buf[256];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string first_enabled_key_file(bool first_enabled) {
  return key_file_bytes([first_enabled](key_cmd_tables& tables) { tables[0][0]->enabled = first_enabled; });
}

class StartFiles : public ::testing::Test {
 protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    for (const char* name : {"qv.cfg", "layout.cfg", "key.txt", "key2.dat", "recent_files.txt", "brush_size.txt",
                             "brush.cfg"})
      for (const char* end : {"", ".bak"}) delete_file(config_path(name) + end);
  }
  std::vector<std::string> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                                boxes.push_back(text);
                                                return 1;
                                              }};
};

TEST_F(StartFiles, NumbersThatDoNotParseTakeTheirDefaultsAndTheProgramStarts) {
  force_directories(get_exe_dir() + "/config");
  qvtest::write_file(config_path("qv.cfg"), "n10001=abc\r\n");
  qvtest::write_file(config_path("layout.cfg"),
                     "main_form[0].start=\r\nmain_form[0].tab_visible=x\r\nqvform[0].left=abc\r\n"
                     "qvform[0].width=\r\nmain_form[0].form_left=?\r\n");
  ::testing::internal::CaptureStderr();
  {
    TMainForm form(nullptr);
    ASSERT_NE(get_app(), nullptr);
    EXPECT_EQ(get_tool_data()->tool, 2);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(config_path("qv.cfg") + ": n10001=abc is not a number; 2 is used"), std::string::npos) << err;
  EXPECT_NE(err.find(config_path("layout.cfg") + ": main_form[0].start= is not a number"), std::string::npos) << err;
  EXPECT_NE(err.find(config_path("layout.cfg") + ": qvform[0].left=abc is not a number"), std::string::npos) << err;
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StartFiles, ListsThatCannotBeReadStartEmptyOrBuiltInAndAreNotWrittenBack) {
  force_directories(get_exe_dir() + "/config");
  make_unreadable(config_path("recent_files.txt"));
  make_unreadable(config_path("brush_size.txt"));
  force_directories(config_path("scale.txt"));
  ::testing::internal::CaptureStderr();
  {
    c_paint_app app;
    app.init_base();
    EXPECT_EQ(app.recent_files->Count(), 0);
    EXPECT_EQ(app.brush_sizes->Count(), 28);  // as without the file
    EXPECT_EQ(app.zoom_steps->Count(), 8);
    app.add_recent_file("/p/opened.psd");
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(config_path("recent_files.txt") + ": cannot be read"), std::string::npos) << err;
  EXPECT_NE(err.find(config_path("brush_size.txt") + ": cannot be read"), std::string::npos) << err;
  EXPECT_NE(err.find(config_path("scale.txt") + ": cannot be read"), std::string::npos) << err;
  EXPECT_TRUE(directory_exists(config_path("scale.txt")));
  ::rmdir(config_path("scale.txt").c_str());
  // The list the user could not have read is not replaced by the one path this run added.
  EXPECT_EQ(link_target(config_path("recent_files.txt")), "/proc/self/mem");
}

TEST_F(StartFiles, ARecentFilesListIsWrittenBackOnlyWhenTheRunChangedIt) {
  force_directories(get_exe_dir() + "/config");
  // Twelve lines, one of them not a path at all, with bare line feeds: more than the ten kept.
  std::string junk;
  for (int i = 0; i < 12; ++i) junk += "/p/f" + std::to_string(i) + ".psd\n";
  junk += std::string("\x01\xfe\xff", 3);
  qvtest::write_file(config_path("recent_files.txt"), junk);
  {
    c_paint_app app;
    app.init_base();
    EXPECT_EQ(app.recent_files->Count(), 13);
  }
  EXPECT_EQ(qvtest::read_file(config_path("recent_files.txt")), junk);
  {
    c_paint_app app;
    app.init_base();
    app.add_recent_file("/p/new.psd");
  }
  std::string kept;
  for (int i = 4; i < 12; ++i) kept += "/p/f" + std::to_string(i) + ".psd\r\n";
  EXPECT_EQ(qvtest::read_file(config_path("recent_files.txt")), kept + "\x01\xfe\xff\r\n/p/new.psd\r\n");
}

TEST_F(StartFiles, AKeyCommandFileNotReadWholeIsLeftAsItIsUnlessAKeyCommandChanges) {
  force_directories(get_exe_dir() + "/config");
  const std::string whole = first_enabled_key_file(true);
  const std::string cut = whole.substr(0, 1000);
  const std::string path = key_cmd_file_path();
  // The box names the file and the reason, in the interface's language.
  struct {
    const char* what;
    std::string bytes;  // empty: a path that cannot be read
    unsigned char english;
    std::string box;
  } cases[] = {
      {"truncated", cut, 1, "Cannot read \"" + path + "\": the file is damaged or cut short."},
      {"random", std::string(5000, '\xa7'), 1, "Cannot read \"" + path + "\": the file is damaged or cut short."},
      {"unreadable", "", 1, "Cannot read \"" + path + "\": the disk reported an error."},
      {"truncated, Japanese", cut, 0, "\"" + path + "\" を読み込めません: ファイルが壊れているか途中で切れています。"},
  };
  const unsigned char language = g_language_english;
  for (const auto& c : cases) {
    boxes.clear();
    g_language_english = c.english;
    if (c.bytes.empty())
      make_unreadable(key_cmd_file_path());
    else
      write_fresh(key_cmd_file_path(), c.bytes);
    {
      c_paint_app app;
      app.create_key_tables();
      app.save_key_tables();
    }
    g_language_english = language;
    EXPECT_EQ(boxes, (std::vector<std::string>{c.box})) << c.what;
    if (c.bytes.empty()) {
      EXPECT_EQ(link_target(key_cmd_file_path()), "/proc/self/mem") << c.what;
    } else {
      EXPECT_EQ(qvtest::read_file(key_cmd_file_path()), c.bytes) << c.what;
    }
  }

  // A folder in the file's place: the box says so, and the folder stays.
  qvtest::language_scope english(1);
  boxes.clear();
  delete_file(key_cmd_file_path());
  force_directories(key_cmd_file_path());
  {
    c_paint_app app;
    app.create_key_tables();
    app.save_key_tables();
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"Cannot open file \"" + path + "\": it is a folder."}));
  EXPECT_TRUE(directory_exists(key_cmd_file_path()));
  ::rmdir(key_cmd_file_path().c_str());

  // A key command changed in the run is saved, and the damaged file is kept beside it.
  write_fresh(key_cmd_file_path(), cut);
  {
    c_paint_app app;
    app.create_key_tables();
    EXPECT_TRUE(app.key_tables[0][0]->enabled);  // read before the cut
    app.key_tables[0]['K']->enabled = true;
    app.save_key_tables();
  }
  EXPECT_EQ(qvtest::read_file(key_cmd_file_path()).size(), 120324u);
  EXPECT_EQ(qvtest::read_file(key_cmd_file_path() + ".bak"), cut);

  // A file read whole is written at every end, as before.
  boxes.clear();
  write_fresh(key_cmd_file_path(), whole);
  {
    c_paint_app app;
    app.create_key_tables();
    app.key_tables[0][0]->enabled = false;
    app.save_key_tables();
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(qvtest::read_file(key_cmd_file_path()), first_enabled_key_file(false));
}

TEST_F(StartFiles, TheTemporaryFilesOfSavesKilledMidwayGoAtTheNextStart) {
  force_directories(get_exe_dir() + "/config");
  const std::vector<std::string> saved = {"qv.cfg",      "layout.cfg",   "layout1.cfg",      "key.txt",
                                          "key2.dat",    "cols00.act",   "brushset00.cfg",   "brush.cfg",
                                          "recent_files.txt"};
  for (const std::string& name : saved) {
    write_fresh(config_path(name), "the user's " + name);
    write_fresh(config_path(name) + ".qvtmp", "half of a save");
  }
  // A save still writing its temporary file holds it: that one stays.
  auto running = std::make_unique<c_write_stream_temp>(config_path("layout2.cfg"));
  {
    c_paint_app app;
    app.init_base();
  }
  for (const std::string& name : saved) EXPECT_FALSE(file_exists(config_path(name) + ".qvtmp")) << name;
  for (const std::string name : {"layout1.cfg", "key2.dat", "cols00.act", "brushset00.cfg"})
    EXPECT_EQ(qvtest::read_file(config_path(name)), "the user's " + name) << name;
  EXPECT_TRUE(file_exists(config_path("layout2.cfg") + ".qvtmp"));
  running.reset();
  for (const std::string& name : saved)
    for (const char* end : {"", ".bak"}) delete_file(config_path(name) + end);
}

}  // namespace
}  // namespace paint
