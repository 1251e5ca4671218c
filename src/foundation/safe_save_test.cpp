#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/safe_save.h"
#include "foundation/safe_save_test_support.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace {

using savetest::disk_is;
using savetest::disk_kind;
using savetest::disks;
using savetest::names_in;
using savetest::p_name;
using savetest::repeat;
using savetest::sorted;

// The long names' side files here are worked out for folders whose names may be 255 bytes long.
bool folder_holds_255_bytes(const AnsiString& folder) { return ::pathconf(folder.c_str(), _PC_NAME_MAX) == 255; }

void save(const AnsiString& target, const std::string& content) {
  c_write_stream_temp out(target);
  out.stream()->write(content.data(), content.size());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(out.stream(), nullptr);
}

// A disk that takes no byte at or past the given offset of files whose names end in ".qvtmp".
auto full_disk_at(long long limit) {
  return [limit](const AnsiString& path, long long pos, long long count) {
    return path.size() > 6 && path.substr(path.size() - 6) == ".qvtmp" && pos + count > limit;
  };
}

bool is_link(const AnsiString& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string link_text(const AnsiString& path) {
  char buf[512];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

}  // namespace

TEST(SafeSave, NewFileAndSaveOverAnOldOne) {
  qvtest::scratch_dir dir;
  AnsiString target = dir.file("pic.psd");
  EXPECT_EQ(temp_file_name(target), target + ".qvtmp");
  EXPECT_EQ(backup_file_name(target), target + ".bak");

  save(target, "first");
  EXPECT_EQ(qvtest::read_file(target), "first");
  EXPECT_FALSE(file_exists(temp_file_name(target)));
  EXPECT_FALSE(file_exists(backup_file_name(target)));

  ::chmod(target.c_str(), 0600);
  {
    c_write_stream_temp out(target);
    std::string big(5000, 'n');  // more than one buffer
    out.stream()->write(big.data(), big.size());
    EXPECT_TRUE(file_exists(temp_file_name(target)));
    EXPECT_EQ(qvtest::read_file(target), "first");  // untouched until commit
    ASSERT_TRUE(out.commit());
    EXPECT_FALSE(out.commit());  // once only
  }
  EXPECT_EQ(qvtest::read_file(target), std::string(5000, 'n'));
  EXPECT_EQ(qvtest::read_file(backup_file_name(target)), "first");
  EXPECT_FALSE(file_exists(temp_file_name(target)));
  struct stat st{};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  save(target, "third");  // an older backup is replaced
  EXPECT_EQ(qvtest::read_file(backup_file_name(target)), std::string(5000, 'n'));
}

TEST(SafeSave, AbandonedSaveLeavesTheTargetAndNoTemporaryFile) {
  qvtest::scratch_dir dir;
  for (bool existing : {true, false}) {
    AnsiString target = dir.file(existing ? "old.cfg" : "new.cfg");
    if (existing) qvtest::write_file(target, "old content");
    try {
      c_write_stream_temp out(target);
      write_int(*out.stream(), 1);
      throw 1;  // the document writer fails halfway
    } catch (int) {
    }
    EXPECT_EQ(file_exists(target), existing);
    if (existing) {
      EXPECT_EQ(qvtest::read_file(target), "old content");
    }
    EXPECT_FALSE(file_exists(temp_file_name(target)));
    EXPECT_FALSE(file_exists(backup_file_name(target)));
  }
}

TEST(SafeSave, FullDiskLeavesTheTargetByteIdentical) {
  qvtest::scratch_dir dir;
  std::string old(3000, 'o');
  old[10] = '\0';
  std::string doc(4000, 'd');

  // Failing during the writes (large writes go straight to the file) and failing in the final
  // flush of the buffer (reported by commit). Either way the message names the picture (not its
  // temporary file) and why.
  for (const std::string& name : {std::string("doc.bin"), p_name(255)}) {
    const AnsiString target = dir.file(name);
    qvtest::write_file(target, old);
    const std::string why = "Cannot write \"" + target + "\": the disk is full.";
    for (long long limit : {0LL, 2500LL, 3999LL}) {
      const std::string what = std::to_string(name.size()) + " bytes, full at " + std::to_string(limit);
      hook_scope disk(file_write_fault, full_disk_at(limit));
      bool saved = true;
      std::string message;
      try {
        c_write_stream_temp out(target);
        out.stream()->write(doc.data(), 2048);
        out.stream()->write(doc.data(), 1000);
        out.stream()->write(doc.data(), 952);
        saved = out.commit();
        message = out.error();
      } catch (const EStreamError& e) {
        saved = false;
        message = e.what();
      }
      EXPECT_FALSE(saved) << what;
      EXPECT_EQ(message, why) << what;
      EXPECT_EQ(qvtest::read_file(target), old) << what;
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name}) << what;
    }
    ASSERT_EQ(::unlink(target.c_str()), 0);
  }
}

