#pragma once
// Pixel patterns and tile set-up shared by the tile tests.

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "document/tiles/tile_mgr.h"

namespace tiletest {

using bytes = std::vector<unsigned char>;

inline bytes zero_pixels() { return bytes(paint::tile4::full_size, 0); }

inline bytes flat_pixels(unsigned char b, unsigned char g, unsigned char r, unsigned char a) {
  bytes px(paint::tile4::full_size);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = b;
    px[i + 1] = g;
    px[i + 2] = r;
    px[i + 3] = a;
  }
  return px;
}

// Black strokes with soft edges on a transparent ground, as an inked layer looks.
inline bytes line_art_pixels() {
  bytes px(paint::tile4::full_size, 0);
  auto ink = [&](int x, int y, unsigned char a) {
    if (x < 0 || y < 0 || x > 63 || y > 63) return;
    unsigned char& alpha = px[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4 + 3];
    if (a > alpha) alpha = a;
  };
  for (int i = 0; i < 64; ++i) {
    ink(i, i, 255);
    ink(i + 1, i, 128);
    ink(i, 20, 255);
    ink(i, 21, 96);
    ink(40, i, 255);
  }
  return px;
}

inline bytes noise_pixels(unsigned seed = 7) {
  std::mt19937 rng(seed);
  bytes px(paint::tile4::full_size);
  for (auto& b : px) b = static_cast<unsigned char>(rng());
  return px;
}

// Gives a tile a raw block from the pool holding the pixels.
inline void set_raw(paint::tile4& t, paint::TileMgr& mgr, const bytes& px) {
  mgr.alloc(&t);
  std::memcpy(t.data, px.data(), px.size());
}

inline bytes tile_bytes(const paint::tile4& t) { return bytes(t.data, t.data + t.size); }

}  // namespace tiletest
