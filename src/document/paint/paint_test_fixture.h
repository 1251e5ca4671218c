#pragma once
// A picture to paint on with a stand-in brush: each dab prepares its rectangle and lays one
// colour over the work pixels in it (source-over in 16-bit words), as a brush type would.

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/paint/paint_services.h"
#include "document/paint/paper.h"
#include "document/pic_test_fixture.h"
#include "document/undo/undo_paint.h"

namespace painttest {

struct colour {
  int r, g, b, a;
};

inline void dab(paint::Pic& pic, int x, int y, int w, int h, colour c) {
  pic.PrepareRect(x, y, w, h);
  auto* buffer = static_cast<paint::be_bitmap*>(pic.GetPaperBuffer());
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(pic.width, x + w), y1 = std::min(pic.height, y + h);
  const unsigned sa = static_cast<unsigned>(c.a) * 257;
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      paint::paper_pixel& p = buffer->row(j)[i];
      const unsigned keep = 65535 - sa;
      auto mix = [&](uint16_t& word, int value) {
        word = static_cast<uint16_t>((static_cast<unsigned>(value << 8) * sa + word * keep + 32767) / 65535);
      };
      if (p.a == 0) p.b = p.g = p.r = 0;
      mix(p.r, c.r);
      mix(p.g, c.g);
      mix(p.b, c.b);
      p.a = static_cast<uint16_t>(sa + p.a * keep / 65535);
    }
}

// Writes mask bytes into the selection mask, as the selection brush would.
inline void select_dab(paint::Pic& pic, int x, int y, int w, int h, unsigned char value) {
  pic.PrepareRect(x, y, w, h);
  auto* mask = static_cast<paint::c_bitmap_shift<unsigned char>*>(pic.GetSelectionMask());
  for (int j = std::max(0, y); j < std::min(pic.height, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(pic.width, x + w); ++i) mask->row(j)[i] = value;
}

// Every byte of a 4-byte grid (an empty tile as a marker), to compare states bit-exactly.
inline std::vector<unsigned char> grid_bytes(const paint::Tiles& grid) {
  std::vector<unsigned char> out;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      paint::c_tile_r view(grid.get(c, r));
      out.push_back(view.data() ? 1 : 0);
      if (view.data()) out.insert(out.end(), view.data(), view.data() + paint::tile4::full_size);
    }
  return out;
}

// Every byte of a layer's image grid.
inline std::vector<unsigned char> grid_bytes(paint::Layer* layer) { return grid_bytes(*layer->image->image); }

inline hook_scope<hook<paint::stroke_brush()>> brush_with(int ps_opacity,
                                                          paint::dab_blend blend = paint::dab_blend::normal) {
  return {paint::current_stroke_brush, [=] { return paint::stroke_brush{true, ps_opacity, blend}; }};
}

// A picture with one current layer.
struct fixture : pictest::fixture {
  paint::Layer* layer = nullptr;
  void make_layer(int w, int h) {
    make(w, h);
    layer = add_layer("paint");
    pic->SetCurrentLayer(layer);
  }
  void stroke(int x, int y, int w, int h, colour c, int kind = 2) {
    pic->BeginPaint(nullptr, kind);
    dab(*pic, x, y, w, h, c);
    pic->EndPaint();
  }
};

}  // namespace painttest