TEST(SafeSave, FailedFinalMoveKeepsTheCompleteTemporaryFile) {
  qvtest::scratch_dir dir;
  AnsiString target = dir.file("folder");
  c_write_stream_temp out(target);
  write_int(*out.stream(), 42);
  // A folder put under the name while the document was being written cannot be replaced.
  ASSERT_TRUE(force_directories(target + "/inner"));
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), "Cannot replace \"" + target + "\" (the new version stays as \"" + target +
                             ".unsaved-1\"): it is a folder.");
  EXPECT_EQ(qvtest::read_file(target + ".unsaved-1"), std::string("\x2a\0\0\0", 4));
  EXPECT_FALSE(file_exists(temp_file_name(target)));
  EXPECT_TRUE(directory_exists(target + "/inner"));
}

// A temporary file that some other program removed under a save is not named as the place of the
// new version; the target stays as it was.
TEST(SafeSave, AFailedFinalMoveNamesNoTemporaryFileThatIsGone) {
  qvtest::scratch_dir dir;
  const AnsiString target = dir.file("pic.psd");
  qvtest::write_file(target, "old");
  c_write_stream_temp out(target);
  write_int(*out.stream(), 42);
  ASSERT_EQ(::unlink(temp_file_name(target).c_str()), 0);
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), "Cannot replace \"" + target + "\": the new version was removed before it could take its place.");
  EXPECT_EQ(qvtest::read_file(target), "old");
  EXPECT_FALSE(file_exists(temp_file_name(target)));
}

TEST(SafeSave, SettingsFileSaveIsSafe) {
  qvtest::scratch_dir dir;
  AnsiString path = dir.file("qv.cfg");
  qvtest::write_file(path, "a=old\r\n");
  paint::c_config_file f(700);
  f.set_value("a", "new");
  f.set_value("b", std::string(3000, 'v'));
  {
    hook_scope disk(file_write_fault, full_disk_at(100));
    EXPECT_THROW(f.save(path), EWriteError);
  }
  EXPECT_EQ(qvtest::read_file(path), "a=old\r\n");
  EXPECT_FALSE(file_exists(temp_file_name(path)));

  f.save(path);
  EXPECT_EQ(qvtest::read_file(path), "a=new\r\nb=" + std::string(3000, 'v') + "\r\n");
  EXPECT_EQ(qvtest::read_file(backup_file_name(path)), "a=old\r\n");
}

// Saving onto a folder (or a link to one) is refused before anything is written, with the reason
// reaching the caller like any other failure to create the file.
TEST(SafeSave, SaveOntoAFolderIsRefusedAndLeavesNoTemporaryFile) {
  qvtest::scratch_dir dir;
  ASSERT_TRUE(force_directories(dir.file("full/inner")));
  ASSERT_TRUE(force_directories(dir.file("empty")));
  ASSERT_EQ(::symlink("full", dir.file("to-folder").c_str()), 0);
  for (const char* name : {"full", "empty", "to-folder"}) {
    const AnsiString target = dir.file(name);
    std::string message;
    try {
      c_write_stream_temp out(target);
      write_int(*out.stream(), 42);
      out.commit();
    } catch (const EFOpenError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, "Cannot create file \"" + target + "\": it is a folder.") << name;
    EXPECT_TRUE(directory_exists(target)) << name;
    EXPECT_FALSE(file_exists(temp_file_name(target))) << name;
    EXPECT_FALSE(file_exists(dir.file("full.qvtmp"))) << name;
    EXPECT_FALSE(file_exists(backup_file_name(target))) << name;
  }
  EXPECT_TRUE(directory_exists(dir.file("full/inner")));

  paint::c_config_file f(700);
  f.set_value("a", "1");
  EXPECT_THROW(f.save(dir.file("empty")), EFOpenError);
  EXPECT_FALSE(file_exists(dir.file("empty.qvtmp")));
}

