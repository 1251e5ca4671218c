// Buttons, check boxes, the separator, the menu list, tabs, the two-control row and the small
// panel widgets: exact pixels, clicks, command binding and selection rules.

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/command_services.h"
#include "foundation/config.h"
#include "foundation/dib_image.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/control_helpers.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "widgets/buttons.h"
#include "widgets/check_box.h"
#include "widgets/idle_registry.h"
#include "widgets/menu_list.h"
#include "widgets/page_ctrl.h"
#include "widgets/small_widgets.h"

namespace {

constexpr uint32_t red = 0x0000FF;  // COLORREF: red in the low byte
constexpr uint32_t black = 0x000000;
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t grey = 0x808080;
constexpr uint32_t face = 0xE0E0E0;  // the button face (224, 224, 224)

// A form with a red host that holds the controls under test.
class Widgets : public ::testing::Test {
 protected:
  Widgets() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 300, 200);
    host = new sgui::TWinControl2(form);
    host->SetParent(form);
    host->SetBounds(0, 0, 300, 200);
    // Red is used by none of the widgets drawn here, so a red pixel in a check means that the
    // widget left it alone.
    host->SetColor(clRed);
    form->Show();
  }
  ~Widgets() override {
    form->Free();
    // Drops a mouse capture that a press may have left behind, so it cannot reach the next test.
    ReleaseCapture();
  }
  // Erases the host and paints its windowless children, as a paint message does.
  void paint() { host->Repaint(); }
  // Coordinates count from the control's own corner, and a point past its size reads what lies
  // beside it on the host.
  static uint32_t at(TGraphicControl* c, int x, int y) { return ColorToRGB(c->Canvas()->Pixels(x, y)); }

  TForm* form;
  sgui::TWinControl2* host;
};

// --- check box, separator, group box: exact pixels --------------------------------------------

// The tick's black pixels inside the box, rows y 2..9 from x 2.
bool tick_pixel(int x, int y) {
  static const char* const rows[8] = {"00000000", "00000011", "00000111", "01001110",
                                      "11111100", "01111000", "00110000", "00000000"};
  if (y < 2 || y > 9 || x < 2 || x > 9) return false;
  // The pattern starts at (2, 2), so (8, 3) looks up row 1, column 6 of it, which is a 1.
  return rows[y - 2][x - 2] == '1';
}

TEST_F(Widgets, CheckBoxPixels) {
  auto* box = new TQVCheckBox(host);
  box->SetParent(host);
  box->SetBounds(10, 10, 40, 14);
  struct variant {
    bool enabled, checked;
    uint32_t frame, fill, tick;
  };
  // The unchecked variant has the same colour for tick and fill, so one pixel loop serves all
  // three and there proves that no tick is drawn.
  const variant variants[] = {
      {true, true, black, white, black},
      {true, false, black, white, white},
      {false, true, grey, face, grey},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(std::string(v.enabled ? "enabled" : "disabled") + (v.checked ? " checked" : ""));
    box->SetEnabled(v.enabled);
    box->checked = v.checked;
    paint();
    // Samples each edge at three places away from the corners; the corners themselves are not
    // checked.
    for (int i : {3, 6, 8}) {
      EXPECT_EQ(at(box, i, 0), v.frame);
      EXPECT_EQ(at(box, 0, i), v.frame);
      EXPECT_EQ(at(box, i, 11), v.frame);
      EXPECT_EQ(at(box, 11, i), v.frame);
      // The frame runs from 0 to 11, so pixel 12 is the first outside it. It stays red although
      // the control is 40 wide and 14 high.
      EXPECT_EQ(at(box, i, 12), red) << "the box is 12 pixels";
      EXPECT_EQ(at(box, 12, i), red);
    }
    for (int y = 1; y <= 10; ++y)
      for (int x = 1; x <= 10; ++x)
        ASSERT_EQ(at(box, x, y), tick_pixel(x, y) ? v.tick : v.fill) << x << "," << y;
  }
}

