#include "panels/panel_column.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/config_file.h"
#include "panels/parked_controls.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "widgets/page_ctrl.h"
#include "widgets/scroll_box.h"
#include "platform/language.h"
#include "platform/data_root.h"
#include "test_support.h"
#include "widgets/brush_set_ctrl.h"
#include "widgets/named_colors.h"
#include "widgets/sample_brushes.h"
#include "widgets/simple_panel.h"
#include <cstdio>

namespace {

using paint::c_ctrl_info;
using paint::c_ctrl_list;
using paint::TQVPanel;

// Stand-ins for controls whose folders register them: a plain control of a fixed height.
class fake_control : public sgui::TWinControl2 {
 public:
  // The height given here is the one stacking keeps for a fixed-height entry; the width of 10 is a
  // placeholder that stacking replaces, with 98 in a column 100 wide.
  fake_control(int id, int h) : sgui::TWinControl2(nullptr), id(id) { SetBounds(0, 0, 10, h); }
  int id;
};

// Supplies a 300 x 500 form as parent for the columns and known control heights, so that the
// expected positions can be worked out by hand.
class PanelColumn : public ::testing::Test {
 protected:
  PanelColumn() {
    form_ = create_object<TForm>(nullptr);
    form_->SetBounds(0, 0, 300, 500);
    // Layer controls 30 high, the two weighted lists 0 high, brush parameters 20 high.
    paint::register_panel_control(4097, 4099, [](c_ctrl_info& e) {
      // The list starts at height 0 because its height comes from its weight; any height seen on
      // it later was given by stacking.
      return new fake_control(e.control_id, e.control_id == 4097 ? 0 : 30);
    });
    paint::register_panel_control(3841, 3845, [](c_ctrl_info& e) {
      return new fake_control(e.control_id, e.control_id == 3842 ? 0 : 40);
    });
    paint::register_panel_control(2048, 2302, [](c_ctrl_info& e) { return new fake_control(e.control_id, 20); });
  }
  ~PanelColumn() override {
    // Ranges are removed by their first id, so these three numbers must match the ones registered
    // in the constructor. The purge comes last: some tests compare the parked count with a fixed
    // number and need to start from zero.
    paint::unregister_panel_control(4097);
    paint::unregister_panel_control(3841);
    paint::unregister_panel_control(2048);
    form_->Free();
    paint::purge_parked_controls();
  }

  // The column has no owner, just the form as its parent. The slot decides which groups are on by
  // default and is part of the layout keys, so it must be set before a layout is loaded.
  TQVPanel* column(int slot, int width, int height) {
    auto* p = new TQVPanel(nullptr);
    p->slot = slot;
    p->SetParent(form_);
    p->SetBounds(0, 0, width, height);
    return p;
  }
  // Writes the group flags directly and makes the controls in one go afterwards. Entries keep
  // their own flags, so one that is hidden in the catalogue stays without a control even in a
  // shown group. Nothing is placed until StackGroups runs.
  static void show_only(TQVPanel* p, std::set<int> ids) {
    for (c_ctrl_list* g : p->groups) g->visible = ids.count(g->group_id) ? 1 : 0;
    p->CreateControls();
  }
  // Gives null for an entry that has no control at the moment. The group and the entry themselves
  // must exist, since both lookups are used unchecked.
  static TControl* control(TQVPanel* p, int group, int id) { return p->find_group(group)->find_entry(id)->control; }

