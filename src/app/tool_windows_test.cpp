// The floating tool windows in the started program (offscreen, an 800 x 800 screen): the pages a
// panels text gives, the first placement from the layout file, layout slots, the windows made at
// start-up and written at shutdown, notices, keys, and bounds that no screen shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/key_routing.h"
#include "app/quorvalin_form.h"
#include "app/startup.h"
#include "app/ui_mgr.h"
#include "brush/library/brush_mgr.h"
#include "brush/library/brush_set.h"
#include "brush/settings/brush.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "panels/brush_ctrl2.h"
#include "panels/color_panel.h"
#include "panels/panel_column.h"
#include "panels/tool_form.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/menus.h"
#include "platform/gui/screen.h"
#include "platform/input_state.h"
#include "platform/language.h"
#include "test_support.h"
#include "tools/tool_data.h"
#include "widgets/bitmap_pickers.h"
#include "widgets/brush_set_ctrl.h"
#include "widgets/slider.h"
#include "widgets/swatch.h"

namespace paint {
namespace {

AnsiString config_path(const char* name) { return get_exe_dir() + "/config/" + name; }

void remove_config_files() {
  for (const char* name : {"qv.cfg", "layout.cfg", "key.txt", "key2.dat", "recent_files.txt", "brush.cfg"})
    for (const char* end : {"", ".bak"}) delete_file(config_path(name) + end);
}

// Lines of a settings file as the program writes them.
void write_config(const char* name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  qvtest::write_file(config_path(name), text);
}

std::unique_ptr<c_config_file> read_config(const char* name) {
  auto file = std::make_unique<c_config_file>(0);
  file->load(config_path(name));
  return file;
}

std::vector<std::string> page_captions(TToolForm* form) {
  std::vector<std::string> out;
  for (int i = 0; form->page_control && i < form->page_control->PageCount(); ++i)
    out.push_back(form->page_control->Pages(i)->Text());
  return out;
}

class ToolWindows : public ::testing::Test {
 protected:
  // A data root of the test's own: the other shards of this binary run beside it and write the
  // settings files of the shared one.
  void SetUp() override {
    const char* home = std::getenv("QUORVALIN_HOME");
    old_home_ = home ? home : "";
    ::setenv("QUORVALIN_HOME", root_.path().c_str(), 1);
    std::filesystem::create_directories(std::string(root_.file("config")));
    g_language_english = 0;
  }
  void TearDown() override {
    app_.reset();
    remove_config_files();
    g_language_english = 1;
    if (old_home_.empty()) ::unsetenv("QUORVALIN_HOME");
    else ::setenv("QUORVALIN_HOME", old_home_.c_str(), 1);
  }
  qvtest::scratch_dir root_;
  std::string old_home_;
  // The program, started with the layout and main settings lines given.
  void start(const std::vector<std::string>& layout = {}, const std::vector<std::string>& main = {}) {
    if (!layout.empty()) write_config("layout.cfg", layout);
    if (!main.empty()) write_config("qv.cfg", main);
    app_ = std::make_unique<TMainForm>(nullptr);
  }
  void quit() { app_.reset(); }
  c_paint_app* app() { return get_app(); }

  std::vector<std::string> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                                boxes.push_back(text);
                                                return 1;
                                              }};
  std::unique_ptr<TMainForm> app_;
};