TEST_F(Widgets, SeparatorPixelsOpenAndClosed) {
  auto* bar = new TQVSeparator(host);
  bar->SetParent(host);
  bar->SetBounds(0, 50, 20, 16);
  int clicks = 0;
  bar->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, bar);
    ++clicks;
  };
  paint();
  // The bar starts open: rows 4 to 9 are dark and the rest of its 16 rows shows the host.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(at(bar, 7, y), y >= 4 && y < 10 ? 0x696969u : red) << y;
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  bar->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  // The press alone toggles it and calls OnClick. Closed, the bar is two rows thicker, 4 to 11,
  // and lighter.
  EXPECT_FALSE(bar->open);
  EXPECT_EQ(clicks, 1) << "once per press, not again on the release";
  paint();
  for (int y = 0; y < 16; ++y) EXPECT_EQ(at(bar, 7, y), y >= 4 && y < 12 ? 0x8E8E8Eu : red) << y;
}

TEST_F(Widgets, GroupBoxWithoutCaptionIsFillAndFrame) {
  auto* group = new paint::s_group(host);
  group->SetParent(host);
  group->SetBounds(100, 100, 30, 20);
  paint();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool edge = x == 0 || y == 0 || x == 29 || y == 19;
      ASSERT_EQ(at(group, x, y), edge ? 0x5A5A5Au : face) << x << "," << y;
    }
  // The group covers x from 100 to 129, so this is the first pixel to its right.
  EXPECT_EQ(ColorToRGB(host->Canvas()->Pixels(130, 100)), red);
}

TEST_F(Widgets, CheckBoxWritesItsSettingOnAClickOnly) {
  paint::c_config config;
  config.register_params();
  ASSERT_EQ(get_config(), &config);
  // Points at the setting's own variable, so the checks see a write by the box without asking the
  // config again.
  bool* shown = config.find_b_param(30403)->var;
  config.set_bool(30403, false);
  auto* box = new TQVCheckBox(host);
  box->SetParent(host);
  box->SetBounds(0, 0, 40, 14);
  // The Tag is the id of the setting that the box writes.
  box->Tag = 30403;
  std::vector<TObject*> clicks;
  box->OnClick = [&](TObject* sender) { clicks.push_back(sender); };
  box->SetChecked(true);
  box->SetChecked(false);
  EXPECT_FALSE(*shown) << "SetChecked writes nothing";
  EXPECT_TRUE(clicks.empty()) << "and notifies nobody";
  // The box was left unchecked above, so this click checks it and must turn the setting from false
  // to true.
  box->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  box->Perform(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_TRUE(box->GetChecked());
  EXPECT_TRUE(*shown);
  EXPECT_EQ(clicks, std::vector<TObject*>{box});
}

// --- push button -------------------------------------------------------------------------------

class counting_button : public TQVButton {
 public:
  using TQVButton::TQVButton;
  // Only counts; the base class's Click is not called, so nothing else follows from a click.
  void Click() override { ++clicks; }
  int clicks = 0;
};

TEST_F(Widgets, AButtonReleasedOutsideDoesNotClickUnlessThePointerCameBack) {
  auto* button = new counting_button(host);
  button->SetParent(host);
  button->SetBounds(10, 10, 40, 20);
  // The corner pixel tells the two looks apart: 0x14 in each channel when sunken, 0xF0 when
  // raised. It is read without a paint call, so the button has to redraw itself at each change.
  auto corner = [&] { return ColorToRGB(button->Canvas()->Pixels(0, 0)); };
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(corner(), 0x141414u) << "sunken while pressed";
  // The button is 40 wide, so x = 40 is the first column outside it.
  button->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 5));
  EXPECT_FALSE(button->pressed);
  EXPECT_EQ(corner(), 0xF0F0F0u) << "raised once the pointer left";
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
  EXPECT_EQ(button->clicks, 0);

  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // Leaves over the top edge, then returns to (39, 19), the last pixel inside. The press is still
  // held all this time, so coming back sinks the button again and the release counts as a click.
  button->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, -1));
  button->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(39, 19));
  EXPECT_TRUE(button->pressed);
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(39, 19));
  EXPECT_EQ(button->clicks, 1);
  EXPECT_EQ(corner(), 0xF0F0F0u);
}

