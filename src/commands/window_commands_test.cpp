// The window block on the offscreen platform, inside the started program, with stand-in tool
// windows where a row needs one.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/key_form.h"
#include "app/menu_form.h"
#include "app/qv_pages.h"
#include "app/startup.h"
#include "app/tool_box.h"
#include "app/ui_mgr.h"
#include "commands/block_handlers.h"
#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/tool_form.h"
#include "panels/vec_prs.h"
#include "platform/gui/dialogs/message_box.h"
#include "test_support.h"

namespace paint {
namespace {

AnsiString config_dir() { return qvtest::data_root() + "/config"; }
// Slot numbers start at 1 here while app->layout_slots starts at 0, so slot_path(2) names
// layout2.cfg and its memory copy is layout_slots[1].
AnsiString slot_path(int n) { return config_dir() + "/layout" + std::to_string(n) + ".cfg"; }
using qvtest::clear_config;

class WindowBlock : public ::testing::Test {
 protected:
  // With menu_window set the menu lives in the menu-bar window, and a document window is made
  // beside it so that the Tab command has a current window.
  void start(bool menu_window) {
    // Settings or layout slots left by an earlier test would otherwise be picked up by this one.
    clear_config();
    if (menu_window) {
      std::filesystem::create_directories(std::string(config_dir()));
      qvtest::write_file(config_dir() + "/qv.cfg", "n30580=0\r\n");
    }
    // The host must exist before the application and the tool box are fetched.
    host = std::make_unique<TMainForm>(nullptr);
    app = get_app();
    box = get_tool_box();
    // With n30580=0 the host alone leaves current_main_form() null, as
    // TabDoesNothingWithoutADocumentWindow asserts, so the document window is made explicitly.
    if (menu_window) get_ui_mgr()->create_main_form(-1);
  }
  ~WindowBlock() override {
    if (app)
      for (TToolForm* form : stand_ins) app->tool_forms.remove(form);
    for (TToolForm* form : stand_ins) form->Free();
    // Reset by hand because the member's own destructor would run only after clear_config(), with
    // the host still alive while its configuration is removed.
    host.reset();
    clear_config();
  }
  // Needs start() to have run, since the form is added to the application's list. The fixture
  // keeps a second pointer and frees the form in its destructor.
  TToolForm* stand_in(const char* key, bool visible) {
    auto* form = create_object<TToolForm>(nullptr);
    form->key = key;
    form->closed = visible ? 0 : 1;
    form->SetVisible(visible);
    stand_ins.push_back(form);
    app->tool_forms.push_back(form);
    return form;
  }

