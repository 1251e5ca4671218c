#pragma once
// The byte masks the engine's area fills read, and the texture that can weigh them.

#include <cstddef>
#include <cstdint>

#include "foundation/bitmap.h"

namespace paint {

// Read-only rows of a byte mask in picture coordinates, width x height from the picture's origin.
struct fill_mask_rows {
  const unsigned char* data = nullptr;
  size_t stride = 0;
  int width = 0;
  int height = 0;

  const unsigned char* row(int y) const { return data + static_cast<size_t>(y) * stride; }
  // A non-zero byte in [x0, x1) x [y0, y1), which lies inside the mask.
  bool has_content(int x0, int y0, int x1, int y1) const;
};

fill_mask_rows mask_rows_of(const c_bitmap_shift<unsigned char>& mask);
fill_mask_rows mask_rows_of(const c_bitmap<unsigned char>& bitmap);

// Every byte a of the bitmap becomes (a x t x 257 + 1024) >> 16, t the texture byte at the same
// position with the texture repeated both ways from (0, 0). Nothing when either is null or the
// texture is empty.
void multiply_tiled(c_bitmap<unsigned char>* bitmap, const c_bitmap<unsigned char>* texture);

struct paper_pixel;

// kernel_normal over n work pixels at full coverage (65280) with one colour (blue, green, red
// words), giving the same words. Full coverage leaves the blend three cases by the pixel's 8-bit
// alpha: 0 takes the colour, up to 128 the colour's one rounded value, above 128 the colour with
// the old colour weighed 1 against 65280; so no per-pixel reciprocal is needed.
void normal_full_coverage_row(paper_pixel* p, int n, const uint16_t* colour);

// Whether the layer fill writes the tiles whose result is the plain colour straight into the
// layer (the default) rather than painting them on the work surface like the others; the two
// give the same layer, tiles opened and record, which the tests check by turning this off.
extern bool g_fill_layer_direct;

// The layer pixel (blue, green, red, alpha bytes in memory order, as one word) that the work
// surface writes back after normal_full_coverage_row with that colour: each word's high byte,
// alpha 255.
uint32_t opaque_tile_pixel(const uint16_t* colour);
// Every pixel of a 64 x 64 tile block set to one such word.
void fill_tile_pixels(unsigned char* pixels, uint32_t pixel);

}  // namespace paint
