// The picture sizes of the File menu from the file the user edits: a huge or spoilt file gives the
// menu no more than its first twenty captions and is read no further.

#include "commands/preset_sizes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/start_file_report.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace paint {
namespace {

AnsiString preset_path() { return get_exe_dir() + "/config/preset_sizes.txt"; }

struct PresetSizeFile : ::testing::Test {
  void SetUp() override { force_directories(get_exe_dir() + "/config"); }
  void TearDown() override { delete_file(preset_path()); }
};

TEST_F(PresetSizeFile, TheMenuTakesTheFirstTwentyCaptionsOfAnyFile) {
  std::string thirty;
  for (int i = 1; i <= 30; ++i) thirty += std::to_string(i * 100) + " x 100\r\n";
  // 10 MiB of lines of junk after two sizes, as a spoilt file might hold.
  std::string huge = "640 x 480\n800 x 600\n";
  while (huge.size() < 10u << 20) huge += "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n";
  // One line of 10 MiB, then a size.
  const std::string one_line = std::string(10u << 20, '7') + "\n1280 x 720\n";
  struct {
    const char* what;
    std::string file;
    std::vector<AnsiString> captions;
  } cases[] = {
      {"three sizes", "1024 x 768 x 350\r\n1024\r\n640x480", {"1024 x 768 x 350", "1024", "640x480"}},
      {"thirty sizes",
       thirty,
       {"100 x 100", "200 x 100", "300 x 100", "400 x 100", "500 x 100", "600 x 100", "700 x 100",
        "800 x 100", "900 x 100", "1000 x 100", "1100 x 100", "1200 x 100", "1300 x 100", "1400 x 100",
        "1500 x 100", "1600 x 100", "1700 x 100", "1800 x 100", "1900 x 100", "2000 x 100"}},
      {"10 MiB of junk lines",
       huge,
       {"640 x 480", "800 x 600", std::string(113, 'z'), std::string(113, 'z'), std::string(113, 'z'),
        std::string(113, 'z'), std::string(113, 'z'), std::string(113, 'z'), std::string(113, 'z'),
        std::string(113, 'z'), std::string(113, 'z'), std::string(113, 'z'), std::string(113, 'z'),
        std::string(113, 'z'), std::string(113, 'z'), std::string(113, 'z'), std::string(113, 'z'),
        std::string(113, 'z'), std::string(113, 'z'), std::string(113, 'z')}},
      {"one line of 10 MiB", one_line, {}},
  };
  for (const auto& c : cases) {
    qvtest::write_file(preset_path(), c.file);
    EXPECT_EQ(load_preset_sizes(), c.captions) << c.what;
  }
}

TEST_F(PresetSizeFile, AFileThatCannotBeReadIsSaidOnceARunAndGivesNoSizes) {
  qvtest::language_scope english(1);
  struct {
    const char* what;
    bool folder;  // else a file that cannot be read, whoever runs the test: the process's memory file
    std::string reason;
  } cases[] = {{"a folder", true, "it is a folder"}, {"unreadable", false, "the disk reported an error"}};
  for (const auto& c : cases) {
    forget_reported_files();  // a new run
    if (c.folder)
      force_directories(preset_path());
    else
      ASSERT_EQ(::symlink("/proc/self/mem", preset_path().c_str()), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_preset_sizes(), std::vector<AnsiString>{}) << c.what;
    EXPECT_EQ(load_preset_sizes(), std::vector<AnsiString>{}) << c.what;  // the start page after the menu
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "quorvalin: " + preset_path() + ": cannot be read (" + c.reason +
                       "); the menu and the start page offer only the new-picture size and the file is left as "
                       "it is\n")
        << c.what;
    if (c.folder)
      ::rmdir(preset_path().c_str());
    else
      delete_file(preset_path());
  }
}

}  // namespace
}  // namespace paint
