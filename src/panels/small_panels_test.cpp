/*
 * Builds the key, page, text, ruler and navigator panels directly, with no host window, and drives
 * their controls as a user would. The fixture puts its own config file, tool services and tool
 * data in place before a panel is made, because the constructors read and write them. The effects
 * are then read back from where the program keeps them: the file, the key bindings, the global
 * options or the view. Hooks stand in for the parts that would need a user or a system, such as
 * dialogs and the font list. Options that are global outlive a panel, so some tests put them back
 * by hand.
 */
#include "panels/small_panels.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>

#include <vector>

#include "brush/types/letter_text.h"
#include "commands/command_services.h"
#include "document/app_services.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/dialog_forms.h"
#include "panels/navi_panel.h"
#include "platform/gui/buttons.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/hook.h"
#include "platform/language.h"
#include "tools/tool_data.h"
#include "vector/grid.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "widgets/buttons.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"
#include "widgets/slider.h"

namespace {

using namespace paint;

// Member order matters. Each hook scope follows the object its lambda returns, so on teardown the
// hook goes before its target does.
class SmallPanels : public ::testing::Test {
 protected:
  // The body runs after the members are built, so both hooks are already installed when the
  // parameters and option objects are made.
  SmallPanels() {
    store.register_params();
    data.create_option_objects();
  }

  // Runs the item's own handler with the item as sender, without opening a menu. The first item
  // with exactly this caption wins; a missing caption is recorded as a failure and the test goes
  // on.
  static void pick(TMenuList* list, const char* caption) {
    for (TMenuItem* item : list->items)
      if (item->Caption() == caption) {
        item->OnClick(item);
        return;
      }
    ADD_FAILURE() << "no item " << caption;
  }
  static std::vector<AnsiString> captions(const TMenuList* list) {
    std::vector<AnsiString> c;
    for (TMenuItem* item : list->items) c.push_back(item->Caption());
    return c;
  }
  // The binding must exist, since the result of the search is dereferenced at once.
  int target(const char* keys) { return data.find_key_binding_exact(keys, 0, 0)->target; }

