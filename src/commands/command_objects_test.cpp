#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/command_dispatch.h"
#include "commands/command_objects.h"
#include "commands/command_test_fixture.h"
#include "document/compose/blend_key.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "foundation/config_globals.h"

using namespace paint;
using pictest::layer_pixel;
using pictest::put_pixel;

namespace {

enum state { no_pic, plain, selected, hidden, folder, pen_stroke, left_down, state_count };

struct CommandObjects : cmdtest::fixture {
  Layer* bottom = nullptr;
  Layer* top = nullptr;

  // The picture of each state: two raster layers, the top one current (or, for the folder
  // state, an empty open folder above them), one step to undo and one to redo, and a clipboard
  // offering a bitmap. Every state after plain has a selection.
  void enter(state s) {
    app.dib = true;
    if (s == no_pic) return;
    open_pic();
    bottom = add_layer("L0");
    pic->SetCurrentLayer(bottom);
    top = pic->NewLayer(1);
    Layer* current = s == folder ? pic->NewFolder(2) : top;
    pic->NewLayer(pic->GetLayerCount());
    pic->Undo();
    pic->SetCurrentLayer(current);
    pic->has_selection = s != plain;
    top->visible = s != hidden;
    top->pen_stroke = s == pen_stroke;
    app.left_down = s == left_down;
  }
  void leave() {
    TearDown();
    app.pic = nullptr;
    app.view = nullptr;
    app.left_down = false;
  }
};

struct object_row {
  int id;
  const char* name;
  // Enabled in the states no picture, no selection, selection, hidden current layer, folder
  // current, pen-stroke layer current, left button held.
  const char* enabled;
};

const object_row objects[] = {
    {0x8201, "new", "1111110"},
    {0x8205, "new2", "1111110"},
    {0x8202, "open", "1111110"},
    {0x8203, "save", "0111110"},
    {0x8204, "save as", "0111110"},
    {0x8206, "save web as", "0111110"},
    {0x8301, "undo", "0111110"},
    {0x8302, "redo", "0111110"},
    {0x8311, "copy clipboard", "0011110"},
    {0x8326, "copy clipboard with alpha", "0011110"},
    {0x8312, "cut", "0010110"},
    {0x8314, "erase", "0010110"},
    {0x8313, "paste clipboard", "0111110"},
    {0x8325, "paste clipboard with alpha", "0111110"},
    {0x830A, "fill", "0110110"},
    {0x8501, "new layer", "0111110"},
    {0x8539, "new group", "0111110"},
    {0x850A, "clear layer", "0110110"},
    {0x8502, "duplicate layer", "0111110"},
    {0x8517, "duplicate folder", "0000100"},
    {0x8518, "duplicate folder visible", "0000100"},
    {0x8503, "delete layer", "0111110"},
    {0x8504, "merge down layer", "0110010"},
    {0x8552, "dry layer", "0110010"},
    {0x8510, "extract line", "0111110"},
    {0x8512, "v reverse layer", "0111001"},
    {0x8511, "h reverse layer", "0111001"},
    {0x8601, "select all", "0111110"},
    {0x8602, "deselect", "0011110"},
    {0x8603, "select inverse", "0011110"},
    {0x8610, "select expand", "0011110"},
    {0x8611, "select contract", "0011110"},
    {0x8630, "select expand 1px", "0011110"},
    {0x8631, "select contract 1px", "0011110"},
    {0x8613, "show select", "1111110"},
};

}  // namespace

TEST_F(CommandObjects, EveryObjectIsRegisteredUnderItsIdAndName) {
  std::vector<int> ids;
  for (const object_row& row : objects) {
    Command* command = get_command(row.id);
    ASSERT_TRUE(command) << std::hex << row.id;
    EXPECT_EQ(command->GetName(), row.name);
    ids.push_back(row.id);
  }
  EXPECT_EQ(ids.size(), 35u);
  EXPECT_EQ(get_command(0x8207), nullptr);
  EXPECT_EQ(get_command(0x8000), nullptr);
  EXPECT_EQ(get_command(0), nullptr);
}