// A save through a symbolic link writes the file the link names: the link stays a link, the
// temporary file sits beside the real file, and the backup there is a plain copy of the old one.
TEST(SafeSave, SaveThroughALinkWritesTheFileItNames) {
  qvtest::scratch_dir dir;
  ASSERT_TRUE(force_directories(dir.file("real")));
  struct link_case {
    const char* link;       // made in dir
    const char* points_to;  // the link's text
    const char* file;       // the file the save writes, in dir
    const char* old;        // its content before the save; nullptr: none (a dangling link)
  };
  const link_case cases[] = {
      {"live.psd", "real/live.psd", "real/live.psd", "old picture"},
      {"dangling.psd", "real/dangling.psd", "real/dangling.psd", nullptr},
      {"chain.psd", "live.psd", "real/live.psd", "new live.psd"},  // a link to the first link
      {"absolute.psd", nullptr, "real/abs.psd", "old abs"},          // an absolute link text
  };
  qvtest::write_file(dir.file("real/live.psd"), "old picture");
  qvtest::write_file(dir.file("real/abs.psd"), "old abs");
  for (const link_case& c : cases) {
    const std::string text = c.points_to ? c.points_to : std::string(dir.file("real/abs.psd"));
    ASSERT_EQ(::symlink(text.c_str(), dir.file(c.link).c_str()), 0) << c.link;
  }

  for (const link_case& c : cases) {
    const AnsiString link = dir.file(c.link);
    const AnsiString file = dir.file(c.file);
    const std::string content = std::string("new ") + c.link;
    {
      c_write_stream_temp out(link);
      out.stream()->write(content.data(), content.size());
      EXPECT_TRUE(file_exists(file + ".qvtmp")) << c.link;
      EXPECT_FALSE(is_link(file + ".qvtmp")) << c.link;
      ASSERT_TRUE(out.commit()) << c.link << ": " << out.error();
    }
    const std::string text = c.points_to ? c.points_to : std::string(dir.file("real/abs.psd"));
    EXPECT_TRUE(is_link(link)) << c.link;
    EXPECT_EQ(link_text(link), text) << c.link;
    EXPECT_EQ(qvtest::read_file(file), content) << c.link;
    EXPECT_FALSE(is_link(file)) << c.link;
    EXPECT_FALSE(file_exists(file + ".qvtmp")) << c.link;
    EXPECT_FALSE(file_exists(link + ".qvtmp")) << c.link;
    EXPECT_FALSE(file_exists(link + ".bak")) << c.link;
    if (c.old) {
      EXPECT_EQ(qvtest::read_file(file + ".bak"), c.old) << c.link;
      EXPECT_FALSE(is_link(file + ".bak")) << c.link;
    } else {
      EXPECT_FALSE(file_exists(file + ".bak")) << c.link;
    }
  }

  // The backup is the old file, not a second name of the new one.
  qvtest::write_file(dir.file("real/live.psd"), "changed elsewhere");
  EXPECT_EQ(qvtest::read_file(dir.file("real/live.psd.bak")), "new live.psd");
}

