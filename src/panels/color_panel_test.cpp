// The colour panel in a bare parent: the column it stacks for each set of visible parts and
// picker size, the menu's colour items, and the keys its part flags are saved under.

#include "panels/color_panel.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/color_mgr.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "document/tiles/tile_view.h"
#include "view/doc_view.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/dialog_forms.h"
#include "panels/tool_form.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "widgets/buttons.h"
#include "widgets/color_sliders.h"
#include "widgets/hsv_picker.h"
#include "widgets/swatch.h"
#include "test_support.h"

namespace {

// Gives each test its own settings file, colour manager and a plain parent, and puts the changed
// globals back afterwards. The panel under test is made by the test itself, once the globals it
// reads are set.
class ColourPanel : public ::testing::Test {
 protected:
  ColourPanel() {
    host = new sgui::TWinControl2(nullptr);
    // The width of 300 is behind the expected slider width of 292 and button position of 283.
    host->SetBounds(0, 0, 300, 800);
  }
  ~ColourPanel() override {
    // The panel goes before the host, which is the parent of its main panel. Its destructor also
    // writes the flags through the settings hook, which is a member and so still in place during
    // this body.
    panel.reset();
    host->Free();
    g_setting_30305 = saved_size;
    g_hsv_control_style = saved_style;
    g_selection_tint_red = saved_tint[0];
    g_selection_tint_green = saved_tint[1];
    g_selection_tint_blue = saved_tint[2];
    g_cursor_outline_red = saved_tint[3];
    g_cursor_outline_green = saved_tint[4];
    g_cursor_outline_blue = saved_tint[5];
    g_tool_guide_red = saved_tint[6];
    g_tool_guide_green = saved_tint[7];
    g_tool_guide_blue = saved_tint[8];
  }

  // The new panel is built before the assignment destroys the old one, so it reads the settings as
  // they were before the old panel saved its flags. Tests that make several panels therefore set
  // the visibility themselves or reset the panel first.
  TColorCtrl1Object* make(const AnsiString& key = "") {
    panel = std::make_unique<TColorCtrl1Object>(key);
    panel->main_panel->SetParent(host);
    return panel.get();
  }
  // Shows exactly the parts given (picker, HSV sliders, RGB sliders, swatches) and lays out.
  void show(bool picker, bool hsv, bool rgb, bool swatches) {
    panel->picker->SetVisible(picker);
    panel->hsv_sliders->SetVisible(hsv);
    panel->rgb_sliders->SetVisible(rgb);
    panel->swatches->SetVisible(swatches);
    panel->Relayout();
  }