TEST_F(CommandObjects, EnabledRulesOverThePictureStates) {
  for (int s = 0; s < state_count; ++s) {
    enter(static_cast<state>(s));
    for (const object_row& row : objects) {
      const bool expected = row.enabled[s] == '1';
      EXPECT_EQ(get_command(row.id)->IsEnabled(), expected) << std::hex << row.id << " in state " << s;
      // Dispatch asks the object alone: the pen-stroke rule of the block commands does not apply.
      EXPECT_EQ(is_command_enabled(row.id), expected) << std::hex << row.id << " in state " << s;
    }
    leave();
  }
}

TEST_F(CommandObjects, PasteNeedsABitmapOnTheClipboard) {
  enter(plain);
  app.dib = false;
  EXPECT_FALSE(is_command_enabled(0x8313));
  EXPECT_FALSE(is_command_enabled(0x8325));
  app.dib = true;
  EXPECT_TRUE(is_command_enabled(0x8313));
  EXPECT_TRUE(is_command_enabled(0x8325));
}

TEST_F(CommandObjects, ApplicationCommandsPassTheCurrentPicture) {
  enter(selected);
  for (int id : {0x8203, 0x8204, 0x8206, 0x8311, 0x8326, 0x8312, 0x8313, 0x8325, 0x830A, 0x8610, 0x8611, 0x8201,
                 0x8205, 0x8202})
    exec_command(id);
  EXPECT_EQ(app.calls, (std::vector<std::string>{
                           "sound save_image",       "save_picture",
                           "sound save_image_as",    "save_picture_as",
                           "save_for_web",           "sound copy",
                           "copy_to_clipboard",      "sound copy",
                           "copy_to_clipboard_with_alpha",
                           "sound cut",              "cut_to_clipboard",
                           "sound paste",            "paste_clipboard",
                           "sound paste",            "paste_clipboard alpha",
                           "sound fill",             "fill_current_layer",
                           "sound select_modify_expand",
                           "expand_selection_dialog",
                           "sound select_modify_contract",
                           "contract_selection_dialog",
                           "sound new_image",        "new_picture_dialog",
                           "sound new_image2",       "new_picture_from_preset",
                           "sound open_image",       "open_file_dialog",
                       }));
}

TEST_F(CommandObjects, WithoutAPictureExecuteTouchesNothingThatNeedsOne) {
  for (const object_row& row : objects) get_command(row.id)->Execute();
  const bool show = g_show_selection;
  EXPECT_EQ(app.calls, (std::vector<std::string>{
                           "new_picture_dialog", "new_picture_from_preset", "open_file_dialog",
                           "expand_selection_dialog", "contract_selection_dialog",
                           show ? "set_show_selection 1" : "set_show_selection 0"}));
  get_command(0x8613)->Execute();
  EXPECT_EQ(g_show_selection, !show);
}

TEST_F(CommandObjects, NewLayerAndFolderGoAboveTheCurrentLayerOrIntoAnOpenFolder) {
  open_pic();
  Layer* l0 = add_layer("L0");
  pic->SetCurrentLayer(l0);
  exec_command(0x8501);  // above a raster layer
  ASSERT_EQ(pic->GetLayerCount(), 2);
  EXPECT_EQ(pic->GetLayer(0), l0);
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(1));

  Layer* group = pic->GetLayer(1);
  pic->SetCurrentLayer(l0);
  exec_command(0x8539);  // a folder just above L0: 0 L0, 1 end, 2 folder, 3 the first new layer
  ASSERT_EQ(pic->GetLayerCount(), 4);
  Layer* open_folder = pic->GetLayer(2);
  EXPECT_TRUE(open_folder->IsOpenFolder());
  EXPECT_TRUE(pic->GetLayer(1)->IsFolderEnd());
  EXPECT_EQ(pic->GetLayer(3), group);
  EXPECT_EQ(pic->GetCurrentLayer(), open_folder);

  exec_command(0x8501);  // inside the open folder, at its top: 0 L0, 1 end, 2 new, 3 folder
  ASSERT_EQ(pic->GetLayerCount(), 5);
  Layer* inside = pic->GetLayer(2);
  EXPECT_EQ(pic->GetLayer(3), open_folder);
  EXPECT_EQ(pic->GetCurrentLayer(), inside);
  EXPECT_EQ(inside->parent_folder, open_folder);

  pic->SetLayerKind(open_folder, 2);  // closed: the next one goes above the folder
  pic->SetCurrentLayer(open_folder);
  exec_command(0x8501);
  ASSERT_EQ(pic->GetLayerCount(), 6);
  EXPECT_EQ(pic->GetLayer(3), open_folder);
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(4));
  EXPECT_EQ(pic->GetLayer(4)->parent_folder, nullptr);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"sound new_layer", "sound new_folder", "sound new_layer",
                                                 "sound new_layer"}));
}

