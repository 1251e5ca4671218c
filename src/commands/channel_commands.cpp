// The selection block's alpha-channel commands, and the path block.

#include "commands/block_handlers.h"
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
    case 0x8614:
      if (channel) pic->LoadChannelAsSelection(channel);
      break;
    case 0x8615:
      if (channel) pic->SaveSelectionToChannel(channel);
      break;
    case 0x8616:
      pic->NewChannel();
      break;
    case 0x8617:
      pic->DeleteChannel(channel);
      break;
    case 0x8619:
      if (g_clicked_channel) pic->LoadChannelAsSelection(g_clicked_channel);
      break;
    case 0x8620:
      if (channel) pic->AddChannelToSelection(channel);
      break;
    case 0x8621:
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
    case 0x8614:
    case 0x8617:
    case 0x8620:
      return channel;
    case 0x8615:
    case 0x8621:
      return channel && pic->has_selection;
    case 0x8616:
      return true;
    case 0x8619:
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
    case 0x8701:
      pic->NewPath("");
      break;
    case 0x8702:
      // Deleting a path is not an operation of the picture: the command changes nothing.
      pic->PathNoOp(pic->current_path);
      break;
    case 0x8703:
      if (view && pic->current_path) view->StrokePath();
      break;
    case 0x8704:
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
    case 0x8701:
      return true;
    case 0x8702:
    case 0x8703:
    case 0x8704:
      return pic->current_path != nullptr;
    default:
      return false;
  }
}

}  // namespace paint
