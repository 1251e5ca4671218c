// Merge down reads plain blocks where they lie and writes the merged block in place; every other
// tile goes through the tile views. Random pictures merged both ways must give the same layers,
// the same undo record, and the same pictures after undo and redo, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/compose/blend_mode.h"
#include "document/compose/blend_plugin.h"
#include "document/edits/layer_ops_test_support.h"
#include "document/tiles/tile_pack.h"
#include "document/undo/undo_layer.h"

using namespace paint;
using layertest::state_of;
using layertest::tiles_as;

namespace {

// A plug-in mode whose blend and merge leave a mark of their own, so that a tile merged by the
// wrong one shows.
void plugin_blend(unsigned char* dst, const unsigned char* src, const unsigned char* alpha, int pixel_stride,
                  int alpha_stride, int, int count, int) {
  for (int i = 0; i < count; ++i)
    for (int ch = 0; ch < 3; ++ch) {
      unsigned char& d = dst[i * pixel_stride + ch];
      d = static_cast<unsigned char>(d ^ (src[i * pixel_stride + ch] & alpha[i * alpha_stride]));
    }
}

void plugin_merge(unsigned char* out, const unsigned char* upper, const unsigned char* lower,
                  const unsigned char* upper_alpha, const unsigned char* lower_alpha, int pixel_stride,
                  int upper_stride, int lower_stride, int, int count, int) {
  for (int i = 0; i < count; ++i) {
    const int u = upper_alpha[i * upper_stride], l = lower_alpha[i * lower_stride];
    for (int ch = 0; ch < 3; ++ch)
      out[i * pixel_stride + ch] =
          static_cast<unsigned char>((upper[i * pixel_stride + ch] * u + lower[i * pixel_stride + ch] * (255 - u)) / 255);
    out[i * pixel_stride + 3] = static_cast<unsigned char>(std::max(u, l));
  }
}

c_blend_func_data g_plugin_with_merge{plugin_blend, plugin_merge, "test", "tst ", 0};
c_blend_func_data g_plugin_blend_only{plugin_blend, nullptr, "test2", "ts2 ", 1};

// How one tile of a layer is filled.
enum class fill { none, random, clear, opaque, lines, one_colour };

void fill_tile(Tiles& grid, int col, int row, fill how, std::mt19937& rng) {
  if (how == fill::none) return;
  tile4* t = grid.get(col, row);
  grid.mgr()->alloc(t);
  const unsigned char shade = static_cast<unsigned char>(rng());
  for (int i = 0; i < tile4::pixels; ++i) {
    unsigned char* p = t->data + i * 4;
    const unsigned v = rng();
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    switch (how) {
      case fill::random: p[3] = (v >> 24) % 4 == 0 ? 0 : static_cast<unsigned char>(v >> 24); break;
      case fill::clear: p[3] = 0; break;
      case fill::opaque: p[3] = 255; break;
      // Sixteen pixels of one alpha, as a brush's flat fill leaves them, now and then a varying run.
      case fill::lines: p[3] = static_cast<unsigned char>(i / 16 % 7 == 3 ? v >> 24 : shade + i / 16 * 37); break;
      default:
        p[0] = p[1] = p[2] = shade;
        p[3] = static_cast<unsigned char>(i < 2048 ? 255 : 0);
    }
  }
  // Some blocks are kept packed (or refused for packing), as idle time leaves them.
  if (rng() % 4 == 0) pack_tile(t);
}

struct MergeDirect : pictest::fixture {
  std::mt19937 rng;

