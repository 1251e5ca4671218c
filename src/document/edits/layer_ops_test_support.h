#pragma once
// What the layer-operation tests compare: a picture's layers (order, properties, tiles with their
// storage form, masks), its current layer and its composite, and helpers to fill layers.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/edits/pic_layer_ops.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/tile_view.h"
#include "foundation/config_globals.h"
#include "foundation/dib.h"

namespace layertest {

// How strictly tiles compare: their stored bytes, or the pixels they show (any alpha-0 pixel
// and an empty tile count as the same).
enum class tiles_as { stored, shown };

// The pixels a tile shows: an empty tile as zeros, transparent pixels without their colour.
template <int N, int B>
void grid_state_tile(const paint::t_tile<N, B>* t, std::vector<unsigned char>& out) {
  paint::t_tile_r<N, B> view(t);
  std::vector<unsigned char> px(static_cast<size_t>(N * N * B), 0);
  if (view.data()) std::memcpy(px.data(), view.data(), px.size());
  if (B == 4)
    for (size_t i = 0; i < px.size(); i += 4)
      if (px[i + 3] == 0) px[i] = px[i + 1] = px[i + 2] = 0;
  out.insert(out.end(), px.begin(), px.end());
}

template <int N, int B>
void grid_state(const paint::t_tiles<N, B>& grid, tiles_as how, std::vector<unsigned char>& out) {
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      const paint::t_tile<N, B>* t = grid.get(c, r);
      if (how == tiles_as::stored) {
        out.push_back(t->data ? 1 : 0);
        out.push_back(t->mode);
        const uint32_t kc = t->kind_color();
        out.insert(out.end(), reinterpret_cast<const unsigned char*>(&kc), reinterpret_cast<const unsigned char*>(&kc) + 4);
        if (t->data) out.insert(out.end(), t->data, t->data + t->size);
        continue;
      }
      grid_state_tile(t, out);
    }
}

struct layer_state {
  paint::Layer* layer;
  std::string name;
  int kind, visible, opacity, clipping, preserve, pass_through;
  uint32_t blend_key, color_word;
  const void* plugin;
  std::vector<unsigned char> tiles, mask;
  bool operator==(const layer_state&) const = default;
};

inline void PrintTo(const layer_state& s, std::ostream* os) {
  *os << "{" << s.name << " kind " << s.kind << " vis " << s.visible << " op " << s.opacity << " clip " << s.clipping
      << " key " << s.blend_key << " tiles " << s.tiles.size() << "B mask " << s.mask.size() << "B}";
}

// Every pixel of the composite, composed afresh from the tree as it stands.
inline std::vector<unsigned char> composite_of(paint::Pic& pic) {
  for (int r = 0; r < pic.tiles_y; ++r)
    for (int c = 0; c < pic.tiles_x; ++c) pic.ComposeTileToDib(c, r);
  std::vector<unsigned char> out;
  for (int y = 0; y < pic.height; ++y) {
    const unsigned char* p = pic.composite->pixel_address(1, y + 1);
    out.insert(out.end(), p, p + static_cast<size_t>(pic.width) * 3);
  }
  return out;
}

struct pic_state {
  std::vector<layer_state> layers;
  paint::Layer* current = nullptr;
  std::vector<unsigned char> composite;
  bool operator==(const pic_state&) const = default;
};

inline pic_state state_of(paint::Pic& pic, tiles_as how) {
  pic_state s;
  for (paint::Layer* l : pic.layers->layers) {
    layer_state ls{l, l->name.c_str(), l->kind, l->visible, l->opacity, l->clipping, l->preserve_transparency,
                   l->pass_through, l->blend_key, l->color_word, l->blend_plugin, {}, {}};
    // A folder's tiles hold what the compositor last made of its contents: a cache, not content.
    if (!l->IsFolder()) grid_state(*l->image->image, how, ls.tiles);
    if (l->mask) grid_state(*l->mask->grid, how, ls.mask);
    s.layers.push_back(std::move(ls));
  }
  s.current = pic.current_layer;
  s.composite = composite_of(pic);
  return s;
}

// Fills a rectangle of a layer with one colour.
inline void fill_rect(paint::Layer* l, int x, int y, int w, int h, unsigned char r, unsigned char g, unsigned char b,
                      unsigned char a) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) pictest::put_pixel(*l->image->image, i, j, r, g, b, a);
}

// Random pixels (alpha 0 pixels white) in some tiles of the layer.
inline void fill_random(paint::Layer* l, std::mt19937& rng) {
  paint::Tiles& grid = *l->image->image;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      if (rng() % 3 == 0) continue;
      const int shade = static_cast<int>(rng() % 256);
      for (int y = 0; y < 64; y += 1)
        for (int x = 0; x < 64; ++x) {
          const unsigned v = rng();
          const unsigned char a = (v & 3) == 0 ? 0 : static_cast<unsigned char>(v >> 8);
          if (a == 0)
            pictest::put_pixel(grid, c * 64 + x, r * 64 + y, 255, 255, 255, 0);
          else
            pictest::put_pixel(grid, c * 64 + x, r * 64 + y, static_cast<unsigned char>(shade + x),
                               static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(y * 4), a);
        }
    }
}

// A folder of the picture, picked at random (each folder in turn gets an even chance to be
// taken); null when there is none.
inline paint::Layer* random_folder(paint::Pic& pic, std::mt19937& rng) {
  for (paint::Layer* l : pic.layers->layers)
    if (l->IsFolder() && rng() % 2) return l;
  for (paint::Layer* l : pic.layers->layers)
    if (l->IsFolder()) return l;
  return nullptr;
}

// prefix followed by the number (appended, which g++ 12 does not misread as an overlapping copy).
inline std::string numbered(const char* prefix, int n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

// A bigger undo limit for the length of a test.
struct undo_limit {
  int saved = g_undo_limit;
  explicit undo_limit(int value) { g_undo_limit = value; }
  ~undo_limit() { g_undo_limit = saved; }
};

// A picture of the given size and layer count (named L0, L1, ...; the first current) with its
// layer operations.
struct LayerOps : pictest::fixture {
  paint::PicLayerOps* ops = nullptr;
  void make_pic(int w, int h, int layer_count) {
    make(w, h);
    for (int i = 0; i < layer_count; ++i) add_layer(numbered("L", i).c_str());
    pic->SetCurrentLayer(pic->GetLayer(0));
    pic->RebuildTree();
    ops = paint::Pic::GetLayerOps(pic.get());
  }
  paint::Layer* at(int i) { return pic->GetLayer(i); }
  int undo_count() const { return pic->undo_stack.size(); }
  int redo_count() const { return pic->redo_stack.size(); }
};

// A mask on the layer: in every tile, value in the first 32 columns of each row and 255 - value
// in the others.
inline void add_mask(paint::Layer* l, unsigned char value) {
  l->mask = std::make_unique<paint::LayerMask>(l);
  paint::ScTiles& g = *l->mask->grid;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      paint::tile1* t = g.get(c, r);
      g.mgr()->alloc(t);
      for (int i = 0; i < 4096; ++i) t->data[i] = static_cast<unsigned char>(i % 64 < 32 ? value : 255 - value);
    }
}

}  // namespace layertest
