/*
 * Runs the tool and help commands by raw id through the dispatcher and checks what reaches the
 * fake application, whose call log records sounds, tool selections and message boxes in order.
 * Sub-mode commands are checked on a tool data object instead, since they log nothing. The log
 * accumulates, so tests clear it between steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_dispatch.h"
#include "commands/command_test_fixture.h"
#include "commands/tool_commands.h"
#include "platform/language.h"
#include "tools/tool_data.h"

using namespace paint;

namespace {

using ToolCommands = cmdtest::state_fixture;

struct enabled_case {
  int id;
  // Enabled with no picture, a picture, a selection, a hidden current layer, a pen-stroke layer,
  // the left button held.
  const char* enabled;
};

// Each digit is one state, 1 for enabled: "111110" is refused only while the left button is held.
TEST_F(ToolCommands, EnabledTable) {
  const enabled_case cases[] = {
      {0x8C01, "111110"},  // the brush stays open on a pen-stroke layer
      {0x8C02, "111100"}, {0x8C31, "111100"}, {0x8C60, "111100"},
      {0x8CA1, "111110"}, {0x8CA4, "111110"}, {0x8CA2, "111100"},
      {0x8C7F, "111100"},  // no row: enabled, does nothing
      {0x8E10, "111110"}, {0x8E11, "111111"},
  };
  for (const enabled_case& c : cases)
    EXPECT_EQ(enabled_row([&] { return is_command_enabled(c.id); }), c.enabled) << std::hex << c.id;
}

TEST_F(ToolCommands, EachToolCommandSelectsItsTool) {
  const std::pair<int, int> rows[] = {
      {0x8C01, 2},  {0x8C02, 3},  {0x8C03, 5},  {0x8C04, 6},  {0x8C10, 11}, {0x8C20, 8},
      {0x8C21, 7},  {0x8C22, 13}, {0x8C23, 15}, {0x8C24, 17}, {0x8C30, 1},  {0x8C31, 9},
      {0x8C32, 10}, {0x8C40, 4},  {0x8C50, 12}, {0x8C51, 16}, {0x8C60, 29},
  };
  for (auto [id, tool] : rows) {
    app.calls.clear();
    exec_command(id);
    // ASSERT stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(app.calls.empty()) << std::hex << id;
    EXPECT_EQ(app.calls.back(), "select_tool " + std::to_string(tool)) << std::hex << id;
  }
  // Sounds of the table come first.
  app.calls.clear();
  exec_command(0x8C01);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"sound brush_tool", "select_tool 2"}));
  // Ids without a row and a held button select nothing.
  app.calls.clear();
  exec_command(0x8C05);
  exec_command(0x8C61);
  app.left_down = true;
  // This id has a row, so only the held button stops it; exec_tool_command has no such check
  // itself.
  exec_command(0x8C31);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(ToolCommands, SubModeCommandsSetTheBrushModeWhateverTool) {
  // The commands find this local object through get_tool_data(); it is never passed to them.
  c_tool_data data;
  data.set_tool(12);
  for (int id = 0x8CA1; id <= 0x8CA6; ++id) {
    exec_command(id);
    EXPECT_EQ(data.brush_mode, id - 0x8CA0);
    EXPECT_EQ(data.tool, 12);
  }
  EXPECT_TRUE(app.calls.empty());  // no tool selection
  exec_command(0x8CA7);             // no row
  // Still 6 from the last pass of the loop, 0x8CA6.
  EXPECT_EQ(data.brush_mode, 6);
}

TEST_F(ToolCommands, SubModeWithoutToolStateDoesNothing) {
  // Precondition: no tool data from another test may still be registered.
  ASSERT_EQ(get_tool_data(), nullptr);
  exec_command(0x8CA3);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(ToolCommands, VersionBoxIsAnInformationBox) {
  exec_command(0x8E10);
  ASSERT_EQ(app.calls.size(), 2u);
  EXPECT_EQ(app.calls[0], "sound version");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(app.calls[1].rfind("box Quorvalin", 0), 0u) << app.calls[1];
  EXPECT_EQ(app.calls[1].substr(app.calls[1].size() - 3), " 64");  // MB_OK | MB_ICONINFORMATION
  app.calls.clear();
  app.left_down = true;
  exec_command(0x8E10);
  // Enabled even with the button held, but exec_help_command has no action for it, so the log
  // stays empty.
  exec_command(0x8E11);
  EXPECT_TRUE(app.calls.empty());
}

TEST(BrushSubmodeTitle, OnlyPolylineAndCurveHaveTexts) {
  EXPECT_EQ(brush_submode_caption(0x8CA3), "連続直線");
  EXPECT_EQ(brush_submode_caption(0x8CA4), "曲線");
  EXPECT_EQ(brush_submode_caption(0x8CA2), "");
  EXPECT_EQ(brush_submode_hint(0x8CA3), "Ctrl+クリック 描画");
  EXPECT_EQ(brush_submode_hint(0x8CA4), "Ctrl+クリック 描画");
  EXPECT_EQ(brush_submode_hint(0x8CA5), "");
  // Japanese in both languages.
  const unsigned char before = g_language_english;
  // The language is a process-wide global, so it is put back for later tests; EXPECT does not
  // return on failure, so the restore is still reached.
  g_language_english = 1;
  EXPECT_EQ(brush_submode_caption(0x8CA4), "曲線");
  g_language_english = before;
}

}  // namespace
