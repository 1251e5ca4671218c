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
#include <memory>
#include <string>
#include <vector>

#include "foundation/safe_save.h"
#include "foundation/safe_save_test_support.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace {

using savetest::disk_is;
using savetest::disk_kind;
using savetest::disks;
using savetest::names_in;

// The child's own step between the safe-save steps: half of the document written and flushed.
constexpr int half_written = 100;

enum class at_stop { pause, kill };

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
    hook_scope features(safe_save_can_use, disk_is(disk));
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

const std::vector<std::string> picture_and_backup = {"pic.psd", "pic.psd.bak"};

// A folder holding the picture as each round starts: its version "old", its backup "older".
struct old_picture {
  qvtest::scratch_dir dir;
  AnsiString target;
  explicit old_picture(const std::string& name = "pic.psd", const std::string& backup = "pic.psd.bak")
      : target(dir.file(name)) {
    qvtest::write_file(target, "old");
    qvtest::write_file(dir.file(backup), "older");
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
// which keeps the picture and its backup, and the next save goes on from there. So too for a name
// of 255 bytes, whose side files have cut names.
TEST(SafeSaveProcesses, AKillAtAnyStepLeavesTheFileWholeAndABackup) {
  const std::string doc = new_document();
  struct picture {
    std::string name, backup;
  };
  const picture pictures[] = {{"pic.psd", "pic.psd.bak"},
                              {std::string(251, 'p') + ".psd", std::string(242, 'p') + "~ed687c56.bak"}};
  for (const picture& named : pictures) {
    // The names the folder holds between the rounds: the picture and its backup, sorted.
    const std::vector<std::string> kept = savetest::sorted({named.name, named.backup});
    for (const disk_kind& disk : disks) {
      const std::string what = std::to_string(named.name.size()) + " bytes, " + disk.name;
      int kills = 0;
      for (int stop = 0;; ++stop) {
        ASSERT_LT(stop, 20) << what << ": the save never ends";
        old_picture pic(named.name, named.backup);
        const AnsiString& target = pic.target;
        const AnsiString backup = pic.dir.file(named.backup);
        save_in_child child(target, doc, disk, stop, at_stop::kill);
        int step = -1;
        for (int told; (told = child.next_step()) >= 0;) step = told;
        const int ended = child.end();
        if (ended == 0) break;  // not killed: the save passed fewer steps than stop
        ++kills;
        ASSERT_EQ(ended, 128 + SIGKILL) << what << ": stop " << stop;
        const files_after* files = files_after_step(step);
        ASSERT_NE(files, nullptr) << what << ": step " << step;
        EXPECT_EQ(qvtest::read_file(backup), files->backup) << what << ": step " << step;
        const std::string before = files->new_in_place ? doc : std::string("old");
        EXPECT_TRUE(qvtest::read_file(target) == before) << what << ": step " << step;

        remove_stale_temp_file(target);
        EXPECT_EQ(names_in(pic.dir.path()), kept) << what << ": step " << step;
        EXPECT_TRUE(qvtest::read_file(target) == before) << what << ": step " << step;
        EXPECT_EQ(qvtest::read_file(backup), files->backup) << what << ": step " << step;
        {
          c_write_stream_temp next(target);
          next.stream()->write("next", 4);
          ASSERT_TRUE(next.commit()) << what << ": step " << step << ": " << next.error();
        }
        EXPECT_EQ(qvtest::read_file(target), "next") << what << ": step " << step;
        EXPECT_TRUE(qvtest::read_file(backup) == before) << what << ": step " << step;
        EXPECT_EQ(names_in(pic.dir.path()), kept) << what << ": step " << step;
      }
      EXPECT_EQ(kills, disk.hard_links ? 8 : 11) << what;
    }
  }
}

// The sweep removes only what it has locked: a temporary name it cannot open (a link, a socket,
// and for a user other than root a file without rights), one that is no plain file, or one whose
// lock another process holds, stays; so does whatever a link among them names. A save whose
// temporary name is taken that way by something no save holds makes its file under another name
// and leaves the thing alone; one whose file another save holds is refused.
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
  ASSERT_GT(holder, 0);
  // Ended with the test, also with one that stops early.
  const std::unique_ptr<const pid_t, void (*)(const pid_t*)> end_holder(&holder, [](const pid_t* pid) {
    ::kill(*pid, SIGKILL);
    ::waitpid(*pid, nullptr, 0);
  });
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

  std::vector<std::string> passed_over = {"link.psd", "pipe.psd", "socket.psd", "folder.psd"};
  if (::geteuid() != 0) passed_over.push_back("closed.psd");
  for (const std::string& name : passed_over) {
    const AnsiString target = dir.file(name);
    qvtest::write_file(target, "the picture");
    {
      c_write_stream_temp out(target);
      out.stream()->write(name.data(), name.size());
      EXPECT_TRUE(out.commit()) << name << ": " << out.error();
    }
    EXPECT_EQ(qvtest::read_file(target), name) << name;
    EXPECT_EQ(qvtest::read_file(backup_file_name(target)), "the picture") << name;
    kept.push_back(name);
    kept.push_back(name + ".bak");
  }
  const AnsiString held_target = dir.file("held.psd");
  qvtest::write_file(held_target, "the picture");
  std::string message;
  try {
    c_write_stream_temp out(held_target);
  } catch (const EFOpenError& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "Cannot save \"" + held_target + "\": another save of this file is running.");
  EXPECT_EQ(qvtest::read_file(held_target), "the picture");
  kept.push_back("held.psd");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(dir.path()), kept);
  EXPECT_EQ(qvtest::read_file(dir.file("linked.psd")), "a file of the user's");
  EXPECT_EQ(qvtest::read_file(dir.file("held.psd.qvtmp")), "being written");