  // Member initialisers run before the constructor body and the test, so these hold the values
  // from before any change.
  const int saved_size = g_setting_30305;
  const int saved_style = g_hsv_control_style;
  const int saved_tint[9] = {g_selection_tint_red, g_selection_tint_green, g_selection_tint_blue,
                             g_cursor_outline_red, g_cursor_outline_green, g_cursor_outline_blue,
                             g_tool_guide_red,     g_tool_guide_green,     g_tool_guide_blue};
  paint::c_config_file config{701};
  // Panels read and write this fixture's file as the main settings. Declared after the file, the
  // hook is removed before the file is destroyed.
  hook_scope<decltype(main_config_hook)> config_scope{main_config_hook, [this] { return &config; }};
  // The colour set on this manager is the one the menu's colour items pick up.
  paint::ColorMgr mgr;
  sgui::TWinControl2* host = nullptr;
  std::unique_ptr<TColorCtrl1Object> panel;
};

// Each row gives the picker style and size, the visible parts and the expected geometry. Zeros in
// the picker and slider columns belong to hidden parts, whose checks are skipped.
TEST_F(ColourPanel, ColumnForEachSetOfPartsAndPickerSize) {
  struct row {
    const char* name;
    int style, size;
    bool picker, hsv, rgb;
    int host_w, host_h, inner_side, box_left, box_top, hsv_top, rgb_top, height;
  } rows[] = {
      // The colour box alone: 42 high at (5, 0), plus 4.
      {"nothing", 1, 150, false, false, false, 0, 0, 0, 5, 0, 0, 0, 46},
      {"picker 150", 1, 150, true, false, false, 150, 150, 140, 156, 28, 0, 0, 158},
      {"picker 120", 1, 120, true, false, false, 120, 120, 110, 126, 28, 0, 0, 128},
      {"picker 360", 1, 360, true, false, false, 360, 360, 350, 366, 28, 0, 0, 368},
      // A stored size far outside the slider's range is held to its ends.
      {"picker 100000", 1, 100000, true, false, false, 360, 360, 350, 366, 28, 0, 0, 368},
      {"picker -5", 1, -5, true, false, false, 120, 120, 110, 126, 28, 0, 0, 128},
      // The older picker has no margin: square 150 plus a bar, 160 x 170.
      {"older picker 150", 0, 150, true, false, false, 160, 170, 160, 166, 28, 0, 0, 178},
      // Sliders below the picker: 154 + 8 = 162, 162 + 85 + 8 = 255, 255 + 77 + 4 = 336.
      {"picker and sliders", 1, 150, true, true, true, 150, 150, 140, 156, 28, 162, 255, 336},
      // Without the picker the sliders start below the box: 42 + 8 = 50, 50 + 85 + 8 = 143.
      {"sliders only", 1, 150, false, true, true, 0, 0, 0, 5, 0, 50, 143, 224},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Both globals must be set before make, because the panel's constructor builds the picker and
    // sizes it.
    g_hsv_control_style = r.style;
    g_setting_30305 = r.size;
    make();
    // Swatches stay hidden so the expected heights rest on fixed part sizes alone.
    show(r.picker, r.hsv, r.rgb, false);
    if (r.picker) {
      EXPECT_EQ(panel->picker->Left(), 4);
      EXPECT_EQ(panel->picker->Top(), 4);
      EXPECT_EQ(panel->picker->Width(), r.host_w);
      EXPECT_EQ(panel->picker->Height(), r.host_h);
      // In style 1 the inner picker is 10 narrower than its host, a margin of 5 on both sides. In
      // style 0 the two are equal.
      EXPECT_EQ(panel->picker->picker->Width(), r.inner_side);
      EXPECT_EQ(panel->picker->remembered_width, r.host_w);
      EXPECT_EQ(panel->picker->remembered_height, r.host_h);
    }
    // Beside the picker the box stands 2 to its right: 4 + 150 + 2 = 156.
    EXPECT_EQ(panel->color_box->Left(), r.box_left);
    EXPECT_EQ(panel->color_box->Top(), r.box_top);
    // The base constructor makes the box 37 high; the derived one raises it to 42.
    EXPECT_EQ(panel->color_box->Height(), 42);
    if (r.hsv) {
      EXPECT_EQ(panel->hsv_sliders->Top(), r.hsv_top);
      EXPECT_EQ(panel->hsv_sliders->Width(), 292);  // 300 - 4 - 4
    }
    if (r.rgb) {
      EXPECT_EQ(panel->rgb_sliders->Top(), r.rgb_top);
      EXPECT_EQ(panel->rgb_sliders->Width(), 292);
    }
    // For the picker alone this is its top, its height and 4 below: 4 + 360 + 4 = 368.
    EXPECT_EQ(panel->main_panel->ClientHeight(), r.height);
    // No window is set, so the width comes from the parent.
    EXPECT_EQ(panel->main_panel->Width(), 300);
    // The button is 17 wide and sits against the right edge: 300 - 17.
    EXPECT_EQ(panel->menu_button->Left(), 283);
  }
}

TEST_F(ColourPanel, SwatchesGoBelowTheLastPartAndTheMenuTogglesParts) {
  g_hsv_control_style = 1;
  g_setting_30305 = 150;
  make();
  show(true, false, false, true);
  // 4 + 150 ends the picker at 154, and the gap of 8 gives 162.
  EXPECT_EQ(panel->swatches->Top(), 162);
  // The swatches settle their own height, so it is read from the control instead of being written
  // as a number.
  EXPECT_EQ(panel->main_panel->ClientHeight(), 162 + panel->swatches->Height() + 4);

  // The menu ticks what shows; its HSV item hides the picker and the box moves to the corner.
  panel->menu->OnPopup(panel->menu);
  EXPECT_TRUE(panel->item_hsv->Checked());
  EXPECT_FALSE(panel->item_hsv_sliders->Checked());
  EXPECT_FALSE(panel->item_rgb->Checked());
  EXPECT_TRUE(panel->item_swatches->Checked());
  // Click takes the same path as a user's choice: the handler flips the visibility and lays out,
  // with no Relayout call from the test.
  panel->item_hsv->Click();
  EXPECT_FALSE(panel->picker->Visible());
  EXPECT_EQ(panel->color_box->Left(), 5);
  EXPECT_EQ(panel->color_box->Top(), 0);
  // The column now starts at the box's bottom: 42 + 8.
  EXPECT_EQ(panel->swatches->Top(), 50);
  panel->item_swatches->Click();
  // With the swatches hidden as well, just the box is left: 42 + 4.
  EXPECT_EQ(panel->main_panel->ClientHeight(), 46);
}

// Changes one condition at a time: the window follows the column in the first row and keeps its
// 500 in the other two.
TEST_F(ColourPanel, WindowTakesTheColumnHeightOnlyWhenItIsTheWholeUnfoldedWindow) {
  g_hsv_control_style = 1;
  g_setting_30305 = 150;
  struct row {
    const char* name;
    bool auto_size;
    unsigned char fold;
    int client_height;
  } rows[] = {{"alone", true, 0, 158}, {"one page of several", false, 0, 500}, {"folded", true, 1, 500}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* window = create_object<TToolForm>(nullptr);
    // Without a border the client height equals the 500 given to SetBounds, so an untouched window
    // reads 500.
    window->SetBorderStyle(bsNone);
    window->SetBounds(0, 0, 220, 500);
    {
      // The inner block destroys the panel before the window that is its parent is freed.
      TColorCtrl1Object p("");
      p.main_panel->SetParent(window);
      p.window = window;
      p.auto_size = r.auto_size;
      // The flag is set directly, without folding the window, so the test covers the layout's
      // check and not the folding itself.
      window->fold = r.fold;
      p.picker->SetVisible(true);
      p.hsv_sliders->SetVisible(false);
      p.rgb_sliders->SetVisible(false);
      p.swatches->SetVisible(false);
      p.Relayout();
      EXPECT_EQ(window->ClientHeight(), r.client_height);
      // The panel takes the column height, 4 + 150 + 4, in all three rows; the window alone
      // differs.
      EXPECT_EQ(p.main_panel->ClientHeight(), 158);
    }
    window->Free();
  }
}

// Sets a different colour before each click, so an item that wrote to another item's globals would
// show up in the values checked.
TEST_F(ColourPanel, ColourItemsCopyTheDrawingColour) {
  make();
  // Red goes in the low byte, green in the next and blue above it, the order in which the handler
  // takes the colour apart.
  mgr.SetColor(10 | (20 << 8) | (30 << 16));
  panel->item_selection_color->Click();
  EXPECT_EQ(g_selection_tint_red, 10);
  EXPECT_EQ(g_selection_tint_green, 20);
  EXPECT_EQ(g_selection_tint_blue, 30);
  mgr.SetColor(40 | (50 << 8) | (60 << 16));
  panel->item_brush_circle_color->Click();
  EXPECT_EQ(g_cursor_outline_red, 40);
  EXPECT_EQ(g_cursor_outline_green, 50);
  EXPECT_EQ(g_cursor_outline_blue, 60);
  mgr.SetColor(70 | (80 << 8) | (90 << 16));
  panel->item_ruler_color->Click();
  EXPECT_EQ(g_tool_guide_red, 70);
  EXPECT_EQ(g_tool_guide_green, 80);
  EXPECT_EQ(g_tool_guide_blue, 90);
  // The selection and circle colours stay as set.
  EXPECT_EQ(g_selection_tint_red, 10);
  EXPECT_EQ(g_cursor_outline_blue, 60);

  // No current picture: both background items are greyed, and a click changes nothing.
  panel->menu->OnPopup(panel->menu);
  EXPECT_FALSE(panel->item_background->Enabled());
  EXPECT_FALSE(panel->item_background_white->Enabled());
  // There is no expectation after this: the click must simply return. The handler also leaves by
  // itself when it finds no picture.
  panel->item_background_white->Click();
}

// Follows the flags through a layout file and then into the main settings, once with an empty key
// and once with a named one.
TEST_F(ColourPanel, PartFlagsUnderThePanelsKeys) {
  struct row {
    const char* key;
    const char* prefix;
  } rows[] = {{"", ""}, {"custom1", "custom1."}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.key);
    // Separate from the fixture's file, which shows that SaveParts and LoadParts use the file they
    // are given.
    paint::c_config_file layout{702};
    make(r.key);
    // Defaults with nothing stored: picker, RGB and swatches shown, HSV sliders hidden.
    EXPECT_TRUE(panel->picker->Visible());
    EXPECT_TRUE(panel->rgb_sliders->Visible());
    EXPECT_FALSE(panel->hsv_sliders->Visible());
    EXPECT_TRUE(panel->swatches->Visible());
    panel->SaveParts(&layout);
    const AnsiString p = r.prefix;
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(layout.get_int(p + "color_form.hsv_ctrl.visible", -1), 1);
    EXPECT_EQ(layout.get_int(p + "color_form.rgb_ctrl.visible", -1), 1);
    EXPECT_EQ(layout.get_int(p + "color_form.hsv_ctrl2.visible", -1), 0);
    EXPECT_EQ(layout.get_int(p + "color_form.swatch_ctrl.visible", -1), 1);

    // Loading a layout lays the column out at once.
    layout.set_int(p + "color_form.hsv_ctrl.visible", 0);
    layout.set_int(p + "color_form.rgb_ctrl.visible", 0);
    layout.set_int(p + "color_form.swatch_ctrl.visible", 0);
    panel->LoadParts(&layout);
    EXPECT_EQ(panel->color_box->Left(), 5);
    EXPECT_EQ(panel->main_panel->ClientHeight(), 46);

    // Destroying the panel writes the flags into the main settings file.
    panel.reset();
    // These zeros stay in the fixture's file for the next row. The second key has its own prefix,
    // so that row still finds nothing stored and gets the defaults.
    EXPECT_EQ(config.get_int(p + "color_form.hsv_ctrl.visible", -1), 0);
    EXPECT_EQ(config.get_int(p + "color_form.swatch_ctrl.visible", -1), 0);
    EXPECT_EQ(config.get_int(p + "color_form.hsv_ctrl2.visible", -1), 0);
  }
}

