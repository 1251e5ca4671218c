/*
 * Checks the settings file class directly, without a settings store: parsing single lines, merging
 * a loaded file, the saved byte form, typed access, the null-tolerant functions and the text form.
 * Most tests build a file in memory and compare its whole map through dump. The last test needs
 * get_main_config to return null at first, then installs a file of its own through the hook.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/file_system.h"
#include "test_support.h"

using paint::c_config_file;

namespace {

// Keys of the file in map order, with their values.
std::string dump(const c_config_file& f) {
  // The brackets make empty keys and the spaces kept in values visible in a comparison.
  std::string out;
  for (const auto& [key, item] : f.items()) out += "[" + key + "]=[" + item->value + "]";
  return out;
}

// Compares the text, since equal string literals in different source files need not share an
// address.
bool is_error(const char* thrown) { return std::strcmp(thrown, "error") == 0; }

}  // namespace

// Each line goes into a fresh file, so an empty dump means the line was dropped. In the last case
// Trim removes the leading control characters before the key is checked, and 0x7f passes because
// only bytes below 0x20 are refused.
TEST(ConfigFile, ParseLine) {
  struct {
    const char* line;
    const char* expect;
  } cases[] = {
      {"  key \t=  value  ", "[key]=[  value  ]"},
      {"a=b=c", "[a]=[b=c]"},
      {"#comment=1", ""},
      {" #x=1", "[#x]=[1]"},
      {"no equals sign", ""},
      {"", ""},
      {"=only value", "[]=[only value]"},
      {"empty=", "[empty]=[]"},
      {"\x01\x1f key\x7f=v", "[key\x7f]=[v]"},
  };
  for (const auto& c : cases) {
    c_config_file f(1);
    f.parse_line(c.line);
    EXPECT_EQ(dump(f), c.expect) << "line: " << c.line;
  }
}

TEST(ConfigFile, LoadMergesAndKeepsOneItemPerKey) {
  qvtest::scratch_dir dir;
  AnsiString path = dir.file("a.cfg");
  c_config_file f(700);
  EXPECT_FALSE(f.load(path));
  EXPECT_FALSE(f.loaded());

  f.set_value("kept", "1");
  // Mixes CR LF, LF and CR line ends, leaves the last line without one, and sets x twice so that
  // the later value must win.
  qvtest::write_file(path, "x=1\r\ny=2\nz=3\rx=4");
  ASSERT_TRUE(f.load(path));
  EXPECT_TRUE(f.loaded());
  c_config_file::Item* x = f.find_item("x");
  ASSERT_NE(x, nullptr);
  ASSERT_TRUE(f.load(path));  // read twice: still one Item per key, the same object
  EXPECT_EQ(f.find_item("x"), x);
  // The entry "kept" is not in the file and survives both loads, because loading merges.
  EXPECT_EQ(dump(f), "[kept]=[1][x]=[4][y]=[2][z]=[3]");

  EXPECT_FALSE(f.load(dir.path()));  // a folder is no settings file
  EXPECT_EQ(f.items().size(), 4u);
}

TEST(ConfigFile, SavesInBytewiseKeyOrderWithCrLf) {
  qvtest::scratch_dir dir;
  c_config_file f(1);
  // Added out of order, so the order in the saved file can only come from the map.
  for (const char* k : {"a10", "a2", "B", "a", "a1"}) f.set_value(k, AnsiString("v") + k);
  f.set_value("\xe3\x81\x82", " spaced = value ");  // bytes above 127 sort after ASCII
  AnsiString path = dir.file("out.cfg");
  f.save(path);
  EXPECT_EQ(qvtest::read_file(path),
            "B=vB\r\na=va\r\na1=va1\r\na10=va10\r\na2=va2\r\n\xe3\x81\x82= spaced = value \r\n");

  // The value with spaces and a second '=' must come back unchanged: only keys are trimmed and
  // only the first '=' splits.
  c_config_file back(1);
  ASSERT_TRUE(back.load(path));
  EXPECT_EQ(dump(back), dump(f));
}

TEST(ConfigFile, TypedGettersAndSetters) {
  c_config_file f(1);
  f.set_int("i", -42);
  f.set_double("d", 0.1);
  f.set_double("big", 1e20);
  f.set_string("s", "text");
  // Any text can be stored; "12x" fails only when it is read as a number.
  f.set_value("bad", "12x");
  EXPECT_EQ(f.get_int("i", 0), -42);
  EXPECT_EQ(f.get_string("d", ""), "0.1");
  EXPECT_EQ(f.get_string("big", ""), "1E20");
  EXPECT_DOUBLE_EQ(f.get_double("d", 0), 0.1);
  EXPECT_EQ(f.get_string("s", "x"), "text");
  EXPECT_EQ(f.get_int("missing", 7), 7);
  EXPECT_EQ(f.get_double("missing", 2.5), 2.5);
  EXPECT_EQ(f.get_string("missing", "dflt"), "dflt");
  EXPECT_THROW(f.get_int("bad", 0), EConvertError);
  EXPECT_THROW(f.get_double("bad", 0), EConvertError);
  EXPECT_EQ(f.find_item("missing"), nullptr);
  f.set_value(" i", "untrimmed");  // set_value takes the key as given
  EXPECT_EQ(f.get_string(" i", ""), "untrimmed");
  // " i" and "i" are separate keys, so the number set earlier is still there.
  EXPECT_EQ(f.get_int("i", 0), -42);
}

// The null setters have nothing to check but that they return; the same functions are then shown
// to work on a real file.
TEST(ConfigFile, NullSafeForms) {
  EXPECT_EQ(config_get_int(nullptr, "k", 3), 3);
  EXPECT_EQ(config_get_double(nullptr, "k", 1.5), 1.5);
  EXPECT_EQ(config_get_string(nullptr, "k", "d"), "d");
  config_set_int(nullptr, "k", 1);
  config_set_double(nullptr, "k", 1);
  config_set_string(nullptr, "k", "v");
  c_config_file f(1);
  config_set_int(&f, "k", 9);
  config_set_double(&f, "x", 0.5);
  config_set_string(&f, "s", "v");
  EXPECT_EQ(config_get_int(&f, "k", 3), 9);
  EXPECT_EQ(config_get_double(&f, "x", 0), 0.5);
  EXPECT_EQ(config_get_string(&f, "s", ""), "v");
}

TEST(ConfigFile, ToTextGroupsEntriesAndQuotesWithShift) {
  c_config_file f(1);
  // Seven entries show all three kinds of line: one entry alone, a full line of five and a partial
  // line of one.
  for (int i = 0; i < 7; ++i) f.set_int(AnsiString("k") + char('0' + i), i);
  EXPECT_EQ(f.to_text(), "k0=0\r\nk1=1|k2=2|k3=3|k4=4|k5=5\r\nk6=6\r\n");
  {
    // The hook holds only inside this block, so the call above it ran without Shift.
    hook_scope shift(shift_key_held_hook, [] { return true; });
    // Closed lines are quoted; the trailing partial line never is.
    EXPECT_EQ(f.to_text(), "\"k0=0\"\r\n\"k1=1|k2=2|k3=3|k4=4|k5=5\"\r\nk6=6\r\n");
  }
  EXPECT_EQ(c_config_file(1).to_text(), "");
}

TEST(ConfigFile, StringParamsNeedTheMainSettingsFile) {
  // The throws below depend on there being no main file, so a store left over from another test
  // must stop this one here.
  ASSERT_EQ(get_main_config(), nullptr);
  ASSERT_EQ(get_layout_config(), nullptr);
  // The unary plus turns each lambda into a plain function pointer, giving the list a single
  // element type.
  for (auto call : {+[] { get_string_param(1, ""); }, +[] { find_string_param(1); },
                    +[] { set_string_param(1, "x"); }}) {
    try {
      call();
      ADD_FAILURE() << "no throw";
    } catch (const char* e) {
      EXPECT_TRUE(is_error(e)) << e;
    }
  }

  // Declared before the hook scope, so the hook is taken down before the file it returns is
  // destroyed.
  c_config_file main(700);
  hook_scope store(main_config_hook, [&] { return &main; });
  EXPECT_EQ(get_string_param(10401, "none"), "none");
  EXPECT_EQ(find_string_param(10401), nullptr);
  set_string_param(10401, "folder");
  EXPECT_EQ(main.get_string("n10401", ""), "folder");
  ASSERT_NE(find_string_param(10401), nullptr);
  EXPECT_EQ(find_string_param(10401)->key, "n10401");
  EXPECT_EQ(get_string_param(10401, "none"), "folder");
}
