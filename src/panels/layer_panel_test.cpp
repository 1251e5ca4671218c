// The layer panel in a bare parent: the head row's layouts by width, what it shows of the current
// layer and of notices, its edits (command ids, undo records), its menus, the idle pass, and the
// thumbnail size it carries between layout files.

#include "panels/layer_panel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "brush/library/brush_links.h"
#include "commands/command_test_fixture.h"
#include "document/compose/blend_key.h"
#include "document/compose/blend_plugin.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "panels/dialog_forms.h"
#include "platform/gui/buttons.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "widgets/buttons.h"
#include "widgets/check_box.h"
#include "widgets/layer_ctrls.h"
#include "widgets/menu_list.h"
#include "widgets/slider.h"

using namespace paint;

namespace {

// Records the picture's current command at each layer notice.
struct command_watch : PicListener {
  command_watch() : PicListener("watch") {}
  Pic* pic = nullptr;
  std::vector<int> commands;
  void OnLayerChanged(Layer*, int) override { commands.push_back(pic->current_command); }
};

struct LayerPanel : cmdtest::fixture {
  std::vector<AppListener*> app_listeners;
  hook_scope<decltype(add_app_listener)> add_scope{add_app_listener,
                                                   [this](AppListener* l) { app_listeners.push_back(l); }};
  hook_scope<decltype(remove_app_listener)> remove_scope{remove_app_listener, [this](AppListener* l) {
                                                           std::erase(app_listeners, l);
                                                         }};
  c_blend_plugins plugins;
  hook_scope<decltype(blend_plugins_hook)> plugins_scope{blend_plugins_hook, [this] { return &plugins; }};
  c_config_file layout{701};
  hook_scope<decltype(layout_config_hook)> layout_scope{layout_config_hook, [this] { return &layout; }};
  unsigned char language = g_language_english;
  TForm* form = nullptr;
  std::unique_ptr<TLayerCtrl1Object> panel;
  std::vector<Layer*> ls;

  LayerPanel() {
    g_language_english = 0;
    plugins.register_blend_dll(QV_TEST_PLUGIN_NAMES);
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 50, 300, 500);
    form->Show();
  }
  void make(const AnsiString& key = "") {
    panel = std::make_unique<TLayerCtrl1Object>(key);
    panel->main_panel->SetParent(form);
  }
  void TearDown() override {
    panel.reset();
    form->Free();
    g_language_english = language;
    cmdtest::fixture::TearDown();
  }
  // A picture of three layers, the middle one current, bound to the panel.
  void bind_three() {
    open_pic();
    ls = {add_layer("L0"), add_layer("L1"), add_layer("L2")};
    pic->SetCurrentLayer(ls[1]);
    panel->SetPic(pic.get());
  }
  void idle() {
    int budget = 100;
    unsigned char done = 1;
    panel->IdleUpdate(&budget, &done);
  }
  std::vector<std::string> blend_captions() {
    std::vector<std::string> c;
    for (TMenuItem* item : panel->blend_list->items) c.push_back(item->Caption().c_str());
    return c;
  }
};

TEST_F(LayerPanel, HeadRowLayoutsByWidth) {
  make();
  struct box {
    int left, top, width, height;
  };
  struct row {
    int width, head_height;
    box blend, slider, lock, group;
  } rows[] = {
      {146, 86, {6, 4, 118, 17}, {3, 26, 123, 21}, {6, 52, 73, 17}, {6, 70, 69, 17}},
      {147, 68, {6, 4, 119, 17}, {3, 26, 124, 21}, {6, 52, 73, 17}, {80, 52, 69, 17}},
      {160, 68, {6, 4, 132, 17}, {3, 26, 137, 21}, {6, 52, 73, 17}, {80, 52, 69, 17}},
      {169, 68, {6, 4, 141, 17}, {3, 26, 146, 21}, {6, 52, 73, 17}, {80, 52, 69, 17}},
      {170, 48, {4, 6, 72, 17}, {78, 2, 72, 21}, {6, 30, 73, 17}, {80, 30, 69, 17}},
      {178, 48, {4, 6, 76, 17}, {82, 2, 76, 21}, {6, 30, 73, 17}, {80, 30, 69, 17}},
  };
  auto expect_box = [](TControl* c, const box& b) {
    EXPECT_EQ(c->Left(), b.left);
    EXPECT_EQ(c->Top(), b.top);
    EXPECT_EQ(c->Width(), b.width);
    EXPECT_EQ(c->Height(), b.height);
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.width);
    // Resizing the panel lays it out.
    panel->main_panel->SetBounds(0, 0, r.width, 457);
    EXPECT_EQ(panel->head_panel->Height(), r.head_height);
    expect_box(panel->blend_list, r.blend);
    expect_box(panel->opacity_slider, r.slider);
    expect_box(panel->lock_alpha_box, r.lock);
    expect_box(panel->group_box, r.group);
    expect_box(panel->menu_button, {r.width - 17, 0, 17, 17});
    // The bar from the right: delete 5 from the edge, new layer 5 left of it, new folder 10.
    EXPECT_EQ(panel->delete_button->Left(), r.width - 26);
    EXPECT_EQ(panel->new_layer_button->Left(), r.width - 52);
    EXPECT_EQ(panel->new_folder_button->Left(), r.width - 83);
  }
  EXPECT_EQ(panel->delete_button->Left(), 152);  // at 178
}