TEST_F(ColourPanel, BackgroundItemsPaintThePaperOfTheCurrentPicture) {
  // Declared before the picture, which is built on this manager, and so destroyed after it.
  paint::tile_pools_scope pools;
  paint::Pic pic(&pools.mgr, 64, 64);
  paint::c_paint_app app;
  // A stand-in document view showing the picture.
  int marker = 0;
  // The pointer just has to be non-null. The two hooks below ignore their argument and answer
  // without reading through it.
  auto* view = reinterpret_cast<paint::c_view*>(&marker);
  hook_scope<decltype(paint::view_picture)> picture{paint::view_picture,
                                                    [&](paint::c_view*) -> paint::CPicture* { return &pic; }};
  hook_scope<decltype(paint::view_canvas)> canvas{paint::view_canvas,
                                                  [](paint::c_view*) -> paint::PicView* { return nullptr; }};
  app.set_active_view(view);
  // Reads the first pixel afresh on each call. The bytes lie blue, green, red, so they are turned
  // round to compare with colours written red first.
  auto paper = [&pic] {
    c_tile_w v(&pic.paper);
    const unsigned char* p = v.data();
    return std::vector<int>{p[2], p[1], p[0]};
  };
  make();
  panel->menu->OnPopup(panel->menu);
  EXPECT_TRUE(panel->item_background->Enabled());
  EXPECT_TRUE(panel->item_background_white->Enabled());
  mgr.SetColor(10 | (20 << 8) | (30 << 16));
  panel->item_background->Click();
  EXPECT_EQ(paper(), (std::vector<int>{10, 20, 30}));
  panel->item_background_white->Click();
  EXPECT_EQ(paper(), (std::vector<int>{255, 255, 255}));
  // Cleared while the hooks are still in place; they are undone at the end of the scope, before
  // the application object goes.
  app.set_active_view(nullptr);
}