TEST_F(ToolWindows, PanelsTextGivesOnePagePerKeywordInTheKeywordOrder) {
  start();
  const struct {
    const char* text;
    std::vector<std::string> pages;
  } rows[] = {
      {"color layer", {"ﾚｲﾔｰ", "色"}},
      {"brush_set", {"ﾌﾞﾗｼｾｯﾄ"}},
      {"brush1 brush_set", {"ﾌﾞﾗｼ", "ﾌﾞﾗｼｾｯﾄ"}},
      {"brush", {}},
      {"page", {}},
      {"navi ruler text_ keys", {"key", "ﾃｷｽﾄ", "定規", "ﾅﾋﾞｹﾞｰﾀｰ"}},
      {"hello layerx world", {"ﾚｲﾔｰ"}},
      {"channel tool_option texture_bitmap brush_bitmap", {"ﾁｬﾝﾈﾙ", "ﾂｰﾙｵﾌﾟｼｮﾝ", "ﾌﾞﾗｼ画像", "ﾃｸｽﾁｬ"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    TToolForm* form = create_tool_form("custom1", r.text);
    EXPECT_EQ(page_captions(form), r.pages);
    EXPECT_EQ(form->panels, r.text);
    EXPECT_EQ(form->Visible(), false) << "a window without keys starts hidden";
    form->key = "";  // not saved into the working layout
    form->Free();
  }
}

TEST_F(ToolWindows, CaptionFollowsThePageAndANamedPageOfTheOtherLanguageSelectsNothing) {
  start({"custom1.active_page=色", "custom2.active_page=layer"});
  TToolForm* first = create_tool_form("custom1", "color layer");
  EXPECT_EQ(first->Caption(), "custom1 色");
  first->page_control->SetActivePageIndex(0);
  first->OnPageChange(first->page_control);
  EXPECT_EQ(first->Caption(), "custom1 ﾚｲﾔｰ");
  TToolForm* second = create_tool_form("custom2", "color layer");
  EXPECT_EQ(second->page_control->ActivePageIndex(), 0);
  EXPECT_EQ(second->Caption(), "custom2 ﾚｲﾔｰ");
  for (TToolForm* f : {first, second}) {
    f->key = "";
    f->Free();
  }
}

TEST_F(ToolWindows, FirstPlacementAndTheAutoFoldOfTheMainSettings) {
  start({"color_form.closed=0", "color_form.form_auto_fold=1", "layer_form.closed=0", "layer_form.form_auto_fold=1",
         "layer_form.form_left=30", "layer_form.form_top=40", "layer_form.form_width=190", "layer_form.form_height=300"},
        {"color_form.auto_fold=0"});
  // No keys: hidden, at the builder's size.
  TToolForm* navi = open_tool_form("navi_form");
  ASSERT_NE(navi, nullptr);
  EXPECT_FALSE(navi->Visible());
  EXPECT_EQ(navi->closed, 1);
  EXPECT_EQ(navi->ClientWidth(), 200);
  EXPECT_EQ(navi->ClientHeight(), 220);
  EXPECT_EQ(navi->Caption(), "ナビゲーター");

  TToolForm* color = find_tool_form("color_form");
  TToolForm* layer = find_tool_form("layer_form");
  ASSERT_NE(color, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(color->Visible());
  EXPECT_EQ(color->auto_fold, 0) << "the main settings' 0 beats the layout's 1";
  EXPECT_EQ(layer->auto_fold, 1);
  EXPECT_EQ(layer->Left(), 30);
  EXPECT_EQ(layer->Top(), 40);
  EXPECT_EQ(layer->Width(), 190);
  EXPECT_EQ(layer->Height(), 300);
  EXPECT_EQ(layer->fold_bounds.left, 30);
  EXPECT_EQ(layer->fold_bounds.height, 300);

  // A slot's value holds until the next start.
  c_config_file slot(701);
  slot.set_int("color_form.form_auto_fold", 1);
  slot.set_int("color_form.closed", 0);
  color->LoadLayoutFrom(&slot);
  EXPECT_EQ(color->auto_fold, 1);
  quit();
  EXPECT_EQ(read_config("qv.cfg")->get_int("color_form.auto_fold", -1), 1);
}

TEST_F(ToolWindows, TheStartingWindowsAndTheirOrder) {
  start({"layer_form.closed=0", "brush_form.closed=0", "lview_form.closed=1", "custom3.panels=layer",
         "custom1.panels=color"});
  std::vector<std::string> keys;
  for (TToolForm* f : app()->tool_forms) keys.push_back(f->key);
  EXPECT_EQ(keys, (std::vector<std::string>{"brush_form", "layer_form", "custom1", "custom3", "brush_set_form",
                                            "tool_option_form"}));
  EXPECT_EQ(app()->tool_option_form, find_tool_form("tool_option_form"));
  EXPECT_EQ(find_tool_form("custom1")->custom_index, 1);
  EXPECT_EQ(find_tool_form("custom3")->custom_index, 3);
  EXPECT_FALSE(find_tool_form("brush_set_form")->Visible());
  EXPECT_TRUE(tool_window_exists(0x8D13));
  EXPECT_FALSE(tool_window_exists(0x8D12));
}

TEST_F(ToolWindows, CustomWindowsComeFromTheirPanelsTextAndAreWrittenBackAtShutdown) {
  start({"custom2.panels=layer color", "custom2.closed=0"});
  TToolForm* custom = find_tool_form("custom2");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(page_captions(custom), (std::vector<std::string>{"ﾚｲﾔｰ", "色"}));
  EXPECT_TRUE(custom->Visible());
  // Closing hides the window and remembers it.
  custom->Close();
  EXPECT_FALSE(custom->Visible());
  EXPECT_EQ(custom->closed, 1);
  quit();
  const auto layout = read_config("layout.cfg");
  EXPECT_EQ(layout->get_string("custom2.panels", ""), "layer color");
  EXPECT_EQ(layout->get_int("custom2.closed", -1), 1);
  EXPECT_EQ(layout->get_string("custom2.active_page", "x"), "ﾚｲﾔｰ");
  for (const char* key : {"custom0.panels", "custom1.panels", "custom3.panels", "custom4.panels"}) {
    ASSERT_NE(layout->find_item(key), nullptr) << key;
    EXPECT_EQ(layout->get_string(key, "x"), "") << key;
  }
  // The next start keeps it closed.
  start();
  ASSERT_NE(find_tool_form("custom2"), nullptr);
  EXPECT_FALSE(find_tool_form("custom2")->Visible());
}

// The tool options live in the first tool window with a tool-option page, else in the tool-option
// window. A custom window replaced by the custom window dialog or a layout slot hands them on.
TEST_F(ToolWindows, TheToolOptionsFollowTheWindowThatHostsThemWhenACustomWindowIsReplaced) {
  start({"custom1.panels=layer tool_option", "custom1.closed=0"});
  c_tool_data* tools = get_tool_data();
  ASSERT_NE(tools, nullptr);
  auto options = [tools] { return tools->get_option_panel(tools->tool)->GetPanel(); };
  TToolForm* first = find_tool_form("custom1");
  ASSERT_NE(first->tool_option_sheet, nullptr);
  ASSERT_EQ(options()->Parent(), first->tool_option_sheet);

  // The dialog's replacement without a tool-option page: the tool-option window takes them.
  replace_custom_tool_form(1, "color");
  EXPECT_EQ(options()->Parent(), app()->tool_option_form);
  // One with the page takes them back.
  replace_custom_tool_form(1, "tool_option brush1");
  TToolForm* second = find_tool_form("custom1");
  ASSERT_NE(second->tool_option_sheet, nullptr);
  EXPECT_EQ(options()->Parent(), second->tool_option_sheet);

  // A layout slot's replacement.
  c_config_file slot(701);
  slot.set_string("custom1.panels", "layer");
  slot.set_int("custom1.closed", 0);
  load_tool_forms_layout(&slot);
  EXPECT_NE(find_tool_form("custom1"), second);
  EXPECT_EQ(options()->Parent(), app()->tool_option_form);
}

TEST_F(ToolWindows, TheFunctionKeysToggleTheirWindows) {
  start();
  const struct {
    int key;
    const char* window;
  } rows[] = {{VK_F4, "brush_set_form"}, {VK_F5, "brush_form"}, {VK_F6, "color_form"}, {VK_F7, "layer_form"},
              {VK_F8, "navi_form"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.window);
    route_key_down(r.key, 0);
    route_key_up(r.key, 0);
    ASSERT_NE(find_tool_form(r.window), nullptr);
    EXPECT_TRUE(find_tool_form(r.window)->Visible());
    route_key_down(r.key, 0);
    route_key_up(r.key, 0);
    EXPECT_FALSE(find_tool_form(r.window)->Visible());
  }
}

TEST_F(ToolWindows, AClosedWindowIsStoredClosedAndStaysClosedAtTheNextStart) {
  start({"layer_form.closed=0", "layer_form.form_left=10", "layer_form.form_top=10"});
  TToolForm* layer = find_tool_form("layer_form");
  ASSERT_TRUE(layer->Visible());
  toggle_tool_window(0x8D02);
  EXPECT_FALSE(layer->Visible());
  quit();
  EXPECT_EQ(read_config("layout.cfg")->get_int("layer_form.closed", -1), 1);
  start();
  EXPECT_EQ(find_tool_form("layer_form"), nullptr) << "a closed standard window is not opened";
  toggle_tool_window(0x8D02);
  ASSERT_NE(find_tool_form("layer_form"), nullptr);
  EXPECT_TRUE(find_tool_form("layer_form")->Visible());
  EXPECT_EQ(find_tool_form("layer_form")->closed, 0);
}

TEST_F(ToolWindows, ASlotRestoresBoundsColumnsFoldsAndCustomWindows) {
  start({"s2.closed=0", "s2.form_left=300", "s2.form_top=100", "s2.form_width=180", "s2.form_height=400",
         "color_form.closed=0", "color_form.form_left=20", "color_form.form_top=30", "custom1.panels=layer",
         "custom1.closed=0", "custom1.form_left=400", "custom1.form_top=50"});
  TToolForm* s2 = find_tool_form("s2");
  TToolForm* color = find_tool_form("color_form");
  ASSERT_NE(s2, nullptr);
  ASSERT_NE(s2->column, nullptr);
  c_ctrl_list* group = s2->column->find_group(20);
  ASSERT_NE(group, nullptr);
  const unsigned char group_visible = group->visible;

  c_config_file slot(701);
  save_tool_forms_layout(&slot);
  EXPECT_EQ(slot.get_int("s2.form_left", 0), 300);
  EXPECT_EQ(slot.get_string("custom1.panels", ""), "layer");

  // Everything changes.
  s2->SetBounds(10, 10, 150, 250);
  color->SetBounds(200, 200, color->Width(), color->Height());
  color->fold = 1;
  group->set_visible(!group_visible);
  group->fold = 1;
  color->color_object->item_swatches->Click();
  TToolForm* custom = find_tool_form("custom1");
  toggle_tool_window(0x8D11);
  EXPECT_FALSE(custom->Visible());

  load_tool_forms_layout(&slot);
  EXPECT_EQ(s2->Left(), 300);
  EXPECT_EQ(s2->Top(), 100);
  EXPECT_EQ(s2->Width(), 180);
  EXPECT_EQ(s2->Height(), 400);
  EXPECT_EQ(color->Left(), 20);
  EXPECT_EQ(color->Top(), 30);
  EXPECT_EQ(color->fold, 0);
  EXPECT_EQ(group->visible, group_visible);
  EXPECT_EQ(group->fold, 0);
  EXPECT_TRUE(color->color_object->swatches->Visible());
  EXPECT_EQ(find_tool_form("custom1"), custom) << "the same panels text keeps the window";
  EXPECT_TRUE(custom->Visible());

  // A slot with another panels text replaces the custom window; the old one is hidden.
  slot.set_string("custom1.panels", "color");
  load_tool_forms_layout(&slot);
  TToolForm* fresh = find_tool_form("custom1");
  ASSERT_NE(fresh, custom);
  EXPECT_FALSE(custom->Visible());
  EXPECT_EQ(page_captions(fresh), (std::vector<std::string>{"色"}));
  EXPECT_EQ(fresh->custom_index, 1);
  EXPECT_TRUE(fresh->Visible());
  EXPECT_EQ(fresh->Left(), 400);
  quit();
  EXPECT_EQ(read_config("layout.cfg")->get_string("custom1.panels", ""), "color");
}

TEST_F(ToolWindows, BoundsSurviveThreeSaveAndLoadCyclesWithoutDrift) {
  start({"layer_form.closed=0", "layer_form.form_left=123", "layer_form.form_top=45", "layer_form.form_width=201",
         "layer_form.form_height=333"});
  TToolForm* layer = find_tool_form("layer_form");
  for (int cycle = 0; cycle < 3; ++cycle) {
    c_config_file slot(701);
    layer->SaveLayoutTo(&slot);
    layer->SetBounds(0, 0, 100, 100);
    layer->LoadLayoutFrom(&slot);
  }
  EXPECT_EQ(layer->Left(), 123);
  EXPECT_EQ(layer->Top(), 45);
  EXPECT_EQ(layer->Width(), 201);
  EXPECT_EQ(layer->Height(), 333);
  quit();
  start();
  layer = find_tool_form("layer_form");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Left(), 123);
  EXPECT_EQ(layer->Width(), 201);
}

// Bounds that no screen shows, or a size no desktop holds, from a layout file written elsewhere:
// the window comes back wholly inside the screen's work area (800 x 800 offscreen).
TEST_F(ToolWindows, BoundsFromAFileStayOnTheScreenAndWithinTheDesktop) {
  start({"layer_form.closed=0", "layer_form.form_left=5000", "layer_form.form_top=5000", "color_form.closed=0",
         "color_form.form_width=2147483647", "color_form.form_height=-40", "color_form.form_left=10",
         "color_form.form_top=10"});
  TToolForm* layer = find_tool_form("layer_form");
  TToolForm* color = find_tool_form("color_form");
  // On no screen: centred, at its builder's size (186 x 480 with the frame).
  EXPECT_EQ(layer->Left(), 307);
  EXPECT_EQ(layer->Top(), 160);
  EXPECT_EQ(color->Left(), 0) << "as wide as the screen: moved to its left edge";
  EXPECT_EQ(color->Width(), 800) << "the offscreen desktop is 800 x 800";
  EXPECT_EQ(color->fold_bounds.width, 800);
  EXPECT_EQ(color->fold_bounds.height, 1);

  c_config_file slot(701);
  slot.set_int("layer_form.closed", 0);
  slot.set_int("layer_form.form_left", -9000);
  slot.set_int("layer_form.form_top", 20);
  slot.set_int("layer_form.form_width", 2147483647);
  slot.set_int("layer_form.form_height", 2147483647);
  layer->SetBounds(50, 60, 200, 300);
  layer->LoadLayoutFrom(&slot);
  EXPECT_EQ(layer->Left(), 0);
  EXPECT_EQ(layer->Width(), 800);
  EXPECT_EQ(layer->Top(), 1) << "kept off the top edge, where it would fold away";
  EXPECT_EQ(layer->Height(), 799);
  // Partly off the bottom right corner: moved in, the size kept.
  slot.set_int("layer_form.form_left", 700);
  slot.set_int("layer_form.form_top", 650);
  slot.set_int("layer_form.form_width", 200);
  slot.set_int("layer_form.form_height", 300);
  layer->LoadLayoutFrom(&slot);
  EXPECT_EQ(layer->BoundsRect(), TRect(600, 500, 800, 800));
  EXPECT_EQ(read_config("layout.cfg")->get_int("layer_form.form_left", 0), 5000) << "the file stays as it was";

  // A value that is not a number keeps its default; the rest of the slot still applies.
  c_config_file damaged(701);
  damaged.set_string("layer_form.form_left", "abc");
  damaged.set_string("layer_form.closed", "no");
  damaged.set_int("layer_form.form_top", 70);
  damaged.set_string("color_form.color_form.swatch_ctrl.visible", "?");
  damaged.set_string("layer_thumbnail_size", "big");
  layer->SetBounds(50, 60, 200, 300);
  load_tool_forms_layout(&damaged);
  EXPECT_EQ(layer->Left(), 50);
  EXPECT_EQ(layer->Top(), 70);
  EXPECT_FALSE(layer->Visible()) << "closed reads its default, 1";
}

// The idle pass's last step frees the layer-view window once it is hidden with its release flag
// set; until then it stays, shown or hidden. Its window command makes a new one.
TEST_F(ToolWindows, AHiddenLayerViewWindowWithItsReleaseFlagGoesAtTheEndOfAnIdlePass) {
  start({"lview_form.closed=0"});
  TToolForm* view = find_tool_form("lview_form");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->release, 0);
  auto pass = [] {
    bool done = true;
    Application->OnIdle(Application, done);
  };
  view->Hide();
  pass();
  ASSERT_EQ(find_tool_form("lview_form"), view) << "no release flag: the hidden window stays";
  view->Show();
  view->release = 1;
  pass();
  ASSERT_EQ(find_tool_form("lview_form"), view) << "a shown window stays";
  const int windows = app()->tool_forms.size();
  view->Hide();
  pass();
  EXPECT_EQ(find_tool_form("lview_form"), nullptr);
  EXPECT_EQ(app()->tool_forms.size(), windows - 1);
  toggle_tool_window(0x8D28);
  ASSERT_NE(find_tool_form("lview_form"), nullptr);
  EXPECT_EQ(app()->tool_forms.size(), windows);
  EXPECT_EQ(find_tool_form("lview_form")->release, 0);
}

// F4 on a first start: the brush-set window has no stored place. It opens where the user sees it
// whole, below the top edge (where it would fold away as soon as the pointer leaves it), and a
// new custom window stands apart from it. A window stored folded shows its strip.
TEST_F(ToolWindows, AWindowWithNoStoredPlaceOpensWhollyOnTheScreenAndAFoldedOneShowsItsStrip) {
  start({"color_form.closed=0", "color_form.form_fold=1", "color_form.form_left=100", "color_form.form_top=-7",
         "color_form.form_width=135", "color_form.form_height=10", "color_form.form_fheight=400"});
  toggle_tool_window(0x8D07);
  TToolForm* set = find_tool_form("brush_set_form");
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->Visible());
  const TRect screen(0, 0, 800, 800);
  EXPECT_EQ(set->BoundsRect().Intersect(screen), set->BoundsRect()) << "wholly on the screen";
  EXPECT_GT(set->Top(), 0);
  EXPECT_GE(set->ClientWidth(), 100);
  EXPECT_GE(set->ClientHeight(), 100);
  replace_custom_tool_form(2, "layer");
  TToolForm* custom = find_tool_form("custom2");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->BoundsRect().Intersect(screen), custom->BoundsRect());
  EXPECT_GT(custom->Top(), 0);
  EXPECT_FALSE(custom->Left() == set->Left() && custom->Top() == set->Top()) << "a step further";
  // The pointer far away: neither folds.
  hook_scope<decltype(cursor_pos_hook)> pointer{cursor_pos_hook, [] { return POINT{790, 790}; }};
  hook_scope<hook<bool()>> active{idle_hooks().app_active, [] { return true; }};
  app()->update_auto_fold();
  EXPECT_EQ(set->fold, 0);
  EXPECT_EQ(custom->fold, 0);
  toggle_tool_window(0x8D07);
  EXPECT_FALSE(set->Visible()) << "F4 again hides it";

  TToolForm* color = find_tool_form("color_form");
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->fold, 1);
  EXPECT_EQ(color->Top(), 0);
  EXPECT_EQ(color->Width(), 135);
  EXPECT_EQ(color->ClientHeight(), 10) << "a strip of its client area shows under the frame";
  EXPECT_EQ(color->fold_bounds.height, 400);
}

