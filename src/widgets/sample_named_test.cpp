// The sample brush list (its rows, the keys of its presets, a press applying one) and the named
// colour list (the colour file's lines, loading, presses with Shift and Alt, highlighting).

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "app/color_mgr.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "foundation/key_state.h"
#include "foundation/start_file_report.h"
#include "platform/file_system.h"
#include "platform/gui/forms.h"
#include "test_support.h"
#include "widgets/named_color_file.h"
#include "widgets/named_colors.h"
#include "widgets/sample_brushes.h"

namespace {

using paint::TNamedColorItem;
using paint::TNamedColorList;

// --- the colour file ---------------------------------------------------------------------------

TEST(NamedColorFile, LinesAndWhatTheyGive) {
  // Red is the low byte of rgb, so "#FF0000" is expected as 0x0000FF, and 255,128,0 as 255 + 128 x
  // 256 = 0x0080FF. Rows with read false are checked for the return value only.
  struct row {
    const char* line;
    bool read;
    uint32_t rgb;  // R + G x 256 + B x 65536
    const char* name;
  } rows[] = {
      {"赤#FF0000", true, 0x0000FF, "赤"},
      {"赤#ff0000", true, 0x0000FF, "赤"},
      {"橙@255,128,0", true, 0x0080FF, "橙"},
      {"橙@255 128 0", true, 0x0080FF, "橙"},
      {"橙@ 255 128 0", false, 0, ""},          // the first run must follow the @
      {"x#FFFFF", false, 0, ""},                // five digits
      {"no colour here", false, 0, ""},
      {"@300,0,0", true, 44, ""},               // 300 keeps its low 8 bits
      {"#FF000012", true, 0x0000FF, ""},        // the first six count
      {"\x83\x40#00FF00", true, 0x00FF00, "ァ"},  // CP932: the trail byte 0x40 is no @
      {" a b #000001", true, 0x010000, " a b "},  // the name as it stands
      {"#GG0000", true, 135, ""},               // G counts 71 - 48 = 23: 16 x 23 + 23 = 391, low 8 bits 135
      {"big@4294967296,0,0", false, 0, ""},     // too long for 32 bits
      {"big@2147483647,1,2", true, 0x0201FF, "big"},
      {"short@1,2", false, 0, ""},
      {"mixed@1x2y3z", true, 0x030201, "mixed"},
  };
  for (const row& r : rows) {
    // Neither start value is expected by any row, so a call that returns true without filling both
    // outputs fails the checks below.
    uint32_t rgb = 0xDEAD;
    AnsiString name = "unset";
    EXPECT_EQ(paint::parse_named_color(r.line, &rgb, &name), r.read) << r.line;
    if (!r.read) continue;
    EXPECT_EQ(rgb, r.rgb) << r.line;
    EXPECT_EQ(name, r.name) << r.line;
  }
}

// Gives each test a shown form with an empty colour list on it, and a scratch folder for colour
// files. The form owns the list, so freeing the form is enough to clean up both.
class NamedColors : public ::testing::Test {
 protected:
  NamedColors() {
    form = new TForm(nullptr);
    form->SetBounds(100, 50, 300, 300);
    form->Show();
    list = new TNamedColorList(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 160, 200);
  }
  ~NamedColors() override {
    form->Free();
    // The key state is global; resetting it here keeps a Shift or Alt set by one test from
    // reaching the next, even if that test stopped early.
    g_key_state = c_key_state();
  }
  // The index is not checked, so a test has to know that the row exists.
  TNamedColorItem* row(int i) { return static_cast<TNamedColorItem*>(list->children[static_cast<size_t>(i)]); }