TEST_F(LayerPanel, ShowsTheCurrentLayerAndOnlyItsNotices) {
  make();
  open_pic();
  Layer* bottom = add_layer("L0");
  Layer* top = add_layer("L1");
  // Without a current layer the three layer controls are disabled and keep their values.
  pic->SetCurrentLayer(nullptr);
  panel->opacity_slider->SetValue(77);
  panel->lock_alpha_box->SetChecked(true);
  panel->SetPic(pic.get());
  EXPECT_FALSE(panel->lock_alpha_box->Enabled());
  EXPECT_FALSE(panel->blend_list->Enabled());
  EXPECT_FALSE(panel->group_box->Enabled());
  EXPECT_EQ(panel->opacity_slider->value, 77);
  EXPECT_TRUE(panel->lock_alpha_box->checked);

  top->opacity = 200;
  top->clipping = 1;
  pic->SetCurrentLayer(top);
  EXPECT_TRUE(panel->blend_list->Enabled());
  EXPECT_EQ(panel->opacity_slider->value, 200);
  EXPECT_FALSE(panel->lock_alpha_box->checked);
  EXPECT_TRUE(panel->group_box->checked);
  EXPECT_EQ(panel->blend_list->text, AnsiString("通常"));

  // A change of another layer shows nothing; one of the current layer shows at once.
  Pic::GetLayerOps(pic.get())->SetOpacity(bottom, 10);
  Pic::GetLayerOps(pic.get())->SetClipping(bottom, 0);
  EXPECT_EQ(panel->opacity_slider->value, 200);
  EXPECT_TRUE(panel->group_box->checked);
  Pic::GetLayerOps(pic.get())->SetOpacity(top, 90);
  Pic::GetLayerOps(pic.get())->SetPreserveTransparency(top, 1);
  EXPECT_EQ(panel->opacity_slider->value, 90);
  EXPECT_TRUE(panel->lock_alpha_box->checked);

  // A pass-through layer shows the pass entry's text.
  top->pass_through = 1;
  panel->ShowLayer(top);
  EXPECT_EQ(panel->blend_list->text, AnsiString("通過"));
}

TEST_F(LayerPanel, BlendListEntriesAndThePassEntry) {
  make();
  // The plug-in named like the built-in multiply adds nothing; the other comes after "加算".
  EXPECT_EQ(blend_captions(), (std::vector<std::string>{"通過", "通常", "乗算", "スクリーン", "加算", "multiply"}));
  ASSERT_NE(panel->pass_item, nullptr);
  EXPECT_EQ(panel->pass_item->Caption(), AnsiString("通過"));
  bind_three();
  // A plain layer is never offered the pass entry.
  panel->blend_list->popup->OnPopup(panel->blend_list->popup);
  EXPECT_FALSE(panel->pass_item->Visible());
}

TEST_F(LayerPanel, OpacityDragIsOneRecordUnderItsCommand) {
  make();
  bind_three();
  Layer* layer = pic->GetCurrentLayer();
  command_watch watch;
  watch.pic = pic.get();
  pic->AddListener(&watch);
  const size_t records = pic->undo_stack.size();
  // 20 moves from 255 down to 128.
  for (int i = 1; i <= 20; ++i) {
    panel->opacity_slider->SetValue(255.0 - (255.0 - 128.0) * i / 20.0 + 0.4);
    panel->opacity_slider->Changed();
  }
  EXPECT_EQ(layer->opacity, 128);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  ASSERT_FALSE(watch.commands.empty());
  for (int c : watch.commands) EXPECT_EQ(c, 0x8534);
  EXPECT_EQ(pic->current_command, 0);

  // The multiply entry: one record under the blend command.
  watch.commands.clear();
  panel->blend_list->items[2]->Click();
  EXPECT_EQ(pic->undo_stack.size(), records + 2);
  ASSERT_FALSE(watch.commands.empty());
  for (int c : watch.commands) EXPECT_EQ(c, 0x8535);
  EXPECT_EQ(pic->current_command, 0);
  EXPECT_EQ(panel->blend_list->text, AnsiString("乗算"));
  EXPECT_TRUE(panel->blend_list->items[2]->Checked());
  EXPECT_FALSE(panel->blend_list->items[1]->Checked());

  // The two boxes, under their own commands.
  watch.commands.clear();
  panel->group_box->SetChecked(true);
  panel->group_box->Changed();
  EXPECT_EQ(layer->clipping, 1);
  panel->lock_alpha_box->SetChecked(true);
  panel->lock_alpha_box->Changed();
  EXPECT_EQ(layer->preserve_transparency, 1);
  EXPECT_EQ(watch.commands, (std::vector<int>{0x8532, 0x8533}));
  pic->RemoveListener(&watch);
}