  TForm* form_ = nullptr;
};

// The bar of the column, when one shows.
TQVScrollBar* shown_bar(TQVPanel* p) {
  // The bar may remain a child of the column while hidden, so finding one is not enough: its
  // visibility is tested too.
  for (int i = 0; i < p->ControlCount(); ++i)
    if (auto* bar = dynamic_cast<TQVScrollBar*>(p->Controls(i)); bar && bar->Visible()) return bar;
  return nullptr;
}

TEST_F(PanelColumn, TwoWeightedListsShareTheFreeHeightEquallyAndGetNothingWhenTheFixedOnesOverflow) {
  TQVPanel* p = column(1, 100, 300);
  show_only(p, {20, 41});
  p->StackGroups();
  // Fixed: layer group 19 + 31 + 1 + 31 + 2 = 84, colour group 19 + 1 + 2 = 22; weights 20.
  // Share (300 - 106) / 20 = 9.7, so each list gets trunc(97).
  struct place {
    // The first group takes 84 + 97 = 181 pixels, which puts the second header at 1 + 181 = 182
    // and its list at 182 + 18 + 1 = 201.
    int group, id, top, height;
  } expected[] = {
      {20, 7681, 1, 18}, {20, 4098, 20, 30}, {20, 4097, 51, 97}, {20, 4099, 149, 30},
      {41, 7681, 182, 18}, {41, 3842, 201, 97},
  };
  for (const place& e : expected) {
    TControl* c = control(p, e.group, e.id);
    ASSERT_NE(c, nullptr) << e.id;
    EXPECT_EQ(c->Top(), e.top) << e.id;
    EXPECT_EQ(c->Height(), e.height) << e.id;
    EXPECT_EQ(c->Left(), 1) << e.id;
    EXPECT_EQ(c->Width(), 98) << e.id;
    EXPECT_EQ(c->Parent(), p) << e.id;
  }
  EXPECT_EQ(control(p, 41, 3841), nullptr) << "hidden in the catalogue";
  EXPECT_EQ(shown_bar(p), nullptr) << "the groups fit: no bar";

  // At height 50 the fixed parts alone need 106, so the free height would be negative; the
  // weighted lists must stop at 0.
  p->SetBounds(0, 0, 100, 50);  // resizing re-stacks
  EXPECT_EQ(control(p, 20, 4097)->Height(), 0);
  EXPECT_EQ(control(p, 41, 3842)->Height(), 0);
  // An empty list still takes its one-pixel gap: 4098 ends its row at 51 and the next control
  // starts at 52.
  EXPECT_EQ(control(p, 20, 4099)->Top(), 20 + 31 + 1);
}

TEST_F(PanelColumn, GroupsStackedBelowTheColumnScrollByTheWheelAndTheBarToTheLastControl) {
  TQVPanel* p = column(0, 100, 200);
  show_only(p, {2, 3});
  p->StackGroups();
  // Mix: header 19, 2063 4 + 20 + 4 + 1, nine rows of 21, 2; rotation: 19, 29, five rows of 21,
  // 2: the last control, 2072, stands at 372 .. 392, the stack ends at 395 in a column 200 high.
  TQVScrollBar* bar = shown_bar(p);
  ASSERT_NE(bar, nullptr) << "a column that cuts its groups shows a bar";
  EXPECT_EQ(bar->BoundsRect(), Bounds(85, 0, 15, 200));
  // 98 less the bar's 15 leaves 83. The top is 20 + 4 + 20 + 4 + 1 = 49, counting the margins of
  // 2063 above it.
  EXPECT_EQ(control(p, 2, 2052)->BoundsRect(), Bounds(1, 49, 83, 20)) << "narrower by the bar";
  // Margins of 4 on each side move the control from 1 to 5 and cut its width from 83 to 75.
  EXPECT_EQ(control(p, 2, 2063)->BoundsRect(), Bounds(5, 24, 75, 20));
  TControl* last = control(p, 3, 2072);
  EXPECT_EQ(last->Top(), 372);

  // The wheel over a control of the column, a notch towards the user: 60 pixels down.
  TControl* over = control(p, 2, 2061);
  // The wheel distance travels in the high word as a signed 16-bit value, so one notch towards the
  // user, -120, is sent as 0xFF88. The message goes to a control inside the column, so it also has
  // to find its way up to the column.
  auto notch = [over](int notches) {
    over->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(120 * notches)), 0);
  };
  notch(-1);
  EXPECT_EQ(last->Top(), 312);
  EXPECT_EQ(control(p, 2, 7681)->Top(), 1 - 60) << "the first header above the column's top";
  // Four notches ask for 240 pixels in all, but the offset stops at 195: 372 - 195 = 177.
  notch(-3);
  EXPECT_EQ(last->Top(), 177) << "clamped: 395 - 200 = 195 down, the last control whole";
  EXPECT_EQ(last->Top() + last->Height(), 197);
  EXPECT_EQ(bar->position, 195) << "the thumb follows the wheel";
  // 165 x 195 / 395 is 81.4, cut to 81; with the 15 above it the thumb stands at 96.
  EXPECT_EQ(bar->thumb->Top(), 96);  // 15 + 165 x 195 / 395
  // One step of the button moves 20 pixels back, from offset 195 to 175.
  bar->start_button->Step();
  EXPECT_EQ(last->Top(), 197);
  // Three notches are 180 pixels, more than the 175 left, so the offset stops at 0 instead of
  // going negative.
  notch(3);
  EXPECT_EQ(last->Top(), 372) << "back at the top";

  // Folded, the mix group leaves room enough: the bar goes and the widths come back.
  bar->end_button->Step();
  auto* header = dynamic_cast<paint::TCtrlGroup*>(control(p, 2, 7681));
  ASSERT_NE(header, nullptr);
  // The column is scrolled down at this point, so folding must bring the offset back to zero as
  // well as drop the bar; otherwise the header would stay above the top.
  header->LeftDown(3, 3, 0);
  EXPECT_EQ(shown_bar(p), nullptr);
  EXPECT_EQ(header->Top(), 1);
  // A folded group takes 19 + 2 = 21, so the rotation header stands at 22, its first control at 41
  // and this one at 41 + 29 = 70.
  EXPECT_EQ(control(p, 3, 2079)->BoundsRect(), Bounds(1, 70, 98, 20));
  notch(-1);
  EXPECT_EQ(header->Top(), 1) << "a column that holds its groups leaves the wheel to the window";
}

