#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "document/compose/blend_mode.h"
#include "document/compose/blend_plugin.h"
#include "document/edits/layer_ops_test_support.h"
#include "document/paint/paper.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_pack.h"
#include "document/undo/undo_layer.h"
#include "document/undo/undo_paint.h"
#include "foundation/language.h"
#include "foundation/task_mem.h"

using namespace paint;
using pictest::thrown;
using layertest::state_of;
using layertest::tiles_as;

namespace {

struct LayerOps : pictest::fixture {
  PicLayerOps* ops = nullptr;
  void make_pic(int w, int h, int layer_count) {
    make(w, h);
    for (int i = 0; i < layer_count; ++i) add_layer(layertest::numbered("L", i).c_str());
    pic->SetCurrentLayer(pic->GetLayer(0));
    pic->RebuildTree();
    ops = Pic::GetLayerOps(pic.get());
  }
  Layer* at(int i) { return pic->GetLayer(i); }
  int undo_count() const { return pic->undo_stack.size(); }
  int redo_count() const { return pic->redo_stack.size(); }
};

bool all_paper_tiles_unloaded(Pic& pic) {
  for (int r = 0; r < pic.tiles_y; ++r)
    for (int c = 0; c < pic.tiles_x; ++c)
      if (pic.work->states->get(c, r).state != paper_not_loaded) return false;
  return true;
}

void load_every_tile(Pic& pic) {
  pic.LoadRect(0, 0, pic.width, pic.height);
  ASSERT_FALSE(all_paper_tiles_unloaded(pic));
}

TEST_F(LayerOps, OpacityChangesCoalesceAndUndoInOneStep) {
  make_pic(64, 64, 2);
  const int before = undo_count();
  ops->SetOpacity(at(1), 100);
  ops->SetOpacity(at(1), 50);
  ops->SetOpacity(at(1), 200);
  ASSERT_EQ(undo_count(), before + 1);
  auto* record = static_cast<UndoLayerOpacity*>(pic->undo_stack.back());
  EXPECT_EQ(record->kind, undo_kind_layer_opacity);
  EXPECT_EQ(record->value, 255);
  // Another layer's change is a record of its own.
  ops->SetOpacity(at(0), 10);
  EXPECT_EQ(undo_count(), before + 2);
  pic->Undo();
  EXPECT_EQ(pic->Undo(), undo_kind_layer_opacity);
  EXPECT_EQ(at(1)->opacity, 255);
  EXPECT_EQ(undo_count(), before);
  pic->Redo();
  EXPECT_EQ(at(1)->opacity, 200);
}

TEST_F(LayerOps, SettingTheCurrentValueKeepsTheRedoStack) {
  make_pic(64, 64, 2);
  ops->SetName(at(1), "renamed");
  pic->Undo();
  ASSERT_EQ(redo_count(), 1);
  const int before = undo_count();
  ops->SetVisible(at(1), 1);
  ops->SetOpacity(at(1), 255);
  ops->SetOpacity(at(1), 999);  // clamped to 255, the current value
  ops->SetBlendMode(at(1), blend_key_normal, nullptr);
  ops->SetClipping(at(1), 0);
  ops->MoveLayer(at(1), 1);
  EXPECT_EQ(undo_count(), before);
  EXPECT_EQ(redo_count(), 1);
  // A name is always recorded, even the same one.
  ops->SetName(at(1), at(1)->name);
  EXPECT_EQ(undo_count(), before + 1);
  EXPECT_EQ(redo_count(), 0);
}

TEST_F(LayerOps, OpacityOutsideTheByteRangeIsClamped) {
  make_pic(64, 64, 1);
  struct { int given, stored; } cases[] = {{300, 255}, {-5, 0}, {266, 255}, {128, 128}, {-256, 0}};
  for (auto c : cases) {
    ops->SetOpacity(at(0), c.given);
    EXPECT_EQ(at(0)->opacity, c.stored) << c.given;
  }
}

TEST_F(LayerOps, PropertyRecordsGoBackAndForth) {
  make_pic(64, 64, 2);
  Layer* l = at(1);
  ops->SetVisible(l, 0);
  ops->SetBlendMode(l, blend_key_multiply, nullptr);
  ops->SetClipping(l, 1);
  ops->SetName(l, "x");
  ops->SetBlendMode(l, blend_key_pass, nullptr);  // the name record lies between: no coalescing
  EXPECT_EQ(l->pass_through, 1);
  for (int i = 0; i < 5; ++i) pic->Undo();
  EXPECT_EQ(l->visible, 1);
  EXPECT_EQ(l->blend_key, blend_key_normal);
  EXPECT_EQ(l->pass_through, 0);
  EXPECT_EQ(l->clipping, 0);
  EXPECT_EQ(l->name, "L1");
  for (int i = 0; i < 5; ++i) pic->Redo();
  EXPECT_EQ(l->visible, 0);
  EXPECT_EQ(l->blend_key, blend_key_pass);
  EXPECT_EQ(l->clipping, 1);
  EXPECT_EQ(l->name, "x");
  EXPECT_EQ(thrown([&] { ops->DoSetName(nullptr, "y"); }), "error");
}

TEST_F(LayerOps, PreserveTransparencyReloadsTheWorkSurfaceWithoutARecord) {
  make_pic(64, 64, 1);
  load_every_tile(*pic);
  const int before = undo_count();
  ops->SetPreserveTransparency(at(0), 1);
  EXPECT_EQ(at(0)->preserve_transparency, 1);
  EXPECT_EQ(undo_count(), before);
  EXPECT_TRUE(all_paper_tiles_unloaded(*pic));
}

// Each case: how the two layers are set up; the merged layer must composite as they did.
struct merge_case {
  const char* name;
  uint32_t upper_key;
  bool clipped;
  int lower_opacity;
  bool lower_mask;
  bool upper_mask;
  // Where partly transparent pixels of both layers meet, the merge rounds once where the
  // compositor rounded twice.
  int tolerance = 0;
};

class MergeDown : public LayerOps, public ::testing::WithParamInterface<merge_case> {};

void add_mask(Layer* l, unsigned char value) {
  l->mask = std::make_unique<LayerMask>(l);
  ScTiles& g = *l->mask->grid;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      tile1* t = g.get(c, r);
      g.mgr()->alloc(t);
      for (int i = 0; i < 4096; ++i) t->data[i] = static_cast<unsigned char>(i % 64 < 32 ? value : 255 - value);
    }
}

