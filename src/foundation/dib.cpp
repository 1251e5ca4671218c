/*
 * Lays out and edits uncompressed bitmaps in memory, mainly with 3 bytes per pixel. A layout holds
 * the pixel pointer, size and row stride, and gets them either by attaching to an existing header
 * and bits or from a section that allocates the memory. The 24-bit drawing routines then work on
 * that layout, finding pixels through pixel_address and doing nothing while bits is null. Pixels
 * are stored blue, green, red, whereas packed colour arguments carry red in the low byte.
 */
#include "foundation/dib.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

// Rounds a row up to a multiple of 4 bytes: 5 pixels of 3 bytes give 15, and (15 + 3) / 4 * 4 is
// 16. The sum is done in 64 bits so it cannot wrap, and a result too large for int becomes
// INT_MAX, which create() treats as failure.
int dib_stride(int bytes_per_pixel, int width) {
  long long row = static_cast<long long>(bytes_per_pixel) * width;
  long long stride = (row + 3) / 4 * 4;
  return stride > INT_MAX ? INT_MAX : static_cast<int>(stride);
}

void c_dib_layout::attach(BITMAPINFOHEADER* h, unsigned char* b) {
  header = h;
  bits = b;
  width = h ? h->biWidth : 0;
  height = h ? h->biHeight : 0;
  stride = dib_stride(bytes_per_pixel, width);
}

size_t c_dib_layout::image_bytes() const {
  if (width <= 0) return 0;
  // A negative height counts by its magnitude; widening before negating keeps INT_MIN from
  // overflowing.
  size_t rows = height < 0 ? static_cast<size_t>(-static_cast<long long>(height)) : height;
  return static_cast<size_t>(stride) * rows;
}

// Swaps whole rows, padding included, from both ends towards the middle; with 5 rows the third
// stays put. A negative height turns positive even when there are no bits to swap.
void c_dib_layout::flip_vertical() {
  if (height < 0) height = -height;
  if (!bits) return;
  size_t row = static_cast<size_t>(stride);
  for (int i = 0; i < height / 2; ++i) {
    unsigned char* a = bits + row * i;
    unsigned char* b = bits + row * (height - 1 - i);
    std::swap_ranges(a, a + row, b);
  }
}

bool c_dib_section::create(c_dib_layout& layout, int w, int h, int grey) {
  // A section that already holds memory throws before the header or layout is touched.
  if (memory_) throw "error";
  BITMAPINFOHEADER& hd = info_.bmiHeader;
  hd = BITMAPINFOHEADER{};
  hd.biSize = 40;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = static_cast<uint16_t>(layout.bytes_per_pixel * 8);
  hd.biCompression = BI_RGB;
  // The layout points into this section's own header and later its memory, so it must not be used
  // after the section is gone.
  layout.header = &hd;
  layout.width = w;
  layout.height = h;
  layout.stride = dib_stride(layout.bytes_per_pixel, w);
  // Cleared before the checks, so a refused size leaves the layout with no stale pixel pointer.
  layout.bits = nullptr;
  // The platform refuses an empty section and one whose row length does not fit its counters.
  if (w <= 0 || h == 0 || h == INT_MIN || layout.stride == INT_MAX) return false;
  // A negative grey asks for zeroed memory; otherwise its low byte fills the pixels and the row
  // padding is set to zero.
  if (grey < 0) {
    memory_.reset(static_cast<unsigned char*>(dib_mem_alloc_zeroed(layout.image_bytes())));
    layout.bits = memory_.get();
    return memory_ != nullptr;
  }
  memory_.reset(static_cast<unsigned char*>(dib_mem_alloc_unset(layout.image_bytes())));
  layout.bits = memory_.get();
  if (!memory_) return false;
  // Row by row in memory order, so that fresh pages are written while the system has just
  // cleared them into the cache, and never read first.
  const size_t pitch = static_cast<size_t>(layout.stride), row_bytes = static_cast<size_t>(w) * layout.bytes_per_pixel;
  // Dividing the total size by the pitch gives a positive row count even when h is negative.
  const size_t rows = layout.image_bytes() / pitch;
  for (size_t y = 0; y < rows; ++y) {
    unsigned char* row = layout.bits + y * pitch;
    std::memset(row, grey, row_bytes);
    if (pitch > row_bytes) std::memset(row + row_bytes, 0, pitch - row_bytes);
  }
  return true;
}