TEST_F(Widgets, APopupButtonOpensItsMenuAtItsTopRightCorner) {
  auto* button = new TPopupButton(host);
  button->SetParent(host);
  button->SetBounds(30, 40, 16, 18);
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));  // no menu: nothing
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  TPopupMenu menu(nullptr);
  int clicks = 0;
  TMenuItem* item = add_menu_item(menu.Items(), "go", [&](TObject*) { ++clicks; });
  button->popup_menu = &menu;
  // The menu's place is given in screen coordinates, so the expected corner is worked out from the
  // button's origin on the screen.
  const TPoint origin = button->ClientOrigin();
  int asked = 0;
  // The hook takes the place of showing the menu: it checks the position and returns the item to
  // be picked, so no user is needed.
  hook_scope pick(popup_menu_hook, [&](TPopupMenu& m, int x, int y) -> TMenuItem* {
    ++asked;
    EXPECT_EQ(&m, &menu);
    // The button is 16 wide, so this is its right edge, and y is its top edge.
    EXPECT_EQ(x, origin.x + 16);
    EXPECT_EQ(y, origin.y);
    return item;
  });
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  // Runs whatever the press and the pick left in the event queue before the counts are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(clicks, 1);
}

// --- speed button ------------------------------------------------------------------------------

// Command services whose view commands (block 0x8B) the test enables and records.
struct view_commands : paint::c_command_services {
  bool enabled = true;
  std::vector<int> run;
  void exec_view_command(int id) override { run.push_back(id); }
  // Answers the same for every id, so a test switches all view commands with the one flag.
  bool is_view_command_enabled(int) override { return enabled; }
};

// A 3 x 2 icon: white background around the colour (30, 60, 90) at (1, 0).
void make_icon(c_dib24& dib) {
  // A failed ASSERT leaves only this helper, and the calling test goes on. It is also why the
  // helper returns nothing.
  ASSERT_TRUE(dib.create(3, 2));
  dib.fill(255, 255, 255);
  unsigned char* p = dib.pixel_address(1, 0);
  p[0] = 90;  // blue
  p[1] = 60;
  p[2] = 30;
}

// Pixels lie in memory as blue, green, red; this turns them round so that expected values read as
// red, green, blue.
std::vector<int> rgb(const c_dib24& dib, int x, int y) {
  const unsigned char* p = dib.pixel_address(x, y);
  return {p[2], p[1], p[0]};
}

class SpeedButton : public Widgets {
 protected:
  SpeedButton() {
    // Made in the constructor body, when app and the command hook already exist: the button is
    // entered in the application's idle list and asks the hooked services about its command.
    button = new paint::TCommandButton(host);
    button->SetParent(host);
    button->SetBounds(20, 20, 18, 18);
    // The colour that takes the place of an icon's background, and towards which the greyed icon
    // is faded.
    button->key_r = button->key_g = button->key_b = 240;
  }
  paint::c_paint_app app;
  view_commands commands;
  hook_scope<decltype(paint::command_services_hook)> commands_scope{paint::command_services_hook,
                                                                    [this] { return &commands; }};
  paint::TCommandButton* button;
};

TEST_F(SpeedButton, IconsAreKeyedOnTheTopLeftPixelAndGreyedTowardsTheKey) {
  c_dib24 image;
  make_icon(image);
  button->set_icons_from(image);
  ASSERT_TRUE(button->icon && button->greyed_icon);
  // The white at (0, 0) is the icon's background colour, so every white pixel becomes 240, while
  // (1, 0) differs from it and stays.
  EXPECT_EQ(rgb(*button->icon, 0, 0), (std::vector<int>{240, 240, 240}));
  EXPECT_EQ(rgb(*button->icon, 2, 1), (std::vector<int>{240, 240, 240}));
  EXPECT_EQ(rgb(*button->icon, 1, 0), (std::vector<int>{30, 60, 90}));
  EXPECT_EQ(rgb(*button->greyed_icon, 0, 1), (std::vector<int>{240, 240, 240}));
  // The mean of 30, 60 and 90 is 60, and halfway from there to the key's 240 is 150.
  EXPECT_EQ(rgb(*button->greyed_icon, 1, 0), (std::vector<int>{150, 150, 150}));

  // Drawn centred: the icon's (1, 0) lands at ((18 - 3) / 2 + 1, (18 - 2) / 2) = (8, 8).
  paint();
  // The icon's (30, 60, 90) with red in the low byte.
  EXPECT_EQ(at(button, 8, 8), 0x5A3C1Eu);
  EXPECT_EQ(at(button, 0, 0), 0xF0F0F0u) << "raised";
  button->SetEnabled(false);
  paint();
  // Disabled, the button draws the greyed icon at the same place: 150 is 0x96.
  EXPECT_EQ(at(button, 8, 8), 0x969696u);
}

