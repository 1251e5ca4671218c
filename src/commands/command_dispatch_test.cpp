#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "commands/command_blocks.h"
#include "commands/command_dispatch.h"
#include "commands/command_test_fixture.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "platform/message_box_codes.h"

using namespace paint;

namespace {

using exec_scope = hook_scope<hook<void(int)>>;
using enabled_scope = hook_scope<hook<bool(int)>>;

struct Dispatch : cmdtest::fixture {
  // A picture with one raster layer, current.
  Layer* open_with_layer() {
    open_pic();
    Layer* layer = add_layer("L0");
    pic->SetCurrentLayer(layer);
    return layer;
  }
  // Stands in for a block's handlers: enabled says yes, exec writes down the id and the
  // picture's current command at that moment.
  void take_block(int id) {
    command_block& block = find_command_block(id);
    if (!taken.insert(&block).second) return;
    execs.emplace_back(block.exec, [this](int ran) {
      app.calls.push_back("ran " + std::to_string(ran) + " current " +
                          std::to_string(app.pic ? app.pic->current_command : -1));
    });
    enables.emplace_back(block.enabled, [](int) { return true; });
  }
  std::set<command_block*> taken;
  std::list<exec_scope> execs;
  std::list<enabled_scope> enables;
};

}  // namespace

TEST_F(Dispatch, NoCommandAndTheLastIdOfEachBlockAreDisabled) {
  open_with_layer();
  take_block(0x8201);
  EXPECT_TRUE(is_command_enabled(0x8207));
  EXPECT_FALSE(is_command_enabled(0x82FF));  // reaches the option handler, not the file block
  EXPECT_FALSE(is_command_enabled(0x8000));
  exec_command(0x82FF);
  exec_command(0x8000);
  EXPECT_TRUE(app.calls.empty());

  // 0 is enabled, plays nothing and runs nothing.
  EXPECT_TRUE(is_command_enabled(0));
  exec_command(0);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_EQ(pic->current_command, 0);
}

TEST_F(Dispatch, EachIdReachesTheHandlerOfItsBlock) {
  open_with_layer();
  for (int id : {0x8207, 0x8315, 0x8404, 0x8540, 0x8614, 0x8701, 0x8901, 0x8C10, 0x8D01, 0x8E01, 0x9001, 0x82FF})
    take_block(id);
  app.view_enabled = true;
  for (int id : {0x8207, 0x8315, 0x8404, 0x8540, 0x8614, 0x8701, 0x8901, 0x8C10, 0x8D01, 0x8E01, 0x9001, 0x82FF,
                 0x8B17, 0x9105, 0x9B05, 0xA005})
    exec_command(id);
  // Recorded ids are the picture's current command while they run; window, view and option
  // ids are not. 0x82FF is an option id, 0x9B05 runs nothing and 0xA005 reaches the options.
  EXPECT_EQ(app.calls, (std::vector<std::string>{
                           "ran 33287 current 33287", "ran 33557 current 33557", "ran 33796 current 33796",
                           "ran 34112 current 34112", "ran 34324 current 34324", "ran 34561 current 34561",
                           "ran 35073 current 35073", "sound spuit_tool",        "ran 35856 current 35856",
                           "ran 36097 current 0",     "ran 36353 current 36353", "ran 36865 current 0",
                           "ran 33535 current 33535", "view 35607",              "script 37125",
                           "ran 40965 current 40965"}));
  EXPECT_EQ(pic->current_command, 0);
}

TEST_F(Dispatch, SampleBrushScriptAndReservedBlocksAreAlwaysEnabled) {
  EXPECT_TRUE(is_command_enabled(0x8901));
  EXPECT_TRUE(is_command_enabled(0x9100));
  EXPECT_TRUE(is_command_enabled(0x91FE));
  EXPECT_TRUE(is_command_enabled(0x9B00));
  EXPECT_TRUE(is_command_enabled(0xA0FE));
  EXPECT_FALSE(is_command_enabled(0x91FF));
  EXPECT_FALSE(is_command_enabled(0x8B12));  // the view's own rule: no view here
  app.view_enabled = true;
  EXPECT_TRUE(is_command_enabled(0x8B12));
}

TEST_F(Dispatch, AThrowingHandlerShowsOneBoxAndLeavesNoCurrentCommand) {
  open_with_layer();
  exec_scope thrower(find_command_block(0x8207).exec, [this](int) {
    EXPECT_EQ(pic->current_command, 0x8207);
    throw "error";
  });
  enabled_scope yes(find_command_block(0x8207).enabled, [](int) { return true; });
  exec_command(0x8207);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"box Unknown Error 0"}));
  EXPECT_EQ(pic->current_command, 0);

  // Through a command object, and with a standard exception.
  struct failing_app : cmdtest::fake_app {
    void new_picture_dialog() override { throw std::runtime_error("dialog"); }
  } failing;
  failing.pic = pic.get();
  hook_scope<hook<c_command_services*()>> other(command_services_hook, [&] { return &failing; });
  exec_command(0x8201);
  EXPECT_EQ(failing.calls, (std::vector<std::string>{"sound new_image", "box Unknown Error 0"}));
  EXPECT_EQ(pic->current_command, 0);
}

