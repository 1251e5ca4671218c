// Settings files spoilt on disk (a value that is not a number, random bytes, another kind of file in
// their place): the program starts on defaults, says so once, and leaves the file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/config.h"
#include "foundation/config_file.h"
#include "platform/file_stream.h"
#include "test_support.h"

using paint::c_config;
using paint::c_config_file;

namespace {

// The folder is shared through the data root, so the test that uses it empties it before and
// after.
AnsiString config_dir() { return qvtest::data_root() + "/config"; }

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Each byte is the
// low eight bits of one generated number.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// The line starts of each report on stderr that names the text.
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  // The search resumes one byte after each hit, so overlapping hits would count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// Covers an empty value, letters, a number with a letter after it, a good number, an absent key
// and a null file.
TEST(ConfigFileDamage, AValueThatIsNotANumberGivesTheDefaultAndIsReportedOncePerKey) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("layout.cfg");
  qvtest::write_file(path, "a=\r\nb=abc\r\nc= 12x\r\nd=-7\r\n");
  c_config_file file(701);
  ASSERT_TRUE(file.load(path));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(file.read_int("a", 5), 5);
  EXPECT_EQ(file.read_int("b", 6), 6);
  EXPECT_EQ(file.read_int("b", 6), 6);
  EXPECT_EQ(file.read_int("c", -1), -1);
  EXPECT_EQ(file.read_int("d", 0), -7);
  EXPECT_EQ(file.read_int("missing", 9), 9);
  EXPECT_EQ(config_read_int(nullptr, "b", 4), 4);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(err, path + ": a= is not a number; 5 is used"), 1) << err;
  EXPECT_EQ(count_of(err, path + ": b=abc is not a number; 6 is used"), 1) << err;
  EXPECT_EQ(count_of(err, path + ": c= 12x is not a number; -1 is used"), 1) << err;
  // Three reports in all: the second read of "b" adds none, and neither do the good value, the
  // absent key and the null file.
  EXPECT_EQ(count_of(err, "quorvalin: "), 3) << err;
  // The strict form stays strict.
  EXPECT_THROW(file.get_int("b", 0), EConvertError);
}

TEST(ConfigFileDamage, KeysWithControlCharactersAreDroppedAndAMostlyForeignFileAddsNothing) {
  c_config_file file(0);
  // The literal is split because a hex escape takes all hex digits that follow: unsplit, "\x01b"
  // would be the single byte 0x1b. The length 5 counts a, 0x01, b, = and 1.
  file.parse_line(std::string("a\x01" "b=1", 5));
  // The tab stands at the key's edge, so Trim removes it before the control character check and
  // the key "ok" is kept.
  file.parse_line("  ok\t=3");
  file.parse_line("パネル1.closed=0");
  ASSERT_EQ(file.items().size(), 2u);
  EXPECT_EQ(file.get_string("ok", ""), "3");
  EXPECT_EQ(file.get_string("パネル1.closed", ""), "0");

  // The cases sit around both conditions of a refusal: eight foreign lines against eight settings
  // pass because they are not more, eight against one fail, and three against one pass because
  // they are fewer than eight.
  struct {
    const char* what;
    std::vector<AnsiString> lines;
    bool taken;
  } cases[] = {
      {"settings with comments and blank lines", {"# comment", "", "a=1", "no equals sign", "b=2"}, true},
      {"as many foreign lines as settings",
       {"a=1", "b=2", "c=3", "d=4", "e=5", "f=6", "g=7", "h=8", "1", "2", "3", "4", "5", "6", "7", "8"},
       true},
      {"more foreign lines than settings", {"a=1", "1", "2", "3", "4", "5", "6", "7", "8"}, false},
      {"keys with control characters inside",
       {"a=1", "a\x02z=1", "a\x03z=2", "a\x05z=", "a\x06z=", "a\x07z=", "a\x08z=", "a\x0ez=", "a\x0fz="},
       false},
      {"a few stray lines in a short file", {"a=1", "hello", "there", "you"}, true},
      {"empty", {}, true},
  };
  for (const auto& c : cases) {
    c_config_file f(0);
    // An entry set beforehand shows that a refusal neither adds to the map nor clears it.
    f.set_value("kept", "1");
    EXPECT_EQ(f.parse_lines(c.lines), c.taken) << c.what;
    if (!c.taken) {
      EXPECT_EQ(f.items().size(), 1u) << c.what;
    }
  }

  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("noise.cfg");
  qvtest::write_file(path, random_bytes(4096, 7));
  c_config_file noise(0);
  EXPECT_THROW(noise.load(path), Exception);
  EXPECT_TRUE(noise.items().empty());
  EXPECT_FALSE(noise.loaded());
}

// Runs the whole store over spoilt files: load must fall back to defaults and report each file
// once, and neither the explicit save nor the one at destruction may replace them.
TEST(ConfigFileDamage, SpoiltSettingsFilesStartOnDefaultsAndAreLeftAsTheyAre) {
  std::filesystem::remove_all(std::string(config_dir()));
  std::filesystem::create_directories(std::string(config_dir()));
  // Gives the store a fixed screen size, since some defaults are taken from the screen.
  hook_scope<hook<c_screen_size()>> screen(screen_size_hook, [] { return c_screen_size{1280, 1024}; });
  // Random bytes as the main settings, ten thousand lines of text (no settings) as the layout.
  const std::string noise = random_bytes(65536, 11);
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "line " + std::to_string(i) + " of something else\n";
  // A single well-formed setting among ten thousand other lines: the file is refused as a whole,
  // so this key must not reach the layout file's map either.
  text += "n30003=5\n";
  qvtest::write_file(config_dir() + "/qv.cfg", noise);
  qvtest::write_file(config_dir() + "/layout.cfg", text);
  ::testing::internal::CaptureStderr();
  {
    c_config config;
    config.load();
    // Checks the bound globals themselves, not just the map, against each parameter's default.
    for (auto* p : config.i_params()) EXPECT_EQ(*p->var, p->def) << p->id;
    EXPECT_EQ(config.layout_file()->find_item("n30003"), nullptr);
    config.save();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(err, "qv.cfg: cannot be read"), 1) << err;
  EXPECT_EQ(count_of(err, "layout.cfg: cannot be read"), 1) << err;
  // Read after the store is gone, so the save made by its destructor is covered as well.
  EXPECT_EQ(qvtest::read_file(config_dir() + "/qv.cfg"), noise);
  EXPECT_EQ(qvtest::read_file(config_dir() + "/layout.cfg"), text);

  // A folder in the main settings' place: defaults, and nothing tries to write over it.
  std::filesystem::remove(std::string(config_dir() + "/qv.cfg"));
  std::filesystem::create_directories(std::string(config_dir() + "/qv.cfg"));
  ::testing::internal::CaptureStderr();
  {
    c_config config;
    config.load();
    // Saving must skip the folder without an exception, although the main settings cannot be
    // written there.
    EXPECT_NO_THROW(config.save());
  }
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("qv.cfg: a folder"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(std::string(config_dir() + "/qv.cfg")));
  // Removes the folder standing in for qv.cfg, so a later store in the same data root does not
  // meet it.
  std::filesystem::remove_all(std::string(config_dir()));
}
