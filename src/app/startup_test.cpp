// Start-up and shutdown of the whole program on the offscreen platform, in a data root that holds
// nothing of ours.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_cursors.h"
#include "app/color_mgr.h"
#include "app/idle_loop.h"
#include "app/key_cmd.h"
#include "app/key_form.h"
#include "app/key_routing.h"
#include "app/quorvalin_form.h"
#include "app/tool_box.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "document/undo/temp_files.h"
#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_file.h"
#include "panels/tool_form.h"
#include "panels/tool_option_objects.h"
#include "platform/gui/buttons.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/cursors.h"
#include "platform/gui/dialogs/message_box.h"
#include "test_support.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"
#include "view/pic_view.h"

namespace paint {
namespace {

AnsiString config_path(const char* name) { return get_exe_dir() + "/config/" + name; }

void remove_config_files() {
  for (const char* name : {"qv.cfg", "layout.cfg", "key.txt", "key2.dat", "recent_files.txt", "brush.cfg"})
    for (const char* end : {"", ".bak"}) delete_file(config_path(name) + end);
}

std::unique_ptr<c_config_file> read_config(const char* name) {
  auto file = std::make_unique<c_config_file>(0);
  file->load(config_path(name));
  return file;
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override { remove_config_files(); }
  void TearDown() override { remove_config_files(); }
  std::vector<std::string> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                                boxes.push_back(text);
                                                return 1;
                                              }};
};

TEST_F(StartUp, StartAndShutdownInAnEmptyDataRootWriteTheSettings) {
  {
    TMainForm form(nullptr);
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(get_main_form(), &form);
    EXPECT_FALSE(form.Visible());
    // Every manager is there, in the order the later ones need.
    ASSERT_NE(get_tool_data(), nullptr);
    EXPECT_EQ(get_tool_data()->tool, 2);  // the start tool without settings
    EXPECT_NE(get_color_mgr(), nullptr);
    EXPECT_NE(get_brush_mgr(), nullptr);
    EXPECT_NE(get_tile_mgr(), nullptr);
    EXPECT_NE(get_sc_tile_mgr(), nullptr);
    EXPECT_NE(get_temp_files(), nullptr);
    EXPECT_NE(get_paint_engine(), nullptr);
    EXPECT_NE(get_config(), nullptr);
    EXPECT_EQ(app->key_tables[0].size(), 256);
    EXPECT_NE(app->app_impl, nullptr);
    EXPECT_TRUE(directory_exists(get_exe_dir() + "/config"));
    EXPECT_TRUE(static_cast<bool>(Application->OnIdle));
    EXPECT_TRUE(static_cast<bool>(Application->OnMessage));

    // A tool held by a key is not the one saved.
    get_tool_data()->tool = 5;
    get_tool_data()->temp_tool = 9;
    app->bitmap_folder = "/tips/";
    app->texture_folder = "/textures/";
    bool done = true;
    Application->OnIdle(Application, done);
  }
  EXPECT_EQ(get_app(), nullptr);
  EXPECT_EQ(get_tool_data(), nullptr);
  EXPECT_EQ(get_color_mgr(), nullptr);
  EXPECT_EQ(get_brush_mgr(), nullptr);
  EXPECT_EQ(get_temp_files(), nullptr);
  EXPECT_EQ(get_paint_engine(), nullptr);
  EXPECT_EQ(get_config(), nullptr);
  EXPECT_FALSE(static_cast<bool>(Application->OnIdle));

  const auto main = read_config("qv.cfg");
  EXPECT_EQ(main->get_int("n10001", 0), 5);
  EXPECT_EQ(main->get_string("bitmap_folder", ""), "/tips/");
  EXPECT_EQ(main->get_string("texture_folder", ""), "/textures/");
  const auto layout = read_config("layout.cfg");
  for (int i = 0; i < 5; ++i) {
    const AnsiString key = "custom" + std::to_string(i) + ".panels";
    ASSERT_NE(layout->find_item(key), nullptr) << key;
    EXPECT_EQ(layout->get_string(key, "x"), "") << key;
  }
  EXPECT_EQ(qvtest::read_file(config_path("key2.dat")).size(), 120324u);
  EXPECT_TRUE(boxes.empty());

  // The next start takes the tool and the folders back.
  {
    TMainForm form(nullptr);
    EXPECT_EQ(get_tool_data()->tool, 5);
    EXPECT_EQ(get_app()->bitmap_folder, "/tips/");
    EXPECT_EQ(get_app()->texture_folder, "/textures/");
  }
}

