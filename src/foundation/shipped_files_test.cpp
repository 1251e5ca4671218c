/*
 * Copies a small made-up build folder into scratch data roots with fill_data_root, then checks
 * both what the call returned and what is on the disk. The fault hook shipped_fill_fault steers
 * the runs: it refuses unnamed files to force the named way, counts system calls, or makes one
 * chosen call fail. File contents are computed from the names, so a copy can be compared with what
 * was shipped without keeping a second set. Several tests fill the same root twice, because the
 * rules on the note and on files kept show only at a later start.
 */
#include "foundation/shipped_files.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/language.h"
#include "test_support.h"

namespace {

// The build's folder of the fixture: five shipped files, one of three write chunks.
const std::vector<AnsiString> k_files = {"brush_bitmap/円2.png", "config/layout1280.cfg", "config/preset_sizes.txt",
                                         "icon/normal/brush.bmp", "script/qv.vsk"};

// The large file has 150000 bytes, which copy_bytes with its 65536-byte buffer writes as 65536 +
// 65536 + 18928. The i / 251 term keeps the pattern from repeating every 256 bytes, so a chunk
// that is lost, doubled or swapped shows: the first chunk starts with byte 0, the second with 261
// mod 256 = 5, the third with 522 mod 256 = 10.
std::string bytes_of(const AnsiString& file) {
  if (file == "icon/normal/brush.bmp") {
    std::string big(150000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    return big;
  }
  return "shipped " + file + "\r\n";
}

struct build_folder {
  qvtest::scratch_dir dir;
  build_folder() {
    for (const AnsiString& f : k_files) {
      force_directories(extract_file_dir(dir.file(f)));
      qvtest::write_file(dir.file(f), bytes_of(f));
    }
  }
  const AnsiString& path() const { return dir.path(); }
};

// Uses lstat, as the fill itself does, so a dangling link counts as being there.
bool is_there(const AnsiString& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// Every name under folder, relative to it, folders marked with a trailing "/".
void walk(const AnsiString& folder, const AnsiString& prefix, std::vector<AnsiString>& out) {
  for (const dir_entry& e : find_files(folder + "/*")) {
    // A folder goes in before its contents. Nothing here sorts, so the exact comparison in the
    // first test also rests on the order find_files gives.
    out.push_back(prefix + e.name + (e.is_dir ? "/" : ""));
    if (e.is_dir) walk(folder + "/" + e.name, prefix + e.name + "/", out);
  }
}
std::vector<AnsiString> names_under(const AnsiString& folder) {
  std::vector<AnsiString> out;
  walk(folder, "", out);
  return out;
}

// No file of the root is a shipped file's part: each shipped name holds the whole file or what the
// user put there, and no temporary name is left.
void expect_whole(const AnsiString& root, const AnsiString& users_file, const std::string& users_bytes) {
  for (const AnsiString& f : k_files) {
    const AnsiString p = root + "/" + f;
    // A missing file passes, since a fill that failed may leave names empty; callers that need a
    // file present check that themselves.
    if (!is_there(p)) continue;
    EXPECT_EQ(qvtest::read_file(p), f == users_file ? users_bytes : bytes_of(f)) << f;
  }
  for (const AnsiString& n : names_under(root)) EXPECT_EQ(n.find(".qvtmp"), std::string::npos) << n;
}

// The ways a new file is written: unnamed, and named where the disk makes no unnamed files.
struct fill_way {
  const char* name;
  bool unnamed;
};
constexpr fill_way k_ways[] = {{"unnamed", true}, {"named", false}};

// EOPNOTSUPP from the unnamed open is what sends write_new_file on to open_named. In any other
// case the answer is 0 and the real call runs.
int no_unnamed(fill_call call, bool unnamed) { return call == fill_call::open_unnamed && !unnamed ? EOPNOTSUPP : 0; }

}  // namespace

TEST(ShippedFiles, AnEmptyRootGetsEveryFileWholeThenTheNoteAndLaterStartsCopyNothing) {
  for (const fill_way& way : k_ways) {
    SCOPED_TRACE(way.name);
    hook_scope<decltype(shipped_fill_fault)> f(shipped_fill_fault, [&](fill_call c, const AnsiString&) {
      return no_unnamed(c, way.unnamed);
    });
    build_folder build;
    qvtest::scratch_dir parent;
    // A root that is not there yet is made.
    const AnsiString root = parent.file("home");
    c_shipped_fill fill = fill_data_root(build.path(), root, k_files);
    // The note is written the same way as the files but is not counted: six new files, copied is
    // 5.
    EXPECT_EQ(fill.copied, 5);
    EXPECT_TRUE(fill.gaps.empty());
    EXPECT_EQ(names_under(root),
              (std::vector<AnsiString>{"brush_bitmap/", "brush_bitmap/円2.png", "config/", "config/layout1280.cfg",
                                       "config/preset_sizes.txt", "config/resources_copied.txt", "icon/",
                                       "icon/normal/", "icon/normal/brush.bmp", "script/", "script/qv.vsk"}));
    expect_whole(root, "", "");
    EXPECT_EQ(qvtest::read_file(root + "/config/resources_copied.txt"),
              "The shipped resources were copied into this folder from " + build.path() +
                  ".\r\nDelete this file to have the missing ones copied again at the next start.\r\n");

    // A shipped file the user deleted stays deleted while the note is there; without it, it comes
    // back and a file the user changed stays as the user left it.
    ASSERT_TRUE(delete_file(root + "/script/qv.vsk"));
    // The new content alone triggers nothing: the next fill sees the note and returns before it
    // looks at a file.
    qvtest::write_file(root + "/config/layout1280.cfg", "mine");
    fill = fill_data_root(build.path(), root, k_files);
    EXPECT_EQ(fill.copied, 0);
    EXPECT_FALSE(is_there(root + "/script/qv.vsk"));
    ASSERT_TRUE(delete_file(root + "/config/resources_copied.txt"));
    fill = fill_data_root(build.path(), root, k_files);
    // Only the deleted script is copied. The changed layout is skipped because its name is taken;
    // the fill does not compare contents.
    EXPECT_EQ(fill.copied, 1);
    EXPECT_TRUE(fill.gaps.empty());
    EXPECT_EQ(qvtest::read_file(root + "/script/qv.vsk"), "shipped script/qv.vsk\r\n");
    EXPECT_EQ(qvtest::read_file(root + "/config/layout1280.cfg"), "mine");
    EXPECT_TRUE(is_there(root + "/config/resources_copied.txt"));
  }
}

TEST(ShippedFiles, WhatStandsAtAShippedNameIsKept) {
  build_folder build;
  qvtest::scratch_dir root;
  force_directories(root.file("config"));
  force_directories(root.file("script/qv.vsk"));
  force_directories(root.file("icon/normal"));
  qvtest::write_file(root.file("config/layout1280.cfg"), "the user's layout");
  // The target does not exist, so a check that followed the link would take the name for free. The
  // fill's lstat sees the link itself and leaves it.
  ASSERT_EQ(::symlink("/nonexistent/brush.bmp", root.file("icon/normal/brush.bmp").c_str()), 0);
  const c_shipped_fill fill = fill_data_root(build.path(), root.path(), k_files);
  // Five files less the three names taken by a file, a folder and a link. A kept name is no gap,
  // so the note is still written.
  EXPECT_EQ(fill.copied, 2);
  EXPECT_TRUE(fill.gaps.empty());
  EXPECT_EQ(qvtest::read_file(root.file("config/layout1280.cfg")), "the user's layout");
  EXPECT_TRUE(directory_exists(root.file("script/qv.vsk")));
  char target[64] = {};
  // readlink adds no terminator; the zeroed buffer and the size less one leave a zero at the end
  // for the string comparison. 22 is the length of the link's target.
  EXPECT_EQ(::readlink(root.file("icon/normal/brush.bmp").c_str(), target, sizeof target - 1), 22);
  EXPECT_STREQ(target, "/nonexistent/brush.bmp");
  EXPECT_EQ(qvtest::read_file(root.file("brush_bitmap/円2.png")), "shipped brush_bitmap/円2.png\r\n");
  EXPECT_EQ(qvtest::read_file(root.file("config/preset_sizes.txt")), "shipped config/preset_sizes.txt\r\n");
  EXPECT_TRUE(is_there(root.file("config/resources_copied.txt")));
}

TEST(ShippedFiles, AFailureAtEachStepLeavesOnlyWholeFilesAndTheNextStartCompletesTheCopy) {
  // The errno each kind of call fails with.
  const auto error_of = [](fill_call c) {
    // The values must be ones the fill treats as failures. EEXIST from mkdir or link would mean
    // that something is already there and give no gap by itself, and EOPNOTSUPP, EISDIR or EINVAL
    // from the unnamed open would only switch to the named way. The default serves both opens.
    switch (c) {
      case fill_call::make_folder: return EACCES;
      case fill_call::write: return ENOSPC;
      case fill_call::sync: return EIO;
      case fill_call::link: return EMLINK;
      default: return ENOSPC;
    }
  };
  for (const fill_way& way : k_ways) {
    SCOPED_TRACE(way.name);
    // The calls of a whole fill of a root holding one file of the user's.
    const auto fresh_root = [](qvtest::scratch_dir& dir) {
      force_directories(dir.file("config"));
      qvtest::write_file(dir.file("config/preset_sizes.txt"), "1024 x 768\r\n");
    };
    build_folder build;
    int calls = 0;
    {
      qvtest::scratch_dir root;
      fresh_root(root);
      hook_scope<decltype(shipped_fill_fault)> count(shipped_fill_fault, [&](fill_call c, const AnsiString&) {
        // The forced refusal is not counted, so both ways have one counted open for each new file
        // and share the sum below.
        if (c == fill_call::open_unnamed && !way.unnamed) return EOPNOTSUPP;
        ++calls;
        return 0;
      });
      EXPECT_EQ(fill_data_root(build.path(), root.path(), k_files).copied, 4);
    }
    // Folders: brush_bitmap, config (there already), icon, icon/normal, script, and config again
    // for the note; an open, a sync and a link for each of the four files and the note; a write
    // for each but the large file, which takes three.
    EXPECT_EQ(calls, 6 + 5 + 7 + 5 + 5);
    // Each call of the fill fails once, on a root of its own. Calls 0 to 4 belong to the first
    // file (folder, open, write, sync, link), 10 to 17 to the large one, and 23 to 27 to the note.
    for (int k = 0; k < calls; ++k) {
      SCOPED_TRACE("call " + std::to_string(k));
      qvtest::scratch_dir root;
      fresh_root(root);
      int n = 0;
      c_shipped_fill fill;
      {
        hook_scope<decltype(shipped_fill_fault)> fault(shipped_fill_fault, [&](fill_call c, const AnsiString&) {
          if (c == fill_call::open_unnamed && !way.unnamed) return EOPNOTSUPP;
          // n goes up with each counted call, so exactly one fails. The failed file's remaining
          // calls are not made, but the fill goes on with the next file.
          return n++ == k ? error_of(c) : 0;
        });
        fill = fill_data_root(build.path(), root.path(), k_files);
      }
      // One failed call costs one file. When it is one of the note's own calls, the note is the
      // gap.
      ASSERT_EQ(fill.gaps.size(), 1u);
      EXPECT_FALSE(is_there(root.file("config/resources_copied.txt")));
      expect_whole(root.path(), "config/preset_sizes.txt", "1024 x 768\r\n");
      const int first = fill.copied;
      {
        hook_scope<decltype(shipped_fill_fault)> f(shipped_fill_fault, [&](fill_call c, const AnsiString&) {
          return no_unnamed(c, way.unnamed);
        });
        fill = fill_data_root(build.path(), root.path(), k_files);
      }
      EXPECT_TRUE(fill.gaps.empty());
      // A fault in a file gives 3 + 1, a fault in the note 4 + 0; a file copied twice or lost
      // would break the sum.
      EXPECT_EQ(first + fill.copied, 4);
      expect_whole(root.path(), "config/preset_sizes.txt", "1024 x 768\r\n");
      for (const AnsiString& f : k_files) EXPECT_TRUE(is_there(root.file(f))) << f;
      EXPECT_TRUE(is_there(root.file("config/resources_copied.txt")));
    }
  }
}

TEST(ShippedFiles, AStaleTemporaryFileGoesAndOneHeldStays) {
  hook_scope<decltype(shipped_fill_fault)> f(shipped_fill_fault, [](fill_call c, const AnsiString&) {
    return no_unnamed(c, false);
  });
  build_folder build;
  qvtest::scratch_dir root;
  force_directories(root.file("script"));
  force_directories(root.file("config"));
  // A copy killed midway left this one; another start still writes that one.
  qvtest::write_file(root.file("script/qv.vsk.qvtmp"), "half");
  qvtest::write_file(root.file("config/layout1280.cfg.qvtmp"), "being written");
  // A flock lock belongs to the open file, not to the process, so this descriptor stands in for
  // another start. It must stay open until the fill has returned, as closing it drops the lock.
  const int held = ::open(root.file("config/layout1280.cfg.qvtmp").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  c_shipped_fill fill = fill_data_root(build.path(), root.path(), k_files);
  ::close(held);
  EXPECT_EQ(fill.copied, 4);
  ASSERT_EQ(fill.gaps.size(), 1u);
  EXPECT_EQ(fill.gaps[0].file, "config/layout1280.cfg");
  // open_named turns the EEXIST of a held temporary name into EBUSY. Passed on as EEXIST it would
  // read as a file of the user's at the final name, with no gap, and the note would be written
  // without the layout.
  EXPECT_EQ(fill.gaps[0].error, EBUSY);
  EXPECT_EQ(qvtest::read_file(root.file("script/qv.vsk")), "shipped script/qv.vsk\r\n");
  EXPECT_FALSE(is_there(root.file("script/qv.vsk.qvtmp")));
  EXPECT_EQ(qvtest::read_file(root.file("config/layout1280.cfg.qvtmp")), "being written");
  EXPECT_FALSE(is_there(root.file("config/layout1280.cfg")));
  EXPECT_FALSE(is_there(root.file("config/resources_copied.txt")));
}

TEST(ShippedFiles, WhatCannotBeCopiedIsSaidWithTheFoldersAndNoNoteIsLeft) {
  // The text expected below is the English one, and tr chooses by the interface's language.
  qvtest::language_scope english(1);
  build_folder build;
  qvtest::scratch_dir root;
  // A file where the icons' folder belongs; a name the build's folder lacks; names that would
  // leave the data root.
  qvtest::write_file(root.file("icon"), "not a folder");
  std::vector<AnsiString> files = k_files;
  // The first name is well formed but has no source. The other four are refused by plain_name
  // before any path is looked up: a ".." part, a leading "/", an empty part and a "." part.
  files.insert(files.end(), {"cursor/brush.cur", "../outside.txt", "/etc/hostname", "a//b", "texture/./paper.png"});
  c_shipped_fill fill = fill_data_root(build.path(), root.path(), files);
  EXPECT_EQ(fill.copied, 4);
  // Gaps keep the order of the list: one for the blocked icon, one for the missing cursor, four
  // for the refused names.
  ASSERT_EQ(fill.gaps.size(), 6u);
  EXPECT_EQ(fill.gaps[0].file, "icon/normal/brush.bmp");
  // The lstat of the destination already answers ENOTDIR, so the source is not opened and
  // make_folders is not reached. The obstacle is in the root, hence source stays false.
  EXPECT_EQ(fill.gaps[0].error, ENOTDIR);
  EXPECT_FALSE(fill.gaps[0].source);
  EXPECT_EQ(fill.gaps[1].file, "cursor/brush.cur");
  EXPECT_EQ(fill.gaps[1].error, ENOENT);
  EXPECT_TRUE(fill.gaps[1].source);
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(fill.gaps[i].error, EINVAL) << fill.gaps[i].file;
  EXPECT_FALSE(is_there(root.file("config/resources_copied.txt")));
  EXPECT_FALSE(is_there(extract_file_dir(root.path()) + "/outside.txt"));
  EXPECT_EQ(qvtest::read_file(root.file("icon")), "not a folder");

  // The text is built from the gaps and the two paths given, without looking at the disk, so
  // made-up folders do. Of six gaps five are named and "1 more" stands for texture/./paper.png.
  const AnsiString text = shipped_gaps_text(fill, "/opt/qv/bin", "/home/u/qv");
  EXPECT_EQ(text,
            "The data root \"/home/u/qv\" lacks shipped files (icons, layouts, brushes, scripts) that could not be "
            "copied from \"/opt/qv/bin\":\n"
            "icon/normal/brush.bmp: a file stands where one of its folders belongs\n"
            "cursor/brush.cur: in \"/opt/qv/bin\", no such file or folder\n"
            "../outside.txt: in \"/opt/qv/bin\", not a name inside the folder\n"
            "/etc/hostname: in \"/opt/qv/bin\", not a name inside the folder\n"
            "a//b: in \"/opt/qv/bin\", not a name inside the folder\n"
            "... and 1 more\n"
            "Copy the missing files from \"/opt/qv/bin\" into \"/home/u/qv\" (or make it writable); the next start "
            "copies what is still missing.");
  EXPECT_EQ(shipped_gaps_text(c_shipped_fill{}, "/opt/qv/bin", "/home/u/qv"), "");

  // Once the icons' folder can be made, the next start completes the copy.
  ASSERT_TRUE(delete_file(root.file("icon")));
  // Takes k_files again, since the refused names would be gaps at any start and keep the note from
  // being written.
  fill = fill_data_root(build.path(), root.path(), k_files);
  EXPECT_EQ(fill.copied, 1);
  EXPECT_TRUE(fill.gaps.empty());
  EXPECT_TRUE(is_there(root.file("config/resources_copied.txt")));
}

TEST(ShippedFiles, TheExecutablesOwnFolderIsLeftAlone) {
  build_folder build;
  qvtest::scratch_dir links;
  ASSERT_EQ(::symlink(build.path().c_str(), links.file("same").c_str()), 0);
  // With a file lacking, a fill that did run would report it as a gap. With all five in place it
  // would find each name taken and return the same empty result as a fill that stopped at once.
  ASSERT_TRUE(delete_file(build.dir.file("script/qv.vsk")));
  // The folder itself, a link to it and its path with a trailing slash: realpath gives the same
  // path for all three, which is what same_folder compares.
  for (const AnsiString& root : {build.path(), links.file("same"), AnsiString(build.path() + "/")}) {
    const c_shipped_fill fill = fill_data_root(build.path(), root, k_files);
    EXPECT_EQ(fill.copied, 0) << root;
    EXPECT_TRUE(fill.gaps.empty()) << root;
  }
  EXPECT_FALSE(is_there(build.dir.file("config/resources_copied.txt")));
}