TEST_F(CommandObjects, DryOnTheBottomLayerAddsAMultiplyLayerAtOpacity80) {
  open_pic();
  Layer* l0 = add_layer("paper");
  pic->SetCurrentLayer(l0);
  ASSERT_TRUE(is_command_enabled(0x8552) == false);  // nothing below to merge into
  dry_layer(pic.get());
  ASSERT_EQ(pic->GetLayerCount(), 2);
  Layer* added = pic->GetLayer(1);
  EXPECT_EQ(pic->GetCurrentLayer(), added);
  EXPECT_EQ(added->opacity, 80);
  EXPECT_EQ(added->blend_key, make_blend_key("mul "));
  EXPECT_EQ(added->clipping, 0);
  EXPECT_NE(added->name, "paper");
  EXPECT_EQ(l0->opacity, 255);
  EXPECT_EQ(l0->blend_key, make_blend_key("norm"));
}

TEST_F(CommandObjects, DryMovesThePaintDownAndLeavesAnEmptyLayerOfTheSameSettings) {
  open_pic();
  Layer* l0 = add_layer("paper");
  Layer* ink = add_layer("ink");
  put_pixel(*l0->image->image, 5, 5, 200, 100, 50, 255);
  put_pixel(*ink->image->image, 5, 5, 0, 0, 0, 255);
  pic->SetCurrentLayer(ink);
  pic->GetLayerOps(pic.get())->SetBlendMode(ink, make_blend_key("mul "), nullptr);
  pic->GetLayerOps(pic.get())->SetClipping(ink, 1);
  pic->RebuildTree();

  exec_command(0x8552);
  ASSERT_EQ(pic->GetLayerCount(), 2);
  EXPECT_EQ(pic->GetLayer(0), l0);
  EXPECT_EQ(layer_pixel(l0, 5, 5), (std::array<int, 4>{0, 0, 0, 255}));  // black multiplied in
  Layer* added = pic->GetLayer(1);
  EXPECT_EQ(pic->GetCurrentLayer(), added);
  EXPECT_EQ(added->name, "ink");
  EXPECT_EQ(added->blend_key, make_blend_key("mul "));
  EXPECT_EQ(added->clipping, 1);
  EXPECT_EQ(added->opacity, 255);
  EXPECT_FALSE(added->image->image->get(0, 0)->data);  // nothing painted on it
  EXPECT_EQ(app.calls, std::vector<std::string>{"sound dry_layer"});
}

TEST_F(CommandObjects, DryKeepsOpacityAndColourTypeButNotAnOtherBlendMode) {
  open_pic();
  Layer* l0 = add_layer("L0");
  Layer* line = add_layer("line");
  l0->color_word = line->color_word = 0x00ff0001;  // 1-bit layers drawing in blue
  line->opacity = 100;
  line->blend_key = make_blend_key("scrn");
  pic->SetCurrentLayer(line);
  pic->RebuildTree();

  dry_layer(pic.get());
  ASSERT_EQ(pic->GetLayerCount(), 2);
  Layer* added = pic->GetLayer(1);
  EXPECT_EQ(pic->GetCurrentLayer(), added);
  EXPECT_EQ(added->name, "line");
  EXPECT_EQ(added->opacity, 100);
  EXPECT_EQ(added->color_word, 0x00ff0001u);
  EXPECT_EQ(added->blend_key, make_blend_key("norm"));
  EXPECT_EQ(added->eff_opacity, 100);
}
