// The selection block's alpha-channel commands, and the path block.

#include "commands/block_handlers.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "commands/layer_commands.h"
#include "document/pic.h"
#include "document/pic_view.h"

namespace paint {

namespace {

bool not_busy() { return !command_services().is_active_view_left_down(); }
Pic* current_pic() { return command_services().current_pic(); }

}  // namespace

void exec_select_command(int id) {
  Pic* pic = current_pic();
  if (!pic) return;
  AlphaChannel* channel = pic->current_channel;
  switch (id) {
    case cmd_select_load_channel:
      if (channel) pic->LoadChannelAsSelection(channel);
      break;
    case cmd_select_save_to_channel:
      if (channel) pic->SaveSelectionToChannel(channel);
      break;
    case cmd_select_new_channel:
      pic->NewChannel();
      break;
    case cmd_select_delete_channel:
      pic->DeleteChannel(channel);
      break;
    case cmd_select_load_clicked_channel:
      if (g_clicked_channel) pic->LoadChannelAsSelection(g_clicked_channel);
      break;
    case cmd_select_add_channel:
      if (channel) pic->AddChannelToSelection(channel);
      break;
    case cmd_select_add_to_channel:
      if (channel) pic->AddSelectionToChannel(channel);
      break;
    default:
      break;
  }
}

bool is_select_command_enabled(int id) {
  Pic* pic = current_pic();
  if (!not_busy() || !pic) return false;
  const bool channel = pic->current_channel != nullptr;
  switch (id) {
    case cmd_select_load_channel:
    case cmd_select_delete_channel:
    case cmd_select_add_channel:
      return channel;
    case cmd_select_save_to_channel:
    case cmd_select_add_to_channel:
      return channel && pic->has_selection;
    case cmd_select_new_channel:
      return true;
    case cmd_select_load_clicked_channel:
      return g_clicked_channel != nullptr;
    default:
      return false;
  }
}

void exec_path_command(int id) {
  Pic* pic = current_pic();
  if (!pic) return;
  PicView* view = command_services().current_pic_view();
  switch (id) {
    case cmd_path_new:
      pic->NewPath("");
      break;
    case cmd_path_delete:
      // Deleting a path is not an operation of the picture: the command changes nothing.
      pic->PathNoOp(pic->current_path);
      break;
    case cmd_path_stroke:
      if (view && pic->current_path) view->StrokePath();
      break;
    case cmd_path_fill:
      if (view && pic->current_path) view->FillPath();
      break;
    default:
      break;
  }
}

bool is_path_command_enabled(int id) {
  Pic* pic = current_pic();
  if (!not_busy() || !pic) return false;
  switch (id) {
    case cmd_path_new:
      return true;
    case cmd_path_delete:
    case cmd_path_stroke:
    case cmd_path_fill:
      return pic->current_path != nullptr;
    default:
      return false;
  }
}

}  // namespace paint
