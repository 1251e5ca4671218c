/*
 * Maps alpha bytes through a lookup table and multiplies tile alpha by a mask.
 */
#include "document/alpha_scale.h"

#include <cstring>

void scale_alpha(const uint8_t* table, uint8_t* output, const uint8_t* alpha, int step,
                 size_t count) {
  const size_t st = static_cast<size_t>(step);
  for (size_t i = 0; i < count; ++i) output[i] = table[alpha[i * st]];
}

void scale_alpha_strided(const uint8_t* table, uint8_t* output, const uint8_t* alpha, int step,
                         size_t count) {
  const size_t st = static_cast<size_t>(step);
  // Writes at the input's stride, leaving the bytes between untouched.
  for (size_t i = 0; i < count; ++i) output[i * st] = table[alpha[i * st]];
}

void layer_scale_alpha(const paint::layer_blend& layer, uint8_t* output, const uint8_t* alpha,
                       int step, size_t count) {
  scale_alpha(layer.opacity_table, output, alpha, step, count);
}

void mask_pixels(uint8_t* output, const uint8_t* pixels, const uint8_t* mask, size_t count) {
  std::memcpy(output, pixels, count * 4);
  // Rounds to nearest: alpha 200 with mask 128 gives 25727 / 255 = 100. The largest sum, 65152,
  // still fits 16 bits.
  for (size_t i = 0; i < count; ++i)
    output[i * 4 + 3] =
        static_cast<uint8_t>(static_cast<uint16_t>(pixels[i * 4 + 3] * mask[i] + 127) / 255);
}

const uint8_t* apply_layer_mask(const uint8_t* tile, const uint8_t* mask_tile,
                                uint8_t* temporary) {
  // Without a mask the tile itself is returned, so temporary stays unwritten.
  if (!tile || !mask_tile) return tile;
  mask_pixels(temporary, tile, mask_tile, tile_pixel_count);
  return temporary;
}
