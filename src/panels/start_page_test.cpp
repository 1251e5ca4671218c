// The start page: its buttons from the new-picture settings and the preset file, what a button
// draws, how the buttons flow over the page, and what a release does.

#include "panels/start_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_services.h"
#include "commands/command_test_fixture.h"
#include "commands/preset_sizes.h"
#include "foundation/config_globals.h"
#include "panels/dialog_test_support.h"
#include "platform/gui/forms.h"

namespace paint {
namespace {

// Keeps the new-picture settings and the quick-new size as they were before the test, and gives
// each test its own data folder and a shown form to hold the page.
class StartPage : public ::testing::Test {
 protected:
  // The page is a child of the form but belongs to the unique_ptr, so it goes first. The form is a
  // raw pointer and needs its own Free.
  ~StartPage() override {
    page.reset();
    form->Free();
    g_new_pic_width = width_;
    g_new_pic_height = height_;
    g_new_pic_resolution = resolution_;
    g_preset_size = preset_;
  }
  // Call before make(), since the page reads the presets once, in its constructor.
  void write_presets(const std::string& text) { qvtest::write_file(root.dir.file("config/preset_sizes.txt"), text); }
  // The bounds come last: the resize is what flows the buttons, which until then all sit where
  // they were created.
  TStartCtrl* make(int width = 600) {
    page.reset(new TStartCtrl(nullptr));
    page->SetParent(form);
    page->SetBounds(0, 0, width, 500);
    return page.get();
  }
  // What each button makes: width, height, dpi.
  std::vector<std::vector<int>> sizes() const {
    std::vector<std::vector<int>> out;
    for (TNewPicButton* b : page->panel->buttons) out.push_back({b->w, b->h, b->dpi});
    return out;
  }
  // Repaints first, so the pixel shows the present state. The coordinates are the panel's; they
  // match the first button's, which sits at (0, 0).
  uint32_t pixel(int x, int y) {
    page->panel->Repaint();
    return ColorToRGB(page->panel->Canvas()->Pixels(x, y));
  }