TEST(SafeSave, LinkLoopIsRefused) {
  qvtest::scratch_dir dir;
  ASSERT_EQ(::symlink("b", dir.file("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", dir.file("b").c_str()), 0);
  std::string message;
  try {
    c_write_stream_temp out(dir.file("a"));
  } catch (const EFOpenError& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "Cannot create file \"" + dir.file("a") + "\": the name is a link.");
  EXPECT_TRUE(is_link(dir.file("a")));
  EXPECT_FALSE(file_exists(dir.file("a.qvtmp")));
  EXPECT_FALSE(file_exists(dir.file("b.qvtmp")));
}

TEST(SafeSave, ReadOnlyTargetIsRefusedEvenWhereTheSystemWouldWriteIt) {
  qvtest::scratch_dir dir;
  const AnsiString target = dir.file("kept.psd");
  qvtest::write_file(target, "the user's file");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  // The superuser may write any file; the rights still say the user wants it kept as it is.
  try {
    c_write_stream_temp out(target);
    ADD_FAILURE() << "a read-only file was opened for replacing";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(AnsiString(e.what()), "Cannot save \"" + target + "\": the file is read-only.");
  }
  EXPECT_EQ(qvtest::read_file(target), "the user's file");
  EXPECT_FALSE(file_exists(temp_file_name(target)));
  EXPECT_FALSE(file_exists(backup_file_name(target)));
  EXPECT_EQ(unwritable_reason(target), "the file is read-only");
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  EXPECT_EQ(unwritable_reason(target), "");
  EXPECT_EQ(unwritable_reason(dir.file("not yet there.psd")), "");
  save(target, "new");
  EXPECT_EQ(qvtest::read_file(target), "new");
}

// A private picture stays private: its new version, and the copy of the old one that becomes the
// backup where the disk has no links, have the picture's rights from the moment they have a name.
TEST(SafeSave, EveryFileOfASaveHasThePicturesRightsAsSoonAsItHasAName) {
  qvtest::scratch_dir dir;
  const AnsiString target = dir.file("private.psd");
  for (const bool links : {true, false}) {
    qvtest::write_file(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    hook_scope disk(safe_save_can_use, [links](save_feature f) { return f == save_feature::unnamed_files || links; });
    // At each temporary file's naming, the temporary files there and their rights.
    std::vector<std::string> named;
    hook_scope steps(safe_save_step, [&](save_step step) {
      if (step != save_step::temp_named) return;
      std::string there;
      for (const AnsiString& name : {temp_file_name(target), temp_file_name(backup_file_name(target))}) {
        struct stat st{};
        if (::stat(name.c_str(), &st) != 0) continue;
        char rights[8];
        std::snprintf(rights, sizeof rights, "%o", st.st_mode & 0777);
        there += (there.empty() ? "" : ", ") + std::string(extract_file_name(name)) + " " + rights;
      }
      named.push_back(there);
    });
    save(target, "new");
    const std::vector<std::string> expected =
        links ? std::vector<std::string>{"private.psd.qvtmp 600"}
              : std::vector<std::string>{"private.psd.qvtmp 600", "private.psd.qvtmp 600, private.psd.bak.qvtmp 600"};
    EXPECT_EQ(named, expected) << (links ? "links" : "copies");
    EXPECT_EQ(qvtest::read_file(backup_file_name(target)), "old") << (links ? "links" : "copies");
    struct stat st{};
    ASSERT_EQ(::stat(backup_file_name(target).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << (links ? "links" : "copies");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << (links ? "links" : "copies");
  }
}

// Where the disk has no unnamed files, the temporary file has its name from the moment it is
// made, before its lock: even then nobody the picture keeps out can open it.
TEST(SafeSave, ATemporaryFileNamedFromTheStartIsMadeWithThePicturesRights) {
  qvtest::scratch_dir dir;
  const AnsiString target = dir.file("private.psd");
  qvtest::write_file(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  hook_scope disk(safe_save_can_use, [](save_feature f) { return f != save_feature::unnamed_files; });
  std::vector<unsigned> made;
  hook_scope steps(safe_save_step, [&](save_step step) {
    struct stat st{};
    if (step == save_step::temp_made && ::stat(temp_file_name(target).c_str(), &st) == 0) made.push_back(st.st_mode & 0777);
  });
  save(target, "new");
  EXPECT_EQ(made, std::vector<unsigned>{0600});
  EXPECT_EQ(qvtest::read_file(target), "new");
}

TEST(SafeSave, AStaleTemporaryFileGoesAndOneBeingWrittenStays) {
  qvtest::scratch_dir dir;
  const AnsiString target = dir.file("picture.psd");
  qvtest::write_file(target, "saved");
  EXPECT_FALSE(remove_stale_temp_file(target));  // none there
  // What a save killed midway leaves: part of a document, with the target's rights.
  qvtest::write_file(temp_file_name(target), "half a docu");
  ASSERT_EQ(::chmod(temp_file_name(target).c_str(), 0444), 0);
  EXPECT_TRUE(remove_stale_temp_file(target));
  EXPECT_FALSE(file_exists(temp_file_name(target)));
  EXPECT_EQ(qvtest::read_file(target), "saved");

  {
    c_write_stream_temp running(target);
    running.stream()->write("abc", 3);
    running.stream()->flush();
    EXPECT_FALSE(remove_stale_temp_file(target)) << "a save still writes it";
    EXPECT_TRUE(file_exists(temp_file_name(target)));
    // A second save of the same file meanwhile is refused, and spoils nothing of the first.
    EXPECT_THROW(c_write_stream_temp second(target), EFOpenError);
    EXPECT_TRUE(running.commit());
  }
  EXPECT_EQ(qvtest::read_file(target), "abc");

  // A stale temporary file does not stop the next save, which leaves none behind.
  qvtest::write_file(temp_file_name(target), "stale");
  ASSERT_EQ(::chmod(temp_file_name(target).c_str(), 0444), 0);
  save(target, "next");
  EXPECT_EQ(qvtest::read_file(target), "next");
  EXPECT_FALSE(file_exists(temp_file_name(target)));
}

// Where the disk has no locks (NFS without its lock service answers ENOLCK; other file systems
// EOPNOTSUPP, ENOSYS or EINVAL), saves go on without them. The sweep cannot tell a stale
// temporary file from one being written there and leaves every one; a save passes over the name
// such a file holds and leaves it as it is.
TEST(SafeSave, WhereTheDiskHasNoLocksSavesGoOnAndTheSweepLeavesWhatItCannotLock) {
  for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL}) {
    for (const disk_kind& disk : disks) {
      const std::string what = std::string(disk.name) + ", errno " + std::to_string(error);
      qvtest::scratch_dir dir;
      const AnsiString target = dir.file("pic.psd");
      hook_scope no_locks(safe_save_fault, [error](save_call call, int, const AnsiString&) {
        return call == save_call::lock ? error : 0;
      });
      hook_scope features(safe_save_can_use, disk_is(disk));
      save(target, "first");
      save(target, "second");
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"pic.psd", "pic.psd.bak"})) << what;
      EXPECT_EQ(qvtest::read_file(backup_file_name(target)), "first") << what;

      // What a save killed midway left, or another save still writes: there is no telling.
      qvtest::write_file(temp_file_name(target), "stale or not");
      qvtest::write_file(temp_file_name(backup_file_name(target)), "stale backup");
      EXPECT_EQ(remove_stale_temp_files(dir.path()), 0) << what;
      EXPECT_FALSE(remove_stale_temp_file(target)) << what;
      save(target, "third");
      EXPECT_EQ(names_in(dir.path()),
                (std::vector<std::string>{"pic.psd", "pic.psd.bak", "pic.psd.bak.qvtmp", "pic.psd.qvtmp"}))
          << what;
      EXPECT_EQ(qvtest::read_file(target), "third") << what;
      EXPECT_EQ(qvtest::read_file(backup_file_name(target)), "second") << what;
      EXPECT_EQ(qvtest::read_file(temp_file_name(target)), "stale or not") << what;
      EXPECT_EQ(qvtest::read_file(temp_file_name(backup_file_name(target))), "stale backup") << what;
    }
  }
}