void c_dib24_base::fill(uint8_t r, uint8_t g, uint8_t b) {
  if (!bits || width <= 0 || height <= 0) return;
  const size_t row_bytes = static_cast<size_t>(width) * 3, pitch = static_cast<size_t>(stride);
  if (r == g && g == b && stride > 0 && pitch >= row_bytes) {
    // A grey is one byte value: each row in one sweep, in memory order, which writes fresh memory
    // without reading it first (a read would map it as shared zeros, and the write after it would
    // fault again) and while the system has just cleared it into the cache; the padding at the
    // end of each row keeps its bytes.
    for (size_t y = 0, rows = static_cast<size_t>(height); y < rows; ++y) std::memset(bits + y * pitch, r, row_bytes);
    return;
  }
  // Other colours are written pixel by pixel into one row, which is then copied to the rows above
  // it in memory.
  unsigned char* first = pixel_address(0, height - 1);  // lowest row in memory
  for (int x = 0; x < width; ++x) {
    first[x * 3] = b;
    first[x * 3 + 1] = g;
    first[x * 3 + 2] = r;
  }
  size_t row = static_cast<size_t>(width) * 3;
  for (int y = 1; y < height; ++y) std::memcpy(first + static_cast<size_t>(stride) * y, first, row);
}

// Replaces exact matches only and ignores the top byte of both colours. For example, 0x0000FF is
// pure red and matches the bytes 0, 0, 255.
void c_dib24_base::replace_color(uint32_t from, uint32_t to) {
  if (!bits) return;
  const uint8_t fr = from & 0xFF, fg = (from >> 8) & 0xFF, fb = (from >> 16) & 0xFF;
  const uint8_t tr = to & 0xFF, tg = (to >> 8) & 0xFF, tb = (to >> 16) & 0xFF;
  for (int y = 0; y < height; ++y) {
    unsigned char* p = pixel_address(0, y);
    for (int x = 0; x < width; ++x, p += 3) {
      if (p[0] == fb && p[1] == fg && p[2] == fr) {
        p[0] = tb;
        p[1] = tg;
        p[2] = tr;
      }
    }
  }
}

// Moves the picture within itself; the uncovered strip keeps its old pixels. A shift by the full
// width or height, or more, changes nothing.
void c_dib24_base::shift(int dx, int dy) {
  if (!bits) return;
  long long adx = dx < 0 ? -static_cast<long long>(dx) : dx;
  long long ady = dy < 0 ? -static_cast<long long>(dy) : dy;
  if (adx >= width || ady >= height || (dx == 0 && dy == 0)) return;
  const size_t bytes = static_cast<size_t>(width - adx) * 3;
  // With width 10 and dx 3, 7 pixels go from column 0 to column 3; with dx -3 they go from column
  // 3 to column 0.
  const int from_x = std::max(0, -dx), to_x = std::max(0, dx);
  auto copy_line = [&](int src, int dst) {
    // When dy is 0 source and destination share a row and may overlap, hence memmove.
    std::memmove(pixel_address(to_x, dst), pixel_address(from_x, src), bytes);
  };
  if (dy < 0) {
    for (int j = 0; j - dy < height; ++j) copy_line(j - dy, j);
  } else {
    for (int i = height - dy - 1; i >= 0; --i) copy_line(i, i + dy);
  }
}

// Copies the rectangle to the same coordinates, clipped to both images. An x of -5 with w 20
// leaves at most columns 0 to 14.
void c_dib24_base::copy_rect_from(const c_dib24_base& source, int x, int y, int w, int h) {
  if (!bits || !source.bits) return;
  const long long x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The 64-bit sum keeps x + w from overflowing before it is clipped.
  const long long x1 = std::min<long long>(std::min(width, source.width), static_cast<long long>(x) + w);
  const long long y1 = std::min<long long>(std::min(height, source.height), static_cast<long long>(y) + h);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t bytes = static_cast<size_t>(x1 - x0) * 3;
  for (long long line = y0; line < y1; ++line) {
    std::memcpy(pixel_address(static_cast<int>(x0), static_cast<int>(line)),
                source.pixel_address(static_cast<int>(x0), static_cast<int>(line)), bytes);
  }
}

void fill_dib24_row(c_dib24_base& dib, int y, uint32_t color) {
  if (!dib.bits || y < 0 || y >= dib.height) return;
  unsigned char* p = dib.pixel_address(0, y);
  for (int x = 0; x < dib.width; ++x, p += 3) {
    p[0] = (color >> 16) & 0xFF;
    p[1] = (color >> 8) & 0xFF;
    p[2] = color & 0xFF;
  }
}

// Goes through pixel_address for every line, since neighbouring pixels of a column lie a whole row
// apart; a column outside the image is ignored.
void fill_dib24_column(c_dib24_base& dib, int x, uint32_t color) {
  if (!dib.bits || x < 0 || x >= dib.width) return;
  for (int y = 0; y < dib.height; ++y) {
    unsigned char* p = dib.pixel_address(x, y);
    p[0] = (color >> 16) & 0xFF;
    p[1] = (color >> 8) & 0xFF;
    p[2] = color & 0xFF;
  }
}