  std::unique_ptr<TMainForm> host;
  c_paint_app* app = nullptr;
  TToolBoxForm* box = nullptr;
  std::vector<TToolForm*> stand_ins;
};

TEST_F(WindowBlock, ToolWindowRowsToggleTheirWindow) {
  start(false);
  struct row {
    int id;
    const char* key;
  };
  const row rows[] = {
      {0x8D01, "brush_form"}, {0x8D02, "layer_form"},     {0x8D03, "color_form"}, {0x8D04, "navi_form"},
      {0x8D07, "brush_set_form"}, {0x8D08, "tool_option_form"}, {0x8D11, "custom1"}, {0x8D12, "custom2"},
      {0x8D13, "custom3"}, {0x8D14, "custom4"},         {0x8D1B, "パネル1"},    {0x8D1C, "s2"},
      {0x8D28, "lview_form"},
  };
  // The standard windows are made by their first toggle, so their rows are always on; a custom
  // window needs a panels text first, and the layer view goes with panel 1.
  for (const row& r : rows) {
    const bool custom = r.id >= 0x8D11 && r.id <= 0x8D14;
    // For example 0x8D01 expects true, 0x8D12 expects false, and 0x8D28 expects whatever the
    // search for panel 1 finds.
    const bool expected = r.id == 0x8D28 ? find_tool_form("パネル1") != nullptr : !custom;
    EXPECT_EQ(is_command_enabled(r.id), expected) << std::hex << r.id;
  }
  EXPECT_FALSE(is_command_enabled(0x8D29)) << "no layer view to mirror";
  EXPECT_FALSE(is_command_enabled(0x8D70)) << "no panel 1";
  EXPECT_FALSE(is_window_command_enabled(0x8D0A));
  exec_window_command(0x8D0A);  // the empty slot: nothing
  exec_window_command(0x8D09);  // no window to toggle: nothing
  EXPECT_TRUE(box->Visible());

  for (const row& r : rows) stand_in(r.key, false);
  for (const row& r : rows) {
    SCOPED_TRACE(r.key);
    TToolForm* form = app->get_tool_form(r.id);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->key, r.key);
    EXPECT_TRUE(is_command_enabled(r.id));
    // The brush-set and tool-option windows exist from start-up and may show already.
    const bool shown = form->Visible();
    exec_command(r.id);
    EXPECT_EQ(form->Visible(), !shown);
    EXPECT_EQ(form->closed, shown ? 1 : 0);
    exec_command(r.id);
    EXPECT_EQ(form->Visible(), shown);
    EXPECT_EQ(form->closed, shown ? 0 : 1);
  }
  EXPECT_EQ(app->get_tool_form(0x8D0A), nullptr);
  EXPECT_TRUE(is_command_enabled(0x8D29));
  // The setting is a global that outlives the fixture, so its value is kept and put back.
  const bool mirror = g_setting_30581;
  exec_command(0x8D29);
  EXPECT_EQ(g_setting_30581, !mirror);
  g_setting_30581 = mirror;

