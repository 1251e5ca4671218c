// The key settings window on the offscreen platform, inside the started program.

#include "app/key_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/brush_settings_text.h"
#include "app/key_cmd.h"
#include "app/key_cmd_lookup.h"
#include "app/startup.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/key_state.h"
#include "platform/virtual_keys.h"
#include "test_support.h"
#include "widgets/check_box.h"

namespace paint {
namespace {

using qvtest::clear_config;

// Builds the whole main form for each test, because that is what creates KeyForm. The settings are
// cleared both before and after, so bounds or visibility saved by one test can't decide how the
// next one starts.
class KeyWindow : public ::testing::Test {
 protected:
  KeyWindow() {
    clear_config();
    host = std::make_unique<TMainForm>(nullptr);
    form = KeyForm;
  }
  ~KeyWindow() override {
    g_key_state = {};
    // The form goes before the settings are cleared, since its teardown writes the layout file;
    // the other order would leave that file behind.
    host.reset();
    clear_config();
  }
  // Calls the form's event slot directly with shift state 0, so a held modifier can come only from
  // an earlier modifier press. The key sits in a local because the handler takes it by reference.
  void down(int key) {
    WORD k = static_cast<WORD>(key);
    form->OnKeyDown(form, k, 0);
  }
  void up(int key) {
    WORD k = static_cast<WORD>(key);
    form->OnKeyUp(form, k, 0);
  }
  // Indexed by table first, then by virtual-key code. Tests compare the pointer itself, so an
  // equal record in the other table would not pass.
  c_key_cmd2* record(int table, int key) { return get_app()->key_tables[table][key]; }
  std::vector<bool> boxes() const {
    return {form->enabled_box->GetChecked(), form->temporary_box->GetChecked(), form->brush_box->GetChecked(),
            form->color_box->GetChecked(), form->layer_box->GetChecked()};
  }

  std::unique_ptr<TMainForm> host;
  TKeyForm* form = nullptr;
};

TEST_F(KeyWindow, AKeyPicksTheRecordOfTheTableTheKeyHandlerApplies) {
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Visible()) << "no key2_form.visible: hidden";
  EXPECT_EQ(form->Caption(), "キー設定2 設定するキーを押してください");

  down(VK_CONTROL);
  down(112);
  EXPECT_EQ(form->Caption(), "ctrl + F1");
  EXPECT_EQ(form->selected, record(1, 112));
  up(VK_CONTROL);
  EXPECT_EQ(form->selected, record(1, 112)) << "releasing Ctrl keeps the selection";
  up(112);

  // Space changes neither the selection nor the held keys; the caption stays.
  down(VK_SPACE);
  EXPECT_EQ(form->selected, record(1, 112));
  EXPECT_EQ(form->held_ctrl, 0);
  EXPECT_EQ(form->Caption(), "ctrl + F1");

  struct row {
    const char* what;
    bool alt, shift, ctrl;
    const char* caption;
    int table;
  };
  // Alt picks table 0 even with Ctrl held; Ctrl or Shift without Alt picks table 1. The caption
  // names a single modifier, Ctrl first, so it can't tell the tables apart: Ctrl+Shift and
  // Ctrl+Alt both read "ctrl + A" but pick tables 1 and 0.
  const row rows[] = {
      {"Ctrl+Shift", false, true, true, "ctrl + A", 1},
      {"Shift", false, true, false, "shift + A", 1},
      {"Alt", true, false, false, "alt + A", 0},
      {"Ctrl+Alt", true, false, true, "ctrl + A", 0},
      {"none", false, false, false, "A", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.alt) down(VK_MENU);
    if (r.shift) down(VK_SHIFT);
    if (r.ctrl) down(VK_CONTROL);
    down('A');
    EXPECT_EQ(form->Caption(), r.caption);
    ASSERT_EQ(form->selected, record(r.table, 'A'));
    // What the window edits is what a press of the same keys applies.
    form->selected->enabled = true;
    // The lookup reads g_key_state while the window keeps held flags of its own, so the row's
    // modifiers have to be given a second time here.
    g_key_state.alt = r.alt;
    g_key_state.shift = r.shift;
    g_key_state.ctrl = r.ctrl;
    EXPECT_EQ(find_key_cmd('A'), form->selected);
    // Rows share records ('A' of table 0 serves three of them), so the record is disabled again
    // for the next row.
    form->selected->enabled = false;
    g_key_state = {};
    up('A');
    // Held flags outlast a row: a Ctrl left down after Ctrl+Shift would turn the Shift row's
    // caption into "ctrl + A".
    if (r.alt) up(VK_MENU);
    if (r.shift) up(VK_SHIFT);
    if (r.ctrl) up(VK_CONTROL);
  }

