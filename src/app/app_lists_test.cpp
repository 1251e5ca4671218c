/*
 * Checks the plain-text lists, their trimming and the temporary folder setting against real files
 * in the config folder. The tests write the input they need, call the list functions, and compare
 * either the entries in memory or the exact bytes on disk. Settings, write failures and the file
 * dialog are supplied through scoped hooks. One test runs a whole application lifetime to show
 * when the lists are read and written.
 */
#include "app/app_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_file.h"
#include "document/undo/temp_file.h"
#include "platform/data_root.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace paint {
namespace {

// Files are deleted after each test, settings files included, so that a list or limit left by one
// test cannot change the result of the next.
class AppListsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"brush_size.txt", "recent_files.txt", "qv.cfg", "layout.cfg", "key.txt"})
      delete_file(path(name));
  }
  static AnsiString path(const char* name) { return get_exe_dir() + "/config/" + name; }
  // Both ends are included: lines(3, 5) names f3, f4 and f5, each ended by CR LF as in a saved
  // list.
  static std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "/p/f" + std::to_string(i) + ".psd\r\n";
    return s;
  }
};

TEST_F(AppListsTest, BrushSizesWithoutAFileAreThe28BuiltInOnes) {
  auto sizes = load_brush_sizes();
  ASSERT_EQ(sizes->Count(), 28);
  EXPECT_EQ((*sizes)[0], "1.0");
  EXPECT_EQ((*sizes)[6], "8.0");
  EXPECT_EQ((*sizes)[27], "350.0");
}

TEST_F(AppListsTest, ListFilesAreReadWithAnyLineEnds) {
  // One text mixes CR LF, LF, a lone CR and a last line without an end. Four entries come out only
  // if CR LF counts as a single break.
  qvtest::write_file(path("brush_size.txt"), "3\r\n7.5\n12\r40");
  auto sizes = load_brush_sizes();
  ASSERT_EQ(sizes->Count(), 4);
  EXPECT_EQ((*sizes)[1], "7.5");
  EXPECT_EQ((*sizes)[3], "40");
  EXPECT_EQ(load_recent_files()->Count(), 0);  // no file: empty
}

TEST_F(AppListsTest, ARecentFileMovesToTheEndAndCaseMakesADifferentFile) {
  TStringList list;
  for (const char* p : {"/a.psd", "/b.psd", "/c.psd"}) list.Add(p);
  add_recent_path(list, "/a.psd");
  // "/B.psd" equals no entry, so nothing is taken out and the list grows from three to four.
  add_recent_path(list, "/B.psd");
  EXPECT_EQ(list.lines(), (std::vector<AnsiString>{"/b.psd", "/c.psd", "/a.psd", "/B.psd"}));

  // A list edited by hand that names a file twice keeps it once, at the end.
  TStringList twice;
  for (const char* p : {"/a.psd", "/b.psd", "/a.psd", "/c.psd"}) twice.Add(p);
  add_recent_path(twice, "/a.psd");
  EXPECT_EQ(twice.lines(), (std::vector<AnsiString>{"/b.psd", "/c.psd", "/a.psd"}));
}

TEST_F(AppListsTest, SavingTrimsToTheLimitAndEndsEveryLineWithCrLf) {
  auto list = std::make_unique<TStringList>();
  list->SetText(lines(1, 12));
  // No settings are hooked in yet, so the default limit of 10 applies: of twelve entries f1 and f2
  // go.
  ASSERT_TRUE(save_recent_files(*list));
  EXPECT_EQ(qvtest::read_file(path("recent_files.txt")), lines(3, 12));

  // The hook hands out a pointer to this local object, which is declared first so that it outlives
  // the hook.
  c_config_file config(700);
  hook_scope<decltype(main_config_hook)> scope(main_config_hook, [&] { return &config; });
  config.set_int("r010253", 3);
  ASSERT_TRUE(save_recent_files(*list));
  EXPECT_EQ(qvtest::read_file(path("recent_files.txt")), lines(10, 12));
}

TEST_F(AppListsTest, AFailedWriteKeepsTheOldList) {
  qvtest::write_file(path("recent_files.txt"), lines(1, 2));
  TStringList list;
  list.SetText(lines(5, 9));
  // Returning true makes the write fail. The old two lines must then still be in the file, not a
  // part of the new five.
  hook_scope<decltype(file_write_fault)> fault(file_write_fault, [](const AnsiString&, long long, long long) {
    return true;
  });
  EXPECT_FALSE(save_recent_files(list));
  EXPECT_EQ(qvtest::read_file(path("recent_files.txt")), lines(1, 2));
}

TEST_F(AppListsTest, TheApplicationReadsItsListsAtStartAndWritesRecentFilesAtTheEnd) {
  qvtest::write_file(path("recent_files.txt"), lines(1, 11));
  {
    // The block ends the application's life before the file is compared, because its destruction
    // is what writes the recent files.
    c_paint_app app;
    app.init_base();
    ASSERT_NE(get_config(), nullptr);
    EXPECT_EQ(app.brush_sizes->Count(), 28);
    EXPECT_EQ(app.zoom_steps->Count(), 8);
    EXPECT_EQ(app.recent_files->Count(), 11);
    app.add_recent_file("/p/f2.psd");
    // In this mode an added path is not recorded, so "/p/ignored.psd" must be absent from the file
    // below.
    app.note_book_mode = true;
    app.add_recent_file("/p/ignored.psd");
  }
  EXPECT_EQ(get_config(), nullptr);
  // f2 moved to the end, then the oldest (f1) went over the limit of 10.
  EXPECT_EQ(qvtest::read_file(path("recent_files.txt")), lines(3, 11) + "/p/f2.psd\r\n");
}

TEST_F(AppListsTest, AChosenTemporaryFolderWaitsForTheNextStart) {
  c_config_file config(700);
  hook_scope<decltype(main_config_hook)> scope(main_config_hook, [&] { return &config; });
  config.set_string("temp_dir", "/tmp/first");
  // Copies the setting into the folder the process uses; a later change of the setting alone does
  // not move that folder.
  read_temp_dir_setting();
  AnsiString filter;
  {
    // Answers in place of the user, and keeps the filter so that the test can see what the dialog
    // was given.
    hook_scope<decltype(file_dialog_hook)> dialog(file_dialog_hook, [&](file_dialog_request& r) {
      filter = r.filter;
      r.chosen = "/tmp/second/any.file";
      return true;
    });
    choose_temp_dir();
  }
  EXPECT_EQ(filter, "すべてのﾌｧｲﾙ|*.*;");
  EXPECT_EQ(config.get_string("temp_dir", ""), "/tmp/second");
  EXPECT_EQ(get_temp_dir(), "/tmp/first");  // the running process keeps its swap folder
  hook_scope<decltype(file_dialog_hook)> cancel(file_dialog_hook, [](file_dialog_request&) { return false; });
  choose_temp_dir();
  EXPECT_EQ(config.get_string("temp_dir", ""), "/tmp/second");
  // Reading the setting again plays the part of the next start.
  read_temp_dir_setting();
  EXPECT_EQ(get_temp_dir(), "/tmp/second");
}

}  // namespace
}  // namespace paint
