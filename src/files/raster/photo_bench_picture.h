#pragma once

// The photo-like picture (gradients with grain) the raster benchmarks import and save.

#include "foundation/cx_image.h"

namespace qvbench {

// Fills a 24-bit image: gradients across, down and diagonally, each with the same grain.
inline void paint_photo(paint::cx_image& img, int w, int h) {
  unsigned seed = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = (seed >> 16) & 7;
      unsigned char* p = img.pixel_address(x, y);
      p[0] = static_cast<unsigned char>((x / 16 + noise) & 255);
      p[1] = static_cast<unsigned char>((y / 12 + noise) & 255);
      p[2] = static_cast<unsigned char>(((x + y) / 28 + noise) & 255);
    }
}

}  // namespace qvbench
