// The simple panels: stacking of their parts in a column and on their own, hiding a part by its
// window command, the visibility keys, the first values of the bound controls; the colour pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/color_mgr.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/quor_menu.h"
#include "foundation/config_file.h"
#include "platform/gui/forms.h"
#include "widgets/brush_menu_list.h"
#include "widgets/hsv_picker.h"
#include "widgets/param_controls.h"
#include "widgets/simple_panel.h"
#include "widgets/small_widgets.h"

namespace {

using paint::TSimplePanel1;
using paint::TSimplePanel1B;

struct bounds {
  int left, top, width, height;
  bool operator==(const bounds&) const = default;
};
bounds of(const TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
// Lets a failed EXPECT_EQ print the rectangle as "0,3 160x170" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const bounds& b) {
  return os << b.left << "," << b.top << " " << b.width << "x" << b.height;
}

// The managers are members and the form is freed in the destructor's body, so the panels go while
// the brush manager still exists.
class SimplePanels : public ::testing::Test {
 protected:
  SimplePanels() {
    // Must come before any panel is made, because a panel's constructor reads the current brush.
    mgr.load();
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 800);
    form->Show();
  }
  ~SimplePanels() override {
    form->Free();
    paint::set_app_simple_panel(nullptr);
  }
  // The form is owner and parent, so a test need not free what it makes.
  template <class T>
  T* make() {
    auto* p = new T(form);
    p->SetParent(form);
    return p;
  }

  paint::ColorMgr colors;
  paint::c_brush_mgr mgr;
  TForm* form;
};

TEST_F(SimplePanels, AColumnStretchesTheColourPartAndPartTwo) {
  auto* p = make<TSimplePanel1>();
  p->SetLayoutWidth(160);
  EXPECT_EQ(of(p->color_part), (bounds{0, 3, 160, 170}));
  EXPECT_EQ(p->brush_part1->Top(), 173);
  // Part 1 starts at 3 + 170 and keeps its 142 while its neighbours widen to 160; part 2 follows
  // at 173 + 174 = 347.
  EXPECT_EQ(of(p->brush_part1), (bounds{0, 173, 142, 174}));
  EXPECT_EQ(of(p->brush_part2), (bounds{0, 347, 160, 170}));
  EXPECT_EQ(p->Width(), 160);
  EXPECT_EQ(p->Height(), 517);

  auto* b = make<TSimplePanel1B>();
  b->SetLayoutWidth(160);
  EXPECT_EQ(b->color_part, nullptr);
  EXPECT_EQ(of(b->brush_part1), (bounds{0, 3, 142, 174}));
  // With no colour part the stack begins at 3, so the height is 347 rather than 517.
  EXPECT_EQ(b->Height(), 3 + 174 + 170);
}

TEST_F(SimplePanels, TheWindowCommandsHideAPartAndTheRestMovesUpAtOnce) {
  auto* p = make<TSimplePanel1>();
  p->SetLayoutWidth(160);
  EXPECT_FALSE(paint::simple_panel_part_visible(0x8D71)) << "not the application's panel yet";
  EXPECT_EQ(paint::panel1_shows_part(0x8D71), -1) << "the menu leaves its tick";
  paint::set_app_simple_panel(p);
  EXPECT_EQ(paint::panel1_shows_part(0x8D71), 1);
  paint::set_simple_panel_part_visible(0x8D71, false);
  // Part 2 takes the top of the hidden part 1 and is back at 142 by 230, since the command runs
  // Relayout and not the column layout used before.
  EXPECT_EQ(of(p->brush_part2), (bounds{0, 173, 142, 230}));
  EXPECT_FALSE(paint::simple_panel_part_visible(0x8D71));
  EXPECT_EQ(paint::panel1_shows_part(0x8D71), 0);
  EXPECT_TRUE(paint::simple_panel_part_visible(0x8D70));
  EXPECT_TRUE(paint::simple_panel_part_visible(0x8D72));
  EXPECT_FALSE(paint::simple_panel_part_visible(0x8D73)) << "another id";
  paint::set_simple_panel_part_visible(0x8D70, false);
  EXPECT_EQ(of(p->brush_part2), (bounds{0, 3, 142, 230}));
  // Relayout left the panel's height alone, so the column layout has to run again before the
  // height is checked; only part 2 is left, 170 high below the 3 pixels on top.
  p->SetLayoutWidth(160);
  EXPECT_EQ(p->Height(), 3 + 170);

  auto* b = make<TSimplePanel1B>();
  paint::set_app_simple_panel(b);
  EXPECT_FALSE(paint::simple_panel_part_visible(0x8D70)) << "no colour part";
  // Asks for a part this panel lacks: the call must return without touching anything, and part 2
  // still shows afterwards.
  paint::set_simple_panel_part_visible(0x8D70, true);
  EXPECT_TRUE(paint::simple_panel_part_visible(0x8D72));
  // The first panel is still alive here, yet it does not become the application's panel again: the
  // pointer goes to null.
  b->Free();
  EXPECT_EQ(paint::app_simple_panel(), nullptr) << "a panel that goes stops being the application's";
}