TEST_F(SpeedButton, LoadIconReadsTheIconFolderAndAMissingFileKeepsTheIcons) {
  c_dib24 image;
  make_icon(image);
  const std::string folder = std::string(get_exe_dir()) + "/icon";
  std::filesystem::create_directories(folder);
  // Saved in the icon folder beside the program, because LoadIcon is given only a file name.
  ASSERT_TRUE(save_dib24_file(AnsiString(folder + "/test_icon.bmp"), &image));
  button->LoadIcon("test_icon.bmp");
  ASSERT_TRUE(button->icon);
  EXPECT_EQ(rgb(*button->icon, 0, 0), (std::vector<int>{240, 240, 240}));
  EXPECT_EQ(rgb(*button->greyed_icon, 1, 0), (std::vector<int>{150, 150, 150}));
  // The addresses are kept, so the check shows that the icons were not replaced at all, not even
  // by equal ones.
  const c_dib24* before = button->icon.get();
  const c_dib24* greyed_before = button->greyed_icon.get();
  button->LoadIcon("no_such_icon.bmp");
  EXPECT_EQ(button->icon.get(), before);
  EXPECT_EQ(button->greyed_icon.get(), greyed_before);
}

TEST_F(SpeedButton, ClicksRunTheCommandOnReleaseOrOnlyOnThePress) {
  // An id in block 0x8B goes to the view commands, where the test's services record it.
  button->command_id = 0x8B01;
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_TRUE(commands.run.empty());
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(commands.run, std::vector<int>{0x8B01});

  // Dragged off before the release: no click.
  commands.run.clear();
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // x = 18 is just past the 18-pixel button, so the release there runs nothing.
  button->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(18, 3));
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(18, 3));
  EXPECT_TRUE(commands.run.empty());

  button->fire_on_press = true;
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(commands.run, std::vector<int>{0x8B01});
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(commands.run, std::vector<int>{0x8B01}) << "not again on the release";
  // The release has no command to run in this mode, but it still has to end the pressed state.
  EXPECT_FALSE(button->pressed);
}

TEST_F(SpeedButton, TheIdleWalkFollowsTheCommandsEnabledStateButNeverForIdZero) {
  // The walk stops after its share of a pass; a stopped clock keeps a busy machine from ending
  // it before the one button.
  fake_clock clock(1000);
  // The button entered itself in this list when it was made, and the walk finds it there.
  ASSERT_EQ(app.idle_graphic_controls.size(), 1);
  // The services refuse every command from here on, so a button left enabled shows that it never
  // asked them.
  commands.enabled = false;
  EXPECT_TRUE(walk_idle_controls(timeGetTime()));
  EXPECT_TRUE(button->Enabled()) << "id 0 has no command to ask";
  button->command_id = 0x8B01;
  EXPECT_TRUE(walk_idle_controls(timeGetTime()));
  EXPECT_FALSE(button->Enabled());
  commands.enabled = true;
  EXPECT_TRUE(walk_idle_controls(timeGetTime()));
  EXPECT_TRUE(button->Enabled());
}

// --- menu list ---------------------------------------------------------------------------------

class counting_list : public TMenuList {
 public:
  using TMenuList::TMenuList;
  // Counts the calls in place of the base behaviour, so a pick and a selection made by code can be
  // told apart.
  void Selected() override { ++selected; }
  void BeforePopup() override { ++before_popup; }
  int selected = 0;
  int before_popup = 0;
};