TEST_F(LayerPanel, LayerMenuStates) {
  make();
  auto open_menu = [this] { panel->layer_menu->OnPopup(panel->layer_menu); };
  open_menu();
  EXPECT_TRUE(panel->item_new_vector_layer->Enabled());
  EXPECT_FALSE(panel->item_new_layer->Enabled());
  EXPECT_FALSE(panel->item_merge_down->Enabled());
  EXPECT_FALSE(panel->item_delete_layer->Enabled());

  bind_three();
  pic->SetCurrentLayer(ls[0]);
  open_menu();
  EXPECT_TRUE(panel->item_new_vector_layer->Enabled());
  EXPECT_TRUE(panel->item_new_layer->Enabled());
  EXPECT_TRUE(panel->item_duplicate_layer->Enabled());
  EXPECT_TRUE(panel->item_delete_layer->Enabled());
  EXPECT_FALSE(panel->item_merge_down->Enabled());  // nothing below the bottom layer
  pic->SetCurrentLayer(ls[2]);
  open_menu();
  EXPECT_TRUE(panel->item_merge_down->Enabled());
}

TEST_F(LayerPanel, UnboundAfterThePictureGoesAndDisabledOnTheNextIdlePass) {
  make();
  ASSERT_EQ(app_listeners.size(), 1u);
  open_pic();
  pic->SetCurrentLayer(add_layer("L0"));
  app_listeners[0]->OnActivePicChanged(pic.get());
  EXPECT_EQ(panel->pic, pic.get());
  idle();
  EXPECT_TRUE(panel->opacity_slider->Enabled());
  EXPECT_TRUE(panel->menu_button->Enabled());
  EXPECT_TRUE(panel->new_layer_button->Enabled());

  // The last view closes: the application tells of no active picture, then the picture goes.
  app_listeners[0]->OnActivePicChanged(nullptr);
  app.pic = nullptr;
  pic.reset();
  EXPECT_EQ(panel->pic, nullptr);
  idle();
  for (TControl* c : {static_cast<TControl*>(panel->menu_button), static_cast<TControl*>(panel->blend_list),
                      static_cast<TControl*>(panel->opacity_slider), static_cast<TControl*>(panel->lock_alpha_box),
                      static_cast<TControl*>(panel->group_box), static_cast<TControl*>(panel->new_layer_button),
                      static_cast<TControl*>(panel->delete_button), static_cast<TControl*>(panel->new_folder_button)})
    EXPECT_FALSE(c->Enabled());
  // Handlers do nothing unbound.
  panel->opacity_slider->Changed();
  panel->BlendItemClick("乗算");
  panel.reset();
  EXPECT_TRUE(app_listeners.empty());
}

TEST_F(LayerPanel, OptionItemRebuildsTheRowsOnlyOnOk) {
  make("custom1");
  bind_three();
  // The list binds itself on its own idle pass; here at once.
  panel->layers->SetPic(pic.get());
  panel->layers->Rebuild();
  const int before = panel->layers->thumbnail_height;
  struct row {
    int answer, size;
    bool changes;
  } rows[] = {{2, 80, false}, {1, 80, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.answer);
    AnsiString key_seen;
    hook_scope<decltype(dialog_answer)> answer{dialog_answer, [&](c_gene_form& form, const char*) {
                                                 key_seen = form.key;
                                                 if (r.answer == 1) layout.set_int("custom1.layer_thumbnail_size", r.size);
                                                 return r.answer;
                                               }};
    panel->item_option->Click();
    EXPECT_EQ(key_seen, AnsiString("layer_pal_option_dialog"));
    EXPECT_EQ(panel->layers->thumbnail_height != before, r.changes);
  }
}

TEST_F(LayerPanel, ThumbnailSizeUnderThePanelsKey) {
  struct row {
    const char* key;
    const char* stored_key;
  } rows[] = {{"", "layer_thumbnail_size"}, {"custom1", "custom1.layer_thumbnail_size"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.key);
    make(r.key);
    c_config_file file{702};
    // Nothing in the live layout: the default 40 is written.
    panel->SaveLayout(&file);
    EXPECT_EQ(file.get_int(r.stored_key, -1), 40);
    layout.set_int(r.stored_key, 56);
    panel->SaveLayout(&file);
    EXPECT_EQ(file.get_int(r.stored_key, -1), 56);
    // Loading writes the file's size into the live layout.
    file.set_int(r.stored_key, 64);
    panel->LoadLayout(&file);
    EXPECT_EQ(layout.get_int(r.stored_key, -1), 64);
    EXPECT_EQ(panel->layers->settings_prefix, AnsiString(r.key));
  }
}

}  // namespace
