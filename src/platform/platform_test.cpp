#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/ansi_string.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/language.h"
#include "platform/text_list.h"
#include "test_support.h"

TEST(AnsiString, SubStringAndPosAreOneBased) {
  AnsiString s("layer10");
  EXPECT_EQ(s.SubString(1, 5), "layer");
  EXPECT_EQ(s.SubString(6, 100), "10");
  EXPECT_EQ(s.SubString(0, 2), "l");  // position 0 is before the text
  EXPECT_EQ(s.SubString(8, 1), "");
  EXPECT_EQ(s.Pos("10"), 6);
  EXPECT_EQ(s.Pos("x"), 0);
  EXPECT_EQ(AnsiString(static_cast<const char*>(nullptr)), "");
}

TEST(AnsiString, NumberConversions) {
  EXPECT_EQ(AnsiString(" 42 ").ToInt(), 42);
  EXPECT_EQ(AnsiString("-7").ToInt(), -7);
  EXPECT_EQ(AnsiString("+7").ToInt(), 7);
  for (const char* bad : {"", " ", "4 2", "12a", "0x10", "99999999999", "-"})
    EXPECT_THROW(AnsiString(bad).ToInt(), EConvertError) << bad;
  EXPECT_EQ(AnsiString("x").ToIntDef(5), 5);
  EXPECT_DOUBLE_EQ(AnsiString("0.25").ToDouble(), 0.25);
  EXPECT_DOUBLE_EQ(AnsiString("1E20").ToDouble(), 1e20);
  for (const char* bad : {"", "1,5", "nan", "inf", "1e999", "abc"})
    EXPECT_THROW(AnsiString(bad).ToDouble(), EConvertError) << bad;
}

TEST(AnsiString, TrimAndCase) {
  EXPECT_EQ(AnsiString("\t a b \r").Trim(), "a b");
  EXPECT_EQ(AnsiString("AbC.PNG").LowerCase(), "abc.png");
  EXPECT_EQ(AnsiString("名前A").LowerCase(), "名前a");  // multi-byte characters untouched
}

TEST(TextList, SplitsEveryLineBreakKind) {
  TStringList l;
  l.SetText("a\r\nb\nc\rd");
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l[3], "d");
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  l.SetText("x\n\ny\n");
  EXPECT_EQ(l.Count(), 3);  // the empty middle line stays, the final break adds nothing
}

TEST(FileStream, WriteReadSeekAndMissingFile) {
  qvtest::scratch_dir dir;
  {
    TFileStream f(dir.file("a.bin"), fmCreate);
    f.WriteBuffer("hello world", 11);
    EXPECT_EQ(f.Position(), 11);
    f.Close();
  }
  TFileStream f(dir.file("a.bin"), fmOpenRead);
  EXPECT_EQ(f.Size(), 11);
  f.Seek(6, soFromBeginning);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 8), 5);
  EXPECT_STREQ(buf, "world");
  EXPECT_THROW(f.ReadBuffer(buf, 1), EReadError);
  EXPECT_THROW(TFileStream(dir.file("missing"), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError);
}

TEST(FileStream, SimulatedFullDiskFailsTheWrite) {
  qvtest::scratch_dir dir;
  hook_scope fault(file_write_fault, [](const AnsiString&, long long pos, long long) { return pos >= 4; });
  TFileStream f(dir.file("b.bin"), fmCreate);
  f.WriteBuffer("abcd", 4);
  EXPECT_THROW(f.WriteBuffer("efgh", 4), EWriteError);
}

TEST(MemoryStream, GrowsOnWriteAndStopsAtTheEnd) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.Seek(1, soFromBeginning);
  m.WriteBuffer("XYZ", 3);
  EXPECT_EQ(m.bytes(), "aXYZ");
  m.Seek(0, soFromBeginning);
  char buf[10];
  EXPECT_EQ(m.Read(buf, 10), 4);
}

