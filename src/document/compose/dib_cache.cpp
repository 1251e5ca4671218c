#include "document/compose/dib_cache.h"

#include <algorithm>

#include "document/pic.h"

namespace paint {

c_dib_cache::c_dib_cache(Pic* owner, int width, int height, int f)
    : pic(owner), factor(f), counters((width + 63) >> 6, (height + 63) >> 6, -1) {
  create_framed_dib(dib, width / factor + 3, height / factor + 3);
}

c_dib_cache::~c_dib_cache() = default;

void c_dib_cache::check_size(int width, int height) const {
  if (dib.width != width / factor + 3 || dib.height != height / factor + 3) throw "error";
}

namespace {

// Reduces the block of the input image that lies under reduced pixels [x0, x1) x [y0, y1): each
// reduced pixel the mean of 2 x 2 input pixels, truncated. Coordinates are image coordinates;
// both images carry the one-pixel frame.
void reduce_by_two(const c_dib24& input, c_dib24& output, int x0, int y0, int x1, int y1) {
  const size_t bytes = static_cast<size_t>(x1 - x0) * 3;
  for (int y = y0; y < y1; ++y) {
    const unsigned char* a = input.pixel_address(2 * x0 + 1, 2 * y + 1);
    const unsigned char* b = input.pixel_address(2 * x0 + 1, 2 * y + 2);
    unsigned char* q = output.pixel_address(x0 + 1, y + 1);
    for (size_t k = 0; k < bytes; k += 3, a += 6, b += 6)
      for (int c = 0; c < 3; ++c)
        q[k + c] = static_cast<unsigned char>((a[c] + a[c + 3] + b[c] + b[c + 3]) >> 2);
  }
}

}  // namespace

const c_dib24* c_dib_cache::finer_image() const {
  const int finer = factor / 2;
  const c_dib24* image = nullptr;
  if (finer == 1) {
    image = pic->composite.get();
  } else {
    for (const auto& cache : pic->caches)
      if (cache && cache->factor == finer) image = &cache->dib;
  }
  // The reduction reads up to the finer image's frame, so it must be the one of this picture.
  if (!image || image->is_null() || image->width != pic->width / finer + 3 ||
      image->height != pic->height / finer + 3)
    return nullptr;
  return image;
}

void c_dib_cache::reduce_tile(int col, int row) {
  const c_dib24* input = finer_image();
  if (!input || !has_pixels()) return;
  const int side = 64 / factor;
  const int x0 = side * col, y0 = side * row;
  const int x1 = std::min((pic->width + factor - 1) / factor, x0 + side);
  const int y1 = std::min((pic->height + factor - 1) / factor, y0 + side);
  if (x0 < x1 && y0 < y1) reduce_by_two(*input, dib, x0, y0, x1, y1);
}

void c_dib_cache::reduce_tile_2(int col, int row) { reduce_tile(col, row); }
void c_dib_cache::reduce_tile_4(int col, int row) { reduce_tile(col, row); }
void c_dib_cache::reduce_tile_8(int col, int row) { reduce_tile(col, row); }

void c_dib_cache::update_tile(int col, int row) {
  if (factor != 2 && factor != 4 && factor != 8) throw "error";
  if (col < 0 || row < 0 || col >= counters.cols() || row >= counters.rows()) return;
  const int stamp = pic->GetTileStamp(col, row);
  if (counters.get(col, row) == stamp) return;
  counters.get(col, row) = stamp;
  if (factor == 2)
    reduce_tile_2(col, row);
  else if (factor == 4)
    reduce_tile_4(col, row);
  else
    reduce_tile_8(col, row);
}

void draw_dib_frame(c_dib24& dib) {
  if (dib.is_null()) return;
  dib.fill(255, 255, 255);
  draw_dib_frame_lines(dib);
}

bool create_framed_dib(c_dib24& dib, int w, int h) {
  if (!dib.create_grey(w, h, 255)) return false;
  draw_dib_frame_lines(dib);
  return true;
}

void draw_dib_frame_lines(c_dib24& dib) {
  if (dib.is_null()) return;
  const uint32_t grey = 0x757575;
  fill_dib24_column(dib, 0, grey);
  fill_dib24_column(dib, dib.width - 2, grey);
  fill_dib24_column(dib, dib.width - 1, grey);
  fill_dib24_row(dib, 0, grey);
  fill_dib24_row(dib, dib.height - 2, grey);
  fill_dib24_row(dib, dib.height - 1, grey);
}

}  // namespace paint