TEST_F(ToolWindows, NoticesReachTheWindowsThatShowWhatChanged) {
  start({"custom1.panels=texture_bitmap brush_set", "custom2.panels=brush_set"});
  TToolForm* one = find_tool_form("custom1");
  TToolForm* two = find_tool_form("custom2");
  app()->texture_folder = "/";
  app()->Broadcast("texture_folder_changed", nullptr, 0);
  EXPECT_EQ(one->texture_ctrl->folder_list->text, "/");

  // Two sets, one shown by each window; a change of the first refreshes only its list.
  c_brush_set shown(3), other(3);
  one->brush_list_object->slot_list->ShowSet(&shown);
  two->brush_list_object->slot_list->ShowSet(&other);
  c_custom_brush* const shown_first = shown.slots[0];
  c_custom_brush* const other_first = other.slots[0];
  std::swap(shown.slots[0], shown.slots[1]);
  std::swap(other.slots[0], other.slots[1]);
  app()->Broadcast("brush_set changed", &shown, 0);
  EXPECT_EQ(one->brush_list_object->slot_list->rows[0]->brush, shown.slots[0]);
  EXPECT_NE(one->brush_list_object->slot_list->rows[0]->brush, shown_first);
  EXPECT_EQ(two->brush_list_object->slot_list->rows[0]->brush, other_first) << "the other set was not told";
  one->brush_list_object->slot_list->ShowSet(nullptr);
  two->brush_list_object->slot_list->ShowSet(nullptr);
}

