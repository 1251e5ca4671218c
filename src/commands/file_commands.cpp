// The file, edit and image blocks: saving from a view, clearing the undo history, nudging the
// floating pixels and trimming the canvas. The picture duplicate, preferences, free transform,
// canvas size and tone curves wait for their dialogs and report disabled.

#include "commands/block_handlers.h"
#include "commands/command_services.h"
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

bool has_history(const Pic* pic) { return pic->undo_stack.size() > 1 || !pic->redo_stack.empty(); }

bool visible_current_layer(Pic* pic) { return pic && is_current_layer_visible(pic); }

}  // namespace

hook<void()> close_current_view_command{[] {}};

void exec_file_command(int id) {
  if (id == 0x8208) close_current_view_command();
  if (id == 0x8214)
    if (Pic* pic = current_pic(); pic && app().current_pic_view()) app().save_picture(pic);
}

bool is_file_command_enabled(int id) {
  switch (id) {
    case 0x8210:
    case 0x8220:
      return not_busy();
    case 0x8208:
      return app().current_pic_view() != nullptr && not_busy();
    case 0x8214:
      return app().current_pic_view() != nullptr;
    default:
      // The unused ids 0x8240-0x825F are enabled and do nothing.
      return id >= 0x8240 && id <= 0x825F;
  }
}

void exec_edit_command(int id) {
  Pic* pic = current_pic();
  if (!pic) return;
  switch (id) {
    case 0x8303:
      pic->ClearHistory();
      break;
    case 0x8316:
      app().move_float_by(0, -float_step());
      break;
    case 0x8317:
      app().move_float_by(0, float_step());
      break;
    case 0x8318:
      app().move_float_by(-float_step(), 0);
      break;
    case 0x8319:
      app().move_float_by(float_step(), 0);
      break;
    default:
      // 0x8320-0x8323 have no operation of their own.
      break;
  }
}

bool is_edit_command_enabled(int id) {
  Pic* pic = current_pic();
  if (!not_busy() || !pic) return false;
  switch (id) {
    case 0x8303:
      return has_history(pic);
    case 0x8316:
    case 0x8317:
    case 0x8318:
    case 0x8319:
      return app().current_pic_view() != nullptr;
    case 0x8320:
    case 0x8321:
    case 0x8322:
    case 0x8323:
      return pic->has_selection && visible_current_layer(pic);
    default:
      return false;
  }
}

void exec_image_command(int id) {
  if (id == 0x8404)
    if (Pic* pic = current_pic()) app().trim_canvas_to_selection(pic);
}

bool is_image_command_enabled(int id) {
  Pic* pic = current_pic();
  return id == 0x8404 && not_busy() && pic && pic->has_selection;
}

}  // namespace paint