TEST(FileSystem, WildcardsAndSortedListing) {
  struct { const char* pattern; const char* name; bool match; } cases[] = {
      {"*.cfg", "brush.cfg", true}, {"*.cfg", "BRUSH.CFG", true}, {"*.cfg", "brush.cfg.bak", false},
      {"*.*", "README", true},      {"brushset0?.cfg", "brushset01.cfg", true},
      {"brushset0?.cfg", "brushset010.cfg", false}, {"a*b*c", "aXXbYYc", true}, {"a*b*c", "aXXbYY", false},
  };
  for (auto& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;

  qvtest::scratch_dir dir;
  for (const char* n : {"c.cfg", "a.cfg", "b.txt"}) qvtest::write_file(dir.file(n), "x");
  force_directories(dir.file("sub.cfg"));
  auto entries = find_files(dir.path() + "/*.cfg");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.cfg");
  EXPECT_EQ(entries[1].name, "c.cfg");
  EXPECT_TRUE(entries[2].is_dir);
  EXPECT_TRUE(find_files(dir.path() + "/nothere/*").empty());
}

TEST(FileSystem, PathParts) {
  EXPECT_EQ(to_native_path("a\\config\\qv.cfg"), "a/config/qv.cfg");
  EXPECT_EQ(extract_file_dir("/x/y/z.png"), "/x/y");
  EXPECT_EQ(extract_file_name("/x/y/z.png"), "z.png");
  EXPECT_EQ(extract_file_ext("/x.d/z.tar.PNG"), ".PNG");
  EXPECT_EQ(extract_file_ext("/x.d/z"), "");
}

TEST(DataRoot, FollowsTheEnvironment) {
  EXPECT_EQ(get_exe_dir(), qvtest::data_root());
  EXPECT_FALSE(get_exe_dir().empty());
}

TEST(Clock, CanBeReplaced) {
  hook_scope fake(clock_hook, [] { return 1234u; });
  EXPECT_EQ(timeGetTime(), 1234u);
}

// Three services installed on one hook and ended in every order: after each end the hook answers
// with the latest service still alive, and with its default once all are gone.
TEST(Hook, ScopesMayEndInAnyOrder) {
  hook<int()> h([] { return 0; });
  using scope = hook_scope<hook<int()>>;
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  // What the hook answers after each of the three ends, worked out per order (services 1, 2, 3).
  const int expected[6][3] = {{3, 3, 0}, {3, 2, 0}, {3, 3, 0}, {3, 1, 0}, {2, 2, 0}, {2, 1, 0}};
  for (int o = 0; o < 6; o++) {
    std::unique_ptr<scope> s[3];
    for (int i = 0; i < 3; i++) s[i] = std::make_unique<scope>(h, [i] { return i + 1; });
    EXPECT_EQ(h(), 3);
    for (int k = 0; k < 3; k++) {
      s[orders[o][k]].reset();
      EXPECT_EQ(h(), expected[o][k]) << "order " << o << " step " << k;
    }
    EXPECT_FALSE(h.installed());
  }
}

// A settings line or curve text of any length gives a message of bounded length.
TEST(AnsiString, ConversionErrorQuotesAShortPrefix) {
  const AnsiString long_garbage = std::string(10000, 'x');
  for (auto convert : {+[](const AnsiString& s) { (void)s.ToInt(); }, +[](const AnsiString& s) { (void)s.ToDouble(); }}) {
    try {
      convert(long_garbage);
      FAIL() << "no exception";
    } catch (const EConvertError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("'" + std::string(32, 'x') + "...'", 0), 0u) << what;
      EXPECT_LT(what.size(), 100u);
    }
  }
  try {
    (void)AnsiString("12a").ToInt();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'12a' is not a valid integer value");
  }
  // Thirty-one bytes and then a three-byte character: the cut comes before the character.
  try {
    (void)AnsiString(std::string(31, 'a') + "名" + std::string(10, 'b')).ToInt();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 36), "'" + std::string(31, 'a') + "...'");
  }
}

// A failed write says which file and why, in the interface language.
TEST(FileStream, WriteFailuresNameTheFileAndTheReason) {
  qvtest::scratch_dir dir;
  const AnsiString path = dir.file("full.bin");
  hook_scope<decltype(file_write_fault)> full(file_write_fault, [](const AnsiString&, long long, long long) { return true; });
  TFileStream f(path, fmCreate);
  try {
    f.WriteBuffer("abc", 3);
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write \"" + path + "\": the disk is full.");
  }
  const unsigned char language = g_language_english;
  g_language_english = 0;
  try {
    f.WriteBuffer("abc", 3);
  } catch (const EWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "\"" + path + "\" に書き込めません: ディスクがいっぱいです。");
  }
  g_language_english = language;
  try {
    TFileStream missing(dir.file("no/such/folder.bin"), fmCreate);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("no/such/folder.bin\": no such file or folder"), std::string::npos) << e.what();
  }
}

// A write past the system's file size limit fails like any other write instead of ending the
// process (the test binaries run with the program's process set-up).
TEST(FileStream, FileSizeLimitIsAFailedWriteNotTheEnd) {
  qvtest::scratch_dir dir;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  {
    TFileStream f(dir.file("big.bin"), fmCreate);
    const std::string block(8192, 'q');
    try {
      f.WriteBuffer(block.data(), static_cast<long long>(block.size()));
    } catch (const EWriteError& e) {
      message = e.what();
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_NE(message.find("big.bin\": the file would pass the size the system allows"), std::string::npos) << message;
}

// A write to a connection whose reader is gone (the X server's, when the display goes away) fails
// with EPIPE instead of ending the process by a signal, so that the window system reports the
// broken connection and ends the program its one way.
TEST(ProcessSetup, AWriteWhoseReaderIsGoneFailsInsteadOfEndingTheProcess) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  const char byte = 'x';
  errno = 0;
  EXPECT_EQ(::write(fds[1], &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
}
