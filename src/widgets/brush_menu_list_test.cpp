// The brush parameter lists (entries, writes by value and by caption, which notices each list
// follows) and the tool button's latch.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "foundation/config_globals.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/hook.h"
#include "platform/language.h"
#include "tools/tool_data.h"
#include "widgets/brush_menu_list.h"
#include "widgets/tool_button.h"

namespace {

using paint::c_brush;

// Gives each test a loaded brush manager, a visible form and a host control for the lists. The
// expected captions are Japanese, so the language is forced in the constructor and put back at the
// end, along with developer mode.
class BrushLists : public ::testing::Test {
 protected:
  BrushLists() {
    g_language_english = 0;  // this build's language
    mgr.load();
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 300, 200);
    host = new sgui::TWinControl2(form);
    host->SetParent(form);
    host->SetBounds(0, 0, 300, 200);
    form->Show();
  }
  ~BrushLists() override {
    // Frees the lists while mgr still exists, so that their destructors can take their listeners
    // out of it.
    form->Free();
    g_dev_mode = false;
    g_language_english = language_;
  }
  template <class T>
  T* make() {
    auto* l = new T(host);
    l->SetParent(host);
    l->SetBounds(0, 0, 80, 18);
    return l;
  }
  // Picks the item of that caption through the list's menu, as a user does.
  static void pick(TMenuList* list, const char* caption) {
    // The return type is spelled out because the lambda returns both an item pointer and nullptr.
    // A caption that is not in the list gives nullptr, which chooses nothing.
    hook_scope choose(popup_menu_hook, [&](TPopupMenu&, int, int) -> TMenuItem* {
      for (TMenuItem* item : list->items)
        if (item->Caption() == caption) return item;
      return nullptr;
    });
    list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    list->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The hook is still in place here, so a menu opened from the event queue also gets its answer.
    QCoreApplication::processEvents();
  }
  static std::vector<std::pair<std::string, int>> entries(const TMenuList* list) {
    std::vector<std::pair<std::string, int>> out;
    for (TMenuItem* item : list->items) out.emplace_back(item->Caption().c_str(), item->Tag);
    return out;
  }
  c_brush* brush() { return mgr.current; }

  // Initialised before the constructor body changes the global, so it holds the setting to
  // restore.
  unsigned char language_ = g_language_english;
  paint::c_brush_mgr mgr;
  TForm* form;
  sgui::TWinControl2* host;
};

TEST_F(BrushLists, TheTypeListHoldsTheDeveloperTypesOnlyInDeveloperMode) {
  g_dev_mode = false;
  auto* plain = make<paint::s_brush_type_list>();
  // Each pair is the caption and the type id in the item's Tag; ids are not consecutive.
  const std::vector<std::pair<std::string, int>> expected = {
      {"ノーマル", 1}, {"文字", 4}, {"p1", 10}, {"p2", 11}, {"p3", 12}, {"a1", 51}, {"t1", 201}, {"t4", 204}};
  EXPECT_EQ(entries(plain), expected);
  EXPECT_EQ(plain->param_id, 22);
  g_dev_mode = true;
  // Developer mode adds 6 types to the 8 above. A new list is made each time, since the entries
  // are fixed at construction.
  EXPECT_EQ(make<paint::s_brush_type_list>()->items.size(), 14);
  EXPECT_EQ(make<paint::s_brush_blend_mode_list>()->items.size(), 17) << "with α加算";
  g_dev_mode = false;
  EXPECT_EQ(make<paint::s_brush_blend_mode_list>()->items.size(), 16);
}

TEST_F(BrushLists, AMixModePickWritesItsValueAndAnUnknownValueKeepsTheCaption) {
  auto* mix = make<paint::s_brush_mix_mode_list>();
  pick(mix, "細かく2");
  // The fourth item stands for 5, not 4: the list's value is written, not the position.
  EXPECT_EQ(brush()->mix_mode, 5);
  EXPECT_EQ(mgr.get_param(brush(), 15), 5);

  // Another brush whose mix mode is 4, which no item carries.
  c_brush* eraser = mgr.tool_brushes[1];
  // Set directly in the field, which sends no notice, so the list learns of it only through
  // select_brush.
  eraser->mix_mode = 4;
  mgr.select_brush(eraser, true);
  // The value follows the brush even without a matching item, while the caption stays at the last
  // one found.
  EXPECT_EQ(mix->value, 4);
  EXPECT_EQ(mix->text, "細かく2");
}

