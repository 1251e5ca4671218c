#include <gtest/gtest.h>

#include <sys/stat.h>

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
  ASSERT_TRUE(force_directories(target + "/inner"));  // a non-empty folder cannot be replaced
  c_write_stream_temp out(target);
  write_int(*out.stream(), 42);
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), "Cannot replace \"" + target + "\" (the new version stays as \"" + temp_file_name(target) +
                             "\"): it is a folder.");
  EXPECT_EQ(qvtest::read_file(temp_file_name(target)), std::string("\x2a\0\0\0", 4));
  EXPECT_TRUE(directory_exists(target + "/inner"));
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