TEST_P(MergeDown, MergedLayerLooksAsTheTwoDidAndUndoRestoresBoth) {
  const merge_case& m = GetParam();
  make_pic(128, 64, 3);
  Layer* base = at(0);
  Layer* lower = at(1);
  Layer* upper = at(2);
  // The lower layer is opaque under the upper one (where it is transparent, a blend mode of the
  // upper layer acting on the layers further down is lost by any merge); the upper layer covers a
  // tile and a half, half of it only over the lower layer's second tile.
  layertest::fill_rect(base, 0, 0, 128, 64, 40, 90, 200, 255);
  layertest::fill_rect(lower, 0, 0, 128, 64, 200, 120, 30, 255);
  layertest::fill_rect(lower, 0, 0, 20, 20, 10, 220, 30, 128);
  layertest::fill_rect(upper, 32, 0, 96, 64, 60, 160, 240, 255);
  layertest::fill_rect(upper, 40, 8, 30, 30, 250, 10, 100, 90);
  upper->blend_key = m.upper_key;
  upper->clipping = m.clipped;
  lower->opacity = static_cast<unsigned char>(m.lower_opacity);
  if (m.lower_mask) add_mask(lower, 60);
  if (m.upper_mask) add_mask(upper, 200);
  pic->SetCurrentLayer(upper);
  pic->RebuildTree();
  const auto before = state_of(*pic, tiles_as::stored);

  ASSERT_TRUE(ops->CanMergeDown(upper));
  ASSERT_TRUE(ops->MergeDown(upper));
  EXPECT_EQ(pic->GetLayerCount(), 2);
  EXPECT_EQ(pic->current_layer, lower);
  const auto merged = state_of(*pic, tiles_as::stored);
  int worst = 0, count = 0, first = -1;
  for (size_t i = 0; i < merged.composite.size(); ++i) {
    const int d = std::abs(merged.composite[i] - before.composite[i]);
    if (d) { ++count; if (first < 0) first = static_cast<int>(i); }
    worst = std::max(worst, d);
  }
  EXPECT_LE(worst, m.tolerance) << m.name << " " << count << " first " << first / 3 % 128 << "," << first / 3 / 128 << " ch " << first % 3 << " " << int(before.composite[first]) << " vs " << int(merged.composite[first]);

  // Undo (and for an opacity change, its own record too) brings both layers back.
  while (pic->CanUndo()) pic->Undo();
  const auto undone = state_of(*pic, tiles_as::stored);
  EXPECT_EQ(undone.layers, before.layers) << m.name;
  EXPECT_EQ(undone.composite, before.composite) << m.name;
  // Redo keeps the rest of the redo stack on the way through and merges again.
  while (pic->CanRedo()) pic->Redo();
  const auto redone = state_of(*pic, tiles_as::stored);
  EXPECT_EQ(redone.layers, merged.layers) << m.name;
  EXPECT_EQ(redone.composite, merged.composite) << m.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeDown,
    ::testing::Values(merge_case{"normal", blend_key_normal, false, 255, false, false},
                      merge_case{"multiply", blend_key_multiply, false, 255, false, false},
                      merge_case{"screen", blend_key_screen, false, 255, false, false},
                      merge_case{"clipped", blend_key_normal, true, 255, false, false},
                      merge_case{"clipped_multiply", blend_key_multiply, true, 255, false, false},
                      merge_case{"lower_opacity", blend_key_normal, false, 128, false, false},
                      merge_case{"lower_mask", blend_key_normal, false, 255, true, false, 1},
                      merge_case{"upper_mask", blend_key_normal, false, 255, false, true},
                      merge_case{"clipped_lower_mask", blend_key_normal, true, 255, true, false},
                      merge_case{"clipped_lower_opacity", blend_key_overlay, true, 100, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerOps, ALargeMergeGivesEveryTileTheMergedPixels) {
  // 256 tiles, from which on the merged pixels go straight to memory.
  make_pic(1024, 1024, 2);
  Layer* lower = at(0);
  Layer* upper = at(1);
  layertest::fill_rect(lower, 0, 0, 1024, 1024, 200, 120, 30, 128);
  layertest::fill_rect(upper, 0, 0, 1024, 1024, 60, 160, 240, 128);
  pic->SetCurrentLayer(upper);
  pic->RebuildTree();
  const auto before = state_of(*pic, tiles_as::stored);
  ASSERT_TRUE(ops->MergeDown(upper));
  // Normal of alphas 128 over 128: u = 255 x 128 = 32640, k = u + 255 x 128 - 128 x 128 = 48896,
  // w = k - u = 16256. Red: 60 + floor(140 w / k) = 106; green: 120 + floor(40 u / k) = 146;
  // blue: 30 + floor(210 u / k) = 170; alpha (k x 257 + 255) >> 16 = 191.
  const std::vector<unsigned char> want = {106, 146, 170, 191};
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1023, 1023}, std::pair{517, 300}, std::pair{64, 960}}) {
    std::vector<unsigned char> got(4);
    lower->GetPixel(x, y, got.data());
    EXPECT_EQ(got, want) << x << "," << y;
  }
  const Tiles& grid = *lower->image->image;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c)
      ASSERT_EQ(std::memcmp(grid.get(c, r)->data, grid.get(0, 0)->data, tile4::full_size), 0) << c << "," << r;
  while (pic->CanUndo()) pic->Undo();
  EXPECT_EQ(state_of(*pic, tiles_as::stored).layers, before.layers);
}