void press(QWidget* w, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &up);
}

TEST_F(ToolWindows, TabRunsTheHideAllKeyAndTheArrowsReachTheKeyRouter) {
  start({"layer_form.closed=0", "color_form.closed=0", "navi_form.closed=1"});
  TToolForm* layer = find_tool_form("layer_form");
  TToolForm* color = find_tool_form("color_form");
  ASSERT_TRUE(has_main_form());
  // Tab to the window: everything goes, and comes back but the window closed one by one.
  press(layer->window_widget(), Qt::Key_Tab);
  EXPECT_FALSE(layer->Visible());
  EXPECT_FALSE(color->Visible());
  EXPECT_TRUE(tool_windows_hidden());
  toggle_tool_window(0x8D04);  // opens the navigator, closed = 0
  find_tool_form("navi_form")->closed = 1;
  press(color->window_widget(), Qt::Key_Tab);
  EXPECT_TRUE(layer->Visible());
  EXPECT_TRUE(color->Visible());
  EXPECT_FALSE(find_tool_form("navi_form")->Visible());
  EXPECT_EQ(layer->ActiveControl(), nullptr) << "Tab never moves the focus to a control";

  // The arrows reach the key router: a slider that takes typed keys receives them.
  std::vector<int> keys;
  hook_scope<decltype(slider_key_input)> typed(slider_key_input,
                                                [&keys](TQVSlider*, int key, int) { keys.push_back(key); });
  TQVSlider slider(nullptr);
  set_key_input_slider(&slider);
  for (int k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) press(layer->window_widget(), k);
  set_key_input_slider(nullptr);
  EXPECT_EQ(keys, (std::vector<int>{VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}));
}