TEST_F(PanelColumn, AFoldedGroupShowsOnlyItsHeaderAndUnfoldingRestoresItsControls) {
  TQVPanel* p = column(1, 100, 300);
  show_only(p, {20, 41});
  p->StackGroups();
  auto* header = dynamic_cast<paint::TCtrlGroup*>(control(p, 41, 7681));
  ASSERT_NE(header, nullptr);
  header->LeftDown(3, 3, 0);
  EXPECT_EQ(p->find_group(41)->fold, 1);
  EXPECT_TRUE(header->Visible());
  EXPECT_EQ(header->Height(), 18);
  // Folding differs from hiding a group: the control is still there to be asked, just not visible,
  // and unfolding shows the same one again.
  EXPECT_FALSE(control(p, 41, 3842)->Visible());
  // The layer list alone takes all that is free: (300 - 84 - 19 - 2) / 10 = 19.5, trunc(195).
  EXPECT_EQ(control(p, 20, 4097)->Height(), 195);

  header->LeftDown(3, 3, 0);
  EXPECT_EQ(p->find_group(41)->fold, 0);
  EXPECT_TRUE(control(p, 41, 3842)->Visible());
  // Both lists are back to the shared 9.7 x 10, cut to 97, so folding leaves nothing behind in the
  // weights.
  EXPECT_EQ(control(p, 41, 3842)->Height(), 97);
  EXPECT_EQ(control(p, 20, 4097)->Height(), 97);
}

TEST_F(PanelColumn, HeaderPixelsOpenAndFolded) {
  // Without a border the form adds no frame of its own, and it is shown so that the repaints below
  // really draw.
  form_->SetBorderStyle(bsNone);
  form_->Show();
  TQVPanel* p = column(1, 100, 300);
  show_only(p, {30});
  p->StackGroups();
  auto* header = dynamic_cast<paint::TCtrlGroup*>(control(p, 30, 7681));
  ASSERT_NE(header, nullptr);
  // Repaints before each read, so the pixel shows the present fold state. Coordinates count from
  // the header's own corner; x = 97 is the last column of a header 98 wide.
  auto at = [&](int x, int y) {
    p->Repaint();
    return ColorToRGB(header->Canvas()->Pixels(x, y));
  };
  const uint32_t face = ColorToRGB(clBtnFace);
  // Open: rows 2..15 shade from (214, 214, 244) by 3 a row; red in the low byte.
  EXPECT_EQ(at(97, 2), 0xF4D6D6u);
  // Thirteen rows below the first, each channel is 39 lower: 214 - 39 = 175 (AF) and 244 - 39 =
  // 205 (CD).
  EXPECT_EQ(at(97, 15), 0xCDAFAFu);
  EXPECT_EQ(at(97, 16), face);
  EXPECT_EQ(at(97, 1), face);
  header->LeftDown(1, 1, 0);
  // Folded, the shading gives way to one flat grey over the same rows.
  EXPECT_EQ(at(97, 2), 0x969696u);
  EXPECT_EQ(at(97, 15), 0x969696u);
  EXPECT_EQ(at(97, 16), face);
  EXPECT_EQ(ColorToRGB(p->Canvas()->Pixels(99, 299)), face) << "the column itself";
}

