// The brush parameter panel and the brush list panel in a bare parent: what a notice refreshes,
// the lists with and without developer mode, the stacked height and folding, the fold keys, the
// brush's tip kept when the panel is made; the list panel's height from the sets the manager
// holds, the sample menu and its tags, and its layout by width. Also the panel column's brush
// groups made through the parameter factory.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "brush/library/brush_mgr.h"
#include "brush/library/brush_set.h"
#include "brush/settings/brush.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/brush_ctrl1.h"
#include "panels/brush_ctrl2.h"
#include "panels/dialog_test_support.h"
#include "panels/panel_column.h"
#include "panels/tool_form.h"
#include "platform/data_root.h"
#include "platform/gui/buttons.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/hook.h"
#include "platform/language.h"
#include "widgets/brush_param_ctrls.h"
#include "widgets/brush_set_ctrl.h"
#include "widgets/buttons.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"
#include "widgets/page_ctrl.h"
#include "widgets/scroll_box.h"
#include "widgets/slider.h"

namespace {

using paint::c_brush;

// Stands in for the application and keeps the name of each broadcast in order, dropping the other
// two arguments, so that a test can compare exactly which notices were sent.
class recording_app : public paint::c_paint_app {
 public:
  void Broadcast(const AnsiString& name, void*, int) override { notices.emplace_back(name.c_str()); }
  std::vector<std::string> notices;
};

// Gives each test a manager with one tool brush, which is also the current one, and a borderless
// host window for the panel. The order of the sources matters, because tests refer to them by
// index: tip sources 1 and 2 share the name "x" and differ only in folder, and texture 1 is the
// only one in "screen". The image paths lead nowhere; the tests work with names and folders.
class BrushPanel : public ::testing::Test {
 protected:
  BrushPanel() {
    // Set before any panel is made, since tests compare English captions such as "normal" and
    // "p1".
    g_language_english = 1;
    mgr.add_tip_source("round", "/nonexistent/round.png", "/");
    mgr.add_tip_source("x", "/nonexistent/x1.png", "/");
    mgr.add_tip_source("x", "/nonexistent/x2.png", "soft");
    mgr.add_texture("paper", "/nonexistent/paper.png", "/");
    mgr.add_texture("dots", "/nonexistent/dots.png", "screen");
    mgr.add_texture("grain", "/nonexistent/grain.png", "/");
    brush = new c_brush;
    mgr.tool_brushes.push_back(brush);
    mgr.current = brush;
    host = new TForm(nullptr);
    host->SetBorderStyle(bsNone);
    host->SetBounds(0, 0, 260, 400);
  }
  ~BrushPanel() override {
    // The panel goes first: it must be deleted before its parent, it needs the manager it listens
    // to, and it writes its fold states into main_config while being destroyed. All of these are
    // still alive in the destructor's body.
    panel.reset();
    host->Free();
    mgr.current = nullptr;
    g_dev_mode = dev_mode;
    g_language_english = language;
  }
  TBrushCtrl1Object* make(const AnsiString& key = "") {
    panel = create_brush_ctrl1(host, key);
    return panel.get();
  }
  static std::vector<std::string> captions(TMenuList* list) {
    std::vector<std::string> out;
    for (TMenuItem* i : list->items) out.push_back(i->Caption().c_str());
    return out;
  }

