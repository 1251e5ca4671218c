#include "document/dib_cache.h"

#include <algorithm>

#include "document/pic.h"

namespace paint {

c_dib_cache::c_dib_cache(Pic* owner, int width, int height, int f)
    : pic(owner), factor(f), counters((width + 63) >> 6, (height + 63) >> 6, -1) {
  if (dib.create(width / factor + 3, height / factor + 3)) draw_dib_frame(dib);
}

c_dib_cache::~c_dib_cache() = default;

void c_dib_cache::check_size(int width, int height) const {
  if (dib.width != width / factor + 3 || dib.height != height / factor + 3) throw "error";
}

void c_dib_cache::update_tile(int col, int row) {
  if (factor != 2 && factor != 4 && factor != 8) throw "error";
  if (col < 0 || row < 0 || col >= counters.cols() || row >= counters.rows()) return;
  const int stamp = pic->GetTileStamp(col, row);
  if (counters.get(col, row) == stamp) return;
  counters.get(col, row) = stamp;
  if (!has_pixels()) return;
  const int f = factor;
  const int u0 = col * 64 / f, u1 = std::min((col + 1) * 64, pic->width) / f;
  const int v0 = row * 64 / f, v1 = std::min((row + 1) * 64, pic->height) / f;
  if (u1 <= u0) return;
  const c_dib24& image = *pic->composite;
  const unsigned area = static_cast<unsigned>(f * f);
  unsigned sums[32 * 3];
  for (int v = v0; v < v1; ++v) {
    std::fill(sums, sums + (u1 - u0) * 3, 0u);
    for (int j = 0; j < f; ++j) {
      const unsigned char* p = image.pixel_address(u0 * f + 1, v * f + j + 1);
      for (int u = 0; u < u1 - u0; ++u)
        for (int i = 0; i < f; ++i, p += 3) {
          sums[u * 3] += p[0];
          sums[u * 3 + 1] += p[1];
          sums[u * 3 + 2] += p[2];
        }
    }
    unsigned char* q = dib.pixel_address(u0 + 1, v + 1);
    for (int k = 0; k < (u1 - u0) * 3; ++k) q[k] = static_cast<unsigned char>(sums[k] / area);
  }
}

void draw_dib_frame(c_dib24& dib) {
  if (dib.is_null()) return;
  const uint32_t grey = 0x757575;
  dib.fill(255, 255, 255);
  fill_dib24_column(dib, 0, grey);
  fill_dib24_column(dib, dib.width - 2, grey);
  fill_dib24_column(dib, dib.width - 1, grey);
  fill_dib24_row(dib, 0, grey);
  fill_dib24_row(dib, dib.height - 2, grey);
  fill_dib24_row(dib, dib.height - 1, grey);
}

}  // namespace paint