// Start-up makes only the start tool's option panel; the others are made when their tool is first
// chosen. A tool key pressed at once, before any idle pass, still shows its tool's panel, and a
// sub-mode chosen before its panel exists is the one the panel shows.
TEST_F(StartUp, AToolChosenRightAfterStartUpShowsItsOptionPanel) {
  TMainForm form(nullptr);
  c_paint_app* app = get_app();
  c_tool_data* tools = get_tool_data();
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(app->tool_option_host(), nullptr);
  ASSERT_NE(tools->brush_object, nullptr);
  EXPECT_EQ(tools->brush_object->GetPanel()->Parent(), app->tool_option_host());
  EXPECT_EQ(tools->option_objects().size(), 1u);
  EXPECT_EQ(tools->lasso_object, nullptr);
  EXPECT_EQ(tools->shape_object, nullptr);

  route_key_down('L', 0);  // the lasso's shortcut
  route_key_up('L', 0);
  EXPECT_EQ(tools->tool, 13);
  ASSERT_NE(tools->lasso_object, nullptr);
  EXPECT_EQ(tools->lasso_object->GetPanel()->Parent(), app->tool_option_host());
  EXPECT_EQ(tools->brush_object->GetPanel()->Parent(), nullptr);

  tools->set_shape_mode(2);
  EXPECT_EQ(tools->shape_object, nullptr);
  app->select_tool(15);
  auto* shape = dynamic_cast<TShapeToolObject*>(tools->shape_object.get());
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetPanel()->Parent(), app->tool_option_host());
  int down = 0;
  for (TSpeedButton* b : shape->modes.mode_buttons)
    if (b->Down()) down = b->Tag;
  EXPECT_EQ(down, 2);
  EXPECT_EQ(tools->option_objects().size(), 3u);
}

TEST_F(StartUp, AFailedKeyFileWriteStillSavesTheSettings) {
  {
    TMainForm form(nullptr);
    get_tool_data()->tool = 3;
    // config/key2.dat as a folder: the key tables cannot be put in place.
    force_directories(config_path("key2.dat"));
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("key2.dat"), std::string::npos) << boxes[0];
  EXPECT_EQ(read_config("qv.cfg")->get_int("n10001", 0), 3);
  ::rmdir(config_path("key2.dat").c_str());
}

// --- quitting with unsaved pictures ---

class Quitting : public StartUp {
 protected:
  void SetUp() override {
    StartUp::SetUp();
    reset_save_prompts_done();
  }
  void TearDown() override {
    reset_save_prompts_done();
    StartUp::TearDown();
  }
  Pic* modified_picture() {
    Pic* pic = get_app()->new_picture(16, 16, 72, "");
    if (pic) pic->sentinel_serial = -1;
    return pic;
  }
  // Handles events until the prompt count reaches n (the signal's byte arrives through the loop).
  void handle_events_until(size_t n) {
    for (int i = 0; i < 500 && asked.size() < n; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      ::usleep(1000);
    }
  }
  std::vector<int> asked;  // the untitled number of the picture each prompt was about
  std::vector<int> answers;
  std::function<void()> while_asking = [] {};
  hook_scope<decltype(message_box_hook)> prompts{
      message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT flags) {
        EXPECT_EQ(flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING)) << text;
        // The prompt names the picture by its title, "(untitled <n>) ..." in either language.
        const size_t at = text.find(")");
        const size_t space = at == std::string::npos ? at : text.rfind(' ', at);
        asked.push_back(space == std::string::npos ? -1 : std::stoi(text.substr(space + 1)));
        while_asking();
        const int answer = answers.empty() ? IDCANCEL : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
      }};
};

