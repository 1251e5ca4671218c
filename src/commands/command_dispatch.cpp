#include "commands/command_dispatch.h"

#include "commands/command.h"
#include "commands/command_blocks.h"
#include "commands/command_services.h"
#include "document/cmd_scope.h"
#include "document/layer.h"
#include "document/pic.h"
#include "platform/message_box_codes.h"

namespace paint {

namespace {

constexpr int cmd_free_transform = 0x8324;

bool in_block(int id, int high) { return id >= (high << 8) && id < ((high << 8) | 0xFF); }

struct command_sound {
  int id;
  const char* name;
};

constexpr command_sound sounds[] = {
    {0x8301, "undo"},
    {0x8302, "redo"},
    {0x8201, "new_image"},
    {0x8205, "new_image2"},
    {0x8202, "open_image"},
    {0x8203, "save_image"},
    {0x8208, "close"},
    {0x8204, "save_image_as"},
    {0x8311, "copy"},
    {0x8312, "cut"},
    {0x8313, "paste"},
    {0x8326, "copy"},
    {0x8325, "paste"},
    {0x8314, "erase"},
    {0x830A, "fill"},
    {0x8401, "canvas_size"},
    {0x8402, "tone_curve"},
    {0x8403, "tone_curve_hsv"},
    {0x8513, "new_1bit_layer"},
    {0x8514, "new_8bit_layer"},
    {0x8503, "delete_layer"},
    {0x8502, "duplicate_layer"},
    {0x8517, "duplicate_folder"},
    {0x8518, "duplicate_folder"},
    {0x8539, "new_folder"},
    {0x8504, "merge_down_layer"},
    {0x8552, "dry_layer"},
    {0x8510, "extract_line"},
    {0x8538, "display_current_layer"},
    {0x8B12, "zoomin"},
    {0x8B13, "zoomout"},
    {0x8B20, "hreverse"},
    {0x8B21, "vreverse"},
    {0x8B28, "hreverse"},
    {0x8501, "new_layer"},
    {0x8B29, "vreverse"},
    {0x8601, "select_all"},
    {0x8602, "deselect"},
    {0x8610, "select_modify_expand"},
    {0x8611, "select_modify_contract"},
    {0x8B01, "new_view"},
    {0x8B03, "new_tab"},
    {0x8E10, "version"},
    {0x9022, "spuit_screen"},
    {0x8C01, "brush_tool"},
    {0x8C02, "erase_tool"},
    {0x8C03, "sel_brush_tool"},
    {0x8C04, "sel_erase_tool"},
    {0x8C30, "hand_tool"},
    {0x8C31, "zoom_tool"},
    {0x8C32, "rotate_tool"},
    {0x8C22, "lasso_tool"},
    {0x8C20, "bucket_tool"},
    {0x8C10, "spuit_tool"},
    {0x8C24, "gradation_tool"},
    {0x8C40, "move_tool"},
};

// A failure shows its box once. While the box is up its own event loop may ask again (a menu,
// the tool box refreshing its buttons); a failure then is not shown a second time over the first.
bool g_error_box_up = false;

void show_unknown_error() noexcept {
  if (g_error_box_up) return;
  g_error_box_up = true;
  try {
    command_services().app_message_box("Unknown Error", MB_OK);
  } catch (...) {
  }
  g_error_box_up = false;
}

void run_command(int id) {
  if (Command* command = get_command(id)) {
    if (!command->IsEnabled()) return;
    play_command_sound(id);
    command->Execute();
    return;
  }
  if (!is_command_enabled(id)) return;
  Pic* pic = command_services().current_pic();
  // The transform works on the layer's pixels: pixels still floating go down first.
  if (pic && id == cmd_free_transform && pic->float_object) pic->DropFloat();
  play_command_sound(id);
  c_pic_set_cmd scope(pic, is_recorded_command(id) ? id : 0);
  find_command_block(id).exec(id);
}

bool command_enabled(int id) {
  if (id == 0) return true;
  if (Command* command = get_command(id)) return command->IsEnabled();
  Pic* pic = command_services().current_pic();
  Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (layer && layer->pen_stroke && !is_pen_stroke_layer_command(id)) return false;
  return find_command_block(id).enabled(id);
}

}  // namespace

void exec_command(int id) {
  try {
    run_command(id);
  } catch (...) {
    show_unknown_error();
  }
}

bool is_command_enabled(int id) {
  try {
    return command_enabled(id);
  } catch (...) {
    show_unknown_error();
    return false;
  }
}

bool is_recorded_command(int id) {
  if (id == 0x9060) return true;
  return !in_block(id, 0x8D) && !in_block(id, 0x8B) && !in_block(id, 0x90);
}

void play_command_sound(int id) {
  for (const command_sound& s : sounds)
    if (s.id == id) {
      command_services().play_sound(s.name);
      return;
    }
}

bool is_pen_stroke_layer_command(int id) {
  switch (id) {
    case 0x8301:  // undo
    case 0x8302:  // redo
    case 0x8C01:  // brush tool
      return true;
    case 0x8B21:  // view upside down
      return false;
    case 0x9011:  // brush size up
    case 0x9012:  // brush size down
    case 0x905A:  // vector auto-deselect
    case 0x8CA1:  // brush sub-mode freehand
    case 0x8CA4:  // brush sub-mode curve
      return true;
    default:
      return in_block(id, 0x82) || in_block(id, 0x85) || in_block(id, 0x8D) || in_block(id, 0x8B) ||
             in_block(id, 0x8E);
  }
}

}  // namespace paint
