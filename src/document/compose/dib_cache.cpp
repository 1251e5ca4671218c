#include "document/compose/dib_cache.h"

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

namespace {

// Reduces the picture pixels [x0, x0 + w) x [y0, y0 + h) of the composite image (w and h whole
// multiples of F) into the cache image: each cache pixel the mean of an F x F block. The rows of
// a block are summed first, byte by byte, then the columns.
template <int F>
void reduce_block(const c_dib24& image, c_dib24& cache, int x0, int y0, int w, int h) {
  uint16_t column_sums[64 * 3];
  const int bytes = w * 3;
  for (int v = 0; v < h / F; ++v) {
    const unsigned char* first = image.pixel_address(x0 + 1, y0 + v * F + 1);
    for (int k = 0; k < bytes; ++k) column_sums[k] = first[k];
    for (int j = 1; j < F; ++j) {
      const unsigned char* p = image.pixel_address(x0 + 1, y0 + v * F + j + 1);
      for (int k = 0; k < bytes; ++k) column_sums[k] = static_cast<uint16_t>(column_sums[k] + p[k]);
    }
    unsigned char* q = cache.pixel_address(x0 / F + 1, y0 / F + v + 1);
    for (int u = 0; u < w / F; ++u)
      for (int c = 0; c < 3; ++c) {
        unsigned sum = 0;
        for (int i = 0; i < F; ++i) sum += column_sums[(u * F + i) * 3 + c];
        q[u * 3 + c] = static_cast<unsigned char>(sum / (F * F));
      }
  }
}

}  // namespace

void c_dib_cache::update_tile(int col, int row) {
  if (factor != 2 && factor != 4 && factor != 8) throw "error";
  if (col < 0 || row < 0 || col >= counters.cols() || row >= counters.rows()) return;
  const int stamp = pic->GetTileStamp(col, row);
  if (counters.get(col, row) == stamp) return;
  counters.get(col, row) = stamp;
  if (!has_pixels()) return;
  // Only whole blocks inside the picture make cache pixels.
  const int x0 = col * 64, y0 = row * 64;
  const int w = (std::min(x0 + 64, pic->width) / factor) * factor - x0;
  const int h = (std::min(y0 + 64, pic->height) / factor) * factor - y0;
  if (w <= 0 || h <= 0) return;
  const c_dib24& image = *pic->composite;
  if (factor == 2)
    reduce_block<2>(image, dib, x0, y0, w, h);
  else if (factor == 4)
    reduce_block<4>(image, dib, x0, y0, w, h);
  else
    reduce_block<8>(image, dib, x0, y0, w, h);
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
