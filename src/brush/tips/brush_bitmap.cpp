#include "brush/tips/brush_bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/dib.h"
#include "foundation/task_mem.h"

namespace paint {

BrushBitmap::BrushBitmap(int side) { allocate(std::max(side, 0)); }

BrushBitmap::BrushBitmap(const c_dib24_base& dib) {
  const int side = dib.is_null() ? 0 : std::max(0, std::min(dib.width, dib.height));
  allocate(side);
  for (int y = 0; y < side; ++y) {
    const unsigned char* p = dib.pixel_address(0, y);
    uint16_t* out = row(y);
    for (int x = 0; x < side; ++x) out[x] = static_cast<uint16_t>(255 - p[x * 3]);
  }
}

BrushBitmap::~BrushBitmap() { std::free(buffer); }

void BrushBitmap::allocate(int side) {
  stride = side + 2;
  size = side;
  const size_t elements = static_cast<size_t>(stride) * static_cast<size_t>(stride);
  buffer = static_cast<uint16_t*>(std::calloc(elements, sizeof(uint16_t)));
  if (!buffer) throw qv_bad_alloc();
  data = buffer + stride + 1;
}

void BrushBitmap::clear_border() {
  if (border_cleared) return;
  // The corners too: bilinear sampling at the bottom-right edge reads (size, size).
  std::fill(row(-1) - 1, row(-1) + size + 1, uint16_t{0});
  std::fill(row(size) - 1, row(size) + size + 1, uint16_t{0});
  for (int y = 0; y < size; ++y) {
    row(y)[-1] = 0;
    row(y)[size] = 0;
  }
  border_cleared = 1;
}

}  // namespace paint
