#pragma once
// Coverage helpers for compositing: alphas mapped through an opacity table, and a layer mask
// applied to a tile's alpha.

#include <cstddef>
#include <cstdint>

#include "document/compose/blend_mode.h"

// The pixel count of one 64 x 64 tile.
constexpr size_t tile_pixel_count = 64 * 64;

// The opacity o when table entry i is i x o / 255 for every i (an opacity table), else -1.
int table_opacity(const uint8_t* table);

// output[i] = table[alpha[i x step]] (a packed coverage array).
void scale_alpha(const uint8_t* table, uint8_t* output, const uint8_t* alpha, int step,
                 size_t count);
// output[i x step] = table[alpha[i x step]] (the coverage a plug-in's merge reads every step bytes).
void scale_alpha_strided(const uint8_t* table, uint8_t* output, const uint8_t* alpha, int step,
                         size_t count);
// scale_alpha with the layer's opacity table.
void layer_scale_alpha(const paint::layer_blend& layer, uint8_t* output, const uint8_t* alpha,
                       int step, size_t count);

// Copies count pixels with alpha = alpha x mask / 255 rounded, so a full mask keeps the pixel and
// an empty one clears its alpha.
void mask_pixels(uint8_t* output, const uint8_t* pixels, const uint8_t* mask, size_t count);

// The tile to blend for a layer with a mask: the tile itself when it has no pixels or the mask
// has no tile there (such a mask masks nothing); otherwise the temporary tile (4096 pixels, which
// the caller takes from the 4-byte pool only when both tile and mask tile have data), filled by
// mask_pixels.
const uint8_t* apply_layer_mask(const uint8_t* tile, const uint8_t* mask_tile,
                                uint8_t* temporary);
