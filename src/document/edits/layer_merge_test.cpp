// Merge down: the merged layer against the two it replaced in every mode, over empty tiles, its
// undo and redo, and its refusals.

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
using layertest::state_of;
using layertest::tiles_as;
using layertest::LayerOps;
using layertest::add_mask;

namespace {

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

}  // namespace
