/*
 * Checks the option controls, the tool button panel and the option objects against a real settings
 * store and real tool data. The ToolOptions fixture hooks in its own settings file and tool
 * services before it builds the tool data, and gives the controls a host window. A typical test
 * makes a control, changes a setting, sub-mode or tool, and runs an idle pass or asks for the
 * option panel again, since that is when the widgets catch up. The last tests cover the caption
 * language and who frees the panels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_file.h"
#include "foundation/tool_kinds.h"
#include "panels/tool_option_ctrls.h"
#include "panels/tool_option_objects.h"
#include "panels/tool_option_panel.h"
#include "panels/tool_panel.h"
#include "platform/gui/buttons.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/hook.h"
#include "platform/language.h"
#include "tools/tool_data.h"
#include "widgets/tool_button.h"

namespace {

using namespace paint;

// The real option objects, made by the tool data as the application makes them.
struct panel_services : c_tool_services {
  std::unique_ptr<c_tool_option_object> create_option_object(tool_option_kind kind) override {
    return create_tool_option_object(kind);
  }
};

// An idle pass over the controls under a window, as the application's walk makes it.
void idle(TWinControl* root) {
  // The root itself gets no IdleUpdate. ControlCount is read again on each turn, so a control
  // added during the pass is reached too.
  for (int i = 0; i < root->ControlCount(); ++i) {
    TControl* c = root->Controls(i);
    if (auto* w = dynamic_cast<sgui::TWinControl2*>(c)) w->IdleUpdate();
    else if (auto* g = dynamic_cast<sgui::TGraphicControl2*>(c)) g->IdleUpdate();
    // Goes down into a window of either kind after its own update, so children it has just made
    // are visited in the same pass.
    if (auto* w = dynamic_cast<TWinControl*>(c)) idle(w);
  }
}

// A settings store with a main settings file, the tool data with its option objects, and a form
// whose host holds the controls under test.
class ToolOptions : public ::testing::Test {
 protected:
  ToolOptions() {
    store.register_params();
    // The sub-modes are globals and outlive a test, so each test starts from these values. The
    // vector test, for one, expects 6 to be left alone by the blank buttons.
    g_shape_mode = 3;
    g_lasso_mode = 2;
    g_gradation_mode = 1;
    g_vector_mode = 6;
    g_eyedropper_source = 1;
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 400);
    host = new sgui::TWinControl2(form);
    host->SetParent(form);
    host->SetBounds(0, 0, 400, 400);
    // The hooks are members, so they are in place before this body runs and the tool data can get
    // its option objects through them.
    data = std::make_unique<c_tool_data>();
    data->create_option_objects();
  }
  ~ToolOptions() override {
    // Runs while the hooks are still installed. A test may have reset the tool data already, and a
    // second reset does nothing.
    data.reset();
    form->Free();
  }

  // Makes a control with the host as both owner and parent. The height is fixed at 200, the height
  // the option host gives itself, so the layout checks depend on the width alone.
  template <typename C>
  C* make(int width) {
    auto* c = new C(host);
    c->SetParent(host);
    c->SetBounds(0, 0, width, 200);
    return c;
  }
  // Runs an item's click handler as a choice from the list would. The index is a position, not the
  // item's value: index 2 in a list of the values 1, 2, 4 picks 4.
  static void pick(TMenuList* list, int index) {
    TMenuItem* item = list->items[static_cast<size_t>(index)];
    item->OnClick(item);
  }
  static std::vector<int> values(const TMenuList* list) {
    std::vector<int> v;
    for (TMenuItem* item : list->items) v.push_back(item->Tag);
    return v;
  }

  // Members are destroyed in reverse order, so each hook is taken off before the file or services
  // object it points to goes. Keep every hook below its target.
  c_config store;
  c_config_file file{700};
  hook_scope<hook<c_config_file*()>> main_file{main_config_hook, [this] { return &file; }};
  panel_services services;
  hook_scope<hook<c_tool_services*()>> services_hook{tool_services_hook, [this] { return &services; }};
  TForm* form;
  sgui::TWinControl2* host;
  std::unique_ptr<c_tool_data> data;
};

// --- the option controls of the panel columns ---------------------------------------------------

TEST_F(ToolOptions, TheOptionHostFollowsTheToolInForceWithOneControlPerToolId) {
  auto* panel = make<TToolOptionPanel>(150);
  panel->SetLayoutWidth(150);
  EXPECT_EQ(panel->Width(), 150);
  EXPECT_EQ(panel->Height(), 200);

  data->set_tool(tool_id::hand);
  panel->IdleUpdate();
  EXPECT_EQ(panel->shown, nullptr);
  EXPECT_EQ(panel->ControlCount(), 0) << "the hand has no options";

  data->set_tool(tool_id::brush);
  panel->IdleUpdate();
  // The control exists from this first pass with the brush on; the pass with the hand created
  // nothing.
  auto* brush = dynamic_cast<TBrushOptionCtrl*>(panel->shown->control);
  ASSERT_NE(brush, nullptr);
  EXPECT_TRUE(brush->Visible());
  EXPECT_EQ(brush->Width(), 150);
  EXPECT_EQ(brush->Height(), 200);

  data->set_tool(tool_id::eraser);
  panel->IdleUpdate();
  // Brush and eraser share a control class, so comparing the pointers is what tells the two apart.
  // The brush's control is hidden, not freed.
  auto* eraser = dynamic_cast<TBrushOptionCtrl*>(panel->shown->control);
  ASSERT_NE(eraser, nullptr);
  EXPECT_NE(eraser, brush) << "each tool id has its own control";
  EXPECT_FALSE(brush->Visible());

  // A held key's temporary tool switches the control while it is held.
  data->temp_tool = tool_id::magic_wand;
  panel->IdleUpdate();
  EXPECT_NE(dynamic_cast<TMagicWandOptionCtrl*>(panel->shown->control), nullptr);
  EXPECT_FALSE(eraser->Visible());
  data->temp_tool = 0;
  panel->IdleUpdate();
  // The eraser's control comes back as the same object, so the count stays at three: brush, eraser
  // and magic wand.
  EXPECT_EQ(panel->shown->control, eraser);
  EXPECT_TRUE(eraser->Visible());
  EXPECT_EQ(panel->ControlCount(), 3);

  data->set_tool(tool_id::vector);
  panel->IdleUpdate();
  EXPECT_EQ(panel->shown, nullptr) << "no control for the vector tool";
  // The old control is hidden before the entries are searched, so it goes even when the new tool
  // has no entry.
  EXPECT_FALSE(eraser->Visible());
}

TEST_F(ToolOptions, OptionControlsLayTheirRowsOutFromTheirWidth) {
  auto* brush = make<TBrushOptionCtrl>(150);
  // Buttons 22 wide set edge to edge from 2: the last starts at 2 + 5 * 22 = 112.
  const int lefts[6] = {2, 24, 46, 68, 90, 112};
  // Positions and sub-modes part from the third button on: buttons[2] stands for 5 and buttons[3]
  // for 6. The click test below relies on the latter.
  const int modes[6] = {1, 2, 5, 6, 3, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(brush->buttons[i]->Left(), lefts[i]);
    EXPECT_EQ(brush->buttons[i]->Top(), 2);
    EXPECT_EQ(brush->buttons[i]->Width(), 22);
    EXPECT_EQ(brush->buttons[i]->value, modes[i]);
  }
  EXPECT_EQ(brush->pressure->Tag, 10501);
  // 2 + 146 = 148, which leaves a margin of 2 on either side of the width of 150.
  EXPECT_EQ(brush->pressure->BoundsRect(), Bounds(2, 34, 146, 20));
  EXPECT_EQ(brush->pressure->unit_suffix, "%");
  EXPECT_EQ(brush->symmetry->BoundsRect(), Bounds(4, 80, 146, 18));

  auto* wand = make<TMagicWandOptionCtrl>(150);
  EXPECT_EQ(wand->aa->Tag, 10102);
  EXPECT_EQ(wand->aa->BoundsRect(), Bounds(4, 46, 90, 18));
  EXPECT_EQ(wand->contiguous->Tag, 10107);
  EXPECT_EQ(wand->contiguous->BoundsRect(), Bounds(90, 46, 60, 18));
  EXPECT_EQ(wand->use_size->Tag, 10106);
  // A narrow box without a caption heads the row, and the slider beside it runs from 16 to 16 +
  // 128 = 144.
  EXPECT_EQ(wand->use_size->BoundsRect(), Bounds(4, 114, 15, 18));
  EXPECT_FALSE(wand->use_size->caption_shown);
  EXPECT_EQ(wand->size->Tag, 10105);
  EXPECT_EQ(wand->size->BoundsRect(), Bounds(16, 112, 128, 20));
  EXPECT_EQ(wand->close_gaps->BoundsRect(), Bounds(4, 178, 15, 18));
  EXPECT_EQ(wand->gap_size->BoundsRect(), Bounds(16, 176, 128, 20));

  auto* shape = make<TShapeOptionCtrl>(150);
  // Index 7 is the third button of the second row: left 2 + 2 * 22 = 46, top 2 + 22 = 24.
  EXPECT_EQ(shape->buttons[7]->BoundsRect(), Bounds(46, 24, 22, 22));
  EXPECT_EQ(shape->buttons[7]->value, 4);
  EXPECT_EQ(shape->aa->BoundsRect(), Bounds(2, 100, 146, 18));

  auto* grad = make<TGradOptionCtrl>(150);
  EXPECT_EQ(grad->opacity->display_max, 100.0);
}

TEST_F(ToolOptions, BoundSlidersFollowTheirSettingOnIdleButNotWhileHeld) {
  auto* wand = make<TMagicWandOptionCtrl>(150);
  TParamSlider* tol = wand->tolerance;
  EXPECT_EQ(tol->value, 32);
  store.set_number(10104, 100);
  EXPECT_EQ(tol->value, 32) << "nothing before the idle pass";
  idle(host);
  EXPECT_EQ(tol->value, 100);

  // Pressed on its track's left end: the press writes 0, and a change made elsewhere meanwhile
  // waits for the release.
  wand->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tol->Left() + 5, tol->Top() + 15));
  EXPECT_EQ(*store.find_i_param(10104)->var, 0);
  store.set_number(10104, 77);
  idle(host);
  EXPECT_EQ(tol->value, 0);
  wand->Perform(WM_LBUTTONUP, 0, MAKELPARAM(tol->Left() + 5, tol->Top() + 15));
  // Written again after the release, so the check does not depend on what the release itself
  // leaves in the setting.
  store.set_number(10104, 77);
  idle(host);
  EXPECT_EQ(tol->value, 77);

  store.set_bool(10107, false);
  idle(host);
  EXPECT_FALSE(wand->contiguous->GetChecked());
}

TEST_F(ToolOptions, ListsFollowAndWriteWhatTheyAreBoundTo) {
  // All four controls share the host, so each idle pass below updates every one of them.
  auto* lasso = make<TLassoOptionCtrl>(150);
  auto* spuit = make<TSpuitOptionCtrl>(150);
  auto* bucket = make<TBucketOptionCtrl>(150);
  auto* grad = make<TGradOptionCtrl>(150);
  EXPECT_EQ(lasso->pattern->text, "なし");

  set_string_param(10304, "abc");
  idle(host);
  EXPECT_EQ(lasso->pattern->text, "なし") << "a text no item has leaves the list";
  set_string_param(10304, "ﾌﾞﾗｼﾃｸｽﾁｬ");
  idle(host);
  EXPECT_EQ(lasso->pattern->text, "ﾌﾞﾗｼﾃｸｽﾁｬ");
  pick(lasso->pattern, 0);
  // The choice goes to the main settings file, under "n" and the parameter's number.
  EXPECT_EQ(file.get_string("n10304", ""), "なし");

  EXPECT_EQ(values(spuit->target), (std::vector<int>{1, 2, 4}));
  pick(spuit->target, 2);
  EXPECT_EQ(g_eyedropper_source, 4);
  // The binding works both ways: the pick above wrote the global, and now the list reads it back
  // on the idle pass.
  g_eyedropper_source = 2;
  idle(host);
  EXPECT_EQ(spuit->target->value, 2);

  EXPECT_EQ(bucket->target->value, 0) << "the target list selects its setting at creation";
  pick(bucket->target, 1);
  EXPECT_EQ(*store.find_i_param(10211)->var, 1);
  pick(grad->blend, 2);
  // Index 2 stores 3, so what is written is the item's value and not its position.
  EXPECT_EQ(*store.find_i_param(10704)->var, 3);
  store.set_number(10703, 2);
  idle(host);
  EXPECT_EQ(grad->colors->value, 2);
  EXPECT_EQ(grad->colors->text, "描画色から透明");
}

TEST_F(ToolOptions, ModeButtonsSetTheSubModeAndLatchWhileItIsInForce) {
  auto* shape = make<TShapeOptionCtrl>(150);
  auto* brush = make<TBrushOptionCtrl>(150);
  shape->buttons[7]->Click();
  // The click sets the sub-mode at once, but the latch follows only on the idle pass.
  EXPECT_EQ(g_shape_mode, 4);
  idle(host);
  // Looks at every button, so a second one left latched would fail as well.
  for (TShapeModeButton* b : shape->buttons) EXPECT_EQ(b->latched, b->value == 4) << int(b->value);
  brush->buttons[3]->Click();
  // The brush sub-mode lives in the tool data, unlike the shape mode, which is a global.
  EXPECT_EQ(data->brush_mode, 6);
  idle(host);
  EXPECT_TRUE(brush->buttons[3]->latched);
  EXPECT_FALSE(brush->buttons[0]->latched);
}

// --- the tool panel -----------------------------------------------------------------------------

TEST_F(ToolOptions, ToolPanelLaysItsPairsAlongTheStrip) {
  auto* panel = make<TToolPanel>(200);
  panel->SetLayoutWidth(200);
  EXPECT_EQ(panel->Width(), 200);
  // The strip is 38 across and SetLayoutWidth adds 4. The width is the 200 asked for, not the
  // strip's own 134.
  EXPECT_EQ(panel->Height(), 42);
  // Per pair (first, second): the tool ids, the command of the first, the offset along the strip.
  const struct {
    int first, second, along;
  } pairs[7] = {{13, 15, 0}, {3, 2, 20}, {6, 5, 38}, {8, 7, 58}, {17, 11, 76}, {10, 4, 96}, {1, 9, 114}};
  // Finds a button by tool id, because the buttons array follows the tool table and not the pairs
  // on the strip.
  auto find = [&](int tool) -> TQVToolButton* {
    for (TQVToolButton* b : panel->buttons)
      if (b->tool == tool) return b;
    return nullptr;
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(find(p.first)->BoundsRect(), Bounds(p.along, 0, 18, 18)) << p.first;
    EXPECT_EQ(find(p.second)->BoundsRect(), Bounds(p.along, 18, 18, 18)) << p.second;
  }
  EXPECT_EQ(find(8)->command_id, 0x8C20);
  EXPECT_EQ(find(17)->command_id, 0x8C24);
  EXPECT_EQ(find(15)->command_id, 0x8C23);
  // Setting the field moves nothing until Layout runs. Called directly, Layout sizes the panel to
  // the bare strip, without the extra 4.
  panel->vertical = 1;
  panel->Layout();
  EXPECT_EQ(panel->Width(), 38);
  EXPECT_EQ(panel->Height(), 134);
  // Tool 7 is second in the fourth pair, so it stands 18 across and 58 along.
  EXPECT_EQ(find(7)->BoundsRect(), Bounds(18, 58, 18, 18));
}

// --- the option objects of the tool windows -----------------------------------------------------

TSpeedButton* button_of(TWinControl* panel, int tag) {
  // Searches direct children only and returns the first match, or null if no speed button has the
  // tag.
  for (int i = 0; i < panel->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButton*>(panel->Controls(i)); b && b->Tag == tag) return b;
  return nullptr;
}

TEST_F(ToolOptions, TheBrushPanelServesTheFourBrushToolsAndShowsTheSubMode) {
  auto* brush = dynamic_cast<TCBrushTool1Object*>(data->brush_object.get());
  ASSERT_NE(brush, nullptr);
  std::vector<int> order;
  for (TSpeedButton* b : brush->modes.mode_buttons) order.push_back(b->Tag);
  // Here 6 comes before 5, an order that also differs from the mode buttons of TBrushOptionCtrl.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 6, 5, 7, 8}));
  // The button for sub-mode 7 exists and keeps its tag but is not shown.
  EXPECT_FALSE(brush->buttons[6]->Visible());
  EXPECT_EQ(brush->buttons[6]->Tag, 7);
  EXPECT_EQ(brush->pressure->Tag, 10501);

  TWinControl* shown = data->get_option_panel(tool_id::brush)->GetPanel();
  EXPECT_EQ(shown, brush->panel);
  data->brush_mode = 5;
  // No idle pass is needed here: asking for the option panel is what brings its buttons in line
  // with the sub-mode set just before.
  EXPECT_EQ(data->get_option_panel(tool_id::eraser)->GetPanel(), shown);
  EXPECT_TRUE(button_of(shown, 5)->Down());
  EXPECT_FALSE(button_of(shown, 1)->Down());
  // A tool without options gets the general host panel instead of null.
  EXPECT_EQ(data->get_option_panel(tool_id::hand)->GetPanel(), data->host_panel->GetPanel());
}

TEST_F(ToolOptions, ModeButtonsAndListsOfTheToolWindowPanels) {
  TWinControl* shape = data->get_option_panel(tool_id::shape)->GetPanel();
  TSpeedButton* rect_fill = button_of(shape, 4);
  EXPECT_EQ(rect_fill->Hint, "矩形塗りつぶし");
  rect_fill->Click();
  EXPECT_EQ(g_shape_mode, 4);
  // Puts the button out of step with g_shape_mode on purpose, so the next request has something to
  // correct.
  rect_fill->SetDown(false);
  EXPECT_TRUE(button_of(data->get_option_panel(tool_id::shape)->GetPanel(), 4)->Down())
      << "handed out again, the panel shows the mode";

  auto* lasso = dynamic_cast<TLassoToolObject*>(data->lasso_object.get());
  pick(lasso->pattern, 1);
  EXPECT_EQ(file.get_string("n10304", ""), "ﾌﾞﾗｼﾃｸｽﾁｬ");
  // The pick must write the lasso's own key and leave this other one uncreated.
  EXPECT_EQ(file.find_item("n10604"), nullptr);

  auto* spuit = dynamic_cast<TSpuitToolObject*>(data->eyedropper_object.get());
  EXPECT_EQ(values(spuit->target), (std::vector<int>{1, 2, 4}));
  g_eyedropper_source = 4;
  // Called for its effect alone: it brings the list up to the source set above.
  data->get_option_panel(tool_id::eyedropper);
  EXPECT_EQ(spuit->target->text, "スクリーン");

  auto* vec = dynamic_cast<TVectorToolObject*>(data->vector_object.get());
  std::vector<int> order;
  for (TSpeedButton* b : vec->modes.mode_buttons) order.push_back(b->Tag);
  EXPECT_EQ(order, (std::vector<int>{20, 7, 2, 4, 6}));
  for (int i : {2, 3, 4, 5}) {
    vec->buttons[i]->Click();
    // 6 is the value from the fixture's constructor, so any write by a blank button would show
    // here.
    EXPECT_EQ(g_vector_mode, 6) << "blank button " << i << " runs nothing";
    EXPECT_EQ(vec->buttons[i]->Tag, 0);
  }
  EXPECT_EQ(vec->buttons[1]->Caption(), "f");

  store.set_number(10704, 2);
  auto* grad = dynamic_cast<TGradationToolObject*>(data->gradation_object.get());
  data->get_option_panel(tool_id::gradation);
  EXPECT_EQ(grad->blend->text, "乗算");
}

TEST_F(ToolOptions, OnlyTheBucketsPatternLabelIsBilingual) {
  const unsigned char was = g_language_english;
  g_language_english = 1;
  TBucketToolObject bucket;
  TLassoToolObject lasso;
  TCMagicWandToolObject wand;
  // Restored before the checks, which shows that the captions were chosen during construction. It
  // also keeps English from leaking into other tests.
  g_language_english = was;
  EXPECT_EQ(bucket.pattern_label->Caption(), "pattern");
  EXPECT_EQ(lasso.pattern_label->Caption(), "パターン");
  EXPECT_EQ(wand.pattern_label->Caption(), "パターン");
  EXPECT_EQ(wand.close_gaps->Caption(), "隙間を閉じる");
}

// The panels belong to their objects: a hosted or unhosted panel goes with the tool data, a
// hosted one out of its page first; a host freed first takes its panel without a second free.
// LeakSanitizer checks what is left at exit.
TEST_F(ToolOptions, OptionPanelsGoWithTheToolDataHostedOrNot) {
  auto* page = new TPanel(form);
  page->SetParent(form);
  TWinControl* brush = data->get_option_panel(tool_id::brush)->GetPanel();
  brush->SetParent(page);
  // The weak pointers expire with their panels, so the checks below never touch freed controls.
  // The brush panel stands for the hosted case and the lasso panel for the unhosted one.
  std::weak_ptr<void> brush_alive = brush->lifetime();
  std::weak_ptr<void> lasso_alive = data->lasso_object->GetPanel()->lifetime();
  data.reset();
  EXPECT_TRUE(brush_alive.expired());
  EXPECT_TRUE(lasso_alive.expired());
  // A panel freed without leaving its page would still be counted here.
  EXPECT_EQ(page->ControlCount(), 0);

  data = std::make_unique<c_tool_data>();
  data->create_option_objects();
  // Has no owner, so the test must free it itself.
  auto* other = new TPanel(nullptr);
  data->get_option_panel(tool_id::shape)->GetPanel()->SetParent(other);
  other->Free();
  // The shape panel went with its host, so the tool data must not free it again.
  data.reset();
}

}  // namespace
