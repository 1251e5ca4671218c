#pragma once
// The picture the PSD round trip and the check by another program write: raster layers (one of
// colour type 1 with its colour tag), a mask with default 255 and data in two tiles, an open
// pass-through folder holding a clipped hidden layer at half opacity, a closed folder, two alpha
// channels with Japanese names, a resolution and a current layer.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "document/compose/blend_key.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"

namespace psdtest {

using pixel_fn = std::function<std::array<int, 4>(int x, int y)>;

// Gives every tile of the rectangle a block (of the tile's kind) and sets its pixels there.
inline void paint_rect(paint::Tiles& grid, int x0, int y0, int x1, int y1, const pixel_fn& f) {
  for (int row = y0 / 64; row <= (y1 - 1) / 64; ++row)
    for (int col = x0 / 64; col <= (x1 - 1) / 64; ++col) {
      paint::tile4* t = grid.get(col, row);
      if (!t->data) {
        grid.mgr()->alloc(t);
        std::memset(t->data, 0, static_cast<size_t>(t->size));
      }
      c_tile_w view(t);
      for (int y = std::max(y0, row * 64); y < std::min(y1, row * 64 + 64); ++y)
        for (int x = std::max(x0, col * 64); x < std::min(x1, col * 64 + 64); ++x) {
          unsigned char* p = view.data() + (static_cast<size_t>(y % 64) * 64 + x % 64) * 4;
          const std::array<int, 4> c = f(x, y);
          p[0] = static_cast<unsigned char>(c[2]);
          p[1] = static_cast<unsigned char>(c[1]);
          p[2] = static_cast<unsigned char>(c[0]);
          p[3] = static_cast<unsigned char>(c[3]);
        }
    }
}

inline void paint_mask(paint::ScTiles& grid, int col, int row, const std::function<int(int x, int y)>& f) {
  paint::tile1* t = grid.get(col, row);
  grid.mgr()->alloc(t);
  paint::c_sc_tile_w view(t);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) view.data()[y * 64 + x] = static_cast<unsigned char>(f(col * 64 + x, row * 64 + y));
}

inline paint::Layer* add(paint::Pic& pic, const char* name, int kind = 0) {
  paint::Layer* l = pic.layers->new_layer(pic.GetLayerCount());
  l->name = name;
  l->kind = kind;
  return l;
}

