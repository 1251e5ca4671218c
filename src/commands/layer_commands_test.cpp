/*
 * Drives the layer, channel and path commands through is_command_enabled and exec_command, the
 * same two calls for every command, and then reads the result from the picture, from globals or
 * from the fixture's app.calls record. A test that needs a picture calls enter(cmdtest::plain)
 * first, which gives it pic with the layers bottom and top. Commands that act on files or sounds
 * are checked by the names they leave in app.calls, and the tool cursor by a counter hooked in
 * beside the fixture. The commands build on each other within a test, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/color_mgr.h"
#include "commands/command_dispatch.h"
#include "commands/command_test_fixture.h"
#include "commands/layer_commands.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "foundation/tool_kinds.h"
#include "tools/tool_services.h"

using namespace paint;

namespace {

// Stands in for the tool services, so a test can tell how often a command asked for the cursor to
// be updated.
struct cursor_counter : c_tool_services {
  int refreshed = 0;
  void update_tool_cursor() override { ++refreshed; }
};

struct LayerCommands : cmdtest::state_fixture {
  cursor_counter tools;
  // Declared after tools, so it is destroyed first, while the counter its lambda points to still
  // exists.
  hook_scope<decltype(tool_services_hook)> tool_scope{tool_services_hook, [this] { return &tools; }};
};

// One row of the table: "011100" reads as off without a picture, on with a picture, a selection or
// a hidden layer, and off again for a pen-stroke layer and while the button is held.
struct enabled_case {
  int id;
  bool channel;  // the picture has a current alpha channel
  // Enabled with no picture, a picture, a selection, a hidden current layer, a pen-stroke layer,
  // the left button held.
  const char* enabled;
};

TEST_F(LayerCommands, EnabledTable) {
  const enabled_case cases[] = {
      {0x8505, false, "011110"}, {0x8507, false, "011110"}, {0x8513, false, "011110"},
      {0x8516, false, "000000"},  // no colour type
      {0x8520, false, "011110"}, {0x8521, false, "000000"},
      {0x8537, false, "011111"}, {0x8540, false, "011111"},
      {0x8541, false, "000010"},  // only a pen-stroke layer, held button or not
      {0x8538, false, "011110"},
      {0x8550, false, "011110"}, {0x8551, false, "000000"},  // the top layer is current
      {0x8570, false, "111110"}, {0x85FE, false, "000000"},
      {0x8614, true, "011100"}, {0x8620, true, "011100"}, {0x8617, true, "011100"},
      {0x8615, true, "001100"}, {0x8621, true, "001100"},
      {0x8616, false, "011100"}, {0x8614, false, "000000"}, {0x8619, true, "000000"},
      {0x8701, false, "011100"}, {0x8702, false, "000000"}, {0x8703, false, "000000"},
  };
  for (const enabled_case& c : cases)
    EXPECT_EQ(enabled_row([&] {
                // The state without a picture has nothing to add a channel to, hence the test of
                // pic.
                if (c.channel && pic) pic->NewChannel();
                return is_command_enabled(c.id);
              }),
              c.enabled)
        << std::hex << c.id;
}

TEST_F(LayerCommands, MaskEditTogglesWithoutPictureAndRefreshesTheCursor) {
  // No enter() here: the switch has to work with no picture at all. The second command puts the
  // global back for later tests.
  const unsigned char before = g_mask_edit_mode;
  exec_command(0x8570);
  EXPECT_EQ(g_mask_edit_mode, !before);
  EXPECT_EQ(tools.refreshed, 1);
  exec_command(0x8570);
  EXPECT_EQ(g_mask_edit_mode, before);
  EXPECT_EQ(tools.refreshed, 2);
}

TEST_F(LayerCommands, GroupingIsOneWayOrTheOther) {
  enter(cmdtest::plain);
  for (int round = 0; round < 2; ++round) {
    // Both answers are taken before either command runs, because running one flips them. Round 0
    // groups and leaves clipping at 1; round 1 finds only release enabled and brings it back to 0.
    const bool group = is_command_enabled(0x8520), release = is_command_enabled(0x8521);
    EXPECT_NE(group, release) << round;
    exec_command(group ? 0x8520 : 0x8521);
    EXPECT_EQ(top->clipping, group ? 1 : 0) << round;
  }
}

TEST_F(LayerCommands, NeighbourLayersSkipUnlistedOnes) {
  enter(cmdtest::plain);
  Layer* hidden_row = pic->NewLayer(1);  // between bottom and top, like a folder's end marker
  hidden_row->listed = 0;
  // Starts from top whichever layer NewLayer left current. With bottom at 0, the unlisted row at 1
  // and top at 2, one step down must go from 2 to 0.
  pic->SetCurrentLayer(top);
  exec_command(0x8550);
  EXPECT_EQ(pic->GetCurrentLayer(), bottom);
  EXPECT_FALSE(is_command_enabled(0x8550));
  exec_command(0x8551);
  EXPECT_EQ(pic->GetCurrentLayer(), top);
  EXPECT_EQ(find_listed_layer_above(pic.get(), top), nullptr);
  EXPECT_EQ(find_listed_layer_below(pic.get(), nullptr), nullptr);
  EXPECT_EQ(find_listed_layer_above(nullptr, top), nullptr);
}

TEST_F(LayerCommands, NewLayersOfEachKind) {
  ColorMgr colors;
  colors.SetColor(0x00123456);
  enter(cmdtest::plain);
  exec_command(0x8513);
  Layer* one_bit = pic->GetCurrentLayer();
  ASSERT_EQ(pic->GetLayerCount(), 3);
  EXPECT_EQ(pic->IndexOfLayer(one_bit), 2);
  // The colour sits in the upper three bytes and the layer's kind in the lowest: 0x123456 with
  // kind 1 gives 0x12345601, and the 8-bit layer below ends in 02.
  EXPECT_EQ(one_bit->color_word, 0x12345601u);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"sound new_1bit_layer"}));

  exec_command(0x8514);
  EXPECT_EQ(pic->GetCurrentLayer()->color_word, 0x12345602u);

  colors.SetColor(0x00ABCDEF);
  // Enabled now because the current layer is the 8-bit one, which has a colour type; the plain
  // layers of the table have none. Only the colour bytes change, the 02 stays.
  ASSERT_TRUE(is_command_enabled(0x8516));
  exec_command(0x8516);
  EXPECT_EQ(pic->GetCurrentLayer()->color_word, 0xABCDEF02u);

  exec_command(0x8507);
  Layer* strokes = pic->GetCurrentLayer();
  EXPECT_TRUE(strokes->vector && strokes->pen_stroke);
  // Two layers at the start plus the 1-bit, 8-bit and pen-stroke ones; the colour change adds
  // none.
  EXPECT_EQ(pic->GetLayerCount(), 5);
  EXPECT_EQ(new_pen_stroke_layer(nullptr, strokes), nullptr);
  EXPECT_EQ(new_pen_stroke_layer(pic.get(), nullptr), nullptr);
}

TEST_F(LayerCommands, LayerFilesGoToTheApplication) {
  enter(cmdtest::plain);
  exec_command(0x8540);
  exec_command(0x8537);
  exec_command(0x8541);  // not a pen-stroke layer: disabled
  EXPECT_EQ(app.calls, (std::vector<std::string>{"load_pen_stroke_layer", "save_layer_png"}));
  EXPECT_EQ(pic->GetLayerCount(), 2) << "the stand-in's load is cancelled: no layer";
  // Forgets the earlier calls, so the last check sees just the save made with the button held.
  app.calls.clear();
  top->pen_stroke = 1;
  app.left_down = true;
  exec_command(0x8541);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"save_pen_stroke_layer"}));
}

TEST_F(LayerCommands, NewChannelTakesTheFirstFreeNumber) {
  enter(cmdtest::plain);
  pic->NewChannel();
  AlphaChannel* second = pic->NewChannel();
  // Leaves number 2 free between two existing channels. Numbering by count would give 3 and repeat
  // a name; the command has to look for the gap.
  pic->RenameChannel(second, "アルファ3");
  exec_command(0x8616);
  ASSERT_EQ(pic->channels.size(), 3);
  EXPECT_EQ(pic->current_channel->name, "アルファ2");
}

TEST_F(LayerCommands, DeletePathChangesNothing) {
  enter(cmdtest::plain);
  exec_command(0x8701);
  ASSERT_EQ(pic->paths.size(), 1);
  // Makes the path current by hand, so the enabled check does not depend on what 0x8701 selects.
  pic->current_path = pic->paths[0];
  ASSERT_TRUE(is_command_enabled(0x8702));
  exec_command(0x8702);
  EXPECT_EQ(pic->paths.size(), 1);
  EXPECT_EQ(pic->current_path, pic->paths[0]);
}

}  // namespace
