// Safe saving against other processes: a save stopped at each of its steps, in a child process,
// either paused while this process sweeps the folder for stale temporary files, or killed there.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/safe_save.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace {

// The child's own step between the safe-save steps: half of the document written and flushed.
constexpr int half_written = 100;

enum class at_stop { pause, kill };

struct disk_kind {
  const char* name;
  bool unnamed_files;
  bool hard_links;
};
// Where the disk has unnamed files and links, and the paths taken on a disk with neither.
constexpr disk_kind disks[] = {{"unnamed files and links", true, true}, {"named files and copies", false, false}};

// A save of target with the given content, run in a child process. The child tells each step it
// passes (one byte down a pipe); at the step numbered stop (counted from 0) it is killed on the
// spot, or pauses until go(). Without stop it runs to its end.
class save_in_child {
 public:
  save_in_child(const AnsiString& target, const std::string& content, const disk_kind& disk, int stop, at_stop how) {
    int steps[2], go[2];
    if (::pipe(steps) != 0 || ::pipe(go) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(steps[0]);
      ::close(go[1]);
      run(target, content, disk, stop, how, steps[1], go[0]);
    }
    ::close(steps[1]);
    ::close(go[0]);
    steps_ = steps[0];
    go_ = go[1];
  }
  ~save_in_child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(steps_);
    ::close(go_);
  }
  save_in_child(const save_in_child&) = delete;
  save_in_child& operator=(const save_in_child&) = delete;

  // The next step the child passed; -1 when it ended (or told nothing for a minute).
  int next_step() {
    pollfd p{steps_, POLLIN, 0};
    unsigned char step = 0;
    if (::poll(&p, 1, 60000) != 1 || ::read(steps_, &step, 1) != 1) return -1;
    return step;
  }
  void go() {
    const char byte = 1;
    if (::write(go_, &byte, 1) != 1) std::abort();
  }
  // How the child ended: 0 saved, 1 commit failed, 2 an exception; 128 + the signal that ended it.
  int end() {
    int status = 0;
    if (::waitpid(std::exchange(pid_, -1), &status, 0) < 0) return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

 private:
  pid_t pid_;
  int steps_ = -1;
  int go_ = -1;

  [[noreturn]] static void run(const AnsiString& target, const std::string& content, const disk_kind& disk, int stop,
                               at_stop how, int steps, int go) {
    int passed = 0;
    auto pass = [&](int step) {
      const unsigned char byte = static_cast<unsigned char>(step);
      if (::write(steps, &byte, 1) != 1) ::_exit(4);
      if (passed++ != stop) return;
      if (how == at_stop::kill) ::raise(SIGKILL);
      char go_byte;
      if (::read(go, &go_byte, 1) != 1) ::_exit(5);
    };
    hook_scope steps_told(safe_save_step, [&](save_step s) { pass(static_cast<int>(s)); });
    hook_scope features(safe_save_can_use, [&](save_feature f) {
      return f == save_feature::unnamed_files ? disk.unnamed_files : disk.hard_links;
    });
    int code = 2;
    try {
      c_write_stream_temp out(target);
      const size_t half = content.size() / 2;
      out.stream()->write(content.data(), half);
      out.stream()->flush();
      pass(half_written);
      out.stream()->write(content.data() + half, content.size() - half);
      code = out.commit() ? 0 : 1;
    } catch (...) {
    }
    ::_exit(code);
  }
};

// What the target and its backup hold once a save of a new version over "old", whose backup held
// "older", has passed a step (and stopped there).
struct files_after {
  int step;
  bool new_in_place;   // the target holds the new version, else "old"
  const char* backup;  // what "<target>.bak" holds
};
const files_after after_step[] = {
    {static_cast<int>(save_step::temp_made), false, "older"},
    {static_cast<int>(save_step::temp_locked), false, "older"},
    {static_cast<int>(save_step::temp_named), false, "older"},
    {half_written, false, "older"},
    {static_cast<int>(save_step::written), false, "older"},
    {static_cast<int>(save_step::backup_staged), false, "older"},
    {static_cast<int>(save_step::backup_renewed), false, "old"},
    {static_cast<int>(save_step::replaced), true, "old"},
};

const files_after* files_after_step(int step) {
  for (const files_after& f : after_step)
    if (f.step == step) return &f;
  return nullptr;
}