TEST_F(PanelColumn, HidingAGroupReleasesItsControlsAndShowingItMakesNewOnes) {
  TQVPanel* p = column(1, 100, 300);
  show_only(p, {20});
  p->StackGroups();
  c_ctrl_list* layer = p->find_group(20);
  TControl* old_list = control(p, 20, 4097);
  const int parked_before = paint::parked_control_count();
  // Releasing happens inside set_visible, with no stacking or idle pass needed in between.
  layer->set_visible(false);
  EXPECT_EQ(paint::parked_control_count(), parked_before + 4) << "header and three controls";
  // The old pointer may still be read here because a released control is parked, not freed. After
  // the purge below it must not be used.
  EXPECT_EQ(old_list->Parent(), nullptr);
  EXPECT_EQ(control(p, 20, 4097), nullptr);
  paint::purge_parked_controls();
  EXPECT_EQ(paint::parked_control_count(), 0);

  // Showing the group makes its controls by itself; no call of CreateControls is needed.
  layer->set_visible(true);
  EXPECT_NE(control(p, 20, 4097), nullptr);
  layer->find_entry(4098)->set_visible(false);
  EXPECT_EQ(control(p, 20, 4098), nullptr);
  // Hiding one entry parks that control alone; the rest of the group keeps theirs.
  EXPECT_EQ(paint::parked_control_count(), 1);
}

TEST_F(PanelColumn, RowsOfTwoBrushParametersAreBuiltFromTheParameterControls) {
  const unsigned char language = g_language_english;
  // The label checked below is in Japanese, so the language is fixed before the controls are made.
  g_language_english = 0;
  TQVPanel* p = column(0, 100, 600);
  show_only(p, {7, 6});
  p->StackGroups();
  auto param_of = [](TControl* c) { return c ? dynamic_cast<fake_control*>(c)->id - 2048 : -1; };

  auto* correct = dynamic_cast<paint::TH2Ctrl*>(control(p, 7, 2561));
  ASSERT_NE(correct, nullptr);
  EXPECT_EQ(param_of(correct->left), 16);
  EXPECT_EQ(param_of(correct->right), 34);
  EXPECT_EQ(correct->left->Parent(), correct);
  // Row 98 wide: split at trunc(94 x 0.5) = 47; the right side starts 2 lower.
  EXPECT_EQ(correct->Width(), 98);
  EXPECT_EQ(correct->Height(), 20);
  // The right side starts at 47 + 2 = 49.
  EXPECT_EQ(correct->right->Left(), 49);
  EXPECT_EQ(correct->right->Top(), 2);
  // Starting 2 lower costs the same 2 in height, 20 - 2 = 18, so both sides end on the same row.
  EXPECT_EQ(correct->right->Height(), 18);
  EXPECT_EQ(param_of(control(p, 7, 2562)), 45) << "a single parameter control";

  auto* effect = dynamic_cast<paint::TH2Ctrl*>(control(p, 6, 2577));
  ASSERT_NE(effect, nullptr);
  auto* label = dynamic_cast<TLabel*>(effect->left);
  // Here the left side is a text label instead of a second parameter control.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Caption(), AnsiString("T 効果"));
  EXPECT_EQ(param_of(effect->right), 21);
  EXPECT_DOUBLE_EQ(effect->split, 0.3);
  EXPECT_EQ(effect->left_top_inset, 2);
  EXPECT_EQ(effect->right_top_inset, 1);
  EXPECT_EQ(effect->right_bottom_inset, 1);
  auto* blend = dynamic_cast<paint::TH2Ctrl*>(p->find_group(0)->find_entry(2571)->control);
  EXPECT_EQ(blend, nullptr) << "group 0 is hidden";
  auto* tex = dynamic_cast<paint::TH2Ctrl*>(control(p, 6, 2570));
  ASSERT_NE(tex, nullptr);
  EXPECT_DOUBLE_EQ(tex->split, 0.6);
  EXPECT_EQ(tex->right_top_inset, 4);
  EXPECT_EQ(control(p, 6, 2576), nullptr) << "the texture picker is not made here";
  // One id registered inside the parameter range takes that id only.
  paint::register_panel_control(2069, 2069, [](c_ctrl_info&) { return new fake_control(1, 20); });
  // These entries belong to no group and go to the factory directly, which puts the new control
  // into the entry. Id 2069 must come from the narrow range, while 2070 next to it still comes
  // from the wide one.
  c_ctrl_info texture(nullptr, 2069), next(nullptr, 2070);
  paint::create_panel_control(&texture);
  paint::create_panel_control(&next);
  EXPECT_EQ(dynamic_cast<fake_control*>(texture.control)->id, 1);
  EXPECT_EQ(dynamic_cast<fake_control*>(next.control)->id, 2070);
  // Removal goes by first id, so this leaves the wide range from 2048 in place.
  paint::unregister_panel_control(2069);
  g_language_english = language;

  // Without parameter controls the rows are left out.
  paint::unregister_panel_control(2048);
  TQVPanel* bare = column(0, 100, 600);
  show_only(bare, {7});
  // The header needs no registered creator, so the group still shows, with nothing beneath it.
  EXPECT_NE(control(bare, 7, 7681), nullptr);
  EXPECT_EQ(control(bare, 7, 2561), nullptr);
  EXPECT_EQ(control(bare, 7, 2562), nullptr);
}

