/*
 * Duplicates a layer across pictures: checks the arguments, then copies properties, pixels, pen
 * strokes and any mask.
 */
#include "document/edits/copy_layer_from.h"

#include <memory>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pen_stroke_copy.h"
#include "document/pic.h"
#include "document/tiles/tile_copy.h"

namespace paint {

// The pictures serve only the size check; all copying goes between the two layers.
void copy_layer_from(Pic* target, Layer* copy, Pic* source, Layer* layer) {
  // Null tests come first, so sizes are read only through non-null pointers. The thrown value is a
  // string literal, which a handler for std::exception does not catch.
  if (!target || !copy || !source || !layer || target->width != source->width || target->height != source->height)
    throw "error";
  copy->kind = layer->kind;
  copy->name = layer->name;
  copy->visible = layer->visible;
  copy->preserve_transparency = layer->preserve_transparency;
  copy->clipping = layer->clipping;
  copy->blend_key = layer->blend_key;
  copy->blend_plugin = layer->blend_plugin;
  copy->pass_through = layer->pass_through;
  copy->opacity = layer->opacity;
  copy->color_word = layer->color_word;
  copy->vector = layer->vector;
  copy->pen_stroke = layer->pen_stroke;
  // Called after the opacity assignment, so it works with the copied value.
  copy->UpdateOpacityTable();
  copy_grid(*copy->image->image, *layer->image->image);
  copy_pen_strokes(*copy, *layer);
  if (layer->mask) {
    // The new mask is built on the target layer, which owns it; only its values and grid come from
    // the source.
    copy->mask = std::make_unique<LayerMask>(copy);
    copy->mask->default_value = layer->mask->default_value;
    copy->mask->flag1 = layer->mask->flag1;
    copy->mask->flag2 = layer->mask->flag2;
    copy_grid(*copy->mask->grid, *layer->mask->grid);
  }
}

}  // namespace paint