  // 0x8D09 toggles every window one by one.
  app->toggle_tool_form(app->get_tool_form(0x8D01));
  // Only the 0x8D01 window was shown beforehand. It must hide while the others appear, which a
  // single common show or hide could not produce.
  exec_window_command(0x8D09);
  EXPECT_FALSE(app->get_tool_form(0x8D01)->Visible());
  EXPECT_TRUE(app->get_tool_form(0x8D02)->Visible());
  EXPECT_TRUE(app->get_tool_form(0x8D28)->Visible());
}

TEST_F(WindowBlock, TabHidesAndShowsEverythingButTheWindowsHiddenOneByOne) {
  start(true);
  ASSERT_NE(MenuForm, nullptr);
  // The toggle does nothing without a current document window, so the checks below depend on this.
  ASSERT_NE(current_main_form(), nullptr);
  TToolForm* shown = stand_in("brush_form", true);
  // Hidden with closed set to 1 before the first press, so the second press must leave it hidden.
  TToolForm* closed = stand_in("layer_form", false);
  EXPECT_TRUE(box->Visible());
  EXPECT_TRUE(MenuForm->Visible());
  exec_command(cmd_window_toggle_all);
  EXPECT_FALSE(box->Visible());
  EXPECT_FALSE(MenuForm->Visible());
  EXPECT_FALSE(shown->Visible());
  exec_command(cmd_window_toggle_all);
  EXPECT_TRUE(box->Visible());
  EXPECT_TRUE(MenuForm->Visible());
  EXPECT_TRUE(shown->Visible());
  EXPECT_FALSE(closed->Visible());
}

// Builds the host directly instead of through start(), which would add the document window that
// has to be absent here.
TEST_F(WindowBlock, TabDoesNothingWithoutADocumentWindow) {
  clear_config();
  std::filesystem::create_directories(std::string(config_dir()));
  qvtest::write_file(config_dir() + "/qv.cfg", "n30580=0\r\n");
  host = std::make_unique<TMainForm>(nullptr);
  ASSERT_EQ(current_main_form(), nullptr);
  exec_command(cmd_window_toggle_all);
  EXPECT_TRUE(get_tool_box()->Visible());
  // The tab row is enabled by has_main_form() alone, so an existing application is not enough.
  EXPECT_FALSE(is_command_enabled(cmd_window_tab));
}

TEST_F(WindowBlock, ThePressureAndKeyWindowsShow) {
  start(false);
  ASSERT_NE(KeyForm, nullptr);
  EXPECT_FALSE(KeyForm->Visible());
  EXPECT_TRUE(is_command_enabled(cmd_window_key_settings));
  exec_command(cmd_window_key_settings);
  EXPECT_TRUE(KeyForm->Visible());
  EXPECT_TRUE(is_command_enabled(cmd_window_vector_pressure));
  exec_command(cmd_window_vector_pressure);
  // Checked only after the command, which obtains the window through create_vec_prs_form().
  ASSERT_NE(VecPrsForm, nullptr);
  EXPECT_TRUE(VecPrsForm->Visible());
  // The fixture has no teardown step for this window, so the test hides it itself.
  VecPrsForm->Hide();
}

TEST_F(WindowBlock, LayoutSlotsSaveAndRestoreTheWindowsFromMemory) {
  start(false);
  // The load row looks for a file or folder at the slot's path, and clear_config() has left
  // neither.
  EXPECT_FALSE(is_command_enabled(cmd_window_load_layout_3));
  exec_command(cmd_window_load_layout_3);  // nothing to load
  EXPECT_EQ(box->size, 3);
  TToolForm* brush = stand_in("brush_form", true);
  brush->SetBounds(300, 200, 150, 120);
  // Left is 77 when saved, 10 when changed later and 500 in the rewritten file, so the value after
  // loading tells which source was used.
  box->SetLeft(77);
  KeyForm->Show();
  exec_command(cmd_window_save_layout_3);
  EXPECT_TRUE(is_command_enabled(cmd_window_load_layout_3));

  // A separate config object reads the file back, so these checks cover what reached the disk and
  // not the slot held in memory.
  c_config_file saved(0);
  ASSERT_TRUE(saved.load(slot_path(3)));
  for (const char* key : {"tool_box_form.form_left", "tool_box_form.form_top", "tool_box_form.form_width",
                          "tbcol_visible", "tool_box_form.size", "tool_box_form.vert", "key2_form.visible",
                          "key2_form.form_left", "main_form[0].form_left", "brush_form.form_left",
                          "brush_form.closed"})
    EXPECT_NE(saved.find_item(key), nullptr) << key;
  EXPECT_EQ(saved.get_int("tool_box_form.form_left", -1), 77);
  EXPECT_EQ(saved.get_int("key2_form.visible", -1), 1);
  EXPECT_EQ(saved.get_int("brush_form.form_left", -1), 300);

  // Changed windows, and a file changed behind the program's back: the slot in memory wins.
  box->ToggleIconSize();
  box->ToggleColorStrip();
  box->SetLeft(10);
  KeyForm->Hide();
  brush->SetBounds(5, 5, 150, 120);
  // Hides the brush window and sets closed to 1, so the load has to restore both along with the
  // position.
  app->toggle_tool_form(brush);
  qvtest::write_file(slot_path(3), "tool_box_form.form_left=500\r\ntool_box_form.size=1\r\n");
  exec_command(cmd_window_load_layout_3);
  EXPECT_EQ(box->Left(), 77);
  EXPECT_TRUE(box->IsColorStripVisible());
  EXPECT_EQ(box->size, 1) << "a vertical box keeps small icons whatever size a slot names but 1";
  EXPECT_TRUE(KeyForm->Visible());
  EXPECT_EQ(brush->Left(), 300);
  EXPECT_TRUE(brush->Visible());
  EXPECT_EQ(brush->closed, 0);
}

TEST_F(WindowBlock, AnUnreadableSlotIsReportedChangesNothingAndIsReadAgainLater) {
  start(false);
  std::vector<std::string> boxes;
  // Stands in for the message box during this test: it records the text and answers 1, so nothing
  // waits for a user.
  hook_scope<decltype(message_box_hook)> answer{message_box_hook, [&boxes](const AnsiString& text, const AnsiString&, UINT) {
                                                   boxes.push_back(text);
                                                   return 1;
                                                 }};
  std::string garbage;
  for (int i = 0; i < 12; ++i) garbage += "this is no setting line\r\n";
  qvtest::write_file(slot_path(2), garbage);
  // The row tests only that something exists at the path, not that it can be read.
  EXPECT_TRUE(is_command_enabled(cmd_window_load_layout_2));
  const int left = box->Left();
  exec_command(cmd_window_load_layout_2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("layout2.cfg"), std::string::npos) << boxes[0];
  EXPECT_EQ(box->Left(), left);
  // No memory copy may remain from the failed load, or the next load would use it instead of the
  // mended file.
  EXPECT_EQ(app->layout_slots[1], nullptr);

  // Saving the slot now writes what the windows hold, not a remnant of the damaged file; and a
  // mended file is read on the next load.
  qvtest::write_file(slot_path(2), "tool_box_form.form_left=61\r\n");
  exec_command(cmd_window_load_layout_2);
  EXPECT_EQ(box->Left(), 61);
  // Still the one message from the first load, so the second load reported nothing.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(WindowBlock, ASlotThatIsAFolderIsReportedAndChangesNothing) {
  // The message is compared word for word below, so the language is fixed before the program
  // starts.
  qvtest::language_scope english(1);
  start(false);
  std::vector<std::string> boxes;
  hook_scope<decltype(message_box_hook)> answer{message_box_hook, [&boxes](const AnsiString& text, const AnsiString&, UINT) {
                                                   boxes.push_back(text);
                                                   return 1;
                                                 }};
  // Made after start(), which clears the configuration folder.
  std::filesystem::create_directories(std::string(slot_path(3)));
  // The file test fails for a folder, so it is the directory test that keeps the row enabled.
  EXPECT_TRUE(is_command_enabled(cmd_window_load_layout_3));
  const int left = box->Left();
  exec_command(cmd_window_load_layout_3);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Cannot open \"" + slot_path(3) + "\": it is a folder."}));
  EXPECT_EQ(box->Left(), left);
  EXPECT_EQ(app->layout_slots[2], nullptr);
  // The failed load must neither remove nor replace the folder.
  EXPECT_TRUE(std::filesystem::is_directory(std::string(slot_path(3))));
}