TEST_F(Widgets, MenuListSelectionRules) {
  auto* list = new counting_list(host);
  list->SetParent(host);
  list->SetBounds(10, 30, 80, 20);
  int selects = 0;
  list->OnSelect = [&](TObject*) { ++selects; };
  // Two captions and two values occur twice, so the order in which the list searches shows: by
  // caption the last match wins, by value the first.
  list->AddItem("a", 1);
  list->AddItem("b", 2);
  TMenuItem* a3 = list->AddItem("a", 3);
  TMenuItem* c2 = list->AddItem("c", 2);
  EXPECT_EQ(a3->Tag, 3);

  list->SelectText("a");
  EXPECT_EQ(list->value, 3) << "the later of two equal captions";
  list->SelectText("unknown");
  EXPECT_EQ(list->text, "unknown");
  EXPECT_EQ(list->value, 3) << "an unknown caption keeps the value";
  list->SelectValue(2);
  EXPECT_EQ(list->text, "b") << "the earlier of two equal values";
  // An unknown value is taken over as it is, while the text stays that of the last match.
  list->SelectValue(9);
  EXPECT_EQ(list->value, 9);
  EXPECT_EQ(list->text, "b");
  // None of the selections made by code so far called OnSelect or Selected; only a pick from the
  // menu does.
  EXPECT_EQ(selects, 0);
  EXPECT_EQ(list->selected, 0);

  // A pick through the menu: opened below the list, capture released, items checked by text.
  list->SelectText("c");
  const TPoint origin = list->ClientOrigin();
  hook_scope pick(popup_menu_hook, [&](TPopupMenu& menu, int x, int y) -> TMenuItem* {
    EXPECT_EQ(&menu, list->popup);
    EXPECT_EQ(x, origin.x);
    // The list is 20 high, so the menu opens along its lower edge.
    EXPECT_EQ(y, origin.y + 20);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(list->before_popup, 1);
    EXPECT_TRUE(c2->Checked());
    EXPECT_FALSE(a3->Checked());
    // Returned as the user's pick; its caption and Tag become the list's text and value.
    return a3;
  });
  list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  list->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  QCoreApplication::processEvents();
  EXPECT_EQ(list->text, "a");
  EXPECT_EQ(list->value, 3);
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(list->selected, 1);

  // Clear has to empty the list's own items and the popup menu alike, since both hold the entries.
  list->Clear();
  EXPECT_TRUE(list->items.empty());
  EXPECT_EQ(list->popup->Items()->Count(), 0);
}

// --- tabs and rows -----------------------------------------------------------------------------

TEST_F(Widgets, PageStripAddsTabsOnlyWithPagesAndShowsTheSelectedOne) {
  auto* strip = new paint::s_page_ctrl(host);
  strip->SetParent(host);
  strip->SetBounds(0, 0, 200, 100);
  // A tab without a page is refused: the result is null and the strip stays empty.
  EXPECT_EQ(strip->add_page("none", nullptr, 40), nullptr);
  EXPECT_TRUE(strip->tabs.empty());
  auto* page1 = new TPanel(strip);
  auto* page2 = new TPanel(strip);
  paint::s_page_ctrl::s_tab* tab1 = strip->add_page("one", page1, 40);
  paint::s_page_ctrl::s_tab* tab2 = strip->add_page("two", page2, 30);
  ASSERT_EQ(strip->tabs.size(), 2);
  EXPECT_EQ(strip->current, nullptr) << "adding selects nothing";
  // Adding a page hides it until its tab is selected.
  EXPECT_FALSE(page1->Visible());
  EXPECT_EQ(tab1->BoundsRect(), TRect(0, 0, 40, 16));
  // Tabs stand side by side in the order added, each as wide as asked: the second runs from 40 to
  // 40 + 30.
  EXPECT_EQ(tab2->BoundsRect(), TRect(40, 0, 70, 16));
  // A press on a tab selects it just as select_tab does below.
  tab2->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  tab2->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(strip->current, tab2);
  EXPECT_TRUE(page2->Visible());
  // The page gets the strip's whole width and what is left under the 16-pixel row of tabs.
  EXPECT_EQ(page2->BoundsRect(), TRect(0, 16, 200, 100));
  strip->select_tab(tab1);
  // Selecting another tab hides the page shown before, so one page is visible at a time.
  EXPECT_FALSE(page2->Visible());
  EXPECT_TRUE(page1->Visible());
}