  // Two layers over a base (3 x 3 tiles, the last column and row partly off the canvas), set up
  // from the seed; the same seed makes the same picture.
  std::unique_ptr<Pic> build(unsigned seed) {
    rng.seed(seed);
    auto made = std::make_unique<Pic>(&p.mgr, 170, 150);
    for (int i = 0; i < 3; ++i) made->layers->new_layer(i)->name = layertest::numbered("L", i);
    Layer* base = made->GetLayer(0);
    Layer* lower = made->GetLayer(1);
    Layer* upper = made->GetLayer(2);
    for (Layer* l : {base, lower, upper}) {
      Tiles& grid = *l->image->image;
      for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c) fill_tile(grid, c, r, static_cast<fill>(rng() % 6), rng);
    }
    for (Layer* l : {lower, upper}) {
      if (rng() % 3) continue;
      l->mask = std::make_unique<LayerMask>(l);
      ScTiles& g = *l->mask->grid;
      for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c) {
          if (rng() % 2) continue;  // no mask tile: the layer shows unmasked there
          tile1* t = g.get(c, r);
          g.mgr()->alloc(t);
          for (int i = 0; i < 4096; ++i) t->data[i] = static_cast<unsigned char>(rng());
        }
    }
    static const uint32_t keys[] = {blend_key_normal, blend_key_multiply, blend_key_screen, blend_key_add,
                                    blend_key_overlay, blend_key_plugin, blend_key_plugin};
    const unsigned key = rng() % 7;
    upper->blend_key = keys[key];
    if (key == 5) upper->blend_plugin = &g_plugin_with_merge;
    if (key == 6) upper->blend_plugin = &g_plugin_blend_only;
    if (rng() % 3 == 0) lower->opacity = static_cast<unsigned char>(rng());
    if (rng() % 3 == 0) upper->opacity = static_cast<unsigned char>(rng());
    upper->clipping = rng() % 4 == 0;
    made->SetCurrentLayer(upper);
    made->RebuildTree();
    return made;
  }
};

struct merged_state {
  layertest::pic_state pic;
  std::vector<unsigned char> saved, marks;
  bool operator==(const merged_state&) const = default;
};

merged_state state_after_merge(Pic& pic) {
  merged_state s{state_of(pic, tiles_as::stored), {}, {}};
  for (UndoData* r : pic.undo_stack) {
    if (r->kind != undo_kind_merge_down) continue;
    auto* m = static_cast<UndoMergeDown*>(r);
    layertest::grid_state(*m->saved, tiles_as::stored, s.saved);
    for (int row = 0; row < pic.tiles_y; ++row)
      for (int c = 0; c < pic.tiles_x; ++c) s.marks.push_back(static_cast<unsigned char>(m->marks->Get(c, row)));
  }
  return s;
}

struct direct_scope {
  bool saved = g_merge_down_direct;
  explicit direct_scope(bool direct) { g_merge_down_direct = direct; }
  ~direct_scope() { g_merge_down_direct = saved; }
};

TEST_F(MergeDirect, InPlaceAndThroughTheViewsGiveTheSameLayersRecordUndoAndRedo) {
  int merged_count = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(layertest::numbered("seed ", static_cast<int>(seed)));
    std::unique_ptr<Pic> viewed = build(seed), direct = build(seed);
    Layer* viewed_upper = viewed->GetLayer(2);
    Layer* direct_upper = direct->GetLayer(2);
    ASSERT_TRUE(Pic::GetLayerOps(viewed.get())->CanMergeDown(viewed_upper));
    {
      direct_scope d(false);
      ASSERT_TRUE(Pic::GetLayerOps(viewed.get())->MergeDown(viewed_upper));
    }
    {
      direct_scope d(true);
      ASSERT_TRUE(Pic::GetLayerOps(direct.get())->MergeDown(direct_upper));
    }
    ++merged_count;
    // Layer pointers differ between the two pictures; the rest must not.
    const auto same = [&](const char* what) {
      merged_state a = state_after_merge(*viewed), b = state_after_merge(*direct);
      a.pic.current = b.pic.current = nullptr;
      for (auto* s : {&a, &b})
        for (auto& l : s->pic.layers) l.layer = nullptr;
      EXPECT_TRUE(a == b) << what << ": layers " << (a.pic.layers == b.pic.layers) << " composite "
                          << (a.pic.composite == b.pic.composite) << " record " << (a.saved == b.saved)
                          << " marks " << (a.marks == b.marks);
    };
    same("merged");
    while (viewed->CanUndo()) viewed->Undo();
    while (direct->CanUndo()) direct->Undo();
    same("undone");
    {
      direct_scope d(false);
      while (viewed->CanRedo()) viewed->Redo();
    }
    {
      direct_scope d(true);
      while (direct->CanRedo()) direct->Redo();
    }
    same("redone");
    viewed.reset();
    direct.reset();
    if (HasFailure()) return;
  }
  EXPECT_EQ(merged_count, 60);
}

}  // namespace
