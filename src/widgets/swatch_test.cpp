// The swatch store, its files and the swatch control: reading short, long and missing files,
// loading once per run, writing safely, cell hit tests and the presses by modifier.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/color_mgr.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/start_file_report.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/gui/forms.h"
#include "widgets/swatch.h"
#include "widgets/swatch_file.h"

namespace {

namespace fs = std::filesystem;

// Packs a point as mouse messages carry it, x in the low word and y in the high word. The step
// through 16 bits keeps a negative x out of y's half: (-1, 2) becomes 0x0002FFFF.
LPARAM at_point(int x, int y) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

std::string file_path(int tab) { return std::string(get_exe_dir()) + "/config/cols0" + std::to_string(tab) + ".act"; }

// Replaces the file whole, so its length is exactly that of bytes, which is what the loader judges
// a file by.
void write_bytes(int tab, const std::vector<unsigned char>& bytes) {
  fs::create_directories(fs::path(file_path(tab)).parent_path());
  std::ofstream out(file_path(tab), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives an empty vector, so a comparison with expected bytes fails instead of
// throwing.
std::vector<unsigned char> read_bytes(int tab) {
  std::ifstream in(file_path(tab), std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::vector<int> rgb(const RgbHsv& e) { return {e.rgb.r, e.rgb.g, e.rgb.b}; }

// Counts the "swatch changed" notices per palette.
struct spy_app : paint::c_paint_app {
  // Records the palettes in the order of the notices, so a test can check which were announced,
  // how often and in what order.
  void Broadcast(const AnsiString& name, void* data, int value) override {
    if (name == "swatch changed" && value == 0) notices.push_back(static_cast<RgbHsv*>(data));
  }
  std::vector<RgbHsv*> notices;
};

// Starts each test with an empty store, no swatch files and a grid of 16 x 16 cells of 12 pixels.
// The settings are put in place before any control is made; a test makes its controls itself,
// after it has written the files they are to load.
class Swatches : public ::testing::Test {
 protected:
  Swatches() {
    reset_swatch_store();
    forget_reported_files();  // each test a run of its own
    // Clears backups and temporary files too, since tests take a missing .bak as proof that
    // nothing was replaced. remove_all also takes away a folder standing in a file's place.
    for (int i = 0; i < 5; ++i)
      for (const char* end : {"", ".bak", ".qvtmp"}) fs::remove_all(file_path(i) + end);
    g_setting_30301 = g_setting_30302 = 16;
    g_setting_30303 = g_setting_30304 = 12;
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 400, 400);
    host = new sgui::TWinControl2(form);
    host->SetParent(form);
    host->SetBounds(0, 0, 400, 400);
    form->Show();
  }
  ~Swatches() override {
    // The form goes before the store is reset, because a control it still owns saves its palettes
    // from the store as it is destroyed.
    form->Free();
    reset_swatch_store();
  }
  TSwatchControl* make() {
    auto* c = new TSwatchControl(host);
    c->SetParent(host);
    c->Relayout();
    return c;
  }
  // Ctrl travels in keys, while the tests hold Shift and Alt through g_key_state. The release
  // follows at once, so no press stays open between clicks.
  void click(TSwatchBody* body, int x, int y, WPARAM keys = MK_LBUTTON) {
    body->Perform(WM_LBUTTONDOWN, keys, at_point(x, y));
    body->Perform(WM_LBUTTONUP, 0, at_point(x, y));
  }

  // Declared before config_scope, whose hook hands out its address. Members are built before the
  // constructor body runs, so the settings, the application and the colour manager exist when the
  // form is made.
  paint::c_config_file config{700};
  hook_scope<decltype(main_config_hook)> config_scope{main_config_hook, [this] { return &config; }};
  spy_app app;
  paint::ColorMgr mgr;
  TForm* form;
  sgui::TWinControl2* host;
};

TEST(SwatchBytes, ShortLongAndEmptyInput) {
  std::vector<unsigned char> bytes(1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i % 251);
  RgbHsv palette[256];
  read_swatch_bytes(bytes.data(), 1024, palette);
  EXPECT_EQ(rgb(palette[255]), (std::vector<int>{12, 13, 14})) << "bytes 765..767 (mod 251)";
  read_swatch_bytes(bytes.data(), 300, palette);
  // Entry 99 is bytes 297 to 299, the last complete one in 300 bytes, and 297 - 251 = 46.
  EXPECT_EQ(rgb(palette[99]), (std::vector<int>{46, 47, 48}));
  EXPECT_EQ(rgb(palette[100]), (std::vector<int>{255, 255, 255}));
  // 301 / 3 is still 100, so entry 100 has one byte of its three and must not take it.
  read_swatch_bytes(bytes.data(), 301, palette);
  EXPECT_EQ(rgb(palette[100]), (std::vector<int>{255, 255, 255})) << "a cut entry is white";
  bytes[0] = 255;
  bytes[1] = 0;
  bytes[2] = 0;
  read_swatch_bytes(bytes.data(), 3, palette);
  // Pure red has hue 0, with saturation and value at the top of their 0 to 255 range.
  EXPECT_EQ(palette[0].hsv.h, 0);
  EXPECT_EQ(palette[0].hsv.s, 255);
  EXPECT_EQ(palette[0].hsv.v, 255);
  // A null pointer is allowed with size 0, because no entry counts as whole and data is never
  // indexed.
  read_swatch_bytes(nullptr, 0, palette);
  EXPECT_EQ(rgb(palette[0]), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(palette[0].hsv.v, 255);
}

TEST_F(Swatches, FilesAreReadOnceAndOnlyAMissingOneIsWrittenWhenNothingChanged) {
  std::vector<unsigned char> long_file(1024, 7);
  // Bytes 765 to 767 form entry 255, the last one taken. Marking them shows that a 1024-byte file
  // is read from its start and that the 256 bytes after them are dropped.
  long_file[765] = 1;
  long_file[766] = 2;
  long_file[767] = 3;
  write_bytes(0, long_file);
  std::vector<unsigned char> short_file(300, 9);
  write_bytes(1, short_file);
  std::vector<unsigned char> whole(768, 0x5A);
  write_bytes(2, whole);
  std::vector<unsigned char> act(772, 0x21);
  act[768] = 0x00, act[769] = 0x10, act[770] = 0x00, act[771] = 0x03;  // 16 colours, index 3 transparent
  write_bytes(4, act);
  ::testing::internal::CaptureStderr();
  TSwatchControl* c = make();
  TSwatchControl* second = make();
  // Exactly five notices for two controls: the first loads tabs 0 to 4 in order, the second loads
  // nothing.
  EXPECT_EQ(app.notices, (std::vector<RgbHsv*>{swatch_palette(0), swatch_palette(1), swatch_palette(2),
                                               swatch_palette(3), swatch_palette(4)}));
  EXPECT_EQ(rgb(swatch_palette(0)[255]), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(rgb(swatch_palette(1)[99]), (std::vector<int>{9, 9, 9}));
  EXPECT_EQ(rgb(swatch_palette(1)[100]), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rgb(swatch_palette(3)[0]), (std::vector<int>{255, 255, 255})) << "no cols03.act";
  EXPECT_EQ(rgb(swatch_palette(4)[255]), (std::vector<int>{0x21, 0x21, 0x21}));
  EXPECT_EQ(rgb(swatch_palette(5)[0]), (std::vector<int>{0, 0, 0})) << "never loaded";
  // Both controls go, as at shutdown: the missing file is written once, the others not at all.
  delete second;
  delete c;
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The missing file left its palette white, and that is what gets written: 256 entries of three
  // 0xFF bytes.
  EXPECT_EQ(read_bytes(3), std::vector<unsigned char>(768, 0xFF));
  // A second write would have moved the first one's file to .bak, so its absence proves that only
  // one of the two controls wrote.
  EXPECT_FALSE(fs::exists(file_path(3) + ".bak")) << "written once";
  EXPECT_EQ(read_bytes(0), long_file);
  EXPECT_EQ(read_bytes(1), short_file);
  EXPECT_EQ(read_bytes(2), whole);
  EXPECT_EQ(read_bytes(4), act);
  for (int tab : {0, 1, 2, 4}) EXPECT_FALSE(fs::exists(file_path(tab) + ".bak")) << tab;
  // The two damaged files are said once each; the whole ones and the missing one not at all.
  const std::string long_line = "quorvalin: " + file_path(0) + ": holds 1024 bytes, not the 768 or 772 of a swatch file;";
  const std::string short_line = "quorvalin: " + file_path(1) + ": holds 300 bytes, not the 768 or 772 of a swatch file;";
  // Equal first and last positions mean no second occurrence. They are also equal when the line is
  // absent, which is why the npos checks below are needed.
  EXPECT_EQ(err.find(long_line), err.rfind(long_line)) << err;
  EXPECT_EQ(err.find(short_line), err.rfind(short_line)) << err;
  EXPECT_NE(err.find(long_line), std::string::npos) << err;
  EXPECT_NE(err.find(short_line), std::string::npos) << err;
  EXPECT_EQ(err.find(file_path(2)), std::string::npos) << err;
  EXPECT_EQ(err.find(file_path(3)), std::string::npos) << err;
  EXPECT_EQ(err.find(file_path(4)), std::string::npos) << err;
}

TEST_F(Swatches, AChangedPaletteIsWrittenOnceWithItsCountAndTheUsersFileKeptAsBak) {
  std::vector<unsigned char> act(772, 0x21);
  act[768] = 0x00, act[769] = 0x10, act[770] = 0x00, act[771] = 0x03;
  write_bytes(1, act);
  std::vector<unsigned char> cut(384, 0x44);
  write_bytes(2, cut);
  TSwatchControl* c = make();
  TSwatchControl* second = make();
  // The low byte is red, so a stored cell becomes the file bytes 255, 0, 0.
  mgr.SetColor(0x0000FF);
  for (int tab : {1, 2}) {
    c->tab_strip->SelectTab(c->tab_strip->tabs[static_cast<size_t>(tab)]);
    // Point (1, 1) lies in cell 0, so only the first three bytes of each file change.
    click(c->body, 1, 1, MK_LBUTTON | MK_CONTROL);
  }
  // The first control to go writes both files; the second must then find nothing left to write.
  delete second;
  delete c;
  std::vector<unsigned char> act_after = act;
  act_after[0] = 255, act_after[1] = 0, act_after[2] = 0;
  EXPECT_EQ(read_bytes(1), act_after) << "the count and transparent index written back";
  // Had both controls written, the second write would have put the changed file here in place of
  // the user's.
  std::ifstream bak(file_path(1) + ".bak", std::ios::binary);
  EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(bak), {}), act) << "the user's file";
  std::vector<unsigned char> cut_after(768, 0xFF);
  // 384 bytes are 128 whole entries. Saving makes a full 768-byte file of it, with those 128 kept
  // and the other 128 white.
  std::fill(cut_after.begin(), cut_after.begin() + 384, 0x44);
  cut_after[0] = 255, cut_after[1] = 0, cut_after[2] = 0;
  EXPECT_EQ(read_bytes(2), cut_after);
  std::ifstream cut_bak(file_path(2) + ".bak", std::ios::binary);
  EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(cut_bak), {}), cut);
}

TEST_F(Swatches, AFileThatCannotBeReadIsSaidOnceAndLeftAsItIs) {
  fs::create_directories(fs::path(file_path(0)).parent_path());
  ASSERT_EQ(::symlink("/proc/self/mem", file_path(0).c_str()), 0);  // a file no one can read, root included
  // A folder in the file's place must count as unreadable, not as missing, since a missing file is
  // written when the control goes.
  fs::create_directories(file_path(1));
  ::testing::internal::CaptureStderr();
  TSwatchControl* c = make();
  EXPECT_EQ(rgb(swatch_palette(0)[0]), (std::vector<int>{255, 255, 255}));
  // Deleted while stderr is still captured, so the one line per file covers loading and going
  // together.
  delete c;
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A save ending in a rename would put a plain file where the link is, so the link still being
  // there shows that nothing was written.
  EXPECT_TRUE(fs::is_symlink(file_path(0)));
  EXPECT_EQ(fs::read_symlink(file_path(0)), "/proc/self/mem");
  EXPECT_TRUE(fs::is_directory(file_path(1)));
  for (int tab : {0, 1}) {
    const std::string line = "quorvalin: " + file_path(tab) + ": cannot be read (";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line), err.rfind(line)) << err;
  }
  // Removes the link itself, not what it points to.
  fs::remove(file_path(0));
  fs::remove_all(file_path(1));
}

