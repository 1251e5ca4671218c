// The layer block: new layers of each kind, layer colour, grouping, layer files, showing the
// current layer alone, moving to the neighbouring layer and the mask-edit switch.

#include "commands/layer_commands.h"

#include "app/color_mgr.h"
#include "commands/block_handlers.h"
#include "commands/command_objects.h"
#include "commands/command_services.h"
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
  if (id == 0x8570) {
    g_mask_edit_mode = !g_mask_edit_mode;
    tool_services().update_tool_cursor();
    return;
  }
  Pic* pic = current_pic();
  Layer* layer = current_layer(pic);
  if (!pic) return;
  switch (id) {
    case 0x8505:
      if (Layer* added = layer ? insert_layer(pic, layer) : nullptr) {
        added->vector = 1;
        pic->SetCurrentLayer(added);
      }
      break;
    case 0x8507:
      new_pen_stroke_layer(pic, layer);
      break;
    case 0x8513:
    case 0x8514:
      if (layer) new_colour_layer(pic, layer, id == 0x8513 ? 1 : 2);
      break;
    case 0x8516:
      if (has_colour_type(layer)) {
        layer->color_word = (layer->color_word & 0xFF) | (get_draw_color() & 0xFFFFFF) << 8;
        layer->image->image->set_format(layer->color_word);
        pic->InvalidateLayer(layer);
      }
      break;
    case 0x8520:
    case 0x8521:
      if (PicLayerOps* ops = Pic::GetLayerOps(pic); ops && layer) ops->SetClipping(layer, id == 0x8520);
      break;
    case 0x8537:
      if (layer) command_services().save_layer_png(pic, layer);
      break;
    case 0x8538:
      pic->SetShowActiveLayerOnly(!pic->show_active_only);
      break;
    case 0x8540:
      command_services().load_pen_stroke_layer(pic);
      break;
    case 0x8541:
      if (layer && layer->pen_stroke) command_services().save_pen_stroke_layer(pic, layer);
      break;
    case 0x8550:
      if (Layer* below = find_listed_layer_below(pic, layer)) pic->SetCurrentLayer(below);
      break;
    case 0x8551:
      if (Layer* above = find_listed_layer_above(pic, layer)) pic->SetCurrentLayer(above);
      break;
    default:
      break;
  }
}

bool is_layer_command_enabled(int id) {
  const bool free = not_busy();
  if (id == 0x8570) return free;
  Pic* pic = current_pic();
  Layer* layer = current_layer(pic);
  switch (id) {
    case 0x8505:
    case 0x8507:
    case 0x8513:
    case 0x8514:
      return free && pic;
    case 0x8516:
      return free && has_colour_type(layer);
    case 0x8520:
      return free && layer && !layer->clipping;
    case 0x8521:
      return free && layer && layer->clipping;
    case 0x8537:
    case 0x8540:
      return pic != nullptr;
    case 0x8538:
      return free && layer;
    case 0x8541:
      return layer && layer->pen_stroke;
    case 0x8550:
      return free && find_listed_layer_below(pic, layer);
    case 0x8551:
      return free && find_listed_layer_above(pic, layer);
    default:
      return false;
  }
}

}  // namespace paint