// A picture `tiles` tiles wide: an opaque lower layer (partly transparent in a corner of every
// other tile) at `lower_opacity`, and an opaque upper layer over the second tile only, current.
struct MergeOverEmptyTiles : LayerOps {
  Layer* lower = nullptr;
  Layer* upper = nullptr;
  void make_layers(int tiles, int lower_opacity) {
    make_pic(64 * tiles, 64, 2);
    lower = at(0);
    upper = at(1);
    layertest::fill_rect(lower, 0, 0, 64 * tiles, 64, 200, 120, 30, 255);
    for (int c = 0; c < tiles; c += 2) layertest::fill_rect(lower, 64 * c, 0, 10, 10, 10, 220, 30, 100);
    layertest::fill_rect(upper, 64, 0, 64, 64, 60, 160, 240, 255);
    lower->opacity = static_cast<unsigned char>(lower_opacity);
    pic->SetCurrentLayer(upper);
    pic->RebuildTree();
  }
};

TEST_F(MergeOverEmptyTiles, LowerTilesStayWhereTheUpperLayerShowsNothing) {
  // Three tiles: the upper layer has none at the first, paints the second, and holds only
  // transparent pixels at the third.
  make_layers(3, 255);
  layertest::fill_rect(upper, 128, 0, 64, 64, 250, 10, 100, 0);
  const unsigned char* first = lower->GetImageTile(0, 0)->data;
  const unsigned char* third = lower->GetImageTile(2, 0)->data;
  const auto before = state_of(*pic, tiles_as::stored);

  ASSERT_TRUE(ops->MergeDown(upper));
  // No copy of the lower pixels where nothing changes, none kept for the undo.
  EXPECT_EQ(lower->GetImageTile(0, 0)->data, first);
  EXPECT_EQ(lower->GetImageTile(2, 0)->data, third);
  const auto merged = state_of(*pic, tiles_as::stored);
  EXPECT_EQ(merged.composite, before.composite);
  const unsigned char* second = lower->GetImageTile(1, 0)->data;
  // Blue, green, red, alpha.
  EXPECT_EQ(second[0], 240);
  EXPECT_EQ(second[1], 160);
  EXPECT_EQ(second[2], 60);
  EXPECT_EQ(second[3], 255);

  pic->Undo();
  const auto undone = state_of(*pic, tiles_as::stored);
  EXPECT_EQ(undone.layers, before.layers);
  EXPECT_EQ(undone.composite, before.composite);
  pic->Redo();
  EXPECT_EQ(state_of(*pic, tiles_as::stored).layers, merged.layers);
}

TEST_F(MergeOverEmptyTiles, ALowerLayerBelowFullOpacityHasItBakedInThereToo) {
  make_layers(2, 128);
  ASSERT_TRUE(ops->MergeDown(upper));
  // 255 x 128 / 255 at the opaque pixels of the tile the upper layer leaves empty (blue, green,
  // red, alpha); the opacity is now 255.
  const unsigned char* first = lower->GetImageTile(0, 0)->data + (63 * 64 + 63) * 4;
  EXPECT_EQ(first[2], 200);
  EXPECT_EQ(first[3], 128);
  EXPECT_EQ(lower->opacity, 255);
}