// A save that had to pass over its first temporary name leaves its file under another; the sweep
// of the picture and of its folder knows those names too, and no others.
TEST(SafeSave, TheSweepKnowsEveryNameASaveGivesItsTemporaryFiles) {
  qvtest::scratch_dir dir;
  const AnsiString target = dir.file("pic.psd");
  qvtest::write_file(target, "the picture");
  for (const char* name : {"pic.psd.qvtmp-1", "pic.psd.qvtmp-37", "pic.psd.bak.qvtmp-2", "pic.psd.qvtmp-x",
                           "pic.psd.qvtmp-", "pic.psd.qvtmp-1.psd", "other.psd.qvtmp-1", "pic.psd.unsaved-1"})
    qvtest::write_file(dir.file(name), "left");
  EXPECT_TRUE(remove_stale_temp_file(target));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"other.psd.qvtmp-1", "pic.psd", "pic.psd.qvtmp-",
                                                            "pic.psd.qvtmp-1.psd", "pic.psd.qvtmp-x",
                                                            "pic.psd.unsaved-1"}));
  EXPECT_EQ(remove_stale_temp_files(dir.path()), 1);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"pic.psd", "pic.psd.qvtmp-", "pic.psd.qvtmp-1.psd",
                                                            "pic.psd.qvtmp-x", "pic.psd.unsaved-1"}));
}

// When the new version cannot take the picture's name (as over another user's file in a folder
// where only owners may replace files), it stays under a name of its own that the message gives
// and that no sweep takes; the picture and its backup stay whole.
TEST(SafeSave, AFailedFinalMoveLeavesTheNewVersionUnderANameNoSweepTakes) {
  for (const disk_kind& disk : disks) {
    qvtest::scratch_dir dir;
    const AnsiString target = dir.file("pic.psd");
    qvtest::write_file(target, "old");
    qvtest::write_file(backup_file_name(target), "older");
    hook_scope features(safe_save_can_use, disk_is(disk));
    hook_scope refused(safe_save_fault, [&](save_call call, int, const AnsiString& path) {
      return call == save_call::rename && path == temp_file_name(target) ? EPERM : 0;
    });
    const std::string expected[] = {
        "Cannot replace \"" + target + "\" (the new version stays as \"" + dir.file("pic.unsaved-1.psd") +
            "\"): permission denied.",
        "\"" + target + "\" を置き換えられません（新しい版は \"" + dir.file("pic.unsaved-2.psd") +
            "\" に残ります）: アクセスが許可されていません。",
    };
    for (const unsigned char english : {1, 0}) {
      qvtest::language_scope language(english);
      c_write_stream_temp out(target);
      const std::string version = english ? "new 1" : "new 2";
      out.stream()->write(version.data(), version.size());
      EXPECT_FALSE(out.commit()) << disk.name;
      EXPECT_EQ(out.error(), expected[english ? 0 : 1]) << disk.name;
    }
    EXPECT_EQ(remove_stale_temp_files(dir.path()), 0) << disk.name;
    EXPECT_FALSE(remove_stale_temp_file(target)) << disk.name;
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"pic.psd", "pic.psd.bak", "pic.unsaved-1.psd", "pic.unsaved-2.psd"}))
        << disk.name;
    EXPECT_EQ(qvtest::read_file(dir.file("pic.unsaved-1.psd")), "new 1") << disk.name;
    EXPECT_EQ(qvtest::read_file(dir.file("pic.unsaved-2.psd")), "new 2") << disk.name;
    EXPECT_EQ(qvtest::read_file(target), "old") << disk.name;
    EXPECT_EQ(qvtest::read_file(backup_file_name(target)), "old") << disk.name;
  }
}