TEST_F(PanelColumn, ControlCaptions) {
  const unsigned char language = g_language_english;
  struct caption {
    int id;
    const char* en;
    const char* ja;
  } cases[] = {
      {5000, "@5000", "@5000"},
      {2049, "size", "ｻｲｽﾞ"},
      {2571, "blend mode/type", "合成モード・種類"},
      {3842, "color list", "カラーリスト"},
      {7681, "fold", "折りたたみ"},
      {7686, "tool option", "ツールオプション"},
      {2578, "@2578", "@2578"},
  };
  // The flag is switched between two calls for the same id, so a caption must be looked up on each
  // call and not remembered. Ids without a caption give "@" and the number in both languages.
  for (const caption& c : cases) {
    g_language_english = 1;
    EXPECT_EQ(paint::get_control_caption(c.id), AnsiString(c.en));
    g_language_english = 0;
    EXPECT_EQ(paint::get_control_caption(c.id), AnsiString(c.ja));
  }
  g_language_english = language;
}

TEST_F(PanelColumn, AKeyHidingAnEntryLeavesItsControlOut) {
  paint::c_config_file layout(701);
  // The key names layout index 1, slot 0, group 0 and entry 2099; the column below must have the
  // same slot and load with the same index to find it.
  layout.set_int("panel[1,0][0].ctrl[2099].visible", 0);
  TQVPanel* p = column(0, 120, 600);
  p->LoadLayout(&layout, 1);
  EXPECT_EQ(p->find_group(0)->visible, 1) << "a default group of slot 0";
  EXPECT_EQ(p->find_group(0)->find_entry(2099)->visible, 0);
  EXPECT_EQ(control(p, 0, 2099), nullptr);
  EXPECT_NE(control(p, 0, 2098), nullptr);
  EXPECT_NE(control(p, 0, 2049), nullptr);

  // Loaded again over a column that shows the slider (a layout slot applied later).
  TQVPanel* shown = column(0, 120, 600);
  paint::c_config_file empty(701);
  // With no keys the defaults apply and the slider gets its control, which the second load then
  // has to take away.
  shown->LoadLayout(&empty, 1);
  ASSERT_NE(control(shown, 0, 2099), nullptr);
  shown->LoadLayout(&layout, 1);
  EXPECT_EQ(control(shown, 0, 2099), nullptr);
  // One parked control in total: the slider of this second column. The first column never made
  // one, because its key was read before its controls were created.
  EXPECT_EQ(paint::parked_control_count(), 1);
}

TEST_F(PanelColumn, DefaultGroupsOfEachSlotWithoutKeys) {
  paint::c_config_file empty(701);
  // Indexed by slot. Being sets, they check which groups are shown but not their stacking order.
  const std::set<int> expected[] = {{40, 0, 7, 2, 3, 4, 5}, {30, 20}, {1, 41}, {9}};
  for (int slot = 0; slot < 4; ++slot) {
    TQVPanel* p = column(slot, 120, 600);
    p->LoadLayout(&empty, 3);
    std::set<int> shown;
    for (c_ctrl_list* g : p->groups)
      if (g->visible) shown.insert(g->group_id);
    EXPECT_EQ(shown, expected[slot]) << "slot " << slot;
  }
  TQVPanel* p = column(2, 120, 600);
  p->LoadLayout(&empty, 3);
  // Of the colour group's entries checked here, the list alone is on by default; the others need a
  // key or a later change.
  EXPECT_NE(control(p, 41, 3842), nullptr) << "the colour list";
  EXPECT_EQ(control(p, 41, 3841), nullptr);
  EXPECT_EQ(control(p, 41, 3843), nullptr);
  EXPECT_EQ(control(p, 41, 3844), nullptr);
}

