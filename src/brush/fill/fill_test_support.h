#pragma once
// The engine fixture with what the fill, wand, bucket and gradient tests add: selection bytes, the
// open and the last stroke record, and a plain tolerance flood fill standing in for the canvas
// tools' seed fill.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/fill/seed_fill_hooks.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic_test_fixture.h"
#include "document/undo/undo_paint.h"

namespace filltest {

// The region 4-connected to (x, y) over the current layer's pixels whose every channel lies within
// tolerance of the seed pixel's, 255 inside; its box goes into the result rectangle.
inline paint::c_bitmap<unsigned char>* flood_fill(paint::Pic* pic, int x, int y, paint::c_bitmap<unsigned char>* out,
                                                  paint::seed_fill_param& param) {
  paint::Layer* layer = pic->GetCurrentLayer();
  const int w = pic->width, h = pic->height;
  auto pixel = [&](int px, int py) {
    std::array<int, 4> c{};
    unsigned char rgba[4];
    paint::layer_pixel_at(layer, px, py, rgba);
    for (int i = 0; i < 4; ++i) c[static_cast<size_t>(i)] = rgba[i];
    return c;
  };
  const std::array<int, 4> seed = pixel(x, y);
  auto fits = [&](int px, int py) {
    const std::array<int, 4> c = pixel(px, py);
    for (size_t i = 0; i < 4; ++i)
      if (std::abs(c[i] - seed[i]) > param.tolerance) return false;
    return true;
  };
  std::memset(out->data, 0, static_cast<size_t>(w) * static_cast<size_t>(h));
  param.result_x0 = param.result_y0 = 1 << 30;
  param.result_x1 = param.result_y1 = -1;
  std::vector<std::pair<int, int>> todo{{x, y}};
  while (!todo.empty()) {
    const auto [px, py] = todo.back();
    todo.pop_back();
    if (px < 0 || py < 0 || px >= w || py >= h || out->at(px, py) || !fits(px, py)) continue;
    out->at(px, py) = 255;
    param.result_x0 = std::min(param.result_x0, px);
    param.result_y0 = std::min(param.result_y0, py);
    param.result_x1 = std::max(param.result_x1, px + 1);
    param.result_y1 = std::max(param.result_y1, py + 1);
    todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
  }
  return out;
}

// Sets a global setting for the scope and puts the old value back.
template <typename T>
struct scoped_setting {
  scoped_setting(T& s, T value) : setting(s), old(s) { s = value; }
  ~scoped_setting() { setting = old; }
  scoped_setting(const scoped_setting&) = delete;
  scoped_setting& operator=(const scoped_setting&) = delete;
  T& setting;
  T old;
};

struct fixture : enginetest::fixture {
  // Sets selection bytes over a rectangle and marks the picture as having a selection.
  void select(int x, int y, int w, int h, unsigned char value) {
    paint::c_bitmap_shift<unsigned char>& mask = *pic->work->selection;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) mask.row(j)[i] = value;
    pic->has_selection = 1;
  }
  unsigned char selection_at(int x, int y) const { return pic->work->selection->row(y)[x]; }
  // The record of the last finished stroke.
  paint::UndoPaintData* last_record() const {
    return dynamic_cast<paint::UndoPaintData*>(pic->undo_stack.back());
  }
  // The tiles the record holds, as (col, row) pairs in row order.
  std::vector<std::pair<int, int>> saved_tiles(const paint::UndoPaintData* record) const {
    std::vector<std::pair<int, int>> tiles;
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c)
        if (record->HasImageTile(c, r)) tiles.emplace_back(c, r);
    return tiles;
  }
  // Fills a rectangle of the current layer with one colour, outside any stroke.
  void paint_layer(int x, int y, int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) pictest::put_pixel(*layer->image->image, i, j, r, g, b, a);
    pic->SetPaperTileStates(paint::paper_not_loaded);
  }
  // Red, green, blue, alpha of the layer's image (all 0 where it has no data).
  std::array<int, 4> pixel(int x, int y) const {
    return pictest::tile_pixel(layer->GetImageTile(x / 64, y / 64), x % 64, y % 64);
  }
};

}  // namespace filltest