// Each file is on the disk before it takes its new name, and the folder after, so that after a
// crash each name holds what it held before or a whole new file: the new version before it
// replaces the picture, the old one (a second name, or its copy) before it replaces the backup,
// and the backup's new name before the picture's.
TEST(SafeSave, EachFileIsSyncedBeforeItsRenameAndTheFolderAfter) {
  for (const disk_kind& disk : disks) {
    for (const bool existing : {true, false}) {
      qvtest::scratch_dir dir;
      const AnsiString target = dir.file("pic.psd");
      if (existing) {
        qvtest::write_file(target, "old");
        qvtest::write_file(backup_file_name(target), "older");
      }
      hook_scope features(safe_save_can_use, disk_is(disk));
      std::vector<std::string> calls;
      hook_scope watch(safe_save_fault, [&](save_call call, int, const AnsiString& path) {
        const std::string name = extract_file_name(path);
        if (call == save_call::sync_file) calls.push_back("sync " + name);
        if (call == save_call::rename) calls.push_back("rename " + name);
        if (call == save_call::sync_folder) calls.push_back(path == dir.path() ? "sync folder" : "sync " + path);
        return 0;
      });
      save(target, "new");
      const std::vector<std::string> expected =
          existing ? std::vector<std::string>{"sync pic.psd.qvtmp", "sync pic.psd.bak.qvtmp", "rename pic.psd.bak.qvtmp",
                                              "sync folder", "rename pic.psd.qvtmp", "sync folder"}
                   : std::vector<std::string>{"sync pic.psd.qvtmp", "rename pic.psd.qvtmp", "sync folder"};
      EXPECT_EQ(calls, expected) << disk.name << (existing ? ", over an old file" : ", a new file");
    }
  }
}