  ::close(held[1]);
  ::close(held[0]);
  ::close(socket_fd);
}

// Where a lock needs a descriptor open for writing (NFS takes flock as a lock of the whole file,
// which it grants only to writers), the sweep still locks a stale temporary file and removes it,
// and still finds the lock of a save paused while it writes, which then commits.
TEST(SafeSaveProcesses, WhereLocksNeedAWriterTheSweepStillTellsAStaleFileFromOneBeingWritten) {
  hook_scope writers_only(safe_save_fault, [](save_call call, int fd, const AnsiString&) {
    return call == save_call::lock && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY ? EBADF : 0;
  });
  const std::string doc = new_document();
  for (const disk_kind& disk : disks) {
    old_picture pic;
    qvtest::write_file(pic.dir.file("stale.psd.qvtmp"), "half a save");
    save_in_child child(pic.target, doc, disk, 3, at_stop::pause);
    int step = -1;
    for (int i = 0; i <= 3; ++i) step = child.next_step();
    ASSERT_EQ(step, half_written) << disk.name;
    EXPECT_EQ(remove_stale_temp_files(pic.dir.path()), 1) << disk.name;
    EXPECT_FALSE(remove_stale_temp_file(pic.target)) << disk.name;
    EXPECT_EQ(names_in(pic.dir.path()), (std::vector<std::string>{"pic.psd", "pic.psd.bak", "pic.psd.qvtmp"}))
        << disk.name;
    child.go();
    EXPECT_EQ(child.end(), 0) << disk.name;
    EXPECT_TRUE(qvtest::read_file(pic.target) == doc) << disk.name;
    EXPECT_EQ(names_in(pic.dir.path()), picture_and_backup) << disk.name;
  }
}

// A user's save over another user's picture in a folder where only owners may replace files (as
// /tmp): the system refuses the final rename, and the new version stays under the name the
// message gives, which outlives the sweep of the next open.
TEST(SafeSaveProcesses, ASaveRefusedOverAnotherUsersFileInAStickyFolderLeavesTheNewVersionBeside) {
  if (::geteuid() != 0) GTEST_SKIP() << "the test needs the superuser to save as one user over another's file";
  qvtest::scratch_dir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
  const AnsiString folder = dir.file("shared");
  ASSERT_TRUE(force_directories(folder));
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  const AnsiString target = folder + "/pic.psd";
  qvtest::write_file(target, "the other user's");
  ASSERT_EQ(::chown(target.c_str(), 1234, 1234), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  const pid_t saver = ::fork();
  if (saver == 0) {
    ::close(told[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) ::_exit(4);  // a folder above is closed to the user
    int code = 2;
    try {
      c_write_stream_temp out(target);
      out.stream()->write("new", 3);
      code = out.commit() ? 0 : 1;
      const std::string& error = out.error();
      if (::write(told[1], error.data(), error.size()) < 0) code = 5;
    } catch (...) {
    }
    ::_exit(code);
  }
  ::close(told[1]);
  std::string message;
  char buf[512];
  for (ssize_t n; (n = ::read(told[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<size_t>(n));
  ::close(told[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "the scratch folder's parents are closed to other users";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(message, "Cannot replace \"" + target + "\" (the new version stays as \"" + folder +
                         "/pic.unsaved-1.psd\"): permission denied.");
  EXPECT_EQ(remove_stale_temp_files(folder), 0);
  EXPECT_FALSE(remove_stale_temp_file(target));
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"pic.psd", "pic.psd.bak", "pic.unsaved-1.psd"}));
  EXPECT_EQ(qvtest::read_file(target), "the other user's");
  EXPECT_EQ(qvtest::read_file(folder + "/pic.unsaved-1.psd"), "new");
  EXPECT_EQ(qvtest::read_file(folder + "/pic.psd.bak"), "the other user's");
}