TEST_F(PanelColumn, SavedKeysComeBackInAnotherColumn) {
  paint::c_config_file layout(701);
  TQVPanel* p = column(2, 120, 600);
  p->LoadLayout(&layout, 5);
  // The flags are set directly, so no controls are made or released in this column; saving has to
  // work from the flags alone.
  p->find_group(1)->fold = 1;
  p->find_group(9)->visible = 1;
  p->find_group(41)->find_entry(3843)->visible = 1;
  p->show_always = 1;
  p->SaveLayout(&layout, 5);
  EXPECT_EQ(layout.get_string("panel[5,2].visible", ""), AnsiString("1"));
  EXPECT_EQ(layout.get_string("panel[5,2].show_always", ""), AnsiString("1"));
  EXPECT_EQ(layout.get_string("panel[5,2][1].fold", ""), AnsiString("1"));
  // Hidden entries and hidden groups are written too, as "0". A key left out would let the default
  // decide on the next load.
  EXPECT_EQ(layout.get_string("panel[5,2][41].ctrl[3841].visible", ""), AnsiString("0"));
  EXPECT_EQ(layout.get_string("panel[5,2][41].ctrl[7681].visible", ""), AnsiString("1"));
  EXPECT_EQ(layout.get_string("panel[5,2][50].visible", ""), AnsiString("0"));

  // Same slot and same index as the saved column, since both numbers are part of the key.
  TQVPanel* q = column(2, 120, 600);
  q->LoadLayout(&layout, 5);
  EXPECT_EQ(q->show_always, 1);
  EXPECT_EQ(q->find_group(1)->fold, 1);
  EXPECT_EQ(q->find_group(9)->visible, 1);
  EXPECT_NE(control(q, 41, 3843), nullptr);
}

TEST_F(PanelColumn, AMalformedLayoutValueKeepsItsDefaultAndTheOtherKeysApply) {
  // A value spoilt by hand must not stop the start-up that reads it.
  paint::c_config_file layout(701);
  TQVPanel* p = column(1, 120, 600);
  p->LoadLayout(&layout, 2);
  ASSERT_EQ(p->find_group(20)->visible, 1);
  // A good key is put beside the bad one to show that reading carries on past the value that
  // cannot be used.
  layout.set_int("panel[2,1][30].visible", 0);
  layout.set_value("panel[2,1][20].ctrl[4099].visible", "yes");
  EXPECT_NO_THROW(p->LoadLayout(&layout, 2));
  EXPECT_EQ(p->visible, 1);
  EXPECT_EQ(p->find_group(30)->visible, 0);
  EXPECT_EQ(p->find_group(20)->find_entry(4099)->visible, 1);
  EXPECT_NE(control(p, 20, 4099), nullptr);
}

TEST_F(PanelColumn, TheColumnButtonTogglesTheColumnAndTellsTheStrip) {
  auto* p = new paint::TQVPanel2(nullptr);
  p->SetParent(form_);
  p->SetBounds(0, 0, 100, 300);
  // A made-up address that is compared and never followed. The hook below must be in place before
  // the first click, as it receives this pointer.
  auto* strip = reinterpret_cast<paint::TQVPages*>(0x10);
  p->pages = strip;
  int relayouts = 0;
  hook_scope<decltype(paint::pages_relayout_hook)> scope(paint::pages_relayout_hook, [&](paint::TQVPages* s) {
    EXPECT_EQ(s, strip);
    ++relayouts;
  });
  // Sets the flag without making controls, so that those found at the end must have come from the
  // button's toggling.
  p->find_group(20)->visible = 1;
  ASSERT_NE(p->button, nullptr);
  p->button->LeftDown(1, 1, 0);
  EXPECT_EQ(p->visible, 0);
  EXPECT_FALSE(p->Visible());
  EXPECT_EQ(relayouts, 1);
  // The second click shows the column again; each toggle, hiding or showing, tells the strip once.
  p->button->LeftDown(1, 1, 0);
  EXPECT_EQ(p->visible, 1);
  EXPECT_TRUE(p->Visible());
  EXPECT_NE(control(p, 20, 4097), nullptr) << "controls made on the toggle";
  EXPECT_EQ(relayouts, 2);
}

}  // namespace

