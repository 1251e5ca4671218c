#include <gtest/gtest.h>

#include <cmath>

#include "foundation/base_helpers.h"
#include "foundation/dprint.h"
#include "foundation/path_helpers.h"
#include "foundation/ptrvector.h"
#include "foundation/string_list.h"
#include "platform/debug_output.h"
#include "platform/file_system.h"
#include "test_support.h"

TEST(PtrVector, CheckedAccessRemoveInsertResize) {
  int a = 1, b = 2;
  ptrvector<int> v;
  v.push_back(&a);
  v.push_back(&b);
  v.push_back(&a);
  EXPECT_EQ(v.at(1), &b);
  EXPECT_THROW(v.at(3), std::out_of_range);
  EXPECT_THROW(v.at(static_cast<unsigned>(-1)), std::out_of_range);
  try {
    v.at(3);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
  }
  v.push_back(&a);
  EXPECT_EQ(v.remove(&a), 3);
  EXPECT_EQ(v.index_of(&a), -1);
  EXPECT_EQ(v.size(), 1);
  v.insert(1, &a);  // at size: appends
  EXPECT_EQ(v.back(), &a);
  v.resize(4);
  EXPECT_EQ(v.at(3), nullptr);
  v.resize(0);
  v.pop_back();  // nothing on an empty list
  EXPECT_TRUE(v.empty());
}

TEST(PtrVector, DeleteAllItemsFreesAndEmpties) {
  ptrvector<int> v;
  for (int i = 0; i < 3; ++i) v.push_back(new int(i));
  delete_all_items(v);  // LeakSanitizer checks the frees
  EXPECT_EQ(v.size(), 0);
}

TEST(BaseHelpers, Texts) {
  EXPECT_EQ(with_last_char("dir/", '/'), "dir/");
  EXPECT_EQ(with_last_char("dir", '/'), "dir/");
  EXPECT_EQ(with_last_char("", '/'), "/");
  EXPECT_EQ(last_char(""), 0);
  EXPECT_TRUE(str_contains("ブラシ.cfg", ".cfg"));
  EXPECT_EQ(str_lower("IMG.JPG"), "img.jpg");
  std::string bytes(300, '\0');
  bytes[299] = 'z';
  AnsiString s = string_from_bytes(bytes.data(), 300);
  EXPECT_EQ(s.size(), 300u);
  EXPECT_EQ(s[299], 'z');
  EXPECT_EQ(string_from_bytes("abc", -1), "");
}

TEST(BaseHelpers, Numbers) {
  EXPECT_EQ(double_to_str(0.5), "0.5");
  EXPECT_EQ(double_to_str(100), "100");
  EXPECT_EQ(double_to_str(1e20), "1E20");
  EXPECT_EQ(double_to_str(1.5e-7), "1.5E-7");
  EXPECT_EQ(double_to_str(0.1), "0.1");
  EXPECT_EQ(double_to_str(1.0 / 3), "0.333333333333333");  // 15 digits, not a round trip
  EXPECT_EQ(int_to_str(-12), "-12");
  EXPECT_THROW(str_to_int("1.5"), EConvertError);
  // On equal values the second argument wins: visible with the two zeros.
  EXPECT_TRUE(std::signbit(min_double(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(min_double(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(max_double(0.0, -0.0)));
  EXPECT_EQ(min_int(3, -2), -2);
  EXPECT_EQ(max_uint(3u, 7u), 7u);
}

TEST(PathHelpers, ListFolderSplitsFoldersAndFiles) {
  qvtest::scratch_dir dir;
  qvtest::write_file(dir.file("b.cfg"), "");
  qvtest::write_file(dir.file("a.cfg"), "");
  force_directories(dir.file("sets"));
  c_string_list folders, files;
  list_folder(dir.path() + "/*", &folders, &files);
  ASSERT_EQ(files.count(), 2);
  EXPECT_EQ(files.get(0), "a.cfg");
  ASSERT_EQ(folders.count(), 1);
  EXPECT_EQ(folders.get(0), "sets");
  c_string_list only_files;
  list_folder(dir.path() + "/*", nullptr, &only_files);
  EXPECT_EQ(only_files.count(), 2);
}

TEST(PathHelpers, LongPathNameFindsTheSpellingOnDisk) {
  qvtest::scratch_dir dir;
  force_directories(dir.file("Brush"));
  qvtest::write_file(dir.file("Brush/Tip.png"), "");
  EXPECT_EQ(long_path_name(dir.path() + "/brush/tip.png"), dir.path() + "/Brush/Tip.png");
  EXPECT_EQ(long_path_name(dir.path() + "/none/x"), dir.path() + "/none/x");
}

TEST(StringList, FileRoundTrip) {
  qvtest::scratch_dir dir;
  c_string_list l;
  l.add("one");
  l.add("二");
  l.save_to_file(dir.file("l.txt"));
  EXPECT_EQ(qvtest::read_file(dir.file("l.txt")), "one\r\n二\r\n");
  c_string_list r;
  r.load_from_file(dir.file("l.txt"));
  EXPECT_EQ(r.count(), 2);
  EXPECT_EQ(r.text(), l.text());
}

TEST(Dprint, PendingTextGoesOutFirstAndCountersPrint) {
  std::vector<std::string> lines;
  hook_scope capture(debug_output_hook, [&](const char* t) { lines.push_back(t); });
  global_dprinter().pending = "pre:";
  dprint_int(5);
  static c_class_counter counter("c_sample");
  counter.count = 2;
  dump_object_counts();
  counter.count = 0;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "pre:5");
  EXPECT_EQ(lines.back(), "c_sample count: 2");
}
