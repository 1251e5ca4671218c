// The file, edit and image blocks: saving from a view, duplicating the picture, preferences,
// clearing the undo history, nudging the floating pixels, the free transform, the canvas size,
// trimming the canvas and the tone curves. A command whose dialog the application does not provide
// yet reports disabled. The enabled rules of the named commands are in their rows of the command
// table.

#include "commands/block_handlers.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "commands/command_table.h"
#include "document/pic.h"
#include "document/undo/undo_data.h"

namespace paint {

namespace {

c_command_services& app() { return command_services(); }
bool not_busy() { return !app().is_active_view_left_down(); }
Pic* current_pic() { return app().current_pic(); }

// One screen pixel in picture pixels, never less than one.
int float_step() {
  const double zoom = app().view_zoom();
  const double step = zoom > 0 ? 1.0 / zoom : 1.0;
  return static_cast<int>(step < 1.0 ? 1.0 : step);
}

bool visible_current_layer(Pic* pic) { return pic && is_current_layer_visible(pic); }
bool provided(app_operation op) { return app().provides(op); }

}  // namespace

void exec_file_command(int id) {
  if (id == cmd_file_close) app().close_current_view();
  if (id == cmd_file_save_from_view)
    if (Pic* pic = current_pic(); pic && app().current_pic_view()) app().save_picture(pic);
  if (id == cmd_file_duplicate)
    if (Pic* pic = current_pic()) app().duplicate_picture(pic);
  if (id == cmd_file_preferences) app().options_dialog();
}

bool is_file_command_enabled(int id) {
  if (bool enabled; enabled_by_row(id, enabled)) return enabled;
  if (id == cmd_file_duplicate) return current_pic() != nullptr;
  if (id == cmd_file_preferences) return provided(app_operation::options_dialog);
  // The unused ids are enabled and do nothing.
  return id >= cmd_file_unused_first && id <= cmd_file_unused_last;
}

void exec_edit_command(int id) {
  Pic* pic = current_pic();
  if (!pic) return;
  switch (id) {
    case cmd_edit_clear_undo:
      pic->ClearHistory();
      break;
    case cmd_edit_nudge_up:
      app().move_float_by(0, -float_step());
      break;
    case cmd_edit_nudge_down:
      app().move_float_by(0, float_step());
      break;
    case cmd_edit_nudge_left:
      app().move_float_by(-float_step(), 0);
      break;
    case cmd_edit_nudge_right:
      app().move_float_by(float_step(), 0);
      break;
    case cmd_edit_free_transform:
      app().free_transform(pic);
      break;
    default:
      // The four selection operations have no operation of their own.
      break;
  }
}

bool is_edit_command_enabled(int id) {
  if (bool enabled; enabled_by_row(id, enabled)) return enabled;
  Pic* pic = current_pic();
  if (!not_busy() || !pic) return false;
  switch (id) {
    case cmd_edit_selection_op_1:
    case cmd_edit_selection_op_2:
    case cmd_edit_selection_op_3:
    case cmd_edit_selection_op_4:
      return pic->has_selection && visible_current_layer(pic);
    default:
      return false;
  }
}

void exec_image_command(int id) {
  if (id == cmd_image_trim_to_selection)
    if (Pic* pic = current_pic()) app().trim_canvas_to_selection(pic);
  if (id == cmd_image_tone_curve || id == cmd_image_tone_curve_hsv)
    if (current_pic()) app().tone_curve_filter(id == cmd_image_tone_curve_hsv);
  if (id == cmd_image_canvas_size)
    if (Pic* pic = current_pic()) app().canvas_size_dialog(pic);
}

bool is_image_command_enabled(int id) {
  if (id == cmd_image_tone_curve || id == cmd_image_tone_curve_hsv)
    return not_busy() && visible_current_layer(current_pic()) && provided(app_operation::tone_curve_dialog);
  bool enabled = false;
  return enabled_by_row(id, enabled) && enabled;
}

}  // namespace paint
