#pragma once
// Compositing a finished stroke, painted alone at full strength, over the tile it was painted on
// with the stroke's opacity. Tiles are 64 x 64 pixels of blue, green, red, alpha; p (the stroke)
// is overwritten with the result.

#include <cstddef>

#include "document/paint/paint_services.h"

namespace paint {

// Both tiles hold pixels: p over o.
void stroke_over_prior(unsigned char* p, const unsigned char* o, int opacity, dab_blend blend, size_t pixels);
// The tile was empty before the stroke.
void stroke_over_empty(unsigned char* p, int opacity, dab_blend blend, size_t pixels);
// Every alpha of p becomes o's (0 for a null o).
void copy_alpha(unsigned char* p, const unsigned char* o, size_t pixels);

}  // namespace paint