TEST_F(WindowBlock, PagesTabBarAndPanelRowsFollowTheDocumentWindow) {
  start(false);
  ASSERT_NE(current_main_form(), nullptr);
  // A fresh start opens the start page in window 0.
  ASSERT_TRUE(main_form_has_page(start_page_id));
  EXPECT_FALSE(is_command_enabled(cmd_window_start));
  EXPECT_TRUE(is_command_enabled(cmd_window_tab));
  EXPECT_TRUE(is_command_enabled(cmd_window_layout));
  exec_command(cmd_window_layout);
  EXPECT_TRUE(main_form_has_page(layout_page_id));
  // A page row is enabled only while its page is not open, so running the command disables its own
  // row.
  EXPECT_FALSE(is_command_enabled(cmd_window_layout));
  // Compared with the state found here, so the check holds whether the bar starts shown or hidden.
  const bool tabs = is_tab_bar_visible(current_main_form());
  exec_command(cmd_window_tab);
  EXPECT_EQ(is_tab_bar_visible(current_main_form()), !tabs);
  // The tool box commands act on the box.
  exec_command(cmd_window_toolbox_size);
  // The box starts at size 3, as the layout slot test checks, and one toggle brings it to 1.
  EXPECT_EQ(box->size, 1);
  exec_command(cmd_window_toolbox_direction);
  EXPECT_EQ(box->vert, 0);
  exec_command(cmd_window_toolbox_colour);
  EXPECT_FALSE(box->IsColorStripVisible());
}

}  // namespace
}  // namespace paint