TEST_F(PanelColumn, AColumnKeyThatIsNotANumberKeepsItsDefault) {
  paint::c_config_file layout(701);
  layout.set_value("panel[1,0][0].ctrl[2099].visible", "x");
  layout.set_value("panel[1,0][0].fold", "");
  TQVPanel* p = column(0, 120, 600);
  ::testing::internal::CaptureStderr();
  // Error output is captured around the load alone and fetched before the checks, so that it holds
  // just what loading reported.
  p->LoadLayout(&layout, 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(p->find_group(0)->find_entry(2099)->visible, 1);
  EXPECT_NE(control(p, 0, 2099), nullptr);
  EXPECT_NE(err.find("panel[1,0][0].ctrl[2099].visible=x is not a number"), std::string::npos) << err;
}

namespace {

TEST_F(PanelColumn, TheWidgetSetsBrushAndColourControlsAreMadeByTheColumn) {
  // The file must exist before the colour list is made, because the list's entries are read from
  // it.
  qvtest::write_file(get_exe_dir() + "/config/col.txt", "red#FF0000\r\ngreen@0,255,0\r\n");
  paint::register_brush_panel_controls();
  TQVPanel* p = column(0, 150, 1500);  // tall enough for all of them: no bar
  show_only(p, {50, 51, 9, 8, 41});
  p->StackGroups();
  EXPECT_NE(dynamic_cast<paint::s_page_ctrl_col*>(control(p, 50, 7683)), nullptr);
  EXPECT_NE(dynamic_cast<paint::TSimplePanel1B*>(control(p, 51, 7684)), nullptr);
  EXPECT_NE(dynamic_cast<paint::TBrushSampleList*>(control(p, 9, 2580)), nullptr);
  EXPECT_NE(dynamic_cast<paint::TBrushSetPanel*>(control(p, 8, 7682)), nullptr);
  auto* colours = dynamic_cast<paint::TNamedColorList*>(control(p, 41, 3842));
  ASSERT_NE(colours, nullptr);
  // One child for each line of the file, whether the colour is written after "#" or after "@".
  EXPECT_EQ(colours->children.size(), 2) << "read from the data root's col.txt";
  EXPECT_EQ(p->find_group(41)->find_entry(3842)->weight, 10);
  // At the column's width less its two edge pixels: the colour pages 170 high, the simple panel's
  // part 1 and part 2 (3 + 174 + 170), the samples 600, the brush sets 10 x 17 + 2.
  EXPECT_EQ(control(p, 50, 7683)->Width(), 148);
  EXPECT_EQ(control(p, 50, 7683)->Height(), 170);
  EXPECT_EQ(control(p, 51, 7684)->Height(), 347);
  EXPECT_EQ(control(p, 9, 2580)->Height(), 600);
  EXPECT_EQ(control(p, 8, 7682)->Height(), 172);
  // Both the file and the ranges outlive the column, so they are removed here to keep later tests
  // from seeing them.
  std::remove((get_exe_dir() + "/config/col.txt").c_str());
  for (int id : {2048, 2575, 2576, 2580, 3842, 7682, 7683, 7684}) paint::unregister_panel_control(id);
}

}  // namespace

namespace {

TEST_F(PanelColumn, ALoadedLayoutIsStackedAtOnceWithoutAResize) {
  paint::register_brush_panel_controls();
  TQVPanel* p = column(0, 150, 2000);  // tall enough for the slot's groups and the brush sets: no bar
  // Stacks once before loading, so the column already has its final bounds and no later resize can
  // do the placing for LoadLayout.
  p->StackGroups();
  paint::c_config_file layout(701);
  // Feeds the layout as a line of text, the way it stands in a file, and turns on a group that
  // slot 0 does not show by default.
  layout.parse_line("panel[0,0][8].visible=1");
  p->LoadLayout(&layout, 0);
  TControl* sets = control(p, 8, 7682);
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->Parent(), p) << "placed in the column, not waiting for its bounds to change";
  EXPECT_TRUE(sets->Visible());
  EXPECT_EQ(sets->Width(), 148);
  TControl* header = control(p, 40, 7681);
  ASSERT_NE(header, nullptr);
  // The first group of the slot starts at the very top, so a loaded column begins unscrolled.
  EXPECT_EQ(header->Top(), 1);
  for (int id : {2048, 2575, 2576, 2580, 3842, 7682, 7683, 7684}) paint::unregister_panel_control(id);
}

}  // namespace
