#include "commands/command_dispatch.h"

#include "commands/command.h"
#include "commands/command_blocks.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "commands/command_table.h"
#include "document/cmd_scope.h"
#include "document/layer.h"
#include "document/pic.h"
#include "platform/message_box_codes.h"

namespace paint {

namespace {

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
  if (pic && id == cmd_edit_free_transform && pic->float_object) pic->DropFloat();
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

bool is_recorded_command(int id) { return (command_flags(id) & cf_recorded) != 0; }

void play_command_sound(int id) {
  if (const command_row* row = find_command_row(id); row && row->sound) command_services().play_sound(row->sound);
}

bool is_pen_stroke_layer_command(int id) { return (command_flags(id) & cf_pen_stroke_ok) != 0; }

}  // namespace paint