TEST_F(ToolWindows, FoldedWindowsAndPagesKeepTheirHeight) {
  start({"color_form.closed=0", "custom1.panels=color layer", "custom1.closed=0", "custom1.form_height=500"});
  // A colour panel on a page of a window of several pages never sizes the window.
  TToolForm* custom = find_tool_form("custom1");
  const int height = custom->Height();
  custom->color_object->item_swatches->Click();
  custom->color_object->item_rgb->Click();
  EXPECT_EQ(custom->Height(), height);

  // A folded window keeps its strip; the panel's new height is where it unfolds to.
  TToolForm* color = find_tool_form("color_form");
  color->fold = 1;
  color->SetBounds(color->Left(), -7, 135, 10);
  color->color_object->item_swatches->Click();
  EXPECT_EQ(color->Height(), 10);
  TToolForm* layer = open_tool_form("layer_form");
  layer->fold = 1;
  layer->SetBounds(layer->Left(), -7, 135, 10);
  layer->TakeClientHeight(250);
  EXPECT_EQ(layer->Height(), 10);
  EXPECT_EQ(layer->fold_bounds.height, 250 + TCustomForm::frame_allowance(bsSizeToolWin).cy);
  layer->fold = 0;
  layer->TakeClientHeight(250);
  EXPECT_EQ(layer->ClientHeight(), 250);
}