  c_config store;
  c_config_file file{700};
  hook_scope<hook<c_config_file*()>> main_file{main_config_hook, [this] { return &file; }};
  c_tool_services plain;
  hook_scope<hook<c_tool_services*()>> services_hook{tool_services_hook, [this] { return &plain; }};
  c_tool_data data;
};

// --- key panel ---------------------------------------------------------------------------------

TEST_F(SmallPanels, KeyPanelAppliesTheStoredClickActionsOrTheDefaultsAndWritesThem) {
  // 77 differs from the four defaults expected below (35, 11, 10, 9), so finding a default later
  // proves that the panel wrote it.
  for (const char* keys : {"ctrl", "alt", "alt space", "muhenkan"}) data.find_key_binding_exact(keys, 0, 0)->target = 77;
  {
    // Built while the file holds no click actions, so the defaults apply. The scope frees this
    // panel before the second one is made.
    TKeyCtrlObject keys;
    EXPECT_EQ(keys.ctrl_list->text, "ﾚｲﾔｰ選択");
    EXPECT_EQ(keys.alt_list->text, "スポイト");
  }
  // Checked after the panel is gone: the targets live in the tool data, not in the panel.
  EXPECT_EQ(target("ctrl"), 35);
  EXPECT_EQ(target("alt"), 11);
  EXPECT_EQ(target("alt space"), 10);
  EXPECT_EQ(target("muhenkan"), 9);
  // Building the panel also stores the defaults, as text, although nothing was picked.
  EXPECT_EQ(file.get_string("ctrl_click1", ""), "35");
  EXPECT_EQ(file.get_string("alt_click1", ""), "11");
  EXPECT_EQ(file.get_string("alt_space_click1", ""), "10");
  EXPECT_EQ(file.get_string("muhenkan_click1", ""), "9");

  // Both entries go in before the second panel is built, as its constructor is what applies them.
  file.set_int("alt_click1", 26);
  file.set_value("ctrl_click1", "x9");  // spoilt by hand: the default
  TKeyCtrlObject keys;
  EXPECT_EQ(target("alt"), 26) << "Alt + click is the multi-touch style hand at once";
  EXPECT_EQ(keys.alt_list->text, "マルチタッチ風");
  EXPECT_EQ(target("ctrl"), 35);

  // "No action" is stored as an explicit 0. A missing or unreadable entry would bring back the
  // default 35 at the next build.
  pick(keys.ctrl_list, "なし");
  EXPECT_EQ(file.get_string("ctrl_click1", ""), "0");
  EXPECT_EQ(target("ctrl"), 0);

  // The Alt + Space list lacks an item that the Alt list shows as its default, so the lists can't
  // be swapped or shared; the muhenkan list has 11 items against 10 here.
  const std::vector<AnsiString> alt_space = captions(keys.alt_space_list);
  EXPECT_EQ(alt_space.size(), 10u);
  EXPECT_EQ(std::count(alt_space.begin(), alt_space.end(), "スポイト"), 0);
  EXPECT_EQ(captions(keys.muhenkan_list).size(), 11u);

  EXPECT_FALSE(keys.shift_list->Visible());
  EXPECT_FALSE(keys.shift_label->Visible());
  // An entry added for Shift would raise this count.
  const size_t before = file.items().size();
  pick(keys.shift_list, "消しゴム");
  EXPECT_EQ(file.items().size(), before) << "the Shift list writes nothing";
}

// --- page panel (built for note-book mode) -----------------------------------------------------

TEST_F(SmallPanels, PagePanelOffersEightBooksAndBindsThePageSettings) {
  TPageCtrlObject page;
  EXPECT_EQ(captions(page.books), (std::vector<AnsiString>{"book01", "book02", "book03", "book04", "book05",
                                                           "book06", "book07", "book08"}));
  // Tag carries the number of the setting a slider is bound to; the ruler test follows such a
  // number through to the stored parameter.
  EXPECT_EQ(page.page_width->Tag, 30410);
  EXPECT_EQ(page.page_width->caption, tr("width", "幅"));
  EXPECT_EQ(page.page_height->Tag, 30411);
  EXPECT_EQ(page.html_scale->Tag, 30409);
  EXPECT_EQ(page.html_scale->Top(), 152);
  EXPECT_FALSE(page.spare->Visible());
  EXPECT_EQ(page.prev->Caption(), "<");
  page.prev->Click();  // no application: nothing happens
}

// --- text panel --------------------------------------------------------------------------------

TEST_F(SmallPanels, TextPanelListsTheFontsOncePerRunAndSetsTheLetterText) {
  int listed = 0;
  // Must be installed before the first text panel, because the list is fetched at the first fill
  // and then kept for the run.
  hook_scope<decltype(list_font_families)> fonts{list_font_families, [&] {
    ++listed;
    return std::vector<AnsiString>{"Alpha", "Beta"};
  }};
  // Two constructors and one explicit refill make three fills but one listing. The counts of 2
  // below also show that a refill replaces the items instead of appending them.
  TTextCtrlObject first;
  TTextCtrlObject second;
  second.FillFonts();
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(second.fonts->Items()->Count(), 2);
  EXPECT_EQ(second.fonts->Items()->Strings(1), "Beta");
  EXPECT_EQ(first.fonts->Items()->Count(), 2);

  // The letter options are global, so they are saved here and put back once the edits have been
  // checked.
  const letter_text_options saved = g_letter_options;
  // Setting the text is enough to update the options; the line break splits it into two entries.
  first.memo->SetText("AB\nCD");
  ASSERT_TRUE(g_letter_options.lines.has_value());
  EXPECT_EQ(*g_letter_options.lines, (std::vector<AnsiString>{"AB", "CD"}));
  // A pick from the list, as the user makes it.
  first.fonts->SetItemIndex(1);
  // Qt does not emit activated for an index set in code, so the test raises the signal itself,
  // after the index is in place.
  first.fonts->combo()->activated(1);
  EXPECT_EQ(g_letter_options.face, "Beta");
  // A press at (2, 2) lies inside the check box and toggles it without a release.
  first.italic->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_TRUE(g_letter_options.italic);
  g_letter_options = saved;

  EXPECT_FALSE(first.bold->Visible());
  EXPECT_EQ(first.repeat->Tag, 30510);
  EXPECT_TRUE(g_brush_repeat);
  first.repeat->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_FALSE(g_brush_repeat);
}

// --- ruler panel -------------------------------------------------------------------------------

TEST_F(SmallPanels, RulerPanelSetsTheKindAndSwitchesTheCustomGrid) {
  // The hook captures this by reference, so assigning it later changes the next dialog's answer: 1
  // is OK, 2 is Cancel.
  int answer = 1;
  hook_scope<decltype(dialog_answer)> dialog{dialog_answer, [&](c_gene_form&, const char*) { return answer; }};
  TRulerCtrlObject ruler;
  EXPECT_EQ(ruler.kinds->text, "直線");
  pick(ruler.kinds, "円");
  EXPECT_EQ(g_setting_30501, 4);

  g_custom_grid = false;
  ruler.custom->Click();
  EXPECT_TRUE(g_custom_grid);
  EXPECT_EQ(ruler.divisions1->Tag, 30502);
  // Setting the value alone stands for the drag; Changed then passes it on to parameter 30502 and
  // ends the custom grid.
  ruler.divisions1->value = 9;
  ruler.divisions1->Changed();
  EXPECT_FALSE(g_custom_grid) << "moving a division slider turns the custom grid off";
  EXPECT_EQ(*store.find_i_param(30502)->var, 9);

  answer = 2;
  // The slider has just turned the grid off, so a Cancel treated as OK would show up as true.
  ruler.custom->Click();
  EXPECT_FALSE(g_custom_grid) << "Cancel leaves it off";
  // Undoes the pick of kind 4, which is global and would outlast this test.
  set_ruler_kind(1);
}

// --- navigator panel ---------------------------------------------------------------------------

TEST_F(SmallPanels, NavigatorPanelFollowsAndTurnsTheActiveView) {
  // The pools are declared before the picture that takes its tiles from them, so they are
  // destroyed after it.
  tile_pools_scope pools;
  view_blits_scope blits;
  Pic pic(&pools.mgr, 16, 16);
  c_pic_view view(nullptr, nullptr, &pic);
  view.Resize(64, 64);
  // Null means no active view; the hook reads the variable at each call, so an assignment switches
  // the view.
  PicView* current = nullptr;
  hook_scope<decltype(get_current_pic_view)> active{get_current_pic_view, [&] { return current; }};

  TNaviPanelObject navi;
  navi.IdleUpdate(nullptr, nullptr);
  EXPECT_FALSE(navi.rotation->Enabled()) << "no active view";
  EXPECT_EQ(navi.zoom->value, 1.0) << "100 % before any view, not the slider's least zoom";
  EXPECT_FALSE(navi.rotate_ccw->Enabled());

  current = &view;
  // The slider shows the view's angle with its sign turned: -900 tenths, which is -90 degrees,
  // reads as 900.
  view.SetAngleTenths(-900);
  update_navi_panels();
  EXPECT_EQ(navi.rotation->value, 900);
  navi.IdleUpdate(nullptr, nullptr);
  EXPECT_TRUE(navi.rotation->Enabled());
  EXPECT_TRUE(navi.rotate_reset->Enabled());

  // The same turn of sign in the other direction: 450 on the slider gives the view -450.
  navi.rotation->value = 450;
  navi.rotation->Changed();
  EXPECT_EQ(view.GetAngleTenths(), -450);
  EXPECT_EQ(navi.rotation->value, 450);

  navi.zoom->value = 2.0;
  navi.zoom->Changed();
  EXPECT_EQ(view.GetZoom(), 2.0);
  navi.zoom->value = 0.0;  // a zoom the view refuses: the slider shows what the view kept
  navi.zoom->Changed();
  EXPECT_EQ(navi.zoom->value, 2.0);
  view.SetZoom(0.5);
  update_navi_panels();
  EXPECT_EQ(navi.zoom->value, 0.5);

  view.SetAngleTenths(0);
  navi.IdleUpdate(nullptr, nullptr);
  EXPECT_FALSE(navi.rotate_reset->Enabled()) << "nothing to reset at angle 0";

  // At width 300 both sliders span 4 to 4 + 229 = 233 and the first button column starts 2 pixels
  // further on. Zoom and rotation buttons share the columns 235, 254 and 277.
  navi.panel->SetBounds(0, 0, 300, 60);
  EXPECT_EQ(navi.rotation->BoundsRect(), Bounds(4, 4, 229, 21));
  EXPECT_EQ(navi.zoom->BoundsRect(), Bounds(4, 32, 229, 25));
  EXPECT_EQ(navi.zoom_out->Left(), 235);
  EXPECT_EQ(navi.rotate_ccw->Left(), 235);
  EXPECT_EQ(navi.zoom_in->Left(), 254);
  EXPECT_EQ(navi.rotate_cw->Left(), 254);
  EXPECT_EQ(navi.actual_size->Left(), 277);
  EXPECT_EQ(navi.rotate_reset->Left(), 277);
  // Cleared while the view still exists, so nothing run during teardown finds an active view.
  current = nullptr;
}

// The zoom buttons take their enabled state from the view commands they run, one each.
TEST_F(SmallPanels, NavigatorZoomButtonsFollowTheirViewCommands) {
  // Reports a view command as enabled exactly when its id is in the list, which the test swaps
  // between cases.
  struct enabled_services : c_command_services {
    std::vector<int> enabled;
    bool is_view_command_enabled(int id) override {
      return std::find(enabled.begin(), enabled.end(), id) != enabled.end();
    }
  } services;
  hook_scope<decltype(command_services_hook)> commands{command_services_hook, [&] { return &services; }};
  TNaviPanelObject navi;
  // The rows with a single command show that no button reacts to another button's command.
  const struct {
    std::vector<int> enabled;
    bool zoom_out, zoom_in, actual_size;
  } cases[] = {
      {{}, false, false, false},
      {{0x8B13}, true, false, false},
      {{0x8B12}, false, true, false},
      {{0x8B14}, false, false, true},
      {{0x8B12, 0x8B13, 0x8B14}, true, true, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // One panel goes through the cases in turn, so buttons must also switch off again: zoom_out is
    // on in case 1 and off in case 2.
    services.enabled = c.enabled;
    navi.IdleUpdate(nullptr, nullptr);
    EXPECT_EQ(navi.zoom_out->Enabled(), c.zoom_out) << "case " << i;
    EXPECT_EQ(navi.zoom_in->Enabled(), c.zoom_in) << "case " << i;
    EXPECT_EQ(navi.actual_size->Enabled(), c.actual_size) << "case " << i;
  }
}

}  // namespace
