#pragma once
// What the view-blit tests share: framed sources and filled targets, read back a pixel or a row
// at a time.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "document/compose/dib_cache.h"
#include "foundation/dib.h"

namespace blittest {

using bgr = std::array<int, 3>;

constexpr double pi = 3.141592653589793;

// A framed source: image pixel (x, y) at DIB pixel (x + 1, y + 1) with the given colour, the frame
// grey as the composite's.
inline std::unique_ptr<c_dib24> framed(int w, int h, const std::function<bgr(int, int)>& colour) {
  auto dib = std::make_unique<c_dib24>();
  dib->create(w + 3, h + 3);
  paint::draw_dib_frame(*dib);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bgr c = colour(x, y);
      unsigned char* p = dib->pixel_address(x + 1, y + 1);
      for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(c[i]);
    }
  return dib;
}

inline bgr at(const c_dib24& dib, int x, int y) {
  const unsigned char* p = dib.pixel_address(x, y);
  return {p[0], p[1], p[2]};
}

// Blue of a whole target row.
inline std::vector<int> blue_row(const c_dib24& dib, int y) {
  std::vector<int> out;
  for (int x = 0; x < dib.width; ++x) out.push_back(dib.pixel_address(x, y)[0]);
  return out;
}

inline std::unique_ptr<c_dib24> target(int w, int h, unsigned char fill = 9) {
  auto t = std::make_unique<c_dib24>();
  t->create(w, h);
  t->fill(fill, fill, fill);
  return t;
}

}  // namespace blittest
