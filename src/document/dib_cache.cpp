#include "document/dib_cache.h"

namespace paint {

c_dib_cache::c_dib_cache(Pic* owner, int width, int height, int f)
    : pic(owner), factor(f), counters((width + 63) >> 6, (height + 63) >> 6, -1) {
  if (dib.create(width / factor + 3, height / factor + 3)) draw_dib_frame(dib);
}

c_dib_cache::~c_dib_cache() = default;

void c_dib_cache::check_size(int width, int height) const {
  if (dib.width != width / factor + 3 || dib.height != height / factor + 3) throw "error";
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