// A window manager whose frames are 4 pixels taller than the 23 that a tool window's bounds
// count: a window fitted to the 800-pixel work area leaves room for the frame it really gets.
TEST_F(ToolWindows, AWindowFittedToTheScreenHasRoomForTheFrameTheWindowManagerDraws) {
  start({"layer_form.closed=0", "layer_form.form_left=10", "layer_form.form_top=100"});
  TToolForm* layer = find_tool_form("layer_form");
  ASSERT_NE(layer, nullptr);
  struct reset {
    ~reset() { TCustomForm::note_window_system_frame(bsSizeToolWin, SIZE{0, 0}); }
  } later;
  // Every window shown notes the frame it got (the offscreen platform's own is small): the frame
  // is noted again just before each fit.
  TCustomForm::note_window_system_frame(bsSizeToolWin, SIZE{2, 27});
  layer->TakeClientHeight(2000);
  EXPECT_EQ(layer->Top(), 1) << "kept off the top edge";
  EXPECT_EQ(layer->ClientHeight(), 772) << "1 + 27 + 772 = 800: the frame ends at the screen's edge";
  layer->SetBounds(10, 600, 200, 100);
  TCustomForm::note_window_system_frame(bsSizeToolWin, SIZE{2, 27});
  layer->TakeClientHeight(300);
  EXPECT_EQ(layer->Top(), 473) << "moved up: 473 + 27 + 300 = 800";
  EXPECT_EQ(layer->ClientHeight(), 300);
  TCustomForm::note_window_system_frame(bsSizeToolWin, SIZE{2, 21});
  layer->TakeClientHeight(2000);
  EXPECT_EQ(layer->ClientHeight(), 776) << "a smaller frame than the counted 23 changes nothing";
}