  // Copied when the fixture is built, before a test body changes the globals.
  const int width_ = g_new_pic_width, height_ = g_new_pic_height;
  const double resolution_ = g_new_pic_resolution;
  const c_preset_size preset_ = g_preset_size;
  dialog_test::own_data_root root;
  TForm* form = [] {
    auto* f = new TForm(nullptr);
    f->SetBorderStyle(bsNone);
    f->SetBounds(0, 0, 640, 520);
    f->Show();
    return f;
  }();
  std::unique_ptr<TStartCtrl> page;
};

TEST_F(StartPage, ButtonsFromTheSettingsThenEachPresetLineThatNamesASize) {
  g_new_pic_width = 1920;
  g_new_pic_height = 1080;
  // The fraction .9 tells cutting from rounding: rounding would give 351.
  g_new_pic_resolution = 350.9;
  // Refused are 4096 (one number), 40000 x 100 (side too long), 100 x 0 (side of zero) and the
  // line of 2000000000s, which fit an int but exceed the limit. In the A4 line the 4 counts as the
  // width, so 3508 ends up as the dpi.
  write_presets("2480 x 3508 x 300\n4096\n40000 x 100\nA4 2480 x 3508\n100 x 0\n30000x30000\n"
                "2000000000 x 2000000000\n640 480\n");
  make();
  // The dpi of a line without one is the settings' resolution rounded toward zero; a side
  // outside 1..30000 gives no button.
  EXPECT_EQ(sizes(), (std::vector<std::vector<int>>{{1920, 1080, 350},
                                                    {2480, 3508, 300},
                                                    {4, 2480, 3508},
                                                    {30000, 30000, 350},
                                                    {640, 480, 350}}));
  // 30000 / 40 + 10 by 30000 / 40 + 20: the largest button there is.
  EXPECT_EQ(page->panel->buttons[3]->Width(), 760);
  EXPECT_EQ(page->panel->buttons[3]->Height(), 770);
}

TEST_F(StartPage, AHugePresetFileGivesTheButtonsOfItsFirstTwentyLinesOnly) {
  g_new_pic_width = 100;
  g_new_pic_height = 200;
  std::string text;
  for (int i = 1; i <= 5000; ++i) text += std::to_string(i) + " x 7\r\n";
  write_presets(text);
  make();
  // One button from the settings plus twenty from the file. Since the settings button has index 0,
  // button i belongs to line i.
  ASSERT_EQ(page->panel->buttons.size(), 21);
  EXPECT_EQ(page->panel->buttons[0]->w, 100);
  EXPECT_EQ(page->panel->buttons[1]->w, 1);
  EXPECT_EQ(page->panel->buttons[20]->w, 20);
  EXPECT_EQ(page->panel->buttons[20]->h, 7);
}

TEST_F(StartPage, WithoutThePresetFileOneButtonOfTheSettingsSize) {
  g_new_pic_width = 6000;
  g_new_pic_height = 8000;
  make();
  ASSERT_EQ(page->panel->buttons.size(), 1);
  // 6000 / 40 + 10 = 160 and 8000 / 40 + 20 = 220, both above the minimum of 100.
  EXPECT_EQ(page->panel->buttons[0]->Width(), 160);
  EXPECT_EQ(page->panel->buttons[0]->Height(), 220);
  // A single number and a text without digits both add nothing, also after the page is built.
  page->AddSize("4096");
  page->AddSize("no size at all");
  EXPECT_EQ(page->panel->buttons.size(), 1);
}

TEST_F(StartPage, AButtonDrawsThePictureShapeAndItsSizeUnderIt) {
  g_new_pic_width = 1920;
  g_new_pic_height = 1080;
  make();
  TNewPicButton* b = page->panel->buttons[0];
  // 1920 / 40 + 10 = 58 and 1080 / 40 + 20 = 47, so the minimum of 100 applies both ways.
  ASSERT_EQ(b->BoundsRect(), TRect(0, 0, 100, 100));
  const uint32_t back = 0x969696;
  // A 48 x 27 white rectangle at (26, 0).
  EXPECT_EQ(pixel(26, 0), 0xFFFFFFu);
  // The last white pixel: 26 + 48 - 1 = 73 across, 27 - 1 = 26 down. The next checks step just
  // past the edges.
  EXPECT_EQ(pixel(73, 26), 0xFFFFFFu);
  EXPECT_EQ(pixel(25, 0), back);
  EXPECT_EQ(pixel(74, 0), back);
  EXPECT_EQ(pixel(26, 27), back) << "row 27 starts the text, not the rectangle";
  EXPECT_EQ(pixel(50, 99), back);
  // The text "1920 x 1080" from row 27 down, centred: black ink in its rows only, none above.
  int top = 100, left = 100, right = -1;
  // Collects the box around the pure black pixels. With no ink at all, top stays 100 and fails the
  // check against 40.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (pixel(x, y) == 0) {
        top = std::min(top, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GE(top, 27) << "nothing above the text's row";
  EXPECT_LT(top, 40);
  const int text_width = page->panel->Canvas()->TextWidth("1920 x 1080");
  EXPECT_GE(left, (100 - text_width) / 2);
  EXPECT_LE(right, (100 - text_width) / 2 + text_width);
  // left + right is twice the centre of the ink, so 4 allows it to be 2 pixels off, as glyphs
  // don't fill their cells evenly.
  EXPECT_LE(std::abs((left + right) - 100), 4) << "centred";
}

TEST_F(StartPage, ButtonsFlowInRowsOverThePageWidth) {
  g_new_pic_width = 1920;
  g_new_pic_height = 1080;
  write_presets("640 x 480\n6000 x 8000\n");
  // Widths are 100, 100 and 160. The first two fill 200 of 250; the third would reach 360, so it
  // starts a row at 100, and the panel is 100 + 220 = 320 high.
  make(250);
  ASSERT_EQ(page->panel->buttons.size(), 3);
  EXPECT_EQ(page->panel->buttons[0]->BoundsRect(), TRect(0, 0, 100, 100));
  EXPECT_EQ(page->panel->buttons[1]->BoundsRect(), TRect(100, 0, 200, 100));
  EXPECT_EQ(page->panel->buttons[2]->BoundsRect(), TRect(0, 100, 160, 320));
  EXPECT_EQ(page->panel->Width(), 250);
  EXPECT_EQ(page->panel->Height(), 320);
  // Narrower than any button: each takes a row of its own.
  page->SetBounds(0, 0, 90, 500);
  // A button at the start of a row is placed even when it is wider than the page, so no empty row
  // appears: 100 + 100 + 220 = 420.
  EXPECT_EQ(page->panel->buttons[1]->BoundsRect(), TRect(0, 100, 100, 200));
  EXPECT_EQ(page->panel->buttons[2]->BoundsRect(), TRect(0, 200, 160, 420));
  EXPECT_EQ(page->panel->Height(), 420);
  // Wide enough for all in one row.
  page->SetBounds(0, 0, 360, 500);
  // 100 + 100 + 160 is exactly 360; a row that fills the width to the last pixel does not wrap.
  EXPECT_EQ(page->panel->buttons[2]->BoundsRect(), TRect(200, 0, 360, 220));
  EXPECT_EQ(page->panel->Height(), 220);
}

TEST_F(StartPage, AReleaseInsideAButtonSetsTheQuickNewSizeAndRunsIt) {
  cmdtest::fake_app app;
  hook_scope<decltype(command_services_hook)> services{command_services_hook, [&]() -> c_command_services* { return &app; }};
  g_new_pic_width = 1920;
  g_new_pic_height = 1080;
  write_presets("2480 x 3508 x 300\n");
  make();
  // Values no button offers, so any write to the global shows.
  g_preset_size = {7, 8, 9};
  // The preset's button, whose size and dpi differ from those of the settings.
  TNewPicButton* b = page->panel->buttons[1];
  // Released on the edge or outside: nothing.
  for (auto [x, y] : {std::pair{0, 50}, std::pair{50, 0}, std::pair{b->Width(), 50}, std::pair{50, b->Height()},
                      std::pair{-5, 50}, std::pair{50, 400}})
    b->LeftUp(x, y, 0);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_EQ(g_preset_size.width, 7);
  // The nearest point to the corner that still counts as inside, as 0 is excluded on both axes.
  b->LeftUp(1, 1, 0);
  // Compares the whole call list, so a second run of the command would fail too.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"sound new_image2", "new_picture_from_preset"}));
  EXPECT_EQ(g_preset_size.width, 2480);
  EXPECT_EQ(g_preset_size.height, 3508);
  EXPECT_EQ(g_preset_size.resolution, 300);
}

}  // namespace
}  // namespace paint
