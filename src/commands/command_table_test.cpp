// The command table against the rules it replaced: the recorded and pen-stroke-layer flags of
// every id, the sounds, the shortcut entries and the menu captions, and the commands whose
// application operation is not built.

#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "commands/command_test_fixture.h"
#include "commands/main_menu_items.h"

namespace paint {
namespace {

bool in_block(int id, int high) { return id >= (high << 8) && id < ((high << 8) | 0xFF); }

TEST(CommandTable, RecordedAndPenStrokeFlagsOfEveryIdFollowTheBlocksAndTheirExceptions) {
  for (int id = 0x7FF0; id <= 0xA1FF; ++id) {
    // Every id is recorded but the view, window and option blocks; dividing the canvas is.
    const bool recorded = id == 0x9060 || !(in_block(id, 0x8D) || in_block(id, 0x8B) || in_block(id, 0x90));
    EXPECT_EQ(is_recorded_command(id), recorded) << std::hex << id;
    // The file, layer, window, view and help blocks stay on a pen-stroke layer, the view upside
    // down excepted; from the others undo, redo, the brush tool, the brush size steps, the
    // vector auto-deselect switch and the freehand and curve sub-modes.
    bool pen = in_block(id, 0x82) || in_block(id, 0x85) || in_block(id, 0x8D) || in_block(id, 0x8B) ||
               in_block(id, 0x8E);
    if (id == 0x8B21) pen = false;
    for (int kept : {0x8301, 0x8302, 0x8C01, 0x9011, 0x9012, 0x905A, 0x8CA1, 0x8CA4})
      if (id == kept) pen = true;
    EXPECT_EQ(is_pen_stroke_layer_command(id), pen) << std::hex << id;
  }
}

TEST(CommandTable, IdsAreUniqueAndEveryCommandObjectRowHoldsItsRule) {
  std::set<int> ids;
  int objects = 0, shortcuts = 0;
  for (int i = 0; i < command_row_count; ++i) {
    const command_row& row = command_rows[i];
    EXPECT_TRUE(ids.insert(row.id).second) << std::hex << row.id;
    EXPECT_NE(row.id, cmd_none);
    if (row.make) {
      ++objects;
      EXPECT_TRUE(has_enabled_rule(row)) << std::hex << row.id;
    }
    if (row.flags & cf_shortcut) ++shortcuts;
    // A name or a key only in the shortcut table.
    if (!(row.flags & cf_shortcut)) {
      EXPECT_EQ(std::string(row.name) + row.keys, "") << std::hex << row.id;
    }
  }
  EXPECT_EQ(objects, 35);
  EXPECT_EQ(shortcuts, 159);
}

TEST(CommandTable, EveryMenuCommandHasACaption) {
  for (int i = 0; i < main_menu_entry_count; ++i) {
    const menu_entry& e = main_menu_entries[i];
    if (e.ja || (e.special != menu_special::none && e.special != menu_special::auto_save)) continue;
    const command_row* row = find_command_row(e.id);
    ASSERT_NE(row, nullptr) << std::hex << e.id;
    EXPECT_NE(row->menu_ja, nullptr) << std::hex << e.id;
  }
}

TEST(CommandTable, SoundsAreTheCommandsOwn) {
  struct sound {
    int id;
    const char* name;
  };
  const sound sounds[] = {
      {0x8301, "undo"},           {0x8302, "redo"},
      {0x8201, "new_image"},      {0x8205, "new_image2"},
      {0x8202, "open_image"},     {0x8203, "save_image"},
      {0x8208, "close"},          {0x8204, "save_image_as"},
      {0x8311, "copy"},           {0x8312, "cut"},
      {0x8313, "paste"},          {0x8326, "copy"},
      {0x8325, "paste"},          {0x8314, "erase"},
      {0x830A, "fill"},           {0x8401, "canvas_size"},
      {0x8402, "tone_curve"},     {0x8403, "tone_curve_hsv"},
      {0x8513, "new_1bit_layer"}, {0x8514, "new_8bit_layer"},
      {0x8503, "delete_layer"},   {0x8502, "duplicate_layer"},
      {0x8517, "duplicate_folder"}, {0x8518, "duplicate_folder"},
      {0x8539, "new_folder"},     {0x8504, "merge_down_layer"},
      {0x8552, "dry_layer"},      {0x8510, "extract_line"},
      {0x8538, "display_current_layer"}, {0x8B12, "zoomin"},
      {0x8B13, "zoomout"},        {0x8B20, "hreverse"},
      {0x8B21, "vreverse"},       {0x8B28, "hreverse"},
      {0x8501, "new_layer"},      {0x8B29, "vreverse"},
      {0x8601, "select_all"},     {0x8602, "deselect"},
      {0x8610, "select_modify_expand"}, {0x8611, "select_modify_contract"},
      {0x8B01, "new_view"},       {0x8B03, "new_tab"},
      {0x8E10, "version"},        {0x9022, "spuit_screen"},
      {0x8C01, "brush_tool"},     {0x8C02, "erase_tool"},
      {0x8C03, "sel_brush_tool"}, {0x8C04, "sel_erase_tool"},
      {0x8C30, "hand_tool"},      {0x8C31, "zoom_tool"},
      {0x8C32, "rotate_tool"},    {0x8C22, "lasso_tool"},
      {0x8C20, "bucket_tool"},    {0x8C10, "spuit_tool"},
      {0x8C24, "gradation_tool"}, {0x8C40, "move_tool"},
  };
  cmdtest::fake_app app;
  hook_scope<hook<c_command_services*()>> services{command_services_hook, [&] { return &app; }};
  std::vector<std::string> want;
  for (const sound& s : sounds) want.push_back(std::string("sound ") + s.name);
  for (const sound& s : sounds) play_command_sound(s.id);
  EXPECT_EQ(app.calls, want);
  app.calls.clear();
  for (int id = 0x8000; id <= 0x91FF; ++id) {
    bool listed = false;
    for (const sound& s : sounds) listed = listed || s.id == id;
    if (!listed) play_command_sound(id);
  }
  EXPECT_TRUE(app.calls.empty());
}

// The application as the program has it today: no new-picture dialog, no saving for the web, no
// clipboard copy or cut, no dialogs to grow or shrink the selection.
struct unbuilt_app : cmdtest::fake_app {
  bool provides(app_operation) override { return false; }
};

using UnbuiltCommands = cmdtest::fixture;

TEST_F(UnbuiltCommands, AreDisabledUntilTheServicesProvideTheirOperation) {
  open_pic();
  pic->SetCurrentLayer(add_layer("L0"));
  pic->SelectAll();
  const int unbuilt[] = {cmd_file_new,  cmd_file_save_for_web, cmd_edit_copy,  cmd_edit_cut,
                         cmd_edit_copy_with_alpha, cmd_select_expand, cmd_select_contract};
  for (int id : unbuilt) EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
  unbuilt_app plain;
  plain.pic = app.pic;
  plain.view = app.view;
  hook_scope<hook<c_command_services*()>> services{command_services_hook, [&] { return &plain; }};
  for (int id : unbuilt) {
    EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
    exec_command(id);
  }
  EXPECT_TRUE(plain.calls.empty());
  // Their neighbours are built and stay enabled.
  for (int id : {cmd_file_open, cmd_file_new_of_size, cmd_file_save, cmd_edit_erase, cmd_select_expand_1px})
    EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
}

}  // namespace
}  // namespace paint