// A document large enough to take several writes, with no two equal halves.
std::string new_document() {
  std::string doc(300000, '\0');
  for (size_t i = 0; i < doc.size(); ++i) doc[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
  return doc;
}

std::vector<std::string> names_in(const AnsiString& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(folder))) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> picture_and_backup = {"pic.psd", "pic.psd.bak"};

// A folder holding the picture as each round starts: its version "old", its backup "older".
struct old_picture {
  qvtest::scratch_dir dir;
  AnsiString target = dir.file("pic.psd");
  old_picture() {
    qvtest::write_file(target, "old");
    qvtest::write_file(backup_file_name(target), "older");
  }
};

}  // namespace

// One process pauses a save at each of its steps (half the document written among them); another
// sweeps the folder and the picture for stale temporary files meanwhile. The sweep takes nothing a
// save holds, and the save then commits a whole file. Only on a disk without unnamed files is the
// freshly made, still empty and unlocked file taken; the save sees it gone and makes it again.
TEST(SafeSaveProcesses, ASweepLeavesASavePausedAtAnyStepThatThenCommitsAWholeFile) {
  const std::string doc = new_document();
  for (const disk_kind& disk : disks) {
    int steps = 0;
    for (int stop = 0;; ++stop) {
      ASSERT_LT(stop, 20) << disk.name << ": the save never ends";
      old_picture pic;
      const AnsiString& target = pic.target;
      save_in_child child(target, doc, disk, stop, at_stop::pause);
      int step = -1;
      for (int i = 0; i <= stop; ++i) step = child.next_step();
      if (step < 0) break;  // the save ended before that step: every step had its turn
      ++steps;
      const files_after* files = files_after_step(step);
      ASSERT_NE(files, nullptr) << disk.name << ": step " << step;
      const int swept = remove_stale_temp_files(pic.dir.path()) + remove_stale_temp_file(target);
      const bool unlocked_name = !disk.unnamed_files && step == static_cast<int>(save_step::temp_made);
      EXPECT_EQ(swept, unlocked_name ? 1 : 0) << disk.name << ": step " << step;
      EXPECT_EQ(qvtest::read_file(backup_file_name(target)), files->backup) << disk.name << ": step " << step;
      if (files->new_in_place) {
        EXPECT_TRUE(qvtest::read_file(target) == doc) << disk.name << ": step " << step;
      } else {
        EXPECT_EQ(qvtest::read_file(target), "old") << disk.name << ": step " << step;
      }
      child.go();
      EXPECT_EQ(child.end(), 0) << disk.name << ": step " << step;
      EXPECT_TRUE(qvtest::read_file(target) == doc) << disk.name << ": step " << step;
      EXPECT_EQ(qvtest::read_file(backup_file_name(target)), "old") << disk.name << ": step " << step;
      EXPECT_EQ(names_in(pic.dir.path()), picture_and_backup) << disk.name << ": step " << step;
    }
    // Made, locked, named, half written, written, backup staged and renewed, replaced; the copy
    // of the old version is itself a temporary file made, locked and named.
    EXPECT_EQ(steps, disk.hard_links ? 8 : 11) << disk.name;
  }
}

// A save killed at each of its steps leaves the picture whole (old or new) and a backup (the
// previous one or the new one) at every point; what it leaves besides goes at the next sweep,
// which keeps the picture and its backup, and the next save goes on from there.
TEST(SafeSaveProcesses, AKillAtAnyStepLeavesTheFileWholeAndABackup) {
  const std::string doc = new_document();
  for (const disk_kind& disk : disks) {
    int kills = 0;
    for (int stop = 0;; ++stop) {
      ASSERT_LT(stop, 20) << disk.name << ": the save never ends";
      old_picture pic;
      const AnsiString& target = pic.target;
      save_in_child child(target, doc, disk, stop, at_stop::kill);
      int step = -1;
      for (int told; (told = child.next_step()) >= 0;) step = told;
      const int ended = child.end();
      if (ended == 0) break;  // not killed: the save passed fewer steps than stop
      ++kills;
      ASSERT_EQ(ended, 128 + SIGKILL) << disk.name << ": stop " << stop;
      const files_after* files = files_after_step(step);
      ASSERT_NE(files, nullptr) << disk.name << ": step " << step;
      EXPECT_EQ(qvtest::read_file(backup_file_name(target)), files->backup) << disk.name << ": step " << step;
      const std::string before = files->new_in_place ? doc : std::string("old");
      EXPECT_TRUE(qvtest::read_file(target) == before) << disk.name << ": step " << step;

      remove_stale_temp_file(target);
      EXPECT_EQ(names_in(pic.dir.path()), picture_and_backup) << disk.name << ": step " << step;
      EXPECT_TRUE(qvtest::read_file(target) == before) << disk.name << ": step " << step;
      EXPECT_EQ(qvtest::read_file(backup_file_name(target)), files->backup) << disk.name << ": step " << step;
      {
        c_write_stream_temp next(target);
        next.stream()->write("next", 4);
        ASSERT_TRUE(next.commit()) << disk.name << ": step " << step << ": " << next.error();
      }
      EXPECT_EQ(qvtest::read_file(target), "next") << disk.name << ": step " << step;
      EXPECT_TRUE(qvtest::read_file(backup_file_name(target)) == before) << disk.name << ": step " << step;
      EXPECT_EQ(names_in(pic.dir.path()), picture_and_backup) << disk.name << ": step " << step;
    }
    EXPECT_EQ(kills, disk.hard_links ? 8 : 11) << disk.name;
  }
}

