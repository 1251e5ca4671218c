// The layer panel rows: their layout at a column width, the blend list's entries (plug-in names
// beside the built-in ones, the pass-through entry only for folders), what the idle updates show
// and enable, the layer menu's enabled states, and the edits the controls make under their
// current-command ids.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "document/app_services.h"
#include "document/compose/blend_mode.h"
#include "document/compose/blend_plugin.h"
#include "document/pic_test_fixture.h"
#include "document/pic_view.h"
#include "files/layer_blend_key.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "widgets/layer_panel_rows.h"

using namespace paint;

namespace {

// Records each layer change as "what command", reading the command id at the moment of the
// notification, which shows whether the edit ran inside its scope. It has to be destroyed before
// the picture, since the destructor unregisters from it.
struct command_spy : PicListener {
  explicit command_spy(Pic* p) : PicListener("spy"), pic(p) { pic->AddListener(this); }
  ~command_spy() override { pic->RemoveListener(this); }
  void OnLayerChanged(Layer*, int what) override {
    seen.push_back(std::to_string(what) + " " + std::to_string(pic->current_command));
  }
  Pic* pic;
  std::vector<std::string> seen;
};

// Replaces the hooks for the current view and the plug-in registry with the fixture's own objects.
// The view and the registry are declared before the scopes that refer to them, so the hooks are
// undone first on destruction.
struct LayerRows : pictest::fixture {
  PicView view;
  hook_scope<decltype(get_current_pic_view)> view_scope{get_current_pic_view, [this] { return &view; }};
  c_blend_plugins plugins;
  hook_scope<decltype(blend_plugins_hook)> plugins_scope{blend_plugins_hook, [this] { return &plugins; }};
  // The language is global, so its value is saved here and put back in TearDown, or a test that
  // changes it would affect the following ones.
  unsigned char language = g_language_english;
  TForm* form = nullptr;

  LayerRows() {
    // Registration has to come before any blend list is built, because the list reads the plug-in
    // names only in its constructor.
    plugins.register_blend_dll(QV_TEST_PLUGIN_NAMES);
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 260, 200);
    form->Show();
  }
  void TearDown() override {
    // The form goes first, while the picture and the hooks still exist, and the base fixture is
    // taken down last.
    form->Free();
    g_language_english = language;
    pictest::fixture::TearDown();
  }
  // Builds a 64 by 64 picture with layers "L0", "L1" and so on, and makes the last one added
  // current. At least one layer is needed, as the current one is found at layers - 1.
  void open(int layers) {
    make(64, 64);
    view.pic = pic.get();
    for (int i = 0; i < layers; ++i) add_layer(("L" + std::to_string(i)).c_str());
    pic->SetCurrentLayer(pic->GetLayer(layers - 1));
  }
  template <class T>
  T* make_control() {
    // The form is both owner and parent, so tests do not delete the controls themselves.
    auto* c = new T(form);
    c->SetParent(form);
    return c;
  }
  static std::vector<std::string> captions(const TMenuList* list) {
    std::vector<std::string> out;
    for (const TMenuItem* item : list->items) out.push_back(item->Caption());
    return out;
  }
};

// Horizontal placement at 200: the list is 200 - 24 = 176 wide and ends at 178, two pixels before
// the button at 180. Each check box gets half of 196, which is 98, and the second starts at 98 + 2
// = 100.
TEST_F(LayerRows, HeadRowLayoutAtWidth200) {
  auto* row = make_control<TLayerPanel1>();
  // Until a width is set the row has only the constructor's height, which does not cover its
  // children.
  EXPECT_EQ(row->Height(), 20);
  row->SetLayoutWidth(200);
  EXPECT_EQ(row->blend_list->BoundsRect(), Bounds(2, 3, 176, 18));
  EXPECT_EQ(row->menu_button->BoundsRect(), Bounds(180, 4, 16, 16));
  EXPECT_EQ(row->opacity_slider->BoundsRect(), Bounds(2, 23, 196, 20));
  EXPECT_EQ(row->lock_alpha->BoundsRect(), Bounds(4, 45, 98, 18));
  EXPECT_EQ(row->group->BoundsRect(), Bounds(100, 45, 98, 18));
  EXPECT_EQ(row->Height(), 65);
  EXPECT_EQ(row->Width(), 200);
}

