#pragma once
// The picture the PSD benchmarks open and save when no larger file is given: 4000 x 3000, ten
// layers of soft dabs on transparency, a folder, a mask and mixed blend modes, the same every
// time (fixed seed). Also the count of bytes a load decodes into tile blocks.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "document/tiles/tiles.h"
#include "files/layer_blend_key.h"

namespace qvbench {

constexpr int psd_width = 4000, psd_height = 3000;

// A soft round dab: alpha falls off with the square of the distance from the centre, laid over
// what is there.
inline void soft_dab(paint::Tiles& grid, int cx, int cy, int r, const unsigned char rgb[3]) {
  for (int y = std::max(0, cy - r); y < std::min(psd_height, cy + r); ++y)
    for (int x = std::max(0, cx - r); x < std::min(psd_width, cx + r); ++x) {
      const double d = std::hypot(x - cx, y - cy) / r;
      if (d >= 1) continue;
      const int a = static_cast<int>(255 * (1 - d) * (1 - d));
      if (a == 0) continue;
      paint::tile4* t = grid.get(x / 64, y / 64);
      if (!t->data) {
        grid.mgr()->alloc(t);
        std::memset(t->data, 0, paint::tile4::full_size);
      }
      unsigned char* p = t->data + (static_cast<size_t>(y % 64) * 64 + x % 64) * 4;
      const int out = a + p[3] * (255 - a) / 255;
      for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((rgb[2 - k] * a + p[k] * (out - a)) / out);
      p[3] = static_cast<unsigned char>(out);
    }
}

inline std::unique_ptr<paint::Pic> painted_picture(paint::TileMgr* mgr) {
  auto pic = std::make_unique<paint::Pic>(mgr, psd_width, psd_height);
  std::mt19937 rng(7);
  const char* modes[] = {"norm", "mul ", "scrn", "norm", "over", "lddg", "norm", "mul ", "norm", "scrn"};
  for (int i = 0; i < 10; ++i) {
    if (i == 4) {
      paint::Layer* end = pic->layers->new_layer(pic->GetLayerCount());
      end->kind = 3;
    }
    paint::Layer* l = pic->layers->new_layer(pic->GetLayerCount());
    l->name = "layer " + std::to_string(i);
    paint::set_layer_blend_key(l, modes[i]);
    for (int d = 0; d < 150; ++d) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng()),
                                    static_cast<unsigned char>(rng())};
      soft_dab(*l->image->image, static_cast<int>(rng() % psd_width), static_cast<int>(rng() % psd_height),
               20 + static_cast<int>(rng() % 100), rgb);
    }
    if (i == 6) {
      paint::Layer* folder = pic->layers->new_layer(pic->GetLayerCount());
      folder->name = "folder";
      folder->kind = 1;
      folder->pass_through = 1;
    }
  }
  // A mask over the middle of the second layer.
  paint::Layer* masked = pic->GetLayer(1);
  masked->mask = std::make_unique<paint::LayerMask>(masked);
  for (int r = 10; r < 30; ++r)
    for (int c = 15; c < 45; ++c) {
      paint::tile1* t = masked->mask->grid->get(c, r);
      masked->mask->grid->mgr()->alloc(t);
      for (int k = 0; k < paint::tile1::full_size; ++k) t->data[k] = static_cast<unsigned char>(k / 16);
    }
  pic->RebuildTree();
  pic->RecomposeAll(3);
  return pic;
}

// Bytes of every tile block of the picture's layers and masks: what a load decodes.
inline size_t decoded_bytes(paint::Pic& pic) {
  size_t n = 0;
  for (int i = 0; i < pic.GetLayerCount(); ++i) {
    paint::Layer* l = pic.GetLayer(i);
    if (l->kind != 0) continue;
    for (int r = 0; r < pic.tiles_y; ++r)
      for (int c = 0; c < pic.tiles_x; ++c) {
        if (l->GetImageTile(c, r)->data) n += paint::tile4::full_size;
        if (l->mask && l->mask->grid->get(c, r)->data) n += paint::tile1::full_size;
      }
  }
  return n;
}

}  // namespace qvbench
