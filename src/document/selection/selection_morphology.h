#pragma once
// Growing and shrinking the selection by a radius: the grey dilation or erosion of the mask by
// the disc of that radius over the canvas, returned as a new bitmap of the mask window's
// (tile-rounded) size for the picture to store as its new selection.
//
// Every byte of the result is set: inside the canvas the morphology, beyond the canvas width and
// height 0, so nothing past the canvas edge is ever selected. Only canvas pixels take part: the
// area beyond the canvas neither grows into the selection nor erodes it.

#include <memory>

#include "document/selection/mask_morphology.h"

namespace paint {

// The fast forms: per row running maxima (minima) of every half-width up to r, folded into the
// output rows the disc's rows reach. Cost O(width x height x r) in plain byte loops.
std::unique_ptr<mask8> expand_selection_mask(const c_bitmap_shift<unsigned char>& mask, int width, int height, int r);
std::unique_ptr<mask8> contract_selection_mask(const c_bitmap_shift<unsigned char>& mask, int width, int height, int r);

// The reference forms: every canvas pixel stamps the disc, pruned by the four walks.
std::unique_ptr<mask8> expand_selection_mask_direct(const c_bitmap_shift<unsigned char>& mask, int width, int height,
                                                    int r);
std::unique_ptr<mask8> contract_selection_mask_direct(const c_bitmap_shift<unsigned char>& mask, int width,
                                                      int height, int r);

}  // namespace paint