TEST_F(LayerRows, ButtonRowLayoutAtWidth200) {
  auto* row = make_control<TLayerPanel2>();
  row->SetLayoutWidth(200);
  EXPECT_EQ(row->new_folder->BoundsRect(), Bounds(130, 2, 18, 18));
  EXPECT_EQ(row->new_layer->BoundsRect(), Bounds(158, 2, 18, 18));
  EXPECT_EQ(row->delete_layer->BoundsRect(), Bounds(178, 2, 18, 18));
  EXPECT_EQ(row->Height(), 22);
  // The ids are compared with literal numbers, so a change to the command constants shows up here.
  EXPECT_EQ((std::vector<int>{row->new_folder->command_id, row->new_layer->command_id, row->delete_layer->command_id}),
            (std::vector<int>{0x8539, 0x8501, 0x8503}));
}

TEST_F(LayerRows, BlendListEntriesInBothLanguages) {
  g_language_english = 1;
  auto* list = make_control<TLayerBlendModeList>();
  // "乗算" from the plug-in adds nothing: the built-in multiply names it.
  EXPECT_EQ(captions(list), (std::vector<std::string>{"pass", "normal", "multi", "screen", "add", "multiply"}));
  EXPECT_EQ(list->text, "normal");
  EXPECT_EQ(list->Height(), 18);
  // The language is switched between the two constructions because captions are fixed when a list
  // is built. "multiply" stays last in both, since plug-in names are not translated.
  g_language_english = 0;
  auto* ja = make_control<TLayerBlendModeList>();
  EXPECT_EQ(captions(ja), (std::vector<std::string>{"通過", "通常", "乗算", "スクリーン", "加算", "multiply"}));
  EXPECT_EQ(ja->pass_item, ja->items[0]);
}

TEST_F(LayerRows, PassThroughOnlyForFoldersAndShownForAPassThroughFolder) {
  g_language_english = 1;
  open(2);
  auto* list = make_control<TLayerBlendModeList>();
  Layer* folder = pic->GetLayer(1);
  // A non-zero kind is what makes IsFolder true here; open(2) has already made this layer the
  // current one.
  folder->kind = 1;
  list->BeforePopup();
  EXPECT_TRUE(list->pass_item->Visible());
  pic->SetCurrentLayer(pic->GetLayer(0));
  list->BeforePopup();
  EXPECT_FALSE(list->pass_item->Visible());

  pic->SetCurrentLayer(folder);
  // The list starts out showing the normal mode, so the pass-through caption can only have come
  // from the idle update.
  folder->pass_through = 1;
  list->IdleUpdate();
  EXPECT_EQ(list->text, "pass");
  g_language_english = 0;
  auto* ja = make_control<TLayerBlendModeList>();
  ja->IdleUpdate();
  EXPECT_EQ(ja->text, "通過");
}

TEST_F(LayerRows, IdleUpdateShowsTheLayersMode) {
  g_language_english = 1;
  open(1);
  auto* list = make_control<TLayerBlendModeList>();
  Layer* l = pic->GetLayer(0);
  // The fields are written directly, past the layer operations, so that only the reading side is
  // under test.
  l->blend_key = blend_key_screen;
  list->IdleUpdate();
  EXPECT_EQ(list->text, "screen");
  // The generic plug-in key does not identify the mode, so the expected caption has to come from
  // the plug-in record.
  l->blend_key = blend_key_plugin;
  l->blend_plugin = const_cast<c_blend_func_data*>(plugins.find_blend_func("multiply"));
  list->IdleUpdate();
  EXPECT_EQ(list->text, "multiply");
  EXPECT_TRUE(list->Enabled());
}

TEST_F(LayerRows, PickingAModeSetsItUnderItsCommand) {
  g_language_english = 1;
  open(1);
  auto* list = make_control<TLayerBlendModeList>();
  // A press outside the client area is ignored, so the list needs a size that contains the point
  // (5, 5) used below.
  list->SetBounds(0, 0, 120, 18);
  Layer* l = pic->GetLayer(0);
  command_spy spy(pic.get());
  // Picks item i of the menu the list opens.
  auto pick = [&](int i) {
    // The hook stands in for the popup menu and answers with the chosen item, so no menu has to be
    // shown. Events are processed afterwards so that anything the pick has queued is done before
    // the checks.
    hook_scope<decltype(popup_menu_hook)> answer{popup_menu_hook,
                                                 [i](TPopupMenu& menu, int, int) { return menu.Items()->Items(i); }};
    list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    QCoreApplication::processEvents();
  };
  // Index 2 is the built-in multiply, after pass and normal; index 5 is the first entry after the
  // five built-in ones, the plug-in's "multiply".
  pick(2);
  EXPECT_EQ(l->blend_key, blend_key_multiply);
  EXPECT_TRUE(list->items[2]->Checked());
  EXPECT_FALSE(list->items[1]->Checked());
  // A plug-in mode is kept as the plug-in's key, so that saving writes that key.
  pick(5);
  ASSERT_NE(l->blend_plugin, nullptr);
  EXPECT_EQ(l->blend_plugin->name, "multiply");
  EXPECT_EQ(l->blend_key, blend_key_plugin);
  EXPECT_EQ(layer_file_blend_key(l), "mlt3");
  // 34101 is 0x8535, the blend-mode command. Each pick gives exactly one notification, and the id
  // is back to 0 once the scope has ended.
  EXPECT_EQ(spy.seen, (std::vector<std::string>{"2 34101", "2 34101"}));
  EXPECT_EQ(pic->current_command, 0);
}