TEST_F(ColourPanel, SwatchFilesThroughTheirDialogs) {
  make();
  qvtest::scratch_dir dir;
  const AnsiString act = dir.file("warm.act");
  // An ACT file: 256 RGB triples, the first (12, 34, 56).
  std::string bytes(768, '\0');
  bytes[0] = 12;
  bytes[1] = 34;
  bytes[2] = 56;
  qvtest::write_file(act, bytes);
  // The pointer is kept across the loads, so the checks rely on LoadPalette filling this same
  // array.
  RgbHsv* palette = panel->swatches->body->palette;
  ASSERT_NE(palette, nullptr);
  // A known colour unlike the file's, so a load that did nothing can be told from one that worked.
  palette[0].rgb = Rgb(1, 2, 3);

  // Records each dialog request and answers it without a user: false acts as Cancel, true hands
  // back the chosen path.
  std::vector<file_dialog_request> asked;
  bool answer = false;
  AnsiString chosen;
  hook_scope<decltype(file_dialog_hook)> dialogs{file_dialog_hook, [&](file_dialog_request& r) {
                                                   asked.push_back(r);
                                                   if (answer) r.chosen = chosen;
                                                   return answer;
                                                 }};
  // Cancelled: the tab keeps its colours.
  panel->item_load->Click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].save);
  EXPECT_EQ(asked[0].filter, AnsiString("actﾌｧｲﾙ|*.act"));
  EXPECT_EQ(palette[0].rgb.r, 1);
  EXPECT_EQ(palette[0].rgb.b, 3);

  answer = true;
  chosen = act;
  panel->item_load->Click();
  EXPECT_EQ(palette[0].rgb.r, 12);
  EXPECT_EQ(palette[0].rgb.g, 34);
  EXPECT_EQ(palette[0].rgb.b, 56);

  // Saved under the name chosen.
  chosen = dir.file("copy.act");
  panel->item_save->Click();
  // Two loads came before, so the save request is the third, at index 2.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_TRUE(asked[2].save);
  EXPECT_EQ(asked[2].default_ext, AnsiString("act"));
  const std::string saved = qvtest::read_file(dir.file("copy.act"));
  ASSERT_GE(saved.size(), 3u);
  // 12, 34 and 56 in hexadecimal: the first triple survives loading and saving unchanged.
  EXPECT_EQ(saved.substr(0, 3), std::string("\x0c\x22\x38"));
}