// The sweep removes only what it has locked: a temporary name it cannot open (a link, a socket,
// and for a user other than root a file without rights), one that is no plain file, or one whose
// lock another process holds, stays; so does whatever a link among them names. A save whose
// temporary name is taken that way is refused and leaves its target alone.
TEST(SafeSaveProcesses, WhatTheSweepCannotOpenOrLockStays) {
  qvtest::scratch_dir dir;
  qvtest::write_file(dir.file("linked.psd"), "a file of the user's");
  ASSERT_EQ(::symlink("linked.psd", dir.file("link.psd.qvtmp").c_str()), 0);
  ASSERT_TRUE(force_directories(dir.file("folder.psd.qvtmp")));
  ASSERT_EQ(::mkfifo(dir.file("pipe.psd.qvtmp").c_str(), 0644), 0);
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket_fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.file("socket.psd.qvtmp");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Locked by another process for as long as the test needs it.
  qvtest::write_file(dir.file("held.psd.qvtmp"), "being written");
  int held[2];
  ASSERT_EQ(::pipe(held), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(dir.file("held.psd.qvtmp").c_str(), O_RDONLY);
    const char byte = 0;
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(held[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();  // until it is killed
  }
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1);
  std::vector<std::string> kept = {"folder.psd.qvtmp", "held.psd.qvtmp", "link.psd.qvtmp", "linked.psd",
                                   "pipe.psd.qvtmp",   "socket.psd.qvtmp"};
  if (::geteuid() != 0) {  // the superuser opens any file
    qvtest::write_file(dir.file("closed.psd.qvtmp"), "no rights");
    ASSERT_EQ(::chmod(dir.file("closed.psd.qvtmp").c_str(), 0), 0);
    kept.insert(kept.begin(), "closed.psd.qvtmp");
  }
  qvtest::write_file(dir.file("stale.psd.qvtmp"), "half a save");

  EXPECT_EQ(remove_stale_temp_files(dir.path()), 1);
  EXPECT_EQ(names_in(dir.path()), kept);
  EXPECT_EQ(qvtest::read_file(dir.file("linked.psd")), "a file of the user's");

  for (const char* name : {"link.psd", "pipe.psd", "socket.psd", "held.psd"}) {
    const AnsiString target = dir.file(name);
    qvtest::write_file(target, "the picture");
    std::string message;
    try {
      c_write_stream_temp out(target);
    } catch (const EFOpenError& e) {
      message = e.what();
    }
    const std::string expected = std::string(name) == "held.psd"
                                     ? "Cannot save \"" + target + "\": another save of this file is running."
                                     : "Cannot create file \"" + temp_file_name(target) +
                                           "\": something of that name is there already.";
    EXPECT_EQ(message, expected) << name;
    EXPECT_EQ(qvtest::read_file(target), "the picture") << name;
    EXPECT_FALSE(file_exists(backup_file_name(target))) << name;
  }
  EXPECT_EQ(qvtest::read_file(dir.file("linked.psd")), "a file of the user's");
  EXPECT_EQ(qvtest::read_file(dir.file("held.psd.qvtmp")), "being written");

  ::kill(holder, SIGKILL);
  EXPECT_EQ(::waitpid(holder, nullptr, 0), holder);
  ::close(held[1]);
  ::close(held[0]);
  ::close(socket_fd);
}
