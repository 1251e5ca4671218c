#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_dispatch.h"
#include "commands/command_test_fixture.h"
#include "document/layer.h"
#include "document/pic.h"

using namespace paint;

namespace {

using FileCommands = cmdtest::state_fixture;

struct enabled_case {
  int id;
  // Enabled with no picture, a picture, a selection, a hidden current layer, a pen-stroke layer,
  // the left button held.
  const char* enabled;
};

TEST_F(FileCommands, EnabledTable) {
  const enabled_case cases[] = {
      {0x8214, "011111"},  // save: a view, also while the button is held
      {0x8210, "111110"}, {0x8220, "111110"}, {0x8240, "111111"}, {0x825F, "111111"},
      {0x8208, "011110"},  // close: a view, not busy
      {0x8207, "011111"},  // duplicate: a picture
      {0x8211, "111111"},  // preferences: always, once the dialog answers
      {0x8212, "000000"}, {0x8213, "000000"},
      {0x8303, "000000"},  // a fresh picture has nothing to clear
      {0x8316, "011100"}, {0x8319, "011100"},
      {0x8320, "001000"}, {0x8323, "001000"},
      {0x8324, "011000"},  // free transform: a picture with its current layer shown, not busy
      {0x8404, "001100"}, {0x8401, "011100"},
      {0x8402, "011000"}, {0x8403, "011000"},  // tone curves: not busy, a shown layer, no pen-stroke layer
  };
  for (const enabled_case& c : cases)
    EXPECT_EQ(enabled_row([&] { return is_command_enabled(c.id); }), c.enabled) << std::hex << c.id;
}

TEST_F(FileCommands, ClearUndoOnlyWithHistory) {
  enter(cmdtest::plain);
  pic->ClearHistory();  // as a picture just opened
  EXPECT_FALSE(is_command_enabled(0x8303));
  pic->NewLayer(2);
  ASSERT_TRUE(is_command_enabled(0x8303));
  exec_command(0x8303);
  EXPECT_FALSE(pic->CanUndo());
  EXPECT_FALSE(is_command_enabled(0x8303));
  // Redo steps alone count too.
  pic->NewLayer(2);
  pic->Undo();
  EXPECT_TRUE(is_command_enabled(0x8303));
  exec_command(0x8303);
  EXPECT_FALSE(pic->CanRedo());
}

TEST_F(FileCommands, NudgeMovesOneScreenPixel) {
  enter(cmdtest::selected);
  const std::pair<double, int> zooms[] = {{0.25, 4}, {1.0 / 3, 3}, {0.5, 2}, {1, 1}, {4, 1}};
  for (auto [zoom, step] : zooms) {
    app.calls.clear();
    app.zoom = zoom;
    for (int id = 0x8316; id <= 0x8319; ++id) exec_command(id);
    const std::string s = std::to_string(step);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"move_float_by 0 -" + s, "move_float_by 0 " + s,
                                                   "move_float_by -" + s + " 0", "move_float_by " + s + " 0"}))
        << zoom;
  }
}

TEST_F(FileCommands, TransformRowsChangeNothing) {
  enter(cmdtest::selected);
  const size_t records = pic->undo_stack.size();
  for (int id = 0x8320; id <= 0x8323; ++id) {
    ASSERT_TRUE(is_command_enabled(id));
    exec_command(id);
  }
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_EQ(pic->GetLayerCount(), 2);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(FileCommands, SaveAndTrimGoToTheApplication) {
  enter(cmdtest::left_down);
  exec_command(0x8214);
  exec_command(0x8404);  // busy: disabled
  app.left_down = false;
  exec_command(0x8404);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"save_picture", "trim_canvas_to_selection"}));
}

TEST_F(FileCommands, DuplicatePreferencesAndToneCurvesGoToTheApplication) {
  enter(cmdtest::selected);
  for (int id : {0x8207, 0x8211, 0x8402, 0x8403}) exec_command(id);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"duplicate_picture", "options_dialog",                                                 "sound tone_curve", "tone_curve_filter", "sound tone_curve_hsv",
                                                 "tone_curve_filter hsv"}));
}

TEST_F(FileCommands, FreeTransformAndCanvasSizeGoToTheApplication) {
  enter(cmdtest::selected);
  exec_command(0x8324);
  exec_command(0x8401);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"free_transform", "sound canvas_size", "canvas_size_dialog"}));
}

}  // namespace
