// The preferences dialog over a settings store of its own, answered by a stand-in user.

#include "panels/option_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/key_routing.h"
#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_globals.h"
#include "panels/dialog_test_support.h"
#include "panels/tool_form.h"
#include "platform/gui/application.h"
#include "platform/gui/stdctrls.h"
#include "platform/virtual_keys.h"
#include "widgets/check_box.h"
#include "widgets/slider.h"

namespace paint {
namespace {

// The user types a number into a slider and presses Enter.
void type_value(TQVSlider* slider, const std::string& digits) {
  // The digits go straight to the slider's KeyInput, so focus and the message hook play no part
  // here. VK_RETURN has to follow, because it is what commits the typed number.
  for (char c : digits) slider->KeyInput(c);
  slider->KeyInput(VK_RETURN);
}

// Every variable the dialog writes, to compare before and after.
auto variables() {
  // make_tuple copies the values, so the result is a snapshot that later changes to the globals do
  // not touch. The order is a contract: the std::tie in the fixture's destructor lists the same
  // variables in the same order, and the cancel test reaches g_max_brush_size as element 10.
  return std::make_tuple(g_undo_limit, g_use_tablet, g_setting_30407, g_pack_layers, g_pack_active_layer, g_pack_undo,
                         g_doc_window_menu, g_setting_30570, g_setting_30571, g_setting_30540, g_max_brush_size);
}

// The members are built in declaration order: first the snapshot of the globals, then the data
// root and the application, while the config is created only in the constructor body. So loading
// settings cannot spoil the snapshot, and the config is made when the root already exists.
class OptionForm : public ::testing::Test {
 protected:
  OptionForm() {
    config = std::make_unique<c_config>();
    // load() overwrites the setting globals, which is why they have to be captured before this
    // point.
    config->load();
    person = std::make_unique<dialog_test::user>();
  }
  ~OptionForm() override {
    // The windows are made with a null owner, so they are freed by hand. The list and
    // tool_option_form would otherwise keep pointers to freed windows.
    for (TToolForm* f : app.tool_forms) f->Free();
    app.tool_forms.clear();
    app.tool_option_form = nullptr;
    person.reset();
    // Destroying the config saves the settings, so it goes before the globals are put back: the
    // save sees the values the test left, and the restored ones stay for the next test.
    config.reset();
    std::tie(g_undo_limit, g_use_tablet, g_setting_30407, g_pack_layers, g_pack_active_layer, g_pack_undo,
             g_doc_window_menu, g_setting_30570, g_setting_30571, g_setting_30540, g_max_brush_size) = saved_;
  }
  // Adds a window to the application's list without opening it through the program. A custom_index
  // of -1 marks a predefined window; the fixture's destructor frees what is added here.
  TToolForm* add_window(const AnsiString& key, int custom_index, unsigned char fold) {
    auto* f = new TToolForm(nullptr);
    f->key = key;
    f->custom_index = custom_index;
    f->auto_fold = fold;
    app.tool_forms.push_back(f);
    return f;
  }