TEST_F(SimplePanels, VisibilityKeys) {
  auto* p = make<TSimplePanel1>();
  paint::c_config_file empty(0);
  // Hidden beforehand so that the check below proves loading turned it on again, not that it was
  // visible from the start.
  p->brush_part2->SetVisible(false);
  p->LoadVisibility(&empty);
  EXPECT_TRUE(p->color_part->Visible());
  EXPECT_TRUE(p->brush_part1->Visible());
  EXPECT_TRUE(p->brush_part2->Visible()) << "a missing key shows the part";

  paint::c_config_file file(0);
  // Only this key is present, so the other two parts fall back to shown and part 2 moves up to
  // 173.
  file.parse_line("panel1_brush1_visible=0");
  p->LoadVisibility(&file);
  EXPECT_FALSE(p->brush_part1->Visible());
  EXPECT_EQ(p->brush_part2->Top(), 173);

  paint::c_config_file saved(0);
  p->SaveVisibility(&saved);
  // The default of -1 is neither saved value, which tells a key that was never written from one
  // written as 0.
  EXPECT_EQ(config_read_int(&saved, "panel1_color_visible", -1), 1);
  EXPECT_EQ(config_read_int(&saved, "panel1_brush1_visible", -1), 0);
  EXPECT_EQ(config_read_int(&saved, "panel1_brush2_visible", -1), 1);

  auto* b = make<TSimplePanel1B>();
  paint::c_config_file only_b(0);
  b->SaveVisibility(&only_b);
  EXPECT_EQ(config_read_int(&only_b, "panel1_color_visible", -1), -1) << "never written without a colour part";
}

TEST_F(SimplePanels, TheControlsSitAtTheirPlacesAndStartOnTheCurrentBrush) {
  // The brush is changed before the panel is made, because the constructor copies these values
  // into the controls.
  mgr.current->size = 33;
  mgr.current->slots[31].set(45);
  mgr.current->blend_name = "スクリーン";
  auto* p = make<TSimplePanel1B>();
  ASSERT_EQ(p->menu_lists.size(), 5);
  ASSERT_EQ(p->check_boxes.size(), 6);
  // Listed in building order: part 1, then the mix, rotation, pressure, random and last pages, 30
  // in all. The indexes used below follow from it.
  ASSERT_EQ(p->sliders.size(), 7 + 9 + 3 + 2 + 5 + 4);
  EXPECT_EQ(of(p->menu_lists[0]), (bounds{0, 3, 75, 18}));
  EXPECT_EQ(of(p->menu_lists[1]), (bounds{80, 3, 60, 18}));
  EXPECT_EQ(of(p->sliders[0]), (bounds{0, 25, 142, 15}));
  EXPECT_EQ(p->sliders[0]->param_id, 1);
  EXPECT_EQ(p->sliders[0]->value, 33);
  EXPECT_EQ(of(p->check_boxes[1]), (bounds{72, 132, 70, 15}));
  EXPECT_EQ(p->check_boxes[1]->param_id, 34);
  EXPECT_EQ(p->menu_lists[0]->text, "スクリーン");
  // Index 16 is the first slider after the 7 of part 1 and the 9 of the mix page; its 45 comes
  // from slot 31 set above.
  paint::s_brush_slider* rotation = p->sliders[16];
  EXPECT_EQ(rotation->param_id, 31);
  EXPECT_EQ(of(rotation), (bounds{3, 27, 135, 15}));
  EXPECT_EQ(rotation->value, 45);

  std::vector<std::string> tabs;
  for (auto* t : p->brush_part2->tabs) tabs.push_back(t->Caption().c_str());
  EXPECT_EQ(tabs, (std::vector<std::string>{"混色", "回転", "筆圧", "ﾗﾝﾀﾞﾑ", "他"}));
  EXPECT_EQ(p->brush_part2->current, p->brush_part2->tabs[0]);
  EXPECT_EQ(p->brush_part2->tabs[3]->Width(), 35);
}

TEST_F(SimplePanels, TheColourPagesHostAPickerOf120LessTheMargins) {
  auto* pages = make<paint::s_page_ctrl_col>();
  pages->SetLayoutWidth(148);
  // The height is 170 whatever width is asked for; only the width follows the argument.
  EXPECT_EQ(of(pages), (bounds{0, 0, 148, 170}));
  std::vector<std::string> tabs;
  for (auto* t : pages->tabs) tabs.push_back(std::string(t->Caption().c_str()) + "/" + std::to_string(t->Width()));
  EXPECT_EQ(tabs, (std::vector<std::string>{"hsv/25", "hsv s/30", "rgb/25"}));
  EXPECT_EQ(pages->current, pages->tabs[0]);
  // The tab holds its page under a more general type, so the cast also proves that the first tab
  // carries the picker's host.
  auto* host = dynamic_cast<THSVControl*>(pages->tabs[0]->page);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->remembered_width, 120) << "the picker 120 - 2 x 5 and the margins";
}

}  // namespace