  // A key above 255 selects nothing, and the buttons then do nothing.
  down(300);
  EXPECT_EQ(form->selected, nullptr);
  form->set_brush_btn->OnClick(form->set_brush_btn);
  EXPECT_FALSE(form->enabled_box->GetChecked());
}

TEST_F(KeyWindow, TheBoxesShowAndEditTheRecordAndTheBrushButtonStoresTheBrushText) {
  c_key_cmd2* r = record(0, 'Q');
  // The flags are set before the press, because the press is what copies the record into the
  // boxes.
  r->temporary = true;
  r->apply_layer = true;
  down('Q');
  ASSERT_EQ(form->selected, r);
  EXPECT_EQ(boxes(), (std::vector<bool>{false, true, false, false, true}));

  hook_scope<decltype(get_brush_settings_text)> text(get_brush_settings_text, [] { return AnsiString("b.n1=30"); });
  // Storing a brush also turns on enabled and apply_brush, and the boxes follow at once; the
  // temporary, colour and layer flags keep their values.
  form->set_brush_btn->OnClick(form->set_brush_btn);
  EXPECT_EQ(r->brush_text, "b.n1=30");
  EXPECT_TRUE(r->enabled);
  EXPECT_TRUE(r->apply_brush);
  EXPECT_FALSE(r->apply_color);
  EXPECT_EQ(boxes(), (std::vector<bool>{true, true, true, false, true}));

  // A click on a box copies its tick into the record.
  form->color_box->LeftDown(2, 2, 0);
  EXPECT_TRUE(r->apply_color);
  // A mouse press is used because setting a tick from code runs no click handler. The flag began
  // true, so one click clears it.
  form->temporary_box->LeftDown(2, 2, 0);
  EXPECT_FALSE(r->temporary);

  // Without a current picture the layer button changes nothing.
  form->layer_box->LeftDown(2, 2, 0);
  // The flag began true and the click turned it off, so a button that wrongly went ahead would
  // show up as true below.
  ASSERT_FALSE(r->apply_layer);
  r->layer_name = "keep";
  form->set_layer_btn->OnClick(form->set_layer_btn);
  EXPECT_EQ(r->layer_name, "keep");
  EXPECT_FALSE(r->apply_layer);
}

TEST_F(KeyWindow, KeyNames) {
  struct row {
    int key;
    const char* name;
  };
  // Different codes may share a name: 220 and 226 are both "\\", 109 and 189 both "-". Numpad
  // digits stay apart from the top row, so 96 is "num0" but 48 is "0".
  const row rows[] = {
      {220, "\\"}, {226, "\\"}, {9, "Tab;"},    {110, "."},   {190, "."},      {112, "F1"},  {123, "F12"},
      {96, "num0"}, {97, "num1"}, {105, "num9"}, {65, "A"},   {48, "0"},       {8, "Backspace"}, {13, "Enter"},
      {38, "↑"},   {37, "←"},   {33, "PageUp"}, {107, "+"},  {109, "-"},      {189, "-"},  {222, "^"},
      {192, "@"},  {191, "/"},  {111, "/"},     {186, ":"},  {187, ";"},      {46, "Delete"},
  };
  for (const row& r : rows) EXPECT_EQ(key_code_name(r.key), r.name) << r.key;
}

TEST_F(KeyWindow, BoundsAndVisibilityLiveInTheLayoutFile) {
  c_config_file file(0);
  file.set_int("key2_form.form_left", 70);
  file.set_int("key2_form.form_top", 80);
  file.set_int("key2_form.visible", 1);
  form->LoadBounds(&file);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Left(), 70);
  EXPECT_EQ(form->Top(), 80);
  // Partly off the screen's bottom right corner (800 x 800 offscreen): moved in, wholly shown.
  file.set_int("key2_form.form_left", 780);
  file.set_int("key2_form.form_top", 790);
  form->LoadBounds(&file);
  // A right edge of exactly 800 means the window moved left just far enough, from 780 to 800 minus
  // its width.
  EXPECT_EQ(form->BoundsRect().Right, 800);
  EXPECT_EQ(form->BoundsRect().Bottom, 800);
  file.set_int("key2_form.form_left", 70);
  file.set_int("key2_form.form_top", 80);
  file.set_int("key2_form.visible", 0);
  form->LoadBounds(&file);
  EXPECT_FALSE(form->Visible());
  form->Show();
  // Teardown saves the bounds and frees the window, so form dangles from here on and only KeyForm
  // may be used. Show() came after the load of visible 0, so the saved value must be 1.
  host.reset();
  EXPECT_EQ(KeyForm, nullptr);
  c_config_file layout(0);
  layout.load(qvtest::data_root() + "/config/layout.cfg");
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(layout.get_int("key2_form.visible", -1), 1);
  EXPECT_EQ(layout.get_int("key2_form.form_left", -1), 70);
  // It starts shown the next time.
  host = std::make_unique<TMainForm>(nullptr);
  ASSERT_NE(KeyForm, nullptr);
  EXPECT_TRUE(KeyForm->Visible());
}

}  // namespace
}  // namespace paint