TEST_F(Dispatch, AThrowingEnabledTestAnswersDisabledWithOneBox) {
  open_with_layer();
  enabled_scope thrower(find_command_block(0x8207).enabled, [](int) -> bool { throw 7; });
  EXPECT_FALSE(is_command_enabled(0x8207));
  EXPECT_EQ(app.calls, (std::vector<std::string>{"box Unknown Error 0"}));

  // While the box is up, its event loop asks again (a menu, the tool box): no box over the box.
  app.calls.clear();
  struct asking_app : cmdtest::fake_app {
    bool app_message_box(const AnsiString& text, int flags) override {
      fake_app::app_message_box(text, flags);
      EXPECT_FALSE(is_command_enabled(0x8207));
      exec_command(0x8207);
      return true;
    }
  } asking;
  hook_scope<hook<c_command_services*()>> other(command_services_hook, [&] { return &asking; });
  EXPECT_FALSE(is_command_enabled(0x8207));
  EXPECT_EQ(asking.calls, (std::vector<std::string>{"box Unknown Error 0"}));
  // After the box, a new failure shows again.
  EXPECT_FALSE(is_command_enabled(0x8207));
  EXPECT_EQ(asking.calls.size(), 2u);
}

TEST_F(Dispatch, ADisabledObjectNeitherSoundsNorRunsAnEnabledOneOnce) {
  exec_command(0x8301);  // undo without a picture
  exec_command(0x8501);  // new layer without a picture
  EXPECT_TRUE(app.calls.empty());
  open_with_layer();
  app.left_down = true;
  exec_command(0x8201);  // new picture, while the button is held
  EXPECT_TRUE(app.calls.empty());
  app.left_down = false;
  exec_command(0x8201);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"sound new_image", "new_picture_dialog"}));
}

TEST_F(Dispatch, FreeTransformPutsAFloatingObjectDownFirst) {
  Layer* layer = open_with_layer();
  pictest::put_pixel(*layer->image->image, 2, 2, 10, 20, 30, 255);
  pic->SelectAll();
  pic->LiftSelection();
  ASSERT_TRUE(pic->float_object);
  exec_scope transform(find_command_block(0x8324).exec, [this](int) {
    app.calls.push_back(pic->float_object ? "transform with float" : "transform");
  });
  enabled_scope yes(find_command_block(0x8324).enabled, [](int) { return true; });
  exec_command(0x8324);
  EXPECT_EQ(app.calls, std::vector<std::string>{"transform"});
  EXPECT_EQ(pictest::layer_pixel(layer, 2, 2), (std::array<int, 4>{10, 20, 30, 255}));

  // Any other command leaves the float to its handler.
  pic->LiftSelection();
  ASSERT_TRUE(pic->float_object);
  exec_scope other(find_command_block(0x8323).exec, [this](int) {
    app.calls.push_back(pic->float_object ? "other with float" : "other");
  });
  exec_command(0x8323);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"transform", "other with float"}));
}

TEST_F(Dispatch, OnAPenStrokeLayerOnlyTheListedBlockCommandsStayEnabled) {
  Layer* layer = open_with_layer();
  layer->pen_stroke = 1;
  for (int id : {0x8201, 0x8301, 0x8401, 0x8501, 0x8601, 0x8701, 0x8C01, 0x8D01, 0x8E01, 0x9001}) take_block(id);
  app.view_enabled = true;
  struct row {
    int id;
    bool enabled;
  };
  const row rows[] = {
      {0x8207, true},  {0x8540, true},  {0x8D01, true},  {0x8E01, true},  {0x8B20, true},  {0x8B21, false},
      {0x8C01, true},  {0x8C02, false}, {0x8CA1, true},  {0x8CA2, false}, {0x8CA4, true},  {0x9011, true},
      {0x9012, true},  {0x905A, true},  {0x9013, false}, {0x8315, false}, {0x8402, false}, {0x8614, false},
      {0x8701, false}, {0x8901, false}, {0x9105, false},
  };
  for (const row& r : rows) EXPECT_EQ(is_command_enabled(r.id), r.enabled) << std::hex << r.id;
  // Command objects keep their own rules: undo follows the undo stack, copy the selection.
  EXPECT_FALSE(is_command_enabled(0x8301));
  pic->SelectAll();
  EXPECT_TRUE(is_command_enabled(0x8301));
  EXPECT_TRUE(is_command_enabled(0x8311));
  // A disabled id does nothing on a pen-stroke layer.
  exec_command(0x8C02);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(Dispatch, SoundsPlayBeforeTheHandlerWhateverItDoes) {
  open_with_layer();
  take_block(0x8C40);
  take_block(0x8401);
  take_block(0x8E10);
  take_block(0x8207);
  exec_command(0x8C40);
  exec_command(0x8401);
  exec_command(0x8E10);
  exec_command(0x8207);  // no sound of its own
  EXPECT_EQ(app.calls, (std::vector<std::string>{"sound move_tool", "ran 35904 current 35904", "sound canvas_size",
                                                 "ran 33793 current 33793", "sound version", "ran 36368 current 36368",
                                                 "ran 33287 current 33287"}));
  app.calls.clear();
  for (int id : {0x8B21, 0x8B29, 0x8517, 0x8518, 0x9022, 0x8C24, 0x8B12, 0x8326}) play_command_sound(id);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"sound vreverse", "sound vreverse", "sound duplicate_folder",
                                                 "sound duplicate_folder", "sound spuit_screen",
                                                 "sound gradation_tool", "sound zoomin", "sound copy"}));
}

TEST(DispatchRules, RecordedCommands) {
  struct row {
    int id;
    bool recorded;
  };
  const row rows[] = {{0x9060, true},  {0x9000, false}, {0x90FE, false}, {0x90FF, true}, {0x8D00, false},
                      {0x8DFE, false}, {0x8DFF, true},  {0x8B12, false}, {0x8207, true}, {0x8501, true},
                      {0x9100, true},  {0, true}};
  for (const row& r : rows) EXPECT_EQ(is_recorded_command(r.id), r.recorded) << std::hex << r.id;
}
