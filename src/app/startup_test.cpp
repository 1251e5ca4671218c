// Start-up and shutdown of the whole program on the offscreen platform, in a data root that holds
// nothing of ours.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/color_mgr.h"
#include "app/idle_loop.h"
#include "app/key_cmd.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "document/tiles/tile_mgr.h"
#include "document/undo/temp_files.h"
#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_file.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "test_support.h"
#include "tools/tool_data.h"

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

}  // namespace
}  // namespace paint