TEST_F(Quitting, SigtermAsksAboutEachModifiedPictureAndCancelKeepsTheProgramRunning) {
  TMainForm form(nullptr);
  ASSERT_NE(modified_picture(), nullptr);
  ASSERT_NE(get_app()->new_picture(16, 16, 72, ""), nullptr);  // saved: nothing to ask
  ASSERT_NE(modified_picture(), nullptr);
  TCustomForm* main_form = Application->MainForm();
  Application->set_main_form(&form);
  // A second SIGTERM while the first question is up neither asks again nor quits under it.
  while_asking = [&] {
    while_asking = [] {};
    ::raise(SIGTERM);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  answers = {IDCANCEL};
  ::raise(SIGTERM);
  handle_events_until(1);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Application->set_main_form(main_form);
  EXPECT_EQ(asked, (std::vector<int>{1}));
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(get_app()->pictures.size(), 3);

  // The next close asks again, about each modified picture; No to both lets the program end, and
  // a later close (the quit that follows) asks nothing more.
  answers = {IDNO, IDNO};
  EXPECT_TRUE(form.CloseQuery());
  EXPECT_EQ(asked, (std::vector<int>{1, 1, 3}));
  EXPECT_TRUE(form.CloseQuery());
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(Quitting, AnUnmodifiedProgramClosesWithoutAQuestion) {
  TMainForm form(nullptr);
  ASSERT_NE(get_app()->new_picture(16, 16, 72, ""), nullptr);
  EXPECT_TRUE(form.CloseQuery());
  EXPECT_TRUE(asked.empty());
}

// --- what start-up loads ---

TEST_F(StartUp, StartUpLoadsTheToolCursorsSoAPictureShowsTheBrushCursor) {
  namespace fs = std::filesystem;
  const fs::path shipped = fs::read_symlink("/proc/self/exe").parent_path() / "cursor";
  const fs::path folder = fs::path(get_exe_dir().c_str()) / "cursor";
  ASSERT_TRUE(fs::exists(shipped / "brush.cur"));
  fs::create_directories(folder);
  for (const auto& e : fs::directory_iterator(shipped))
    fs::copy_file(e.path(), folder / e.path().filename(), fs::copy_options::overwrite_existing);
  free_screen_cursor_slots();
  {
    TMainForm form(nullptr);
    EXPECT_EQ(get_tool_data()->tool, 2);
    for (int slot = 1; slot <= 19; ++slot) EXPECT_NE(screen_cursor_slot(slot), nullptr) << slot;
    ASSERT_NE(screen_cursor_slot(4), nullptr);
    ASSERT_NE(get_app()->new_picture(16, 16, 72, ""), nullptr);
    c_view* view = get_active_view();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->control, nullptr);
    ASSERT_NE(view->control->widget(), nullptr);
    const QCursor shown = view->control->widget()->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor) << "the arrow instead of the brush";
    EXPECT_EQ(shown.pixmap().toImage(), screen_cursor_slot(4)->cursor.pixmap().toImage());
  }
  free_screen_cursor_slots();
  fs::remove_all(folder);
}

// --- what shutdown deletes ---

TEST_F(StartUp, ShutdownDeletesEveryViewAfterTheWindowsThatHeldThem) {
  const int alive_before = live_pic_view_count();
  std::vector<int> windows_left;  // the document windows still open as each view went
  {
    TMainForm form(nullptr);
    // The panel columns' views (the navigator's) come with the window; they go with it too.
    const int with_window = live_pic_view_count();
    ASSERT_NE(get_app()->new_picture(16, 16, 72, ""), nullptr);
    ASSERT_NE(get_app()->new_picture(24, 24, 72, ""), nullptr);
    ASSERT_EQ(get_app()->views.size(), 2);
    ASSERT_EQ(main_form_count(), 1);
    EXPECT_EQ(live_pic_view_count(), with_window + 2);
    // Watch the window list's deletion of views (the application's shutdown calls it).
    hook<void(c_view*)>& deletion = idle_hooks().delete_view;
    std::function<void(c_view*)> windows_deletion = deletion.install(nullptr);
    ASSERT_TRUE(windows_deletion);
    deletion.install([&windows_left, windows_deletion](c_view* view) {
      windows_left.push_back(main_form_count());
      windows_deletion(view);
    });
  }
  EXPECT_EQ(windows_left, (std::vector<int>{0, 0}));
  EXPECT_EQ(live_pic_view_count(), alive_before);
  EXPECT_FALSE(idle_hooks().delete_view.installed());
}