// The superuser saving a user's picture leaves it the user's: the new version and the backup have
// the old file's owner and group. Where the owner cannot be given, the save goes on.
TEST(SafeSave, ASaveKeepsTheOwnerAndGroupOfTheFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a new file to another user";
  struct owner {
    unsigned uid, gid, rights;
    bool operator==(const owner&) const = default;
  };
  const auto owner_of = [](const AnsiString& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return owner{9999, 9999, 0};
    return owner{st.st_uid, st.st_gid, st.st_mode & 07777};
  };
  for (const disk_kind& disk : disks) {
    qvtest::scratch_dir dir;
    const AnsiString target = dir.file("users.psd");
    qvtest::write_file(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    hook_scope features(safe_save_can_use, disk_is(disk));
    save(target, "new");
    save(target, "newer");  // the backup is now a file this process made
    EXPECT_EQ(qvtest::read_file(target), "newer") << disk.name;
    EXPECT_TRUE(owner_of(target) == (owner{1234, 5678, 0640})) << disk.name;
    EXPECT_TRUE(owner_of(backup_file_name(target)) == (owner{1234, 5678, 0640})) << disk.name;

    hook_scope cannot(safe_save_fault, [](save_call call, int, const AnsiString&) {
      return call == save_call::give_owner ? EPERM : 0;
    });
    save(target, "newest");
    EXPECT_EQ(qvtest::read_file(target), "newest") << disk.name;
    EXPECT_TRUE(owner_of(target) == (owner{0, 0, 0640})) << disk.name;
    EXPECT_EQ(qvtest::read_file(backup_file_name(target)), "newer") << disk.name;
  }
}

// A failure of any call of a save leaves the picture and its backup whole: each holds the version
// it held before the save or the one the save gives it, never a part, and what the save made
// besides goes, except the new version when the message names it, which the next sweep leaves.
TEST(SafeSave, AFailureAtAnyCallLeavesThePictureAndItsBackupWhole) {
  struct failure {
    save_call call;
    int nth;    // the call's turn among the save's calls of its kind, from 1
    int error;
    bool saved;
    const char* target;  // what the picture then holds
    const char* backup;
    const char* unsaved;  // what "pic.unsaved-1.psd" holds; nullptr: it is not there
    const char* message;  // with %s for the picture's path, %u for the unsaved file's
  };
  const failure failures[] = {
      {save_call::lock, 1, EIO, false, "old", "older", nullptr,
       "Cannot save \"%s\": its temporary file cannot be locked (the disk reported an error)."},
      {save_call::give_owner, 1, EPERM, true, "new", "old", nullptr, ""},
      {save_call::sync_file, 1, EIO, false, "old", "older", nullptr, "Cannot save \"%s\": the disk reported an error."},
      {save_call::sync_file, 2, EIO, true, "new", "older", nullptr, ""},
      {save_call::rename, 1, EPERM, true, "new", "older", nullptr, ""},
      {save_call::sync_folder, 1, EIO, false, "old", "old", nullptr, "Cannot save \"%s\": the disk reported an error."},
      {save_call::rename, 2, EPERM, false, "old", "old", "new",
       "Cannot replace \"%s\" (the new version stays as \"%u\"): permission denied."},
      {save_call::sync_folder, 2, EIO, false, "new", "old", nullptr,
       "Cannot save \"%s\" safely: the new version is in place, but its folder cannot be synced to the disk (the disk "
       "reported an error)."},
  };
  const char* const call_names[] = {"lock", "give_owner", "sync_file", "rename", "sync_folder"};
  // A short name, and long ones whose side files have cut names: at 249 bytes the file that keeps
  // the new version, at 255 all of them.
  struct picture {
    std::string name, backup, unsaved;
  };
  const picture pictures[] = {
      {"pic.psd", "pic.psd.bak", "pic.unsaved-1.psd"},
      {p_name(249), p_name(249) + ".bak", std::string(232, 'p') + "~6f304ade.unsaved-1.psd"},
      {p_name(255), std::string(242, 'p') + "~ed687c56.bak", std::string(232, 'p') + "~ed687c56.unsaved-1.psd"},
  };
  for (const picture& pic : pictures) {
    for (const disk_kind& disk : disks) {
      for (const failure& f : failures) {
        const std::string what = std::to_string(pic.name.size()) + " bytes, " + disk.name + ": " +
                                 call_names[static_cast<int>(f.call)] + " " + std::to_string(f.nth);
        qvtest::scratch_dir dir;
        if (!folder_holds_255_bytes(dir.path())) GTEST_SKIP() << "the scratch folder's names are not 255 bytes long";
        const AnsiString target = dir.file(pic.name);
        qvtest::write_file(target, "old");
        qvtest::write_file(dir.file(pic.backup), "older");
        hook_scope features(safe_save_can_use, disk_is(disk));
        std::map<save_call, int> turns;
        hook_scope fault(safe_save_fault, [&](save_call call, int, const AnsiString&) {
          return call == f.call && ++turns[call] == f.nth ? f.error : 0;
        });
        bool saved = false;
        std::string message;
        try {
          c_write_stream_temp out(target);
          out.stream()->write("new", 3);
          saved = out.commit();
          message = out.error();
        } catch (const EFOpenError& e) {
          message = e.what();
        }
        std::string expected = f.message;
        for (const auto& [mark, path] : {std::pair{"%s", target}, std::pair{"%u", dir.file(pic.unsaved)}})
          if (const size_t at = expected.find(mark); at != std::string::npos) expected.replace(at, 2, path);
        EXPECT_GE(turns[f.call], f.nth) << what;  // the failure did happen
        EXPECT_EQ(saved, f.saved) << what;
        EXPECT_EQ(message, expected) << what;
        EXPECT_EQ(qvtest::read_file(target), f.target) << what;
        EXPECT_EQ(qvtest::read_file(dir.file(pic.backup)), f.backup) << what;
        const std::vector<std::string> names = f.unsaved ? sorted({pic.name, pic.backup, pic.unsaved})
                                                         : sorted({pic.name, pic.backup});
        EXPECT_EQ(names_in(dir.path()), names) << what;
        // The sweep of the next open takes none of them.
        EXPECT_FALSE(remove_stale_temp_file(target)) << what;
        EXPECT_EQ(names_in(dir.path()), names) << what;
        if (f.unsaved) {
          EXPECT_EQ(qvtest::read_file(dir.file(pic.unsaved)), f.unsaved) << what;
        }
      }
    }
  }
}

// --- names near the longest a folder holds ---

// A picture of any name its folder takes saves over itself with a backup. Names whose side files
// fit keep "<name>.qvtmp", "<name>.bak.qvtmp" and "<name>.bak"; longer ones are cut (never inside
// a character) and marked with eight hex digits of the whole name's hash.
TEST(SafeSave, NamesUpToTheFoldersLongestSaveTwiceAndKeepTheirBackup) {
  struct names {
    std::string name, temp, staged, backup;
  };
  const std::string p240(240, 'p');
  const names cases[] = {
      {p_name(200), p_name(200) + ".qvtmp", p_name(200) + ".bak.qvtmp", p_name(200) + ".bak"},
      {p_name(246), p_name(246) + ".qvtmp", p240 + "~744bc5cc.qvtmp", p_name(246) + ".bak"},
      {p_name(250), p240 + "~f752e3f4.qvtmp", p240 + "~b667179c.qvtmp", p_name(250) + ".bak"},
      {p_name(255), p240 + "~ed687c56.qvtmp", p240 + "~d2756333.qvtmp", std::string(242, 'p') + "~ed687c56.bak"},
      // Three-byte characters: cut where one begins, one and two bytes after its start.
      {repeat("絵", 83) + ".psd", repeat("絵", 80) + "~ec6cfa73.qvtmp", repeat("絵", 80) + "~42ad20d1.qvtmp",
       repeat("絵", 80) + "~ec6cfa73.bak"},
      {"a" + repeat("絵", 82) + ".psd", "a" + repeat("絵", 79) + "~15f4685b.qvtmp",
       "a" + repeat("絵", 79) + "~bf61042b.qvtmp", "a" + repeat("絵", 82) + ".psd.bak"},
      {"ab" + repeat("絵", 82) + ".psd", "ab" + repeat("絵", 79) + "~fa1e3621.qvtmp",
       "ab" + repeat("絵", 79) + "~51437b13.qvtmp", "ab" + repeat("絵", 80) + "~fa1e3621.bak"},
      // A four-byte character cut three bytes after its start.
      {"a" + repeat("🎨", 62) + ".psd", "a" + repeat("🎨", 59) + "~570ae941.qvtmp",
       "a" + repeat("🎨", 59) + "~5960e74c.qvtmp", "a" + repeat("🎨", 60) + "~570ae941.bak"},
  };
  for (const disk_kind& disk : disks) {
    for (const names& c : cases) {
      const std::string what = std::string(disk.name) + ", " + std::to_string(c.name.size()) + " bytes: " + c.name;
      qvtest::scratch_dir dir;
      if (!folder_holds_255_bytes(dir.path())) GTEST_SKIP() << "the scratch folder's names are not 255 bytes long";
      const AnsiString target = dir.file(c.name);
      hook_scope features(safe_save_can_use, disk_is(disk));
      save(target, "first");
      std::vector<std::string> while_staged;
      {
        hook_scope steps(safe_save_step, [&](save_step step) {
          if (step == save_step::backup_staged) while_staged = names_in(dir.path());
        });
        save(target, "second");
      }
      EXPECT_EQ(while_staged, sorted({c.name, c.temp, c.staged})) << what;
      EXPECT_EQ(names_in(dir.path()), sorted({c.name, c.backup})) << what;
      EXPECT_EQ(qvtest::read_file(target), "second") << what;
      EXPECT_EQ(qvtest::read_file(dir.file(c.backup)), "first") << what;
      EXPECT_EQ(temp_file_name(target), dir.file(c.temp)) << what;
      EXPECT_EQ(backup_file_name(target), dir.file(c.backup)) << what;
    }
  }
}

// Two long names that begin alike save at once, each with temporary files of its own. The sweep
// of one takes the cut names a save of it gives (with "-<n>" too) and leaves those of the other
// and a name that merely looks like one (another mark).
TEST(SafeSave, TheSweepOfALongNameTakesItsOwnCutNamesAndNoOthers) {
  qvtest::scratch_dir dir;
  if (!folder_holds_255_bytes(dir.path())) GTEST_SKIP() << "the scratch folder's names are not 255 bytes long";
  const std::string a = p_name(255), b = p_name(254);
  {
    c_write_stream_temp save_a(dir.file(a));
    c_write_stream_temp save_b(dir.file(b));
    save_a.stream()->write("a", 1);
    save_b.stream()->write("b", 1);
    EXPECT_EQ(names_in(dir.path()),
              sorted({std::string(240, 'p') + "~ed687c56.qvtmp", std::string(240, 'p') + "~308fdec4.qvtmp"}));
    EXPECT_TRUE(save_a.commit()) << save_a.error();
    EXPECT_TRUE(save_b.commit()) << save_b.error();
  }
  EXPECT_EQ(qvtest::read_file(dir.file(a)), "a");
  EXPECT_EQ(qvtest::read_file(dir.file(b)), "b");

  const std::string a_temp = std::string(240, 'p') + "~ed687c56.qvtmp";
  const std::string a_temp_3 = std::string(238, 'p') + "~ed687c56.qvtmp-3";
  const std::string a_staged_2 = std::string(238, 'p') + "~d2756333.qvtmp-2";
  const std::string b_temp = std::string(240, 'p') + "~308fdec4.qvtmp";
  const std::string look_alike = std::string(240, 'p') + "~00000000.qvtmp";
  for (const std::string& name : {a_temp, a_temp_3, a_staged_2, b_temp, look_alike})
    qvtest::write_file(dir.file(name), "left");
  EXPECT_TRUE(remove_stale_temp_file(dir.file(a)));
  EXPECT_EQ(names_in(dir.path()), sorted({a, b, b_temp, look_alike}));
  EXPECT_TRUE(remove_stale_temp_file(dir.file(b)));
  EXPECT_EQ(names_in(dir.path()), sorted({a, b, look_alike}));
}

// A name longer than its folder holds is refused before anything is written, with the reason.
TEST(SafeSave, ANameTooLongForItsFolderIsRefusedAsSuch) {
  qvtest::scratch_dir dir;
  if (!folder_holds_255_bytes(dir.path())) GTEST_SKIP() << "the scratch folder's names are not 255 bytes long";
  for (const std::string& name : {p_name(256), repeat("絵", 84) + ".psd"}) {
    const AnsiString target = dir.file(name);
    for (const unsigned char english : {1, 0}) {
      qvtest::language_scope language(english);
      std::string message;
      try {
        c_write_stream_temp out(target);
        ADD_FAILURE() << "a name of " << name.size() << " bytes was taken";
      } catch (const EFOpenError& e) {
        message = e.what();
      }
      EXPECT_EQ(message, english ? "Cannot create file \"" + target + "\": the name is too long."
                                 : "ファイル \"" + target + "\" を作成できません: 名前が長すぎます。")
          << name.size() << " bytes";
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{}) << name.size() << " bytes";
  }
}