  // Has to stay the first data member, since its initializer must run before the constructor loads
  // a config.
  const decltype(variables()) saved_ = variables();
  dialog_test::own_data_root root;
  c_paint_app app;
  std::unique_ptr<c_config> config;
  std::unique_ptr<dialog_test::user> person;
};

TEST_F(OptionForm, ControlsTheirRangesAndPlaces) {
  c_option_form form;
  form.read_settings();
  TOptionFormObject& o = *form.object;
  // Captions and limits are compared as a table, so a failing row names its slider through the
  // caption streamed into the message.
  struct {
    TQVSlider* slider;
    const char* caption;
    double min, max;
  } sliders[] = {{o.undo_slider, "取り消し回数", 5, 100},
                 {o.recent_slider, "ファイルの履歴数", 0, 20},
                 {o.brush_size_slider, "最大ブラシサイズ(要再起動効)", 400, 800},
                 {o.brush_sets_slider, "ブラシ数(要再起動)", 10, 30}};
  for (const auto& s : sliders) {
    EXPECT_EQ(s.slider->caption, s.caption);
    EXPECT_EQ(s.slider->min, s.min) << s.caption;
    EXPECT_EQ(s.slider->max, s.max) << s.caption;
  }
  EXPECT_EQ(o.undo_slider->GetValue(), 20) << "the stored default";
  // The recent-file count has no global in variables(); it lives under the key r010253. With the
  // key absent the slider shows the fallback of 10.
  EXPECT_EQ(o.recent_slider->GetValue(), 10) << "no r010253 yet";
  EXPECT_EQ(o.brush_sets_slider->GetValue(), 10);
  EXPECT_EQ(o.Form->Width(), 623);
  EXPECT_EQ(o.Form->Height(), 455);
  EXPECT_EQ(o.Form->Caption(), "環境設定");
  EXPECT_EQ(o.fold_group->Caption(), "折りたたみ");
  EXPECT_EQ(o.canvas_in_main_box->Top(), 280);
  EXPECT_GT(o.canvas_in_main_box->Top(), o.navi_zoom_box->Top());
  EXPECT_GT(o.navi_zoom_box->Top(), o.navi_rotation_box->Top());
  EXPECT_EQ(o.fold_group->Height(), 180) << "30 taller than built";
  // The box for panel 1 is 100 wide and 20 high and starts 30 below the navigator's box: with that
  // box at top 130, it would run from 160 to 180.
  EXPECT_EQ(form.panel1_box->BoundsRect(),
            TRect(o.fold_navi_box->Left(), o.fold_navi_box->Top() + 30, o.fold_navi_box->Left() + 100,
                  o.fold_navi_box->Top() + 50));
  // Panel 2 takes its column from the fourth custom box (index 3) and its row from panel 1.
  EXPECT_EQ(form.panel2_box->Left(), o.fold_custom_boxes[3]->Left());
  EXPECT_EQ(form.panel2_box->Top(), form.panel1_box->Top());
  EXPECT_EQ(form.panel1_box->Parent(), o.fold_group);
  EXPECT_EQ(form.panel1_box->Caption(), "パネル1");
  EXPECT_EQ(form.panel2_box->Caption(), "パネル2");
  // Boxes from their settings: tablet 1, compression of undo 1 and of layers 0, canvas in main
  // window 1, navigator zoom 1 and rotation 0.
  EXPECT_TRUE(o.tablet_box->GetChecked());
  EXPECT_TRUE(o.pack_undo_box->GetChecked());
  EXPECT_FALSE(o.pack_layers_box->GetChecked());
  EXPECT_FALSE(o.pack_active_box->GetChecked());
  EXPECT_TRUE(o.canvas_in_main_box->GetChecked());
  EXPECT_TRUE(o.navi_zoom_box->GetChecked());
  EXPECT_FALSE(o.navi_rotation_box->GetChecked());
}

// A right click on the undo count slider, then 3, 0 and Enter as a person types them into the
// dialog, whose OK button has the focus: the program's message hook hands the keys to the slider,
// so Enter commits the typed value instead of pressing OK; OK then stores it.
TEST_F(OptionForm, ValuesTypedIntoASliderReachItThroughTheDialogsKeys) {
  // Installs the program's message hook for this test only. The member initializer of before runs
  // ahead of the constructor body, so it holds the previous handler, and the destructor puts that
  // back even when the test leaves early.
  struct program_hook {
    program_hook() { Application->OnMessage = app_message; }
    ~program_hook() { Application->OnMessage = before; }
    TMessageEvent before = Application->OnMessage;
  } message_hook;
  c_option_form form;
  form.read_settings();
  TQVSlider* undo = form.object->undo_slider;
  int modal_after_enter = -1;
  double value_after_enter = 0;
  person->act = [&](TCustomForm& f) {
    // The mouse events go to the widget of the slider's parent, with the slider's centre given in
    // the parent's coordinates.
    QWidget* host = undo->Parent()->widget();
    const QPointF at(undo->Left() + undo->Width() / 2, undo->Top() + undo->Height() / 2);
    // In Qt the buttons state of a press includes the pressed button, while that of a release no
    // longer does; hence RightButton here and NoButton in the release below.
    QMouseEvent down(QEvent::MouseButtonPress, at, host->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(host, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, host->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(host, &up);
    // Keys are sent to the OK button's widget, as they would be with the focus there. If the hook
    // did not redirect them, Return would press OK.
    QWidget* focused = form.object->ok_button->widget();
    for (auto [k, text] : {std::pair{Qt::Key_3, "3"}, std::pair{Qt::Key_0, "0"}, std::pair{Qt::Key_Return, "\r"}}) {
      QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
      QCoreApplication::sendEvent(focused, &press);
      QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
      QCoreApplication::sendEvent(focused, &release);
    }
    // Read before the lambda returns mrOk, since afterwards a result set by the Enter key could no
    // longer be told from the one that ends the dialog.
    modal_after_enter = f.ModalResult();
    value_after_enter = undo->GetValue();
    return static_cast<int>(mrOk);
  };
  EXPECT_EQ(form.execute(), 1);
  EXPECT_EQ(value_after_enter, 30);
  EXPECT_EQ(modal_after_enter, mrNone) << "Enter went to the slider, not to the OK button";
  EXPECT_EQ(g_undo_limit, 30);
  // Committing with Enter also ends the slider's hold on the keyboard.
  EXPECT_EQ(get_key_input_slider(), nullptr);
}

TEST_F(OptionForm, CancelChangesNothingButTheMaximumBrushSizeWhichFollowsItsSliderAtOnce) {
  // Taken after the fixture has loaded the config, so it holds the loaded settings and not the
  // values saved_ restores.
  const auto before = variables();
  c_option_form form;
  form.read_settings();
  double size_while_open = 0;
  person->act = [&](TCustomForm&) {
    TOptionFormObject& o = *form.object;
    type_value(o.undo_slider, "80");
    type_value(o.recent_slider, "3");
    type_value(o.brush_sets_slider, "25");
    for (TQVCheckBox* b : {o.tablet_box, o.cache_box, o.pack_layers_box, o.pack_active_box, o.pack_undo_box,
                           o.canvas_in_main_box, o.navi_rotation_box, o.navi_zoom_box})
      b->LeftDown(2, 2, 0);
    type_value(o.brush_size_slider, "640");
    // Sampled while the dialog is still open, which shows that the slider writes the global itself
    // and does not wait for execute().
    size_while_open = g_max_brush_size;
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(), 2);
  EXPECT_EQ(size_while_open, 640);
  auto expected = before;
  // Element 10 of the tuple is g_max_brush_size, the one value that may differ after Cancel.
  std::get<10>(expected) = 640;
  EXPECT_EQ(variables(), expected);
  // The key must still be missing: reading the fallback for the slider does not create it, and the
  // typed 3 is dropped.
  EXPECT_EQ(get_main_config()->find_item("r010253"), nullptr);
  EXPECT_EQ(person->captions, (std::vector<AnsiString>{"環境設定"}));
}

// Each box is clicked once, so the expected flags are the opposites of the loaded ones. That also
// tells the navigator settings apart: rotation goes from 0 to 1 in g_setting_30571, and zoom from
// 1 to 0 in g_setting_30570.
TEST_F(OptionForm, OkWritesEveryValueAndTheCountsBeyondTheDeclaredRangesSurviveASaveAndLoad) {
  c_option_form form;
  form.read_settings();
  person->act = [&](TCustomForm&) {
    TOptionFormObject& o = *form.object;
    type_value(o.undo_slider, "80");
    type_value(o.recent_slider, "0");
    type_value(o.brush_sets_slider, "30");
    for (TQVCheckBox* b : {o.tablet_box, o.cache_box, o.pack_layers_box, o.pack_active_box, o.pack_undo_box,
                           o.canvas_in_main_box, o.navi_rotation_box, o.navi_zoom_box})
      b->LeftDown(2, 2, 0);
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(g_undo_limit, 80);
  EXPECT_EQ(g_setting_30540, 30);
  // The fallback of -1 separates a stored 0 from a missing key.
  EXPECT_EQ(get_main_config()->get_int("r010253", -1), 0);
  EXPECT_FALSE(g_use_tablet);
  EXPECT_FALSE(g_setting_30407);
  EXPECT_TRUE(g_pack_layers);
  EXPECT_TRUE(g_pack_active_layer);
  EXPECT_FALSE(g_pack_undo);
  EXPECT_FALSE(g_doc_window_menu);
  EXPECT_TRUE(g_setting_30571);
  EXPECT_FALSE(g_setting_30570);

  person.reset();
  config.reset();  // saves
  // Both globals are set to 10 after the save, so the 80 and 30 found later can only have come
  // from the file.
  g_undo_limit = 10;
  g_setting_30540 = 10;
  config = std::make_unique<c_config>();
  config->load();
  EXPECT_EQ(g_undo_limit, 80);
  EXPECT_EQ(g_setting_30540, 30);
  EXPECT_EQ(get_main_config()->get_int("r010253", -1), 0);
  person = std::make_unique<dialog_test::user>();
  // A second form checks that the sliders take the reloaded values too, without clamping them.
  c_option_form again;
  again.read_settings();
  EXPECT_EQ(again.object->undo_slider->GetValue(), 80);
  EXPECT_EQ(again.object->recent_slider->GetValue(), 0);
  EXPECT_EQ(again.object->brush_sets_slider->GetValue(), 30);
}

// Three kinds of window are covered: predefined ones found by key, the tool option window held in
// its own pointer, and a custom window known by its index. Only custom window 2 exists, so boxes
// 0, 2 and 3 of fold_custom_boxes have nothing behind them.
TEST_F(OptionForm, FoldFlagsOfTheToolWindowsThatExist) {
  TToolForm* navi = add_window("navi_form", -1, 0);
  TToolForm* layer = add_window("layer_form", -1, 1);
  TToolForm* custom2 = add_window("custom2", 2, 1);
  app.tool_option_form = add_window("tool_option_form", -1, 0);
  c_option_form form;
  form.read_settings();
  TOptionFormObject& o = *form.object;
  EXPECT_FALSE(o.fold_navi_box->GetChecked());
  EXPECT_TRUE(o.fold_layer_box->GetChecked());
  EXPECT_FALSE(o.fold_tool_option_box->GetChecked());
  EXPECT_FALSE(o.fold_custom_boxes[0]->GetChecked()) << "no custom window 1";
  EXPECT_TRUE(o.fold_custom_boxes[1]->GetChecked());
  person->act = [&](TCustomForm&) {
    // Boxes 0 and 3 of the custom row are ticked although their windows do not exist; OK has to
    // pass over them.
    for (TQVCheckBox* b : {o.fold_navi_box, o.fold_layer_box, o.fold_tool_option_box, o.fold_custom_boxes[0],
                           o.fold_custom_boxes[1], o.fold_custom_boxes[3]})
      b->LeftDown(2, 2, 0);
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(navi->auto_fold, 1);
  EXPECT_EQ(layer->auto_fold, 0);
  EXPECT_EQ(app.tool_option_form->auto_fold, 1);
  EXPECT_EQ(custom2->auto_fold, 0);
  // Predefined windows carry -1 and are not counted, which leaves custom2 alone.
  int custom_windows = 0;
  for (TToolForm* f : app.tool_forms)
    if (f->custom_index >= 0) ++custom_windows;
  EXPECT_EQ(custom_windows, 1) << "no custom window was made for a ticked box";
}

TEST_F(OptionForm, ReadingMakesTheNavigatorWindowThatWasNeverOpenedAndOkWritesItsFlag) {
  // Guards the premise: with a navigator window already in the list, the test would prove nothing
  // about its creation.
  ASSERT_EQ(find_tool_form("navi_form"), nullptr);
  c_option_form form;
  form.read_settings();
  TToolForm* navi = find_tool_form("navi_form");
  ASSERT_NE(navi, nullptr) << "reading the navigator's fold flag makes its window";
  EXPECT_FALSE(navi->Visible()) << "made, not shown";
  EXPECT_EQ(form.object->fold_navi_box->GetChecked(), navi->auto_fold != 0);
  // The flag a newly made window starts with is not assumed. The test only requires that one click
  // and OK turn it round, 0 into 1 or 1 into 0.
  const unsigned char before = navi->auto_fold;
  person->act = [&](TCustomForm&) {
    form.object->fold_navi_box->LeftDown(2, 2, 0);
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(navi->auto_fold, before ? 0 : 1);
}

// The window exists beforehand with flag 0, so a written flag would show up as 1.
TEST_F(OptionForm, CancelLeavesTheFoldFlags) {
  TToolForm* navi = add_window("navi_form", -1, 0);
  c_option_form form;
  form.read_settings();
  person->act = [&](TCustomForm&) {
    form.object->fold_navi_box->LeftDown(2, 2, 0);
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(), 2);
  EXPECT_EQ(navi->auto_fold, 0);
}

}  // namespace
}  // namespace paint