// The program's own end: the host form belongs to the platform application, which frees what it
// owns newest first once the message loop is over. The key settings window is still there when
// the application's shutdown saves its place; the tool windows go in their order, the tool box last.
TEST_F(StartUp, TheEndOfTheLoopSavesTheKeyWindowAndFreesTheToolBoxLast) {
  const int owned_before = Application->ComponentCount();
  TMainForm* form = create_object<TMainForm>(Application);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(KeyForm, nullptr);
  EXPECT_EQ(KeyForm->Owner(), nullptr);
  KeyForm->SetBounds(123, 145, 300, 160);
  KeyForm->Show();
  std::vector<std::string> freed;
  auto watch = [&freed](TCustomForm* f, const std::string& name) {
    TNotifyEvent before = f->OnDestroy;
    f->OnDestroy = [&freed, before, name](TObject* sender) {
      freed.push_back(name);
      if (before) before(sender);
    };
  };
  for (TToolForm* f : get_app()->tool_forms) watch(f, f->key);
  ASSERT_NE(get_tool_box(), nullptr);
  watch(get_tool_box(), "tool box");
  while (Application->ComponentCount() > owned_before) {
    TComponent* last = Application->Components(Application->ComponentCount() - 1);
    Application->RemoveComponent(last);
    last->Free();
  }
  EXPECT_EQ(get_app(), nullptr);
  EXPECT_EQ(KeyForm, nullptr);
  EXPECT_EQ(freed, (std::vector<std::string>{"brush_set_form", "tool_option_form", "tool box"}));
  const auto layout = read_config("layout.cfg");
  EXPECT_EQ(layout->get_int("key2_form.form_left", -1), 123);
  EXPECT_EQ(layout->get_int("key2_form.form_top", -1), 145);
  EXPECT_EQ(layout->get_int("key2_form.form_width", -1), 300);
  EXPECT_EQ(layout->get_int("key2_form.form_height", -1), 160);
  EXPECT_EQ(layout->get_int("key2_form.visible", -1), 1);
}

// --- what shutdown writes ---

TEST_F(StartUp, TheRecentFilesKeepTheLengthTheSettingsAllow) {
  struct row {
    const char* limit_line;  // empty: the setting is not there
    size_t kept;
  };
  for (const row& r : {row{"r010253=20", 15}, row{"r010253=4", 4}, row{"", 10}}) {
    remove_config_files();
    force_directories(get_exe_dir() + "/config");
    if (*r.limit_line) qvtest::write_file(config_path("qv.cfg"), std::string(r.limit_line) + "\r\n");
    std::string list;
    for (int i = 1; i <= 15; ++i) list += "/pictures/p" + std::to_string(i) + ".psd\r\n";
    qvtest::write_file(config_path("recent_files.txt"), list);
    { TMainForm form(nullptr); }
    const std::string written = qvtest::read_file(config_path("recent_files.txt"));
    size_t lines = 0;
    for (char c : written) lines += c == '\n';
    EXPECT_EQ(lines, r.kept) << r.limit_line;
    // The newest entries stay.
    EXPECT_NE(written.find("/pictures/p15.psd"), std::string::npos) << r.limit_line;
  }
  // A limit that is no number, met at shutdown, keeps the default and ends the run.
  {
    TMainForm form(nullptr);
    get_main_config()->set_value("r010253", "many");
  }
  size_t lines = 0;
  for (char c : qvtest::read_file(config_path("recent_files.txt"))) lines += c == '\n';
  EXPECT_EQ(lines, 10u);
}

}  // namespace
}  // namespace paint