// The rows run on one panel and depend on their order: the cancelled row comes first, while the
// picker still has its side of 150.
TEST_F(ColourPanel, OptionsAppliedOnlyOnOk) {
  g_hsv_control_style = 1;
  g_setting_30305 = 150;
  make();
  show(true, false, false, false);
  struct row {
    // For side 200 the column is 4 + 200 + 4 = 208. A stored 5000 is held to 360, giving 368.
    int answer, stored, host_side, height;
  } rows[] = {{2, 200, 150, 158}, {1, 200, 200, 208}, {1, 5000, 360, 368}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.stored);
    AnsiString key_seen;
    // Takes the place of the user: it changes the setting and then answers, so in the cancelled
    // row the setting is 200 while the picker stays at 150.
    hook_scope<decltype(paint::dialog_answer)> answer{paint::dialog_answer, [&](c_gene_form& form, const char*) {
                                                        key_seen = form.key;
                                                        g_setting_30305 = r.stored;
                                                        return r.answer;
                                                      }};
    panel->item_options->Click();
    // The key proves that the options form was the one opened.
    EXPECT_EQ(key_seen, AnsiString("color_preference_dialog"));
    EXPECT_EQ(panel->picker->Width(), r.host_side);
    EXPECT_EQ(panel->main_panel->ClientHeight(), r.height);
  }
}

}  // namespace
