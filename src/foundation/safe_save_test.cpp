#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/safe_save.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace {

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
  AnsiString target = dir.file("doc.bin");
  std::string old(3000, 'o');
  old[10] = '\0';
  qvtest::write_file(target, old);
  std::string doc(4000, 'd');

  // Failing during the writes (large writes go straight to the file) and failing in the final
  // flush of the buffer (reported by commit). Either way the message names the file and why.
  const std::string why = "Cannot write \"" + temp_file_name(target) + "\": the disk is full.";
  for (long long limit : {0LL, 2500LL, 3999LL}) {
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
    } catch (const EWriteError& e) {
      saved = false;
      message = e.what();
    }
    EXPECT_FALSE(saved) << limit;
    EXPECT_EQ(message, why) << limit;
    EXPECT_EQ(qvtest::read_file(target), old) << limit;
    EXPECT_FALSE(file_exists(temp_file_name(target))) << limit;
    EXPECT_FALSE(file_exists(backup_file_name(target))) << limit;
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
  EXPECT_EQ(out.error(), "Cannot replace \"" + target + "\" (the new version stays as \"" + temp_file_name(target) +
                             "\"): it is a folder.");
  EXPECT_EQ(qvtest::read_file(temp_file_name(target)), std::string("\x2a\0\0\0", 4));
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