TEST_F(Widgets, TwoControlRowFollowsItsFormula) {
  auto* row = new paint::TH2Ctrl(host);
  row->SetParent(host);
  auto* left = new TPanel(row);
  left->SetParent(row);
  auto* right = new TPanel(row);
  right->SetParent(row);
  row->left = left;
  row->right = right;
  // a = trunc((104 - 4) x 0.5) = 50: the right control is W - a - 4 = 50 wide.
  row->SetLayoutWidth(104);
  // The left control runs from 2 to a - 2 = 48 and the right one from a + 2 = 52 to W - 2 = 102,
  // which leaves 4 pixels between them.
  EXPECT_EQ(left->BoundsRect(), TRect(2, 0, 48, 20));
  EXPECT_EQ(right->BoundsRect(), TRect(52, 0, 102, 20));
  EXPECT_EQ(row->Width(), 104);
  EXPECT_EQ(row->Height(), 20);
  // a = trunc(96 x 0.3) = 28; insets shorten each side.
  row->split = 0.3;
  row->left_top_inset = 1;
  row->left_bottom_inset = 2;
  row->right_top_inset = 3;
  row->SetLayoutWidth(100);
  // With a = 28 the left control ends at 26 and the right one starts at 30. The insets work on the
  // row's height of 20: 20 - 2 = 18 is the left bottom, and 3 the right top.
  EXPECT_EQ(left->BoundsRect(), TRect(2, 1, 26, 18));
  EXPECT_EQ(right->BoundsRect(), TRect(30, 3, 98, 20));
  // Only the row's pointer is cleared; the panel still exists, so its old bounds can be checked.
  row->left = nullptr;
  row->SetLayoutWidth(60);
  EXPECT_EQ(left->BoundsRect(), TRect(2, 1, 26, 18)) << "a missing control is skipped";
  EXPECT_EQ(row->Width(), 60);
}

// --- double buffer -----------------------------------------------------------------------------

TEST_F(Widgets, DoubleBufferCopiesItsWholeBitmapToTheTargetWhenItGoes) {
  paint();
  TCanvas* target = host->Canvas();
  {
    // Covers x 5 to 8 and y 6 to 8 of the target. The braces matter: the copy is made when the
    // buffer goes out of scope.
    sgui::c_canvas_double_buffer buffer(target, 5, 6, 4, 3);
    buffer.bitmap->Canvas()->Brush->SetColor(clLime);
    buffer.bitmap->Canvas()->FillRect(TRect(0, 0, 4, 3));
    EXPECT_EQ(ColorToRGB(target->Pixels(5, 6)), red) << "nothing before the buffer goes";
  }
  // Looks one pixel further than the copied area on every side, to catch a copy that is shifted or
  // too large.
  for (int y = 5; y <= 9; ++y)
    for (int x = 4; x <= 9; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 6 && y < 9;
      EXPECT_EQ(ColorToRGB(target->Pixels(x, y)), inside ? 0x00FF00u : red) << x << "," << y;
    }
}

// --- bitmap view -------------------------------------------------------------------------------

TEST_F(Widgets, BitmapViewKeepsNoImageWithAZeroSideAndThenDrawsNothing) {
  auto* view = new TBitmapView(host);
  view->SetParent(host);
  EXPECT_EQ(view->image(), nullptr) << "never resized";
  view->SetBounds(10, 10, 4, 3);
  // Giving the view a size makes an image of exactly that size.
  ASSERT_NE(view->image(), nullptr);
  EXPECT_EQ(view->image()->width, 4);
  EXPECT_EQ(view->image()->height, 3);
  view->image()->fill(0, 255, 0);
  paint();
  // (3, 2) is the last pixel of the 4 x 3 image, so it is drawn up to its far corner.
  EXPECT_EQ(at(view, 3, 2), 0x00FF00u);
  // A width of 0 drops the image that was there; the height is tried separately below.
  view->SetBounds(10, 10, 0, 3);
  EXPECT_EQ(view->image(), nullptr);
  view->SetBounds(10, 10, 4, 0);
  EXPECT_EQ(view->image(), nullptr);
  paint();
  // Sent straight to the view as well, so its own paint handling also runs while it has no image.
  view->Perform(WM_PAINT, 0, 0);
  EXPECT_EQ(ColorToRGB(host->Canvas()->Pixels(10, 10)), red);
}

}  // namespace