TEST_F(Swatches, SecondControlKeepsColoursStoredSinceStartUp) {
  write_bytes(0, std::vector<unsigned char>(768, 0x40));
  TSwatchControl* first = make();
  mgr.SetColor(0x0000FF);
  click(first->body, 1, 1, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(rgb(swatch_palette(0)[0]), (std::vector<int>{255, 0, 0}));
  // Drops the notices of the first control, so whatever is recorded from here on comes from the
  // second.
  app.notices.clear();
  TSwatchControl* second = make();
  EXPECT_TRUE(app.notices.empty()) << "nothing read again";
  EXPECT_EQ(rgb(swatch_palette(0)[0]), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(second->body->palette, swatch_palette(0));
  delete second;
  delete first;
  const auto saved = read_bytes(0);
  ASSERT_EQ(saved.size(), 768u);
  // The fourth byte belongs to entry 1 and still has the old 0x40, so just the one cell was
  // changed.
  EXPECT_EQ(std::vector<int>(saved.begin(), saved.begin() + 4), (std::vector<int>{255, 0, 0, 0x40}));
}

TEST_F(Swatches, FullDiskKeepsTheOldFileAndTheOthersAreStillWritten) {
  write_bytes(2, std::vector<unsigned char>(768, 0x22));
  TSwatchControl* c = make();
  mgr.SetColor(0x00FF00);
  // Changes all five palettes, so each has a reason to be written. The failing one is in the
  // middle: tabs 3 and 4 show that saving goes on after it.
  for (int tab = 0; tab < 5; ++tab) {
    c->tab_strip->SelectTab(c->tab_strip->tabs[static_cast<size_t>(tab)]);
    click(c->body, 1, 1, MK_LBUTTON | MK_CONTROL);
  }
  {
    // Matches by part of the path, so writes to a temporary file whose name contains the target's
    // are caught as well. The scope encloses the delete because the control saves in its
    // destructor.
    hook_scope full(file_write_fault, [](const AnsiString& path, long long, long long) {
      return std::string(path.c_str()).find("cols02.act") != std::string::npos;
    });
    delete c;
  }
  EXPECT_EQ(read_bytes(2), std::vector<unsigned char>(768, 0x22)) << "the old file, whole";
  for (int tab : {0, 1, 3, 4}) {
    const auto saved = read_bytes(tab);
    ASSERT_EQ(saved.size(), 768u) << tab;
    EXPECT_EQ(std::vector<int>(saved.begin(), saved.begin() + 3), (std::vector<int>{0, 255, 0})) << tab;
  }
}

TEST_F(Swatches, CellsAndPressesByModifier) {
  TSwatchControl* c = make();
  TSwatchBody* body = c->body;
  // 16 cells of 12 pixels and one more pixel: 16 x 12 + 1 = 193.
  EXPECT_EQ(body->Width(), 193);
  EXPECT_EQ(c->tab_strip->Height(), 22);
  EXPECT_EQ(c->tab_strip->tabs[1]->Left(), 22);
  EXPECT_EQ(body->Top(), 22);
  // Points outside are pulled to the nearest cell. Here x = 200 is past the last column and y = 10
  // is in row 0, giving 15; below, (-5, 500) becomes column 0, row 15, and 15 x 16 = 240.
  EXPECT_EQ(body->CellAt(200, 10), 15);
  EXPECT_EQ(body->CellAt(-5, 500), 240);
  // 13 / 12 = 1 both ways, so row 1, column 1: 16 + 1 = 17.
  EXPECT_EQ(body->CellAt(13, 13), 17);

  RgbHsv* p = swatch_palette(0);
  p[255].rgb = Rgb(1, 2, 3);
  // Writing rgb directly leaves hsv as it was loaded, so the hue is set by hand for the GetHsv
  // check below.
  p[255].hsv.h = 210;
  p[254].rgb = Rgb(9, 8, 7);
  mgr.SetColor(0x00FF00);
  mgr.SetOtherColor(0x000000);
  // Holds a key down for one scope and lets it go at the end, so the presses after it see the key
  // up.
  struct held {
    bool& key;
    explicit held(bool& k) : key(k) { key = true; }
    ~held() { key = false; }
  };
  {
    held shift(g_key_state.shift);
    // Shift also takes the next cell, but none follows 255 in this palette. The background
    // therefore gets cell 255 too, not the white first cell of palette 1.
    click(body, 190, 190);  // cell 255: both colours from it
    EXPECT_EQ(body->selected, 255);
    EXPECT_EQ(mgr.GetColor(), 0x030201u);
    EXPECT_EQ(mgr.GetHsv().h, 210);
    EXPECT_EQ(mgr.GetOtherColor(), 0x030201u);
    mgr.SetColor(0x0000FF);
    click(body, 2, 2, MK_LBUTTON | MK_CONTROL | MK_SHIFT);  // Ctrl wins: stores
    EXPECT_EQ(rgb(p[0]), (std::vector<int>{255, 0, 0}));
  }
  {
    held alt(g_key_state.alt);
    // 178 / 12 = 14 and 190 / 12 = 15, so the cell is 15 x 16 + 14 = 254, whose (9, 8, 7) reads
    // 0x070809 with red in the low byte.
    click(body, 178, 190);  // cell 254 to the background
    EXPECT_EQ(mgr.GetOtherColor(), 0x070809u);
    // The drawing colour is still the red set before the Ctrl press, so Alt changed the background
    // alone.
    EXPECT_EQ(mgr.GetColor(), 0x0000FFu);
  }
  click(body, 178, 190);
  EXPECT_EQ(mgr.GetColor(), 0x070809u);
}

TEST_F(Swatches, UserLoadAndSaveGoToTheCurrentTab) {
  TSwatchControl* c = make();
  c->tab_strip->SelectTab(c->tab_strip->tabs[2]);
  EXPECT_EQ(c->tab_strip->current, 2);
  EXPECT_EQ(c->body->palette, swatch_palette(2));
  const std::string chosen = std::string(get_exe_dir()) + "/chosen.act";
  {
    std::ofstream out(chosen, std::ios::binary | std::ios::trunc);
    // Three bytes make one whole entry; the other 255 of the palette turn white.
    out.write("\x11\x22\x33", 3);
  }
  app.notices.clear();
  // Unlike at start-up, where a missing file means a white palette, a missing file chosen by the
  // user leaves the palette alone and sends no notice.
  c->LoadPalette(AnsiString(std::string(get_exe_dir()) + "/no_such.act"));
  EXPECT_TRUE(app.notices.empty()) << "a missing file changes nothing";
  c->LoadPalette(AnsiString(chosen));
  EXPECT_EQ(app.notices, (std::vector<RgbHsv*>{swatch_palette(2)}));
  EXPECT_EQ(rgb(swatch_palette(2)[0]), (std::vector<int>{0x11, 0x22, 0x33}));
  EXPECT_EQ(rgb(swatch_palette(2)[1]), (std::vector<int>{255, 255, 255}));
  const std::string copy = std::string(get_exe_dir()) + "/copy.act";
  ASSERT_TRUE(c->SavePalette(AnsiString(copy)));
  std::ifstream in(copy, std::ios::binary);
  const std::vector<unsigned char> saved((std::istreambuf_iterator<char>(in)), {});
  // A full swatch file is written although the one loaded had 3 bytes.
  ASSERT_EQ(saved.size(), 768u);
  EXPECT_EQ(std::vector<int>(saved.begin(), saved.begin() + 4), (std::vector<int>{0x11, 0x22, 0x33, 255}));
}

TEST_F(Swatches, LargeGridReadsOnIntoTheNextPalette) {
  // Must come before make. 24 x 24 is 576 cells, so cells 256 to 511 come from palette 1 and the
  // last 64 from palette 2.
  g_setting_30301 = g_setting_30302 = 24;
  TSwatchControl* c = make();
  TSwatchBody* body = c->body;
  ASSERT_EQ(body->columns, 24);
  swatch_palette(1)[0].rgb = Rgb(10, 20, 30);
  // The colour was put straight into the store, which repaints nothing by itself.
  c->Repaint();
  // Cell 256: column 16, row 10 of 12-px cells.
  EXPECT_EQ(ColorToRGB(body->Canvas()->Pixels(16 * 12 + 6, 10 * 12 + 6)), 0x1E140Au);
  click(body, 16 * 12 + 6, 10 * 12 + 6);
  // Drawing reads on past the palette, but a press does not: cell 256 is brought back to 255.
  EXPECT_EQ(body->selected, 255);
}

}  // namespace