  qvtest::scratch_dir dir;
  TForm* form;
  TNamedColorList* list;
};

TEST_F(NamedColors, AFileInEitherEncodingAndAnyLineEndAppendsItsRows) {
  const AnsiString path = dir.file("col.txt");
  // CP932 bytes (not UTF-8), CR LF, a lone CR, a lone LF and a last line without end.
  qvtest::write_file(path, "\x90\xd4#FF0000\r\nbad line\r\x97\xce@0,255,0\nblue#0000FF");
  list->LoadFile(path);
  // Four lines give three rows: "bad line" has neither # nor @ and is passed over.
  ASSERT_EQ(list->children.size(), 3);
  EXPECT_EQ(row(0)->name, "赤");
  EXPECT_EQ(row(1)->name, "緑");
  EXPECT_EQ(row(1)->packed(), 0x00FF00u);
  EXPECT_EQ(row(2)->packed(), 0xFF0000u);
  EXPECT_EQ(row(0)->next, row(1));
  // Third row: 2 x 18 = 36.
  EXPECT_EQ(row(2)->content_top, 36);
  EXPECT_EQ(row(2)->content_width, 130);

  list->LoadFile(dir.file("missing.txt"));
  EXPECT_EQ(list->children.size(), 3) << "a missing file adds nothing";
  list->LoadFile(path);
  EXPECT_EQ(list->children.size(), 6) << "a second load appends";
  // The link to the next row runs across loads: the last row of the first load points to the first
  // row of the second.
  EXPECT_EQ(row(2)->next, row(3));
  EXPECT_EQ(row(5)->content_top, 90);
}

TEST_F(NamedColors, AFileGivesAtMostItsFirstThousandRowsFromItsFirstMebibyte) {
  const AnsiString path = dir.file("col.txt");
  std::string rows;
  // Each line is at most 14 bytes, so the 1500 lines stay under 21,000 bytes and only the row
  // limit can stop the load.
  for (int i = 0; i < 1500; ++i) rows += "n" + std::to_string(i) + "#102030\r\n";
  qvtest::write_file(path, rows);
  list->LoadFile(path);
  ASSERT_EQ(list->children.size(), 1000);
  EXPECT_EQ(row(999)->name, "n999");
  // The last row kept has no next, although the file goes on after it.
  EXPECT_EQ(row(999)->next, nullptr);
  EXPECT_EQ(row(999)->content_top, 999 * 18);
  list->LoadFile(path);
  EXPECT_EQ(list->children.size(), 2000) << "each load takes its thousand";

  // Past the first MiB nothing is read, and a line the limit cuts is not a row.
  std::string junk;
  while (junk.size() < (1u << 20) - 20) junk += "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n";
  // The filler holds no # or @ and so gives no rows. It is at least 1,048,556 bytes long and the
  // "cut" line adds 29, so "late" starts at least 9 bytes past the limit of 1,048,576.
  qvtest::write_file(path, junk + "cut#FF0000FF0000FF0000FF0000\nlate#00FF00\n");
  // A fresh list, because the fixture's already holds 2000 rows. It gets no parent, but the form
  // owns it and frees it.
  TNamedColorList* other = new TNamedColorList(form);
  other->LoadFile(path);
  EXPECT_EQ(other->children.size(), 0);
}

TEST_F(NamedColors, AFileThatCannotBeReadIsSaidOnceARunAndGivesNoRows) {
  // The message is compared word for word below, so the language has to be fixed.
  qvtest::language_scope english(1);
  const AnsiString path = dir.file("col.txt");
  struct {
    const char* what;
    bool folder;  // else a file no one can read, root included: the process's memory file
    const char* reason;
  } cases[] = {{"a folder", true, "it is a folder"}, {"unreadable", false, "the disk reported an error"}};
  for (const auto& c : cases) {
    // Both cases use the same path, so without this the second message could be held back as
    // already given.
    forget_reported_files();  // a new run
    // The second case links to /proc/self/mem, which can be opened but fails when read at offset
    // 0, since nothing is mapped at address 0. Denying permission would not do, as root may read
    // such a file anyway.
    if (c.folder)
      force_directories(path);
    else
      ASSERT_EQ(::symlink("/proc/self/mem", path.c_str()), 0);
    ::testing::internal::CaptureStderr();
    list->LoadFile(path);
    // Both loads fall within one capture, so comparing err with a single message also shows that
    // the second load printed nothing.
    list->LoadFile(path);  // a second column's list
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(list->children.size(), 0) << c.what;
    EXPECT_EQ(err, "quorvalin: " + path + ": cannot be read (" + c.reason +
                       "); the named colour list starts without it and the file is left as it is\n")
        << c.what;
    // Whatever stands at the path has to go before the next case puts something else there.
    if (c.folder)
      ::rmdir(path.c_str());
    else
      delete_file(path);
  }
}

TEST_F(NamedColors, PressesSetTheColoursByTheKeysHeld) {
  // Nothing hands this object to the list, yet the presses change it: a row finds the colour
  // manager by itself.
  paint::ColorMgr colors;
  list->AddRow(0x0000FF, "red");
  list->AddRow(0x00FF00, "green");
  list->AddRow(0xFF0000, "blue");
  list->Relayout();
  // The message carries only the left button; Shift and Alt are set through g_key_state, not
  // through the message's own flags.
  auto press = [&](int i) { row(i)->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)); };
  // Neither start colour belongs to a row, so it shows whether a press changed a colour or left it
  // alone.
  colors.SetColor(0x111111);
  colors.SetOtherColor(0x222222);

  press(0);
  EXPECT_EQ(colors.GetColor(), 0x0000FFu);
  EXPECT_EQ(colors.GetOtherColor(), 0x222222u);

  // With Shift, a press sets the drawing colour from its own row and the other colour from the row
  // after it.
  g_key_state.shift = true;
  press(1);
  EXPECT_EQ(colors.GetColor(), 0x00FF00u);
  EXPECT_EQ(colors.GetOtherColor(), 0xFF0000u) << "the next row's colour";
  // Put back to a colour no row has, so the check for the last row can tell "left alone" from
  // "set".
  colors.SetOtherColor(0x222222);
  press(2);
  EXPECT_EQ(colors.GetColor(), 0xFF0000u);
  EXPECT_EQ(colors.GetOtherColor(), 0x222222u) << "the last row has no next";

  g_key_state.shift = false;
  g_key_state.alt = true;
  // With Alt only the other colour changes; the drawing colour is still the blue of the press
  // before.
  press(0);
  EXPECT_EQ(colors.GetColor(), 0xFF0000u);
  EXPECT_EQ(colors.GetOtherColor(), 0x0000FFu);

  g_key_state.alt = false;
  // highlighted is brought up to date by IdleUpdate, so it has to be called before the checks.
  row(2)->IdleUpdate();
  row(0)->IdleUpdate();
  EXPECT_TRUE(row(2)->highlighted) << "blue is the drawing colour";
  EXPECT_FALSE(row(0)->highlighted);
}