// The windows of the last run come back before the window manager has framed any tool window:
// they are fitted by the 23 pixels of frame their bounds count. Once the frame is known (25 tall,
// as openbox draws it), every tool window is fitted again, shown or hidden, so that none reaches
// 2 pixels past the bottom of the 800 x 800 screen, and a restart gives the same sizes.
TEST_F(ToolWindows, WindowsPlacedBeforeTheFrameWasKnownAreFittedAgainByIt) {
  struct reset {
    ~reset() { TCustomForm::note_window_system_frame(bsSizeToolWin, SIZE{0, 0}); }
  } later;
  const std::vector<std::string> layout = {
      // The brush window as tall as the screen (its panel asks for more), as a run under the
      // window manager stored it: 1 + 797 + 2 more of frame = 800.
      "brush_form.closed=0", "brush_form.form_left=100", "brush_form.form_top=1", "brush_form.form_width=158",
      "brush_form.form_height=797",
      // The brush-set window, hidden, ending at the screen's bottom by the counted frame.
      "brush_set_form.closed=1", "brush_set_form.form_left=300", "brush_set_form.form_top=600",
      "brush_set_form.form_width=200", "brush_set_form.form_height=200"};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the first run" : "the run after it");
    TCustomForm::note_window_system_frame(bsSizeToolWin, SIZE{0, 0});
    start(run == 0 ? layout : std::vector<std::string>{});
    TToolForm* brush = find_tool_form("brush_form");
    TToolForm* set = find_tool_form("brush_set_form");
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(brush->ClientHeight(), 776) << "1 + 23 + 776 = 800 by the counted frame";
    EXPECT_EQ(set->Top(), run == 0 ? 600 : 598) << "the first run ends where the frame was known";

    TCustomForm::note_window_system_frame(bsSizeToolWin, SIZE{2, 25});
    EXPECT_EQ(brush->Top(), 1);
    EXPECT_EQ(brush->ClientHeight(), 774) << "1 + 25 + 774 = 800";
    EXPECT_EQ(brush->Height(), 797);
    EXPECT_EQ(set->BoundsRect(), TRect(300, 598, 500, 798)) << "moved up: 598 + 200 + 2 = 800";
    EXPECT_FALSE(set->Visible());
    quit();
    EXPECT_EQ(read_config("layout.cfg")->get_int("brush_form.form_height", -1), 797);
  }
}

}  // namespace
}  // namespace paint