TEST_F(LayerRows, OpacityAndCheckBoxesEditTheCurrentLayer) {
  open(2);
  Layer* l = pic->GetLayer(1);
  auto* slider = make_control<TLayerOpacitySlider>();
  auto* lock = make_control<TPreserveTransparencyCheckBox>();
  auto* group = make_control<TGroupPrevCheckBox>();
  command_spy spy(pic.get());
  // The fraction tells truncation from rounding: 100.9 has to give 100, not 101.
  slider->value = 100.9;
  slider->Changed();
  EXPECT_EQ(l->opacity, 100);
  lock->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(l->preserve_transparency, 1);
  group->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(l->clipping, 1);
  // The commands are 0x8534, 0x8533 and 0x8532 in decimal, in the order of the edits: opacity,
  // transparency lock, clipping.
  EXPECT_EQ(spy.seen, (std::vector<std::string>{"1 34100", "5 34099", "3 34098"}));
  EXPECT_EQ(pic->current_command, 0);

  // The idle updates show another current layer's state.
  pic->SetCurrentLayer(pic->GetLayer(0));
  // The bottom layer was never edited, so the slider has to return from 100.9 to 255 and both
  // boxes have to clear.
  slider->IdleUpdate();
  lock->IdleUpdate();
  group->IdleUpdate();
  EXPECT_EQ(slider->value, 255);
  EXPECT_FALSE(lock->checked);
  EXPECT_FALSE(group->checked);
}

TEST_F(LayerRows, LayerMenuEnabledStates) {
  open(1);
  auto* button = make_control<TLayerPopupButton>();
  ASSERT_EQ(button->menu->Items()->Count(), 8);
  EXPECT_EQ(button->menu->Items()->Items(7)->Caption(), "-");
  button->MenuPopup();
  std::string enabled;
  // One character per item in menu order, so the last two positions stand for delete and merge
  // down.
  for (TMenuItem* item : button->items) enabled += item->Enabled() ? '1' : '0';
  // The only layer cannot be deleted or merged down.
  EXPECT_EQ(enabled, "1111100");
  add_layer("L1");
  pic->SetCurrentLayer(pic->GetLayer(1));
  button->MenuPopup();
  enabled.clear();
  for (TMenuItem* item : button->items) enabled += item->Enabled() ? '1' : '0';
  EXPECT_EQ(enabled, "1111111");
  // Only the view lets go of the picture. The first and third items go off with the last two,
  // while the second, fourth and fifth do not depend on a picture.
  view.pic = nullptr;
  button->MenuPopup();
  enabled.clear();
  for (TMenuItem* item : button->items) enabled += item->Enabled() ? '1' : '0';
  EXPECT_EQ(enabled, "0101100");
}

TEST_F(LayerRows, WithoutAPictureEveryHeadControlIsDisabled) {
  auto* row = make_control<TLayerPanel1>();
  open(1);
  // Two arrays are needed because the windowed and the windowless controls have different base
  // classes; the idle updates are called by hand to keep the result independent of the idle timer.
  sgui::TWinControl2* windowed[] = {row->blend_list, row->menu_button};
  sgui::TGraphicControl2* windowless[] = {row->opacity_slider, row->lock_alpha, row->group};
  for (auto* c : windowed) c->IdleUpdate();
  for (auto* c : windowless) c->IdleUpdate();
  for (auto* c : windowed) EXPECT_TRUE(c->Enabled());
  for (auto* c : windowless) EXPECT_TRUE(c->Enabled());
  // The fixture still holds the picture, so its layer can be read at the end to show that the
  // click changed nothing.
  view.pic = nullptr;
  for (auto* c : windowed) c->IdleUpdate();
  for (auto* c : windowless) c->IdleUpdate();
  for (auto* c : windowed) EXPECT_FALSE(c->Enabled());
  for (auto* c : windowless) EXPECT_FALSE(c->Enabled());
  // Nothing changes without a picture.
  row->lock_alpha->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(pic->GetLayer(0)->preserve_transparency, 0);
}

}  // namespace
