#pragma once
// The byte masks the engine's area fills read, and the texture that can weigh them.

#include <cstddef>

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

}  // namespace paint