// --- samples -----------------------------------------------------------------------------------

TEST(SampleBrushes, FiftyEightRowsWhosePresetsCarryTheirKeys) {
  const auto& presets = paint::sample_brush_presets();
  ASSERT_EQ(presets.size(), 58u);
  EXPECT_EQ(presets[0].label, "筆圧背景色");
  EXPECT_EQ(presets[4].label, "ニセ・ティントブラシ 9_466");
  EXPECT_EQ(presets[57].label, "迷彩 12_725 @@迷彩柄");
  // The "|" put in front lets the first field match like the rest, and the "=" after the key keeps
  // n4 from matching n44.
  auto has = [](const AnsiString& preset, const std::string& key) {
    const std::string text = "|" + std::string(preset.c_str());
    return text.find("|b." + key + "=") != std::string::npos;
  };
  for (size_t i = 0; i < presets.size(); ++i) {
    const AnsiString& p = presets[i].preset;
    for (const char* key : {"n1", "n6", "n8", "n10", "n18", "n21", "n43", "n100", "bitmap_file", "bitmap_folder",
                            "texture_file", "texture_folder"})
      EXPECT_TRUE(has(p, key)) << i << " " << key;
    // Index 4 is the row with the fixed text; it counts as short because that text also lacks the
    // keys checked below.
    const bool short_row = i >= 3 && i <= 6;
    const bool pressure_row = i <= 2;
    // Compared in both directions: the keys must be there in the other rows and must be missing
    // from the short ones.
    for (const char* key : {"n44", "n45", "n46", "n48", "n201", "n203"}) EXPECT_EQ(has(p, key), !short_row) << i << key;
    for (const char* key : {"n49", "n51", "n204", "n205"}) EXPECT_EQ(has(p, key), pressure_row) << i << key;
    EXPECT_FALSE(has(p, "n47")) << i;
    EXPECT_FALSE(has(p, "n53")) << i;
  }
}

TEST(SampleBrushes, EveryPresetNamesAShippedTipAndTexture) {
  // The files under resources/brush_bitmap and resources/texture.
  const std::set<std::string> tips = {"soft_round", "solid_round", "円2", "bristle", "chalk", "pencil", "sponge"};
  // The empty name is allowed because rows without a tex value write an empty field. Names are
  // checked against these sets, not against the disk, so a new tip or texture has to be added here
  // too.
  const std::set<std::string> textures = {"", "canvas", "paper", "rough", "dots"};
  auto value = [](const AnsiString& preset, const std::string& key) {
    const std::string text = "|" + std::string(preset.c_str()) + "|";
    const size_t at = text.find("|b." + key + "=");
    if (at == std::string::npos) return std::string("<none>");
    const size_t from = at + key.size() + 4;
    return text.substr(from, text.find('|', from) - from);
  };
  for (const paint::sample_brush& s : paint::sample_brush_presets()) {
    EXPECT_TRUE(tips.count(value(s.preset, "bitmap_file"))) << s.label << ": " << value(s.preset, "bitmap_file");
    EXPECT_TRUE(textures.count(value(s.preset, "texture_file"))) << s.label << ": " << value(s.preset, "texture_file");
  }
}

TEST(SampleBrushes, PressingTheFifthRowGivesSize120AndTheNormalBlend) {
  paint::c_brush_mgr mgr;
  mgr.load();
  // Size and blend start out different from the preset's, so the checks cannot pass unless the
  // press took effect.
  mgr.current->size = 7;
  mgr.current->blend_name = "乗算";
  TForm* form = new TForm(nullptr);
  form->SetBounds(0, 0, 200, 700);
  form->Show();
  auto* list = new paint::TBrushSampleList(form);
  list->SetParent(form);
  list->SetBounds(0, 0, 160, 600);
  ASSERT_EQ(list->children.size(), 58);
  // Fifth row: 4 x 18 = 72.
  EXPECT_EQ(list->children[4]->content_top, 72);
  list->children[4]->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  EXPECT_EQ(mgr.current->size, 120);
  EXPECT_EQ(mgr.current->blend_name, "通常");
  // The preset's b.n2=32 ends up in slot 2.
  EXPECT_EQ(mgr.current->slots[2].d, 32) << "opacity";
  // Frees the list and its rows along with the form, while mgr still exists.
  form->Free();
}

}  // namespace