// Merge down and its undo leave every tile either layer shows stale for display and flagged as
// changed in the layers that show it, the tile the lower layer gets back empty included.
TEST_F(LayerOps, MergeAndItsUndoFlagEveryTileEitherLayerShows) {
  make_pic(192, 64, 2);
  Layer* lower = at(0);
  Layer* upper = at(1);
  layertest::fill_rect(lower, 0, 0, 128, 64, 200, 120, 30, 255);
  layertest::fill_rect(upper, 80, 10, 100, 40, 60, 160, 240, 200);
  pic->SetCurrentLayer(upper);
  pic->RebuildTree();
  const auto settle = [&] {
    for (int c = 0; c < 3; ++c) {
      pic->GetTileInfo(c, 0)->dirty = 0;
      for (Layer* l : {lower, upper}) l->tile_info->get(c, 0).changed = 0;
    }
  };
  const auto flags = [&](Layer* l) {
    std::vector<int> out;
    for (int c = 0; c < 3; ++c) out.push_back(l->tile_info->get(c, 0).changed);
    return out;
  };
  const auto dirty = [&] {
    std::vector<int> out;
    for (int c = 0; c < 3; ++c) out.push_back(pic->GetTileInfo(c, 0)->dirty);
    return out;
  };
  settle();
  ASSERT_TRUE(ops->MergeDown(upper));
  EXPECT_EQ(dirty(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(flags(lower), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(flags(upper), (std::vector<int>{0, 1, 1}));
  settle();
  ASSERT_EQ(pic->Undo(), undo_kind_merge_down);
  ASSERT_EQ(lower->GetImageTile(2, 0)->data, nullptr);
  EXPECT_EQ(dirty(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(flags(lower), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(flags(upper), (std::vector<int>{0, 1, 1}));
}

// Onto a tile the lower layer leaves empty, a merge gives the upper pixels, transparent ones as
// transparent black, and the upper layer's opacity scales the alpha.
TEST_F(LayerOps, MergingOntoAnEmptyTileKeepsTheUpperPixels) {
  struct merge_onto_empty {
    uint32_t key;
    int opacity;
    std::vector<int> want;  // red, green, blue, alpha of the three pixels
  };
  const merge_onto_empty cases[] = {
      {blend_key_normal, 255, {0, 0, 0, 0, 40, 50, 60, 77, 1, 2, 3, 255}},
      {blend_key_screen, 255, {0, 0, 0, 0, 40, 50, 60, 77, 1, 2, 3, 255}},
      {blend_key_add, 255, {0, 0, 0, 0, 40, 50, 60, 77, 1, 2, 3, 255}},
      {blend_key_overlay, 255, {0, 0, 0, 0, 40, 50, 60, 77, 1, 2, 3, 255}},
      // 77 x 128 / 255 = 38.
      {blend_key_normal, 128, {0, 0, 0, 0, 40, 50, 60, 38, 1, 2, 3, 128}},
  };
  for (const merge_onto_empty& m : cases) {
    make_pic(64, 64, 2);
    Layer* lower = at(0);
    Layer* upper = at(1);
    layertest::fill_rect(upper, 0, 0, 64, 64, 10, 20, 30, 0);
    layertest::fill_rect(upper, 1, 0, 1, 1, 40, 50, 60, 77);
    layertest::fill_rect(upper, 2, 0, 1, 1, 1, 2, 3, 255);
    upper->blend_key = m.key;
    upper->opacity = static_cast<unsigned char>(m.opacity);
    pic->SetCurrentLayer(upper);
    pic->RebuildTree();
    ASSERT_TRUE(ops->MergeDown(upper));
    std::vector<int> got;
    for (int x = 0; x < 3; ++x)
      for (int v : pictest::tile_pixel(lower->GetImageTile(0, 0), x, 0)) got.push_back(v);
    EXPECT_EQ(got, m.want) << m.key << " " << m.opacity;
    EXPECT_EQ(pictest::tile_pixel(lower->GetImageTile(0, 0), 63, 63), (std::array<int, 4>{0, 0, 0, 0}));
    pic.reset();
  }
}

// An opaque upper tile of normal mode at full opacity merges into itself over any lower pixels,
// whatever the lower layer's opacity; a tile opaque only in its first half is merged as usual.
TEST_F(LayerOps, AnOpaqueUpperTileMergesIntoItself) {
  make_pic(128, 64, 2);
  Layer* lower = at(0);
  Layer* upper = at(1);
  layertest::fill_rect(lower, 0, 0, 128, 64, 200, 120, 30, 255);
  layertest::fill_rect(lower, 0, 0, 20, 20, 10, 220, 30, 90);
  layertest::fill_rect(upper, 0, 0, 128, 64, 10, 20, 30, 255);
  layertest::fill_rect(upper, 5, 6, 1, 1, 40, 50, 60, 255);
  layertest::fill_rect(upper, 64, 32, 64, 32, 40, 50, 60, 0);
  lower->opacity = 128;
  pic->SetCurrentLayer(upper);
  pic->RebuildTree();
  ASSERT_TRUE(ops->MergeDown(upper));
  const tile4* first = lower->GetImageTile(0, 0);
  EXPECT_EQ(pictest::tile_pixel(first, 0, 0), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(pictest::tile_pixel(first, 5, 6), (std::array<int, 4>{40, 50, 60, 255}));
  EXPECT_EQ(pictest::tile_pixel(first, 63, 63), (std::array<int, 4>{10, 20, 30, 255}));
  // Over the lower layer at half opacity (its alpha 255 x 128 / 255 = 128), a transparent upper
  // pixel leaves the lower one: 200, 120, 30 at alpha 128.
  const tile4* second = lower->GetImageTile(1, 0);
  EXPECT_EQ(pictest::tile_pixel(second, 0, 0), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(pictest::tile_pixel(second, 0, 63), (std::array<int, 4>{200, 120, 30, 128}));
}

TEST_F(LayerOps, RedoingThroughAMergeKeepsTheRedoStack) {
  make_pic(64, 64, 2);
  layertest::fill_rect(at(0), 0, 0, 64, 64, 1, 2, 3, 255);
  layertest::fill_rect(at(1), 0, 0, 30, 30, 200, 2, 3, 255);
  at(0)->opacity = 128;
  pic->RebuildTree();
  Layer* upper = at(1);
  ASSERT_TRUE(ops->MergeDown(upper));
  ops->SetName(at(0), "merged");
  ASSERT_EQ(pic->Undo(), undo_kind_layer_name);
  ASSERT_EQ(pic->Undo(), undo_kind_merge_down);
  ASSERT_EQ(pic->Undo(), undo_kind_layer_opacity);
  EXPECT_EQ(at(0)->opacity, 128);
  EXPECT_EQ(redo_count(), 3);
  EXPECT_EQ(pic->Redo(), undo_kind_layer_opacity);
  EXPECT_EQ(pic->Redo(), undo_kind_redo_merge_down);
  EXPECT_EQ(redo_count(), 1);
  EXPECT_EQ(pic->Redo(), undo_kind_layer_name);
  EXPECT_EQ(at(0)->name, "merged");
  EXPECT_EQ(at(0)->opacity, 255);
}

TEST_F(LayerOps, MergeDownRefusals) {
  make_pic(64, 64, 3);
  EXPECT_FALSE(ops->CanMergeDown(nullptr));
  EXPECT_FALSE(ops->CanMergeDown(at(0)));
  at(1)->visible = 0;
  EXPECT_FALSE(ops->CanMergeDown(at(1)));
  EXPECT_FALSE(ops->CanMergeDown(at(2)));
  at(1)->visible = 1;
  at(2)->color_word = 2;
  EXPECT_FALSE(ops->MergeDown(at(2)));
  at(2)->color_word = 0;
  at(1)->kind = 1;
  EXPECT_FALSE(ops->CanMergeDown(at(2)));
  at(1)->kind = 3;  // an end marker, below or above
  EXPECT_FALSE(ops->CanMergeDown(at(2)));
  EXPECT_FALSE(ops->CanMergeDown(at(1)));
  at(1)->kind = 0;
  EXPECT_TRUE(ops->CanMergeDown(at(2)));
}

TEST_F(LayerOps, DuplicateLooksLikeItsSource) {
  make_pic(128, 64, 1);
  g_language_english = 1;
  Layer* source = at(0);
  layertest::fill_rect(source, 0, 0, 40, 40, 9, 8, 7, 200);
  layertest::fill_rect(source, 64, 0, 64, 64, 1, 1, 1, 255);
  pack_tile(source->image->image->get(1, 0));  // the copy keeps the packed form
  ASSERT_EQ(source->image->image->get(1, 0)->mode, tile_mode_packed);
  add_mask(source, 77);
  static c_blend_func_data plugin;
  plugin.blend = [](unsigned char*, const unsigned char*, const unsigned char*, int, int, int, int, int) {};
  source->blend_key = blend_key_plugin;
  source->blend_plugin = &plugin;
  source->pass_through = 1;
  source->color_word = 0x00332211;
  source->opacity = 90;
  source->clipping = 1;
  Layer* copy = ops->DuplicateLayer(source);
  ASSERT_EQ(pic->IndexOfLayer(copy), 1);
  EXPECT_EQ(copy->name, "L0 copy");
  EXPECT_EQ(pic->current_layer, copy);
  auto a = state_of(*pic, tiles_as::stored).layers;
  a[1].name = a[0].name;
  a[1].layer = a[0].layer;
  EXPECT_EQ(a[1], a[0]);
  EXPECT_EQ(pic->Undo(), undo_kind_duplicate_layer);
  EXPECT_EQ(pic->GetLayerCount(), 1);
  EXPECT_EQ(pic->current_layer, source);
  pic->Redo();
  EXPECT_EQ(pic->GetLayer(1), copy);
  EXPECT_EQ(thrown([&] { ops->DoDuplicateLayer(nullptr); }), "error");
}

TEST_F(LayerOps, NewFolderAtAnIndexAndOneUndoRemovesIt) {
  make_pic(64, 64, 3);
  g_language_english = 1;
  Layer* folder = pic->NewFolder(2);
  ASSERT_EQ(pic->GetLayerCount(), 5);
  EXPECT_EQ(pic->IndexOfLayer(folder), 3);
  EXPECT_EQ(folder->kind, 1);
  EXPECT_EQ(folder->name, "group1");
  EXPECT_EQ(at(2)->kind, 3);
  EXPECT_EQ(at(2)->name, "</Layer group>");
  EXPECT_EQ(pic->FolderEnd(folder), 2);
  EXPECT_EQ(pic->Undo(), undo_kind_new_layers);
  EXPECT_EQ(pic->GetLayerCount(), 3);
  EXPECT_EQ(pic->Redo(), undo_kind_del_layers);
  EXPECT_EQ(pic->IndexOfLayer(folder), 3);
  EXPECT_EQ(at(2)->kind, 3);
}

TEST_F(LayerOps, NewLayerUndoAndRedo) {
  make_pic(64, 64, 2);
  g_language_english = 1;
  Layer* current = pic->current_layer;
  Layer* added = pic->NewLayer(1);
  EXPECT_EQ(added->name, "layer1");
  EXPECT_EQ(pic->current_layer, current);
  pic->SetCurrentLayer(added);
  EXPECT_EQ(pic->Undo(), undo_kind_new_layer);
  EXPECT_EQ(pic->IndexOfLayer(added), -1);
  EXPECT_EQ(pic->current_layer, current);
  pic->Redo();
  EXPECT_EQ(pic->IndexOfLayer(added), 1);
  EXPECT_EQ(pic->current_layer, added);
}

TEST_F(LayerOps, MovingAFolderIntoItselfDoesNothing) {
  make_pic(64, 64, 2);
  Layer* folder = pic->NewFolder(1);  // 0 L0, 1 end, 2 folder, 3 L1
  pic->layers->new_layer(2)->name = "inside";  // 0 L0, 1 end, 2 inside, 3 folder, 4 L1
  pic->RebuildTree();
  const int records = undo_count();
  for (int index : {1, 2, 3}) ops->MoveLayer(folder, index);
  EXPECT_EQ(undo_count(), records);
  EXPECT_EQ(pic->IndexOfLayer(folder), 3);
  // Up to the top: the folder ends at the target, its contents below it.
  ops->MoveLayer(folder, 4);
  EXPECT_EQ(pic->IndexOfLayer(folder), 4);
  EXPECT_EQ(at(3)->name, "inside");
  EXPECT_EQ(at(2)->kind, 3);
  EXPECT_EQ(at(1)->name, "L1");
  ops->MoveLayer(folder, 0);  // down: the end marker ends at the target
  EXPECT_EQ(at(0)->kind, 3);
  EXPECT_EQ(pic->IndexOfLayer(folder), 2);
  pic->Undo();
  pic->Undo();
  EXPECT_EQ(pic->IndexOfLayer(folder), 3);
  EXPECT_EQ(at(1)->kind, 3);
}

TEST_F(LayerOps, DeletingAFolderAndUndoingPutsTheRangeBack) {
  make_pic(64, 64, 2);
  Layer* folder = pic->NewFolder(1);
  Layer* inside = pic->layers->new_layer(2);
  pic->RebuildTree();
  pic->SetCurrentLayer(inside);
  EXPECT_TRUE(ops->CanDelete(folder));
  EXPECT_FALSE(ops->CanDelete(at(1)));  // an end marker
  ops->DeleteLayer(folder);
  EXPECT_EQ(pic->GetLayerCount(), 2);
  EXPECT_NE(pic->IndexOfLayer(pic->current_layer), -1);
  EXPECT_EQ(pic->Undo(), undo_kind_del_layers);
  EXPECT_EQ(pic->IndexOfLayer(folder), 3);
  EXPECT_EQ(pic->IndexOfLayer(inside), 2);
  EXPECT_EQ(at(1)->kind, 3);
  EXPECT_EQ(pic->current_layer, inside);
}

TEST_F(LayerOps, DeleteRefusals) {
  make_pic(64, 64, 1);
  EXPECT_FALSE(ops->CanDelete(nullptr));
  EXPECT_FALSE(ops->CanDelete(at(0)));
  const int records = undo_count();
  ops->DeleteLayer(at(0));
  EXPECT_EQ(undo_count(), records);
  Layer* folder = pic->NewFolder(0);
  pic->layers->layers.remove(at(2));  // leave only the folder's range
  std::unique_ptr<Layer> gone(pic->current_layer);
  pic->current_layer = folder;
  EXPECT_FALSE(ops->CanDelete(folder));
}

// An end marker moves and goes only with its folder, and a folder spanning the whole list cannot
// go at all: each is refused by the public and the record form, leaving list and history alone.
TEST_F(LayerOps, EndMarkersAndAWholeListFolderAreRefused) {
  make_pic(64, 64, 2);
  Layer* folder = pic->NewFolder(1);  // 0 L0, 1 end, 2 folder, 3 L1
  Layer* end = at(1);
  ASSERT_TRUE(end->IsFolderEnd());
  const auto before = state_of(*pic, tiles_as::stored);
  const int records = undo_count();
  ops->DeleteLayer(end);
  for (int index : {0, 2, 3}) ops->MoveLayer(end, index);
  EXPECT_EQ(ops->DoDeleteLayer(end), nullptr);
  EXPECT_EQ(ops->DoMoveLayer(end, 3), nullptr);
  EXPECT_EQ(undo_count(), records);
  EXPECT_EQ(state_of(*pic, tiles_as::stored), before);

  // The folder made to span the list: deleting it would leave no layer at all.
  ops->DeleteLayer(at(3));
  ops->DeleteLayer(at(0));
  ASSERT_EQ(pic->GetLayerCount(), 2);
  ASSERT_EQ(at(1), folder);
  const int kept = undo_count();
  ops->DeleteLayer(folder);
  EXPECT_EQ(ops->DoDeleteLayer(folder), nullptr);
  EXPECT_EQ(pic->GetLayerCount(), 2);
  EXPECT_EQ(undo_count(), kept);
}

// The work surface must follow every change of the current layer, or the next stroke would
// start from the pixels of the layer current before.
TEST_F(LayerOps, EveryChangeOfTheCurrentLayerReloadsTheWorkSurface) {
  make_pic(128, 64, 3);
  pic->SetCurrentLayer(at(2));
  load_every_tile(*pic);
  ops->DeleteLayer(at(2));  // the current layer goes: the next one is set directly
  EXPECT_EQ(pic->current_layer, at(1));
  EXPECT_TRUE(all_paper_tiles_unloaded(*pic));

  load_every_tile(*pic);
  pic->Undo();  // the deleted layer comes back and is current
  EXPECT_TRUE(all_paper_tiles_unloaded(*pic));

  Layer* added = pic->NewLayer(0);
  pic->SetCurrentLayer(added);
  load_every_tile(*pic);
  pic->Undo();  // the previous current layer is set directly before the new one goes
  EXPECT_TRUE(all_paper_tiles_unloaded(*pic));
}

TEST_F(LayerOps, HorizontalFlipMirrorsTheCanvasWidthOnly) {
  make_pic(100, 64, 1);
  Layer* l = at(0);
  Tiles& grid = *l->image->image;
  pictest::put_pixel(grid, 0, 5, 10, 20, 30, 255);
  pictest::put_pixel(grid, 110, 6, 1, 2, 3, 255);  // beyond the width
  pic->FlipLayerHorizontal(l);
  EXPECT_EQ(grid.get(0, 0)->data, nullptr);  // nothing left to see in the first block
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 99 - 64, 5), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 110 - 64, 6), (std::array<int, 4>{1, 2, 3, 255}));
  EXPECT_EQ(pic->undo_stack.back()->kind, undo_kind_flip_horizontal);
  pic->Undo();
  EXPECT_EQ(pictest::tile_pixel(grid.get(0, 0), 0, 5), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 99 - 64, 5)[3], 0);
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 110 - 64, 6), (std::array<int, 4>{1, 2, 3, 255}));
}

TEST_F(LayerOps, VerticalFlipLeavesTransparentBlocksEmpty) {
  make_pic(64, 100, 1);
  Layer* l = at(0);
  pictest::put_pixel(*l->image->image, 3, 0, 10, 20, 30, 255);
  pictest::fill_grid_tile(*l->image->image, 0, 1, 0, 0, 0, 0);  // data, but nothing to see
  pic->FlipLayerVertical(l);
  EXPECT_EQ(l->image->image->get(0, 0)->data, nullptr);
  EXPECT_EQ(pictest::tile_pixel(l->image->image->get(0, 1), 3, 99 - 64), (std::array<int, 4>{10, 20, 30, 255}));
}

TEST_F(LayerOps, ExtractLineTurnsColourIntoDarkness) {
  make_pic(64, 64, 1);
  Layer* l = at(0);
  pictest::put_pixel(*l->image->image, 0, 0, 255, 255, 255, 255);
  pictest::put_pixel(*l->image->image, 1, 0, 0, 0, 0, 255);
  pictest::put_pixel(*l->image->image, 2, 0, 255, 0, 0, 255);
  pictest::put_pixel(*l->image->image, 3, 0, 255, 0, 0, 128);
  pic->ExtractLine(l);
  tile4* t = l->image->image->get(0, 0);
  EXPECT_EQ(pictest::tile_pixel(t, 0, 0)[3], 0);
  EXPECT_EQ(pictest::tile_pixel(t, 1, 0)[3], 255);
  EXPECT_EQ(pictest::tile_pixel(t, 2, 0), (std::array<int, 4>{0, 0, 0, 179}));
  EXPECT_EQ(pictest::tile_pixel(t, 3, 0), (std::array<int, 4>{0, 0, 0, 128 * 179 / 255}));
  EXPECT_EQ(pic->undo_stack.back()->kind, undo_kind_paint);
  EXPECT_EQ(pic->paint_kind, 0);
  pic->Undo();
  EXPECT_EQ(pictest::tile_pixel(l->image->image->get(0, 0), 2, 0), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(LayerOps, ClearThenUndoRestoresEachTileAsStored) {
  make_pic(192, 64, 1);
  Layer* l = at(0);
  layertest::fill_rect(l, 0, 0, 64, 64, 5, 5, 5, 255);  // packs well
  layertest::fill_rect(l, 64, 0, 10, 64, 1, 2, 3, 200);
  pack_tile(l->image->image->get(0, 0));
  ASSERT_EQ(l->image->image->get(0, 0)->mode, tile_mode_packed);
  l->image->image->get(2, 0)->set_kind_color(0x11223300);  // an empty tile's kind and colour
  const auto before = state_of(*pic, tiles_as::stored);
  pic->ClearLayer(l);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(l->image->image->get(c, 0)->data, nullptr);
  EXPECT_EQ(l->image->image->get(2, 0)->kind_color(), 0x11223300u);
  pic->Undo();
  EXPECT_EQ(state_of(*pic, tiles_as::stored).layers, before.layers);
  // Refused while a stroke is open.
  pic->BeginPaint(nullptr, 2);
  const int records = undo_count();
  pic->ClearLayer(l);
  EXPECT_EQ(undo_count(), records);
  pic->EndPaint();
}

TEST_F(LayerOps, FolderStateShowOnlyAndTileCaches) {
  make_pic(128, 64, 1);
  struct listener : PicListener {
    listener() : PicListener("t") {}
    int changed = 0;
    void OnFolderStateChanged(Layer*) override { ++changed; }
  } seen;
  pic->AddListener(&seen);
  Layer* folder = pic->NewFolder(1);
  Layer* inside = pic->layers->new_layer(2);
  pic->RebuildTree();
  pic->SetLayerKind(folder, 2);
  EXPECT_EQ(seen.changed, 1);
  EXPECT_EQ(inside->listed, 0);
  pic->SetLayerKind(folder, 1);
  EXPECT_EQ(inside->listed, 1);
  pic->RemoveListener(&seen);

  load_every_tile(*pic);
  pic->SetShowActiveLayerOnly(1);
  EXPECT_TRUE(all_paper_tiles_unloaded(*pic));
  pic->SetPaperTileStates(paper_clean);
  EXPECT_EQ(pic->work->states->get(1, 0).state, paper_clean);

  pic->tile_mgr->alloc(pic->cached_composite->get(1, 0));
  pic->tile_info->get(1, 0).cached_layer = at(0);
  pic->DropAllTileCaches();
  EXPECT_EQ(pic->cached_composite->get(1, 0)->data, nullptr);
  EXPECT_EQ(pic->tile_info->get(1, 0).cached_layer, nullptr);
}

}  // namespace

namespace {

TEST_F(LayerOps, DuplicatingAFolderWithVisibleOnlySkipsHiddenParts) {
  g_language_english = 1;
  make_pic(64, 64, 1);
  // 0 L0 | 1 end | 2 shown | 3 hidden | 4 sub end | 5 sub inside | 6 sub (hidden) | 7 folder
  Layer* folder = pic->NewFolder(1);
  Layer* shown = pic->layers->new_layer(2);
  shown->name = "shown";
  pic->layers->new_layer(3)->name = "hidden";
  at(3)->visible = 0;
  Layer* sub = pic->NewFolder(4);
  sub->visible = 0;
  pic->layers->new_layer(5)->name = "sub inside";
  pic->RebuildTree();
  ASSERT_EQ(pic->IndexOfLayer(folder), 7);
  const int count = pic->GetLayerCount();
  ops->DuplicateFolder(folder, 1);
  ASSERT_EQ(pic->GetLayerCount(), count + 3);
  EXPECT_EQ(at(10)->name, folder->name + " copy");
  EXPECT_EQ(at(10)->kind, 1);
  EXPECT_EQ(at(9)->name, "shown");
  EXPECT_EQ(at(8)->kind, 3);
  EXPECT_EQ(pic->FolderEnd(at(10)), 8);
  pic->Undo();
  EXPECT_EQ(pic->GetLayerCount(), count);
  ops->DuplicateFolder(folder, 0);
  EXPECT_EQ(pic->GetLayerCount(), 2 * count - 1);  // all but L0
  EXPECT_EQ(thrown([&] { ops->DoDuplicateFolder(at(0), 0); }), "error");
}

TEST_F(LayerOps, ListenersHearWhatChanged) {
  make_pic(64, 64, 2);
  struct listener : PicListener {
    listener() : PicListener("t") {}
    std::vector<int> changed;
    std::vector<Layer*> removed, moved, added;
    void OnLayerChanged(Layer*, int what) override { changed.push_back(what); }
    void OnLayerRemoved(Layer* l) override { removed.push_back(l); }
    void OnLayerMoved(Layer* l) override { moved.push_back(l); }
    void OnLayerAdded(Layer* l) override { added.push_back(l); }
  } seen;
  pic->AddListener(&seen);
  Layer* l = at(1);
  ops->SetVisible(l, 0);
  ops->SetOpacity(l, 3);
  ops->SetBlendMode(l, blend_key_screen, nullptr);
  ops->SetClipping(l, 1);
  ops->SetName(l, "n");
  ops->SetPreserveTransparency(l, 1);
  EXPECT_EQ(seen.changed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ops->MoveLayer(l, 0);
  EXPECT_EQ(seen.moved, std::vector<Layer*>{l});
  ops->DeleteLayer(l);
  EXPECT_EQ(seen.removed, std::vector<Layer*>{l});
  pic->Undo();
  EXPECT_EQ(seen.added, std::vector<Layer*>{l});
  pic->RemoveListener(&seen);
}

}  // namespace

namespace {

// A duplication that runs out of memory on the way takes every copy it made out again.
TEST_F(LayerOps, DuplicatingAFolderThatRunsOutOfMemoryAddsNothing) {
  make_pic(130, 70, 1);
  Layer* folder = pic->NewFolder(1);
  layertest::fill_rect(pic->layers->new_layer(2), 0, 0, 130, 70, 10, 20, 30, 255);
  layertest::fill_rect(pic->layers->new_layer(2), 5, 5, 60, 60, 40, 50, 60, 128);
  pic->RebuildTree();
  const auto before = state_of(*pic, tiles_as::stored);
  const int records = undo_count();
  int failures = 0;
  for (int n = 0; n < 200; ++n) {
    // Blocks come from the heap, where running out can be simulated, not from the free lists.
    std::vector<std::unique_ptr<tile4>> drained;
    while (p.mgr.free_count(0) > 0) {
      drained.push_back(std::make_unique<tile4>());
      p.mgr.alloc(drained.back().get());
    }
    int calls = 0;
    bool failed = false;
    {
      hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
      try {
        ops->DuplicateFolder(folder, 0);
      } catch (const qv_bad_alloc&) {
        failed = true;
      }
    }
    if (!failed) break;
    ++failures;
    const auto after = state_of(*pic, tiles_as::stored);
    ASSERT_EQ(after.layers, before.layers) << n;
    ASSERT_EQ(after.current, before.current);
    ASSERT_EQ(after.composite, before.composite);
    ASSERT_EQ(undo_count(), records);
  }
  EXPECT_GT(failures, 2);
  EXPECT_EQ(pic->GetLayerCount(), 9);
}

}  // namespace