  // The member initialisers run before the constructor's body, so these two hold the values from
  // before the test, and the destructor puts them back.
  unsigned char language = g_language_english;
  bool dev_mode = g_dev_mode;
  paint::c_config_file main_config{700};
  // Sends every request for the main settings file to the object above for as long as the fixture
  // lives, so fold states saved by a panel can be read back from it.
  hook_scope<decltype(main_config_hook)> main_scope{main_config_hook, [this] { return &main_config; }};
  recording_app app;
  paint::c_brush_mgr mgr;
  c_brush* brush;
  TForm* host;
  std::unique_ptr<TBrushCtrl1Object> panel;
};

TEST_F(BrushPanel, ANoticeRefreshesItsOwnControlAnd999RefreshesAll) {
  // Texture 1 is "dots" in folder "screen", so the panel should open on that folder with a list of
  // the empty choice and this one texture.
  brush->set_texture(mgr.textures[1], false);
  brush->slots[30].set(0);
  brush->slots[2].set(64);
  brush->slots[22].set(1);
  TBrushCtrl1Object* p = make();
  EXPECT_EQ(p->texture_folder_list->text, "screen");
  EXPECT_EQ(captions(p->texture_list), (std::vector<std::string>{"なし", "dots"}));
  EXPECT_EQ(p->texture_list->text, "dots");
  EXPECT_FALSE(p->invert_box->checked);

  // The brush changes behind the panel's back; a notice for 30 shows the inversion only.
  brush->slots[30].set(1);
  // These writes go straight into the fields without a notice, so the controls below must still
  // show the old values: opacity 64, type "normal", anti-aliasing on and texture "dots".
  brush->slots[2].set(128);
  brush->slots[22].set(10);
  brush->aa = 0;
  // Texture 2 lies in folder "/", so showing it later means changing the folder and refilling the
  // texture list as well as selecting an entry.
  brush->texture = mgr.textures[2];
  mgr.notify_brush_changed(brush, 30);
  EXPECT_TRUE(p->invert_box->checked);
  EXPECT_EQ(p->opacity_slider->value, 64);
  EXPECT_EQ(p->type_list->text, "normal");
  EXPECT_TRUE(p->aa_box->checked);
  EXPECT_EQ(p->texture_list->text, "dots");

  // Drops the notices from making the panel, so the comparison below counts only what the 999
  // refresh sends: a single folder change.
  app.notices.clear();
  mgr.notify_brush_changed(brush, 999);
  EXPECT_EQ(p->opacity_slider->value, 128);
  EXPECT_EQ(p->type_list->text, "p1");
  EXPECT_FALSE(p->aa_box->checked);
  EXPECT_EQ(p->texture_folder_list->text, "/");
  EXPECT_EQ(captions(p->texture_list), (std::vector<std::string>{"なし", "paper", "grain"})) << "filtered again";
  EXPECT_EQ(p->texture_list->text, "grain");
  EXPECT_EQ(app.texture_folder, "/");
  EXPECT_EQ(app.notices, (std::vector<std::string>{"texture_folder_changed"}));
}

TEST_F(BrushPanel, HandlersWriteTheCurrentBrush) {
  TBrushCtrl1Object* p = make();
  p->mix_a2_slider->SetValue(512);
  // SetValue is followed by an explicit Changed, and the brush is checked after both.
  p->mix_a2_slider->Changed();
  EXPECT_EQ(brush->slots[50].w1, 512);
  EXPECT_EQ(p->mix_a2_slider->ValueText(p->mix_a2_slider->value), "50");
  // The position in the list is not the type number: the entry at index 2 stores 10 in slot 22.
  p->type_list->items[2]->Click();  // p1
  EXPECT_EQ(brush->slots[22].w1, 10);
  p->prs_list->items[2]->Click();  // opacity
  EXPECT_EQ(brush->prs_bits, 2);
  // "all" then "x": the first source of that name.
  p->tip_folder_list->items[0]->Click();
  EXPECT_EQ(captions(p->tip_list), (std::vector<std::string>{"round", "x", "x"}));
  EXPECT_EQ(app.bitmap_folder, "all");
  // Picks the second "x" in the list, yet the brush gets tip source 1 and not 2, because the
  // choice is resolved by name.
  p->tip_list->items[2]->Click();
  EXPECT_EQ(brush->tip, mgr.tip_sources[1]);
  p->texture_folder_list->items[0]->Click();
  // Index 2 is "dots" because the texture list starts with the empty choice and "paper" comes
  // next. The tip list has no such first entry.
  p->texture_list->items[2]->Click();  // dots
  EXPECT_EQ(brush->texture, mgr.textures[1]);
  p->texture_list->items[0]->Click();  // なし
  EXPECT_EQ(brush->texture, nullptr);
}

TEST_F(BrushPanel, DeveloperModeAddsTypesAndABlendMode) {
  struct row {
    bool dev;
    int types, blends;
  };
  for (const row r : {row{false, 8, 16}, row{true, 14, 17}}) {
    g_dev_mode = r.dev;
    // The mode is set before the panel is made, as the lists are expected to follow the value at
    // that moment.
    TBrushCtrl1Object* p = make();
    EXPECT_EQ(p->type_list->items.size(), r.types) << r.dev;
    EXPECT_EQ(p->blend_list->items.size(), r.blends) << r.dev;
    // Without this, the next make would build a second panel in the same host before the
    // assignment destroyed the first.
    panel.reset();
  }
}

TEST_F(BrushPanel, TheSizeSliderShowsAtMostTheMaximumBrushSize) {
  // Written directly into the field, so the brush really holds a size above the slider's range
  // when the panel first shows it.
  brush->size = 600;  // beyond the maximum of 400
  TBrushCtrl1Object* p = make();
  EXPECT_EQ(p->size_slider->max, 400);
  EXPECT_EQ(p->size_slider->ValueText(p->size_slider->value), "400");
}

TEST_F(BrushPanel, TheParentTakesTheStackedHeightAndFoldingTheMixGroupLowersIt) {
  TBrushCtrl1Object* p = make();
  // Head 157 + 2; texture 12 + 22 + 22 + 22 + 18 + 2; mix 12 + 2 + 22 + 2 + 12 x 22 + 2;
  // rotation 12 + 2 + 22 + 5 x 22 + 2; pressure 12 + 2 + 22 + 3 x 22 + 18 + 2 + 4 x 18;
  // lattice 12 + 4 x 22.
  EXPECT_EQ(p->stacked_height, 1003);
  EXPECT_EQ(host->ClientHeight(), 1003);
  EXPECT_EQ(p->main_panel->Height(), 1003);
  EXPECT_EQ(p->mix_slider->Top(), 295) << "below the mix mode list";
  EXPECT_FALSE(p->mix_blur_slider->Visible());

  // A left click inside the separator, sent as a window message, takes the same path as a user's
  // click.
  p->mix_separator->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_FALSE(p->mix_separator->open);
  // 12 sliders of 20 + 2, the list 18 + 4, three gaps of 2 and the separator 2 lower.
  EXPECT_EQ(host->ClientHeight(), 1003 - 294);
  for (TControl* c : {static_cast<TControl*>(p->mix_mode_list), static_cast<TControl*>(p->mix_label),
                      static_cast<TControl*>(p->mix_slider), static_cast<TControl*>(p->jitter_v_slider)})
    EXPECT_FALSE(c->Visible());
  // The mix group shrinks from 304 to the 10 of its folded separator, which is the loss of 294
  // checked above.
  EXPECT_EQ(p->rot_separator->Top(), 257 + 10) << "right below the folded mix separator";
  EXPECT_EQ(p->mix_separator->Height(), 10);

  // A folded tool window keeps its height.
  panel.reset();
  auto* window = new TToolForm(nullptr);
  window->SetBorderStyle(bsNone);
  window->SetBounds(0, 0, 260, 10);
  // Must be set before the panel is made, because the first arrangement already hands a height to
  // the parent.
  window->fold = 1;
  panel = create_brush_ctrl1(window, "");
  EXPECT_EQ(window->ClientHeight(), 10);
  // The window is local to this test, so the panel is dropped here and not left to the fixture,
  // which would destroy it after its parent.
  panel.reset();
  window->Free();
}

// The visible bar inside the window, when one shows.
TQVScrollBar* shown_bar(TWinControl* window) {
  // Searches depth first and returns the first hit, or null when no bar shows.
  for (int i = 0; i < window->ControlCount(); ++i) {
    TControl* c = window->Controls(i);
    // Skipping a hidden control also skips everything inside it, so a bar marked visible within a
    // hidden parent does not count.
    if (!c->Visible()) continue;
    if (auto* bar = dynamic_cast<TQVScrollBar*>(c)) return bar;
    if (auto* inner = dynamic_cast<TWinControl*>(c))
      if (TQVScrollBar* bar = shown_bar(inner)) return bar;
  }
  return nullptr;
}

// The brush window on the 800 x 800 offscreen screen: the column (1003 high) is cut, a bar stands
// at the window's right edge and the wheel over a control brings the last row (border) into the
// window. Folded to 709, the column fits: no bar, and every row where it always was.
TEST_F(BrushPanel, TheBrushWindowScrollsTheColumnTheScreenCutsAndLaysOutOneThatFitsAsBefore) {
  TToolForm* window = paint::create_brush_form();
  // The window makes and keeps its own panel; the fixture's host and panel pointer are not used
  // here.
  TBrushCtrl1Object* p = window->brush_object.get();
  ASSERT_NE(p, nullptr);
  const int w = window->ClientWidth();
  const int h = window->ClientHeight();
  ASSERT_LT(h, 1003) << "the screen cuts the window";
  TQVScrollBar* bar = shown_bar(window);
  ASSERT_NE(bar, nullptr) << "a bar for the rows below the window";
  EXPECT_EQ(bar->Height(), h);
  // The bar is 15 wide, so its local x of 15 must fall on the window's right edge.
  EXPECT_EQ(bar->ClientToScreen(TPoint(15, 0)).x, window->ClientToScreen(TPoint(w, 0)).x) << "at the right edge";
  TControl* last = p->border_slider;
  // The last row's bottom in the window's client area (the column's top moves up as it scrolls).
  auto bottom = [&] { return p->main_panel->Top() + last->Top() + last->Height(); };
  // The column ends 2 below its last row, hence 1003 - 2 = 1001 while nothing is scrolled.
  EXPECT_EQ(bottom(), 1001);
  EXPECT_EQ(last->Width(), w - 15 - 1) << "the rows narrower by the bar";
  // Each message is one wheel notch down. Ten are meant to reach the end of the column, and the
  // checks that follow expect scrolling to stop exactly there.
  for (int i = 0; i < 10; ++i) last->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(bottom(), h - 2) << "the column's end at the window's bottom: the last row shows whole";
  // The furthest scroll position is the column's height less the part that shows.
  EXPECT_EQ(bar->position, 1003 - h);

  p->mix_separator->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // 1003 less the 294 of the folded mix group.
  EXPECT_EQ(window->ClientHeight(), 709);
  EXPECT_EQ(shown_bar(window), nullptr);
  EXPECT_EQ(p->main_panel->BoundsRect(), Bounds(0, 0, w, 709));
  // The row ends at 687 + 20 = 707, again 2 above the column's end, and its width has regained the
  // 15 that the bar took.
  EXPECT_EQ(last->BoundsRect(), Bounds(1, 687, w - 1, 20));
  EXPECT_EQ(p->type_list->BoundsRect(), Bounds(50, 2, w - 54, 18));
  window->Free();
}

// A brush page of a window of several pages keeps the size the window gives it and scrolls.
TEST_F(BrushPanel, ABrushPageLowerThanTheColumnScrollsToTheLastRow) {
  TToolForm* window = paint::create_tool_form("custom1", "brush1");
  // Well below the column's height, so the page has to scroll.
  window->SetClientHeight(300);
  TBrushCtrl1Object* p = window->brush_object.get();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(window->ClientHeight(), 300) << "the page does not size the window";
  TWinControl* page = window->page_control->ActivePage();
  // The page is measured against the page control's display area, not against the window's 300.
  const int shown = window->page_control->DisplayRect().Height();
  EXPECT_EQ(page->Height(), shown) << "nor itself";
  ASSERT_NE(shown_bar(window), nullptr);
  TControl* last = p->border_slider;
  // More notches than in the brush window's test, as less of the column shows and the way to its
  // end is longer.
  for (int i = 0; i < 20; ++i) last->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(p->main_panel->Top() + last->Top() + last->Height(), shown - 2) << "the last row whole";
  window->Free();
}

TEST_F(BrushPanel, FoldStatesAreKeptUnderTheWindowsKey) {
  struct row {
    const char* key;
    const char* mix_key;
  };
  // The two rows use different keys, so a state left in the main settings by the first cannot
  // satisfy the checks of the second.
  for (const row r : {row{"", "n30103"}, row{"custom2", "custom2.n30103"}}) {
    TBrushCtrl1Object* p = make(r.key);
    p->mix_separator->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // A file apart from main_config, which shows that the states go into the file passed in.
    paint::c_config_file file(701);
    p->SaveFoldStates(&file);
    // The default of -1 tells a missing key from a stored 0 for folded or 1 for open.
    EXPECT_EQ(config_read_int(&file, r.mix_key, -1), 0) << r.key;
    EXPECT_EQ(config_read_int(&file, p->fold_key(30102), -1), 1) << r.key;
    // Adds a folded lattice group to the saved states, which the panel itself does not have yet;
    // only loading can bring it about.
    file.parse_line(std::string(p->fold_key(30106).c_str()) + "=0");
    p->LoadFoldStates(&file);
    EXPECT_FALSE(p->lattice_separator->open);
    // The hidden slider shows that loading also arranges the column again and does not merely set
    // the separator.
    EXPECT_FALSE(p->lattice_slider->Visible());
    panel.reset();
    // Destroying the panel wrote its states into the main settings file.
    EXPECT_EQ(config_read_int(&main_config, r.mix_key, -1), 0) << r.key;
  }
}

TEST_F(BrushPanel, MakingThePanelKeepsTheBrushsOwnTip) {
  // The application's tip folder is "all"; the brush's tip is the second "x", in "soft".
  app.bitmap_folder = "all";
  // Name and folder together pick tip source 2. A panel that selected its tip again by name alone
  // within "all" would end up with source 1, and the check below would fail.
  brush->set_bitmap("x", "soft", false);
  ASSERT_EQ(brush->tip, mgr.tip_sources[2]);
  TBrushCtrl1Object* p = make();
  EXPECT_EQ(brush->tip, mgr.tip_sources[2]);
  EXPECT_EQ(p->tip_list->text, "x");
  panel.reset();
  // A folder that does not hold the brush's tip name leaves the tip too.
  app.bitmap_folder = "/";
  brush->set_bitmap("round", "/", false);
  app.bitmap_folder = "soft";
  // The tip list for "soft" has no "round", so filling it must not put another tip into the brush.
  make();
  EXPECT_EQ(brush->tip, mgr.tip_sources[0]);
}

// --- the brush list panel ----------------------------------------------------------------------

class BrushListPanel : public ::testing::Test {
 protected:
  BrushListPanel() {
    g_language_english = 1;
    host = new TForm(nullptr);
    host->SetBorderStyle(bsNone);
    host->SetBounds(0, 0, 184, 400);
  }
  ~BrushListPanel() override {
    panel.reset();
    host->Free();
    // Restores the setting for the number of user sets, which one test raises far beyond its
    // limit.
    g_setting_30540 = rows;
    g_language_english = language;
  }
  // A sample set whose named slots are given.
  static paint::c_brush_set* sample_set(const char* name, std::vector<std::pair<int, const char*>> named) {
    // Every slot exists, but only the listed ones get a name; the rest stay unnamed and should be
    // left out of the menu.
    auto* set = new paint::c_brush_set(paint::c_brush_set::slot_count);
    set->name = name;
    for (const auto& [slot, brush_name] : named) set->slots[static_cast<size_t>(slot)]->name = brush_name;
    return set;
  }

