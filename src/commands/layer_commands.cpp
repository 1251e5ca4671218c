// The layer block: new layers of each kind, layer colour, grouping, layer files, showing the
// current layer alone, moving to the neighbouring layer and the mask-edit switch.

#include "commands/layer_commands.h"

#include "app/color_mgr.h"
#include "commands/block_handlers.h"
#include "commands/command_ids.h"
#include "commands/command_objects.h"
#include "commands/command_services.h"
#include "commands/command_table.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/tiles/tiles.h"
#include "foundation/tool_kinds.h"
#include "tools/tool_services.h"

namespace paint {

namespace {

bool not_busy() { return !command_services().is_active_view_left_down(); }
Pic* current_pic() { return command_services().current_pic(); }
Layer* current_layer(Pic* pic) { return pic ? pic->GetCurrentLayer() : nullptr; }

// Colour type in bits 0-7, the drawing colour (red first) above.
uint32_t color_word_of(int type) { return static_cast<uint32_t>(type) | (get_draw_color() & 0xFFFFFF) << 8; }

Layer* insert_layer(Pic* pic, Layer* layer) {
  const int at = layer_insert_index(pic, layer);
  return at < 0 ? nullptr : pic->NewLayer(at);
}

void new_colour_layer(Pic* pic, Layer* layer, int type) {
  Layer* added = insert_layer(pic, layer);
  if (!added) return;
  added->color_word = color_word_of(type);
  added->image->image->set_format(added->color_word);
  pic->SetCurrentLayer(added);
}

bool has_colour_type(Layer* layer) {
  const uint32_t type = layer ? layer->color_word & 0xFF : 0;
  return type == 1 || type == 2;
}

}  // namespace

AlphaChannel* g_clicked_channel = nullptr;

Layer* new_pen_stroke_layer(Pic* pic, Layer* layer) {
  if (!pic || !layer) return nullptr;
  Layer* added = insert_layer(pic, layer);
  if (!added) return nullptr;
  added->vector = 1;
  added->pen_stroke = 1;
  pic->SetCurrentLayer(added);
  return added;
}

Layer* find_listed_layer_above(Pic* pic, Layer* layer) {
  if (!pic || !layer) return nullptr;
  const int at = pic->IndexOfLayer(layer);
  if (at < 0) return nullptr;
  for (int i = at + 1; i < pic->GetLayerCount(); ++i)
    if (Layer* l = pic->GetLayer(i); l->listed) return l;
  return nullptr;
}

Layer* find_listed_layer_below(Pic* pic, Layer* layer) {
  if (!pic || !layer) return nullptr;
  for (int i = pic->IndexOfLayer(layer) - 1; i >= 0; --i)
    if (Layer* l = pic->GetLayer(i); l->listed) return l;
  return nullptr;
}

void exec_layer_command(int id) {
  if (id == cmd_layer_edit_mask) {
    g_mask_edit_mode = !g_mask_edit_mode;
    tool_services().update_tool_cursor();
    return;
  }
  Pic* pic = current_pic();
  Layer* layer = current_layer(pic);
  if (!pic) return;
  switch (id) {
    case cmd_layer_new_vector:
      if (Layer* added = layer ? insert_layer(pic, layer) : nullptr) {
        added->vector = 1;
        pic->SetCurrentLayer(added);
      }
      break;
    case cmd_layer_new_pen_stroke:
      new_pen_stroke_layer(pic, layer);
      break;
    case cmd_layer_new_1bit:
    case cmd_layer_new_8bit:
      if (layer) new_colour_layer(pic, layer, id == cmd_layer_new_1bit ? 1 : 2);
      break;
    case cmd_layer_change_colour:
      if (has_colour_type(layer)) {
        layer->color_word = (layer->color_word & 0xFF) | (get_draw_color() & 0xFFFFFF) << 8;
        layer->image->image->set_format(layer->color_word);
        pic->InvalidateLayer(layer);
      }
      break;
    case cmd_layer_clip_to_below:
    case cmd_layer_unclip:
      if (PicLayerOps* ops = Pic::GetLayerOps(pic); ops && layer) ops->SetClipping(layer, id == cmd_layer_clip_to_below);
      break;
    case cmd_layer_save_png:
      if (layer) command_services().save_layer_png(pic, layer);
      break;
    case cmd_layer_show_active_only:
      pic->SetShowActiveLayerOnly(!pic->show_active_only);
      break;
    case cmd_layer_load_pen_stroke:
      command_services().load_pen_stroke_layer(pic);
      break;
    case cmd_layer_save_pen_stroke:
      if (layer && layer->pen_stroke) command_services().save_pen_stroke_layer(pic, layer);
      break;
    case cmd_layer_select_below:
      if (Layer* below = find_listed_layer_below(pic, layer)) pic->SetCurrentLayer(below);
      break;
    case cmd_layer_select_above:
      if (Layer* above = find_listed_layer_above(pic, layer)) pic->SetCurrentLayer(above);
      break;
    default:
      break;
  }
}

bool is_layer_command_enabled(int id) {
  if (bool enabled; enabled_by_row(id, enabled)) return enabled;
  const bool free = not_busy();
  Pic* pic = current_pic();
  Layer* layer = current_layer(pic);
  switch (id) {
    case cmd_layer_change_colour:
      return free && has_colour_type(layer);
    case cmd_layer_clip_to_below:
      return free && layer && !layer->clipping;
    case cmd_layer_unclip:
      return free && layer && layer->clipping;
    case cmd_layer_show_active_only:
      return free && layer;
    case cmd_layer_save_pen_stroke:
      return layer && layer->pen_stroke;
    case cmd_layer_select_below:
      return free && find_listed_layer_below(pic, layer);
    case cmd_layer_select_above:
      return free && find_listed_layer_above(pic, layer);
    default:
      return false;
  }
}

}  // namespace paint