// 200 x 150 pixels: 4 x 3 tiles, the last column and row of tiles reaching past the canvas.
inline std::unique_ptr<paint::Pic> sample_picture(paint::TileMgr* mgr) {
  auto pic = std::make_unique<paint::Pic>(mgr, 200, 150);
  pic->h_res = 350 << 16, pic->h_res_unit = 1, pic->h_width_unit = 2;
  pic->v_res = 72 << 16, pic->v_res_unit = 2, pic->v_height_unit = 3;

  paint::Layer* back = add(*pic, "背景");
  paint_rect(*back->image->image, 0, 0, 256, 192, [](int x, int y) {
    return std::array<int, 4>{x & 255, y & 255, (x + y) & 255, 255};
  });

  paint::Layer* ink = add(*pic, "線画");
  ink->color_word = 1 | 10 << 8 | 20 << 16 | 30 << 24;
  ink->image->image->set_format(ink->color_word);
  paint_rect(*ink->image->image, 10, 70, 150, 110, [](int x, int y) {
    return std::array<int, 4>{10, 20, 30, (x + y) % 3 == 0 ? 255 : 0};
  });

  paint::Layer* masked = add(*pic, "マスク付き");
  masked->blend_key = paint::make_blend_key("mul ");
  masked->opacity = 200;
  paint_rect(*masked->image->image, 30, 20, 190, 140, [](int x, int y) {
    return std::array<int, 4>{200, (x * 3) & 255, 90, (y * 5) & 255};
  });
  masked->mask = std::make_unique<paint::LayerMask>(masked);
  masked->mask->default_value = 255;
  paint_mask(*masked->mask->grid, 0, 0, [](int x, int y) { return (x * y) & 255; });
  paint_mask(*masked->mask->grid, 2, 1, [](int x, int) { return x & 255; });

  add(*pic, "</Layer group>", 3);
  paint::Layer* base = add(*pic, "下地");
  paint_rect(*base->image->image, 64, 0, 128, 64, [](int, int) { return std::array<int, 4>{0, 0, 255, 128}; });
  paint::Layer* clipped = add(*pic, "クリップ");
  clipped->clipping = 1;
  clipped->visible = 0;
  clipped->opacity = 128;
  paint_rect(*clipped->image->image, 60, 10, 140, 50, [](int, int y) {
    return std::array<int, 4>{255, y * 4 & 255, 0, 255};
  });
  paint::Layer* open = add(*pic, "フォルダー", 1);
  open->pass_through = 1;
  open->blend_key = paint::make_blend_key("pass");

  add(*pic, "</Layer group>", 3);
  paint::Layer* inside = add(*pic, "閉じた中");
  inside->preserve_transparency = 1;
  paint_rect(*inside->image->image, 150, 100, 200, 150, [](int, int) { return std::array<int, 4>{1, 2, 3, 4}; });
  paint::Layer* closed = add(*pic, "閉じたフォルダー", 2);
  closed->opacity = 77;

  paint::Layer* top = add(*pic, "スクリーン");
  top->blend_key = paint::make_blend_key("scrn");
  paint_rect(*top->image->image, 0, 128, 64, 150, [](int x, int) { return std::array<int, 4>{x, 255, x, 255}; });

  for (const char* name : {"アルファ1", "選択範囲"}) {
    auto c = std::make_unique<paint::AlphaChannel>(pic.get());
    c->name = name;
    pic->channels.push_back(c.get());
    c.release();
  }
  paint_mask(*pic->channels[0]->grid, 1, 1, [](int x, int y) { return (x + y) & 255; });
  paint_mask(*pic->channels[1]->grid, 3, 2, [](int, int) { return 255; });

  pic->RebuildTree();
  pic->SetCurrentLayer(clipped);
  return pic;
}

// 70 x 10 pixels with every kind of record a file of ours holds: a folder and its end marker, a
// one-bit layer with a mask, a clipped layer, a layer with a mask of default 0 and an alpha channel.
inline std::unique_ptr<paint::Pic> small_picture(paint::TileMgr* mgr) {
  auto pic = std::make_unique<paint::Pic>(mgr, 70, 10);
  add(*pic, "</Layer group>", 3);
  paint::Layer* ink = add(*pic, "ink");
  ink->color_word = 1 | 5 << 8;
  ink->image->image->set_format(ink->color_word);
  paint_rect(*ink->image->image, 0, 0, 70, 10, [](int x, int) { return std::array<int, 4>{5, 0, 0, x & 1 ? 255 : 0}; });
  ink->mask = std::make_unique<paint::LayerMask>(ink);
  paint_mask(*ink->mask->grid, 1, 0, [](int x, int) { return x; });
  paint::Layer* clipped = add(*pic, "clip");
  clipped->clipping = 1;
  clipped->blend_key = paint::make_blend_key("mul ");
  paint_rect(*clipped->image->image, 3, 3, 9, 7, [](int x, int y) { return std::array<int, 4>{x * 20, y * 20, 7, 200}; });
  add(*pic, "folder", 1)->pass_through = 1;
  paint::Layer* top = add(*pic, "top");
  top->mask = std::make_unique<paint::LayerMask>(top);
  paint_mask(*top->mask->grid, 0, 0, [](int x, int y) { return x * y; });
  paint_rect(*top->image->image, 60, 0, 70, 10, [](int x, int y) { return std::array<int, 4>{x, y, 9, 255}; });
  auto channel = std::make_unique<paint::AlphaChannel>(pic.get());
  channel->name = "アルファ1";
  paint_mask(*channel->grid, 0, 0, [](int x, int) { return x * 3; });
  pic->channels.push_back(channel.release());
  pic->RebuildTree();
  pic->SetCurrentLayer(top);
  return pic;
}

}  // namespace psdtest
