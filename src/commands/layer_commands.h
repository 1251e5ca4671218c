#pragma once
// The layer and channel commands' helpers that the panels share.

namespace paint {

class AlphaChannel;
class Layer;
class Pic;

// A new layer above the current one (inside it when it is an open folder) with the vector and
// pen-stroke flags, made current; null for a null picture or layer.
Layer* new_pen_stroke_layer(Pic* pic, Layer* layer);
// The nearest layer above (higher index) or below with the listed flag; null when none.
Layer* find_listed_layer_above(Pic* pic, Layer* layer);
Layer* find_listed_layer_below(Pic* pic, Layer* layer);

// The channel the channel panel's list was clicked on, set before it runs the load command.
extern AlphaChannel* g_clicked_channel;

}  // namespace paint