  unsigned char language = g_language_english;
  int rows = g_setting_30540;
  dialog_test::own_data_root root;
  recording_app app;
  TForm* host;
  std::unique_ptr<TBrushCtrl2Object> panel;
};

TEST_F(BrushListPanel, ListsAreAsHighAsTheSetsTheManagerHolds) {
  // Far above the limit of 20. A height computed from the raw setting would be 17,000,002 instead
  // of 342.
  g_setting_30540 = 1000000;
  paint::c_brush_mgr mgr;
  mgr.load_sets();
  ASSERT_EQ(mgr.user_sets.size(), 20);
  panel = create_brush_ctrl2(host);
  EXPECT_EQ(panel->set_list->Height(), 342);
  EXPECT_EQ(panel->slot_list->Height(), 342);
  panel.reset();
}

TEST_F(BrushListPanel, TheSampleMenuHoldsTheNamedSlotsTaggedBySetAndSlot) {
  // The sample file has to be in place before load_sets runs, since that call is what fills
  // sample_sets.
  std::filesystem::copy_file(std::string(QV_RESOURCES) + "/config/samplebs00.cfg",
                             std::string(get_exe_dir()) + "/config/samplebs00.cfg");
  paint::c_brush_mgr mgr;
  mgr.load_sets();
  ASSERT_EQ(mgr.sample_sets.size(), 1);
  // The extra sets are added before the panel is made, because the menu is built once in its
  // constructor.
  mgr.sample_sets.push_back(sample_set("second", {{3, "pencil"}, {7, "marker"}}));
  mgr.sample_sets.push_back(sample_set("empty", {}));
  auto* current = new c_brush;
  mgr.tool_brushes.push_back(current);
  mgr.current = current;
  panel = create_brush_ctrl2(host);
  TMenuItem* root_items = panel->sample_menu->Items();
  ASSERT_EQ(root_items->Count(), 3);
  EXPECT_EQ(root_items->Items(0)->Caption(), "sample");
  EXPECT_EQ(root_items->Items(0)->Count(), 18) << "the shipped sample set";
  // A set without named slots still gets its own entry, only with nothing below it. This keeps the
  // menu's entries in step with the set indices.
  EXPECT_EQ(root_items->Items(2)->Count(), 0) << "thirty unnamed slots";
  TMenuItem* second = root_items->Items(1);
  ASSERT_EQ(second->Count(), 2);
  EXPECT_EQ(second->Items(0)->Caption(), "pencil");
  // 3 + 256 * 1 = 259, and slot 7 of the same set gives 263.
  EXPECT_EQ(second->Items(0)->Tag, 259);
  EXPECT_EQ(second->Items(1)->Tag, 263);

  // Changed after the menu was built: the item carries only indices, so the click must pick up the
  // slot's present size.
  mgr.sample_sets[1]->slots[3]->set_size(33, false);
  second->Items(0)->Click();
  EXPECT_EQ(current->name, "pencil");
  EXPECT_EQ(current->size, 33);
  // A tag past the sets or slots picks nothing.
  TMenuItem stray(nullptr);
  // Set 3 is one past the last of the three sets; the second tag names a valid set but slot 40 of
  // its thirty.
  stray.Tag = 3 * 256 + 1;
  panel->SampleClick(&stray);
  stray.Tag = 1 * 256 + 40;
  panel->SampleClick(&stray);
  EXPECT_EQ(current->name, "pencil");
  // Both steps come before the local manager is destroyed at the end of the test.
  panel.reset();
  mgr.current = nullptr;
}

TEST_F(BrushListPanel, TheWidthIsSharedByTheListsAndTheButtonColumn) {
  panel = create_brush_ctrl2(host);
  EXPECT_EQ(panel->store_button->Caption(), "set");
  EXPECT_EQ(panel->delete_button->Caption(), "del");
  EXPECT_NE(panel->up_button->Glyph()->Width(), 0);
  // Nothing calls Relayout here: the main panel fills the host, so the new width must reach the
  // layout through the panel's resize handler.
  host->SetClientWidth(100);
  EXPECT_EQ(panel->main_panel->ClientWidth(), 100);
  struct row {
    TControl* c;
    int left, width;
  };
  // The buttons count from the right edge: 100 - 36 = 64, 100 - 30 = 70 and 100 - 17 = 83.
  for (const row& r : {row{panel->set_list, 2, 27}, row{panel->slot_list, 33, 27}, row{panel->store_button, 64, 34},
                       row{panel->delete_button, 64, 34}, row{panel->up_button, 70, 21},
                       row{panel->down_button, 70, 21}, row{panel->menu_button, 83, 17}}) {
    EXPECT_EQ(r.c->Left(), r.left);
    EXPECT_EQ(r.c->Width(), r.width);
  }
}

// --- the panel column's brush groups -----------------------------------------------------------

TEST_F(BrushPanel, TheColumnsBrushGroupsAreMadeThroughTheParameterFactory) {
  // Registered before the column is built, and taken back at the end of the test so that later
  // tests start without these controls.
  paint::register_brush_panel_controls();
  auto* column = new paint::TQVPanel(nullptr);
  column->SetParent(host);
  column->SetBounds(0, 0, 200, 2000);
  // Only the two groups examined below are shown.
  for (paint::c_ctrl_list* g : column->groups) g->set_visible(g->group_id == 0 || g->group_id == 1);
  column->StackGroups();
  // Finds a control by group and entry number. It has no null checks, so a missing group or entry
  // would crash the test rather than fail it.
  auto control = [column](int group, int id) { return column->find_group(group)->find_entry(id)->control; };
  EXPECT_NE(dynamic_cast<paint::TBrushSlider2*>(control(0, 2049)), nullptr);
  EXPECT_NE(dynamic_cast<paint::TBrushSlider*>(control(0, 2096)), nullptr) << "ps opacity";
  EXPECT_NE(dynamic_cast<paint::TBrushBitmapSelect*>(control(0, 2575)), nullptr);
  // This entry is one row holding two controls, so both halves are checked separately.
  auto* row = dynamic_cast<paint::TH2Ctrl*>(control(0, 2571));
  ASSERT_NE(row, nullptr);
  EXPECT_NE(dynamic_cast<paint::s_brush_blend_mode_list*>(row->left), nullptr);
  EXPECT_NE(dynamic_cast<paint::s_brush_type_list*>(row->right), nullptr);
  EXPECT_NE(dynamic_cast<paint::TBrushSplineCtrl*>(control(1, 2249)), nullptr);
  // The column was made without an owner, so the test frees it itself, while its host still
  // exists.
  column->Free();
  for (int id : {2048, 2575, 2576, 2580, 3842, 7682, 7683, 7684}) paint::unregister_panel_control(id);
}

}  // namespace