TEST_F(BrushLists, ListsByCaptionWriteThroughTheBrush) {
  // Must come before the list is made, because the list reads the name in its constructor.
  brush()->blend_name = "通常";
  auto* blend = make<paint::s_brush_blend_mode_list>();
  auto* prs = make<paint::s_brush_prs_mode_list>();
  EXPECT_EQ(blend->text, "通常") << "the current brush's mode at construction";
  pick(blend, "乗算");
  EXPECT_EQ(brush()->blend_name, "乗算");
  pick(prs, "ｻｲｽﾞ+濃度");
  // The size caption stands for bit 1 and density for bit 2, so the joined caption gives 1 + 2 =
  // 3.
  EXPECT_EQ(brush()->prs_bits, 3);
  pick(prs, "なし");
  EXPECT_EQ(brush()->prs_bits, 0);
}

TEST_F(BrushLists, EachListFollowsItsOwnParameterOnlyButTheRotationListFollowsEveryNotice) {
  // Starting values that differ from the later ones in every list, so a list that re-reads shows
  // it. Slot 22 is the type and slot 25 the rotation mode.
  brush()->blend_name = "通常";
  brush()->slots[22].set(1);
  brush()->prs_bits = 1;
  brush()->mix_mode = 1;
  brush()->slots[25].set(0);
  auto* blend = make<paint::s_brush_blend_mode_list>();
  auto* type = make<paint::s_brush_type_list>();
  auto* prs = make<paint::s_brush_prs_mode_list>();
  auto* mix = make<paint::s_brush_mix_mode_list>();
  auto* rot = make<paint::s_brush_rot_mode_list>();
  EXPECT_EQ(rot->value, 0) << "the first update takes 0 although nothing was picked";
  EXPECT_EQ(rot->text, "なし");

  // These writes bypass the manager, so nothing moves until the notices below.
  brush()->blend_name = "スクリーン";
  brush()->slots[22].set(11);
  brush()->prs_bits = 2;
  brush()->mix_mode = 3;
  brush()->slots[25].set(3);
  // 9 is the parameter of none of these lists: four keep their old captions and only the rotation
  // list moves, to 3.
  mgr.notify_brush_changed(brush(), 9);
  EXPECT_EQ(blend->text, "通常");
  EXPECT_EQ(type->text, "ノーマル");
  EXPECT_EQ(prs->text, "ｻｲｽﾞ");
  EXPECT_EQ(mix->text, "粗く");
  EXPECT_EQ(rot->text, "一定");

  // 999 stands for every parameter, so the other four catch up now.
  mgr.notify_brush_changed(brush(), 999);
  EXPECT_EQ(blend->text, "スクリーン");
  EXPECT_EQ(type->text, "p2");
  EXPECT_EQ(prs->text, "濃度");
  EXPECT_EQ(mix->text, "粗く2");
  for (TMenuList* l : std::vector<TMenuList*>{blend, type, prs, mix, rot}) EXPECT_TRUE(l->Enabled());

  pick(rot, "傾き");
  EXPECT_EQ(mgr.get_param(brush(), 25), 4);
}

TEST_F(BrushLists, AListStopsListeningWhenItGoes) {
  auto* type = make<paint::s_brush_type_list>();
  // One list registers exactly one listener, which makes the 0 below meaningful.
  EXPECT_EQ(mgr.listeners.size(), 1);
  type->Free();
  EXPECT_EQ(mgr.listeners.size(), 0) << "the listener leaves with the list";
}

TEST(ToolButton, LatchedWhileItsToolIsSelectedOrHeld) {
  paint::c_tool_data tools;
  TForm* form = new TForm(nullptr);
  auto* b = new paint::TQVToolButton(form);
  b->SetParent(form);
  b->tool = 3;
  EXPECT_TRUE(b->fire_on_press);
  // Changing the tool alone does not touch the button; the latch is worked out in IdleUpdate, so
  // each change is followed by a call.
  tools.tool = 2;
  b->IdleUpdate();
  EXPECT_FALSE(b->latched);
  tools.tool = 3;
  b->IdleUpdate();
  EXPECT_TRUE(b->latched);
  tools.tool = 2;
  // The selected tool is still 2, so only the held tool can keep button 3 latched.
  tools.temp_tool = 3;  // the eraser held for the moment
  b->IdleUpdate();
  EXPECT_TRUE(b->latched);
  // With 0 no tool is held, and the latch goes by the selected tool again.
  tools.temp_tool = 0;
  b->IdleUpdate();
  EXPECT_FALSE(b->latched);
  form->Free();
}

}  // namespace
