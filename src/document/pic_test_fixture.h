#pragma once
// A stand-in application for the picture tests: its own tile pools behind the pool hooks, and
// helpers to put pixels into layers.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"
#include "foundation/dib.h"

namespace pictest {

using pools = paint::tile_pools_scope;

// Sets one pixel of a 4-byte grid (blue, green, red, alpha in memory), giving the tile a cleared
// block first when it has none.
inline void put_pixel(paint::Tiles& grid, int x, int y, unsigned char r, unsigned char g, unsigned char b,
                      unsigned char a) {
  paint::tile4* t = grid.get(x / 64, y / 64);
  if (!t->data) {
    grid.mgr()->alloc(t);
    std::memset(t->data, 0, paint::tile4::full_size);
  }
  c_tile_w view(t);
  unsigned char* p = view.data() + (static_cast<size_t>(y % 64) * 64 + x % 64) * 4;
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}

// Fills a whole tile of a grid with one colour.
inline void fill_grid_tile(paint::Tiles& grid, int col, int row, unsigned char r, unsigned char g, unsigned char b,
                           unsigned char a) {
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) put_pixel(grid, col * 64 + x, row * 64 + y, r, g, b, a);
}

// Red, green, blue, alpha of a pixel of a single tile (0, 0, 0, 0 for an empty or null tile).
inline std::array<int, 4> tile_pixel(const paint::tile4* t, int x, int y) {
  paint::c_tile_r view(t);
  if (!view.data()) return {0, 0, 0, 0};
  const unsigned char* p = view.data() + (static_cast<size_t>(y) * 64 + x) * 4;
  return {p[2], p[1], p[0], p[3]};
}

inline std::array<int, 4> layer_pixel(paint::Layer* l, int x, int y) {
  unsigned char rgba[4];
  l->GetPixel(x, y, rgba);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// The text a call throws, "" when it throws nothing.
inline std::string thrown(auto f) {
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "";
}

// A picture with pools, and layers appended at the top by add_layer.
struct fixture : ::testing::Test {
  pools p;
  std::unique_ptr<paint::Pic> pic;
  void make(int w, int h) { pic = std::make_unique<paint::Pic>(&p.mgr, w, h); }
  paint::Layer* add_layer(const char* name = "") {
    paint::Layer* l = pic->layers->new_layer(pic->GetLayerCount());
    l->name = name;
    return l;
  }
  void TearDown() override { pic.reset(); }
};

}  // namespace pictest
