// Random sequences of layer operations on a small picture: each operation, undone and redone,
// must leave the picture exactly as doing it did (every layer's stored tiles, properties, order
// and the composite), and undoing it must show the picture as before.

#include <gtest/gtest.h>

#include <map>

#include "document/compose/blend_mode.h"
#include "document/edits/layer_ops_test_support.h"
#include "document/undo/undo_data.h"

using namespace paint;
using layertest::state_of;
using layertest::tiles_as;

namespace {

struct RandomLayerOps : pictest::fixture {
  std::mt19937 rng;
  PicLayerOps* ops = nullptr;

  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  Layer* any_layer() { return pic->GetLayer(pick(pic->GetLayerCount())); }
  Layer* movable_layer() {
    for (int tries = 0; tries < 20; ++tries) {
      Layer* l = any_layer();
      if (!l->IsFolderEnd()) return l;
    }
    return nullptr;
  }
  Layer* folder() { return layertest::random_folder(*pic, rng); }

  // Every folder has its end marker below it, and the list has no stray end marker.
  bool folders_closed() {
    int depth = 0;
    for (int i = pic->GetLayerCount() - 1; i >= 0; --i) {
      Layer* l = pic->GetLayer(i);
      if (l->IsFolder()) ++depth;
      if (l->IsFolderEnd() && --depth < 0) return false;
    }
    return depth == 0;
  }

  void build() {
    make(128, 128);
    for (int i = 0; i < 3; ++i) layertest::fill_random(add_layer(layertest::numbered("L", i).c_str()), rng);
    pic->SetCurrentLayer(pic->GetLayer(1));
    pic->NewFolder(2);
    layertest::fill_random(pic->layers->new_layer(3), rng);
    pic->RebuildTree();
    pic->ClearHistory();
    ops = Pic::GetLayerOps(pic.get());
  }

  // One random operation; returns its name.
  std::string operate() {
    static const uint32_t keys[] = {blend_key_normal, blend_key_multiply, blend_key_screen, blend_key_add,
                                    blend_key_overlay};
    switch (pick(16)) {
      case 0: ops->SetVisible(any_layer(), pick(2)); return "visible";
      case 1: ops->SetOpacity(any_layer(), pick(400) - 70); return "opacity";
      case 2: ops->SetBlendMode(any_layer(), keys[pick(5)], nullptr); return "blend";
      case 3: ops->SetClipping(any_layer(), pick(2)); return "clipping";
      case 4: ops->SetName(any_layer(), layertest::numbered("n", pick(9))); return "name";
      case 5: {
        Layer* l = movable_layer();
        if (l) ops->MoveLayer(l, pick(pic->GetLayerCount()));
        return "move";
      }
      case 6: {
        Layer* l = any_layer();
        if (ops->CanDelete(l)) ops->DeleteLayer(l);
        return "delete";
      }
      case 7: {
        Layer* l = any_layer();
        if (!l->IsFolder() && !l->IsFolderEnd()) ops->DuplicateLayer(l);
        return "duplicate";
      }
      case 8: {
        if (Layer* f = folder()) ops->DuplicateFolder(f, pick(2));
        return "duplicate folder";
      }
      case 9: {
        Layer* l = any_layer();
        if (ops->CanMergeDown(l)) ops->MergeDown(l);
        return "merge";
      }
      case 10: pic->FlipLayerHorizontal(any_layer()); return "flip h";
      case 11: pic->FlipLayerVertical(any_layer()); return "flip v";
      case 12: pic->NewLayer(pick(pic->GetLayerCount() + 1)); return "new layer";
      case 13: pic->NewFolder(pick(pic->GetLayerCount() + 1)); return "new folder";
      case 14: pic->ClearLayer(any_layer()); return "clear";
      default: pic->ExtractLine(any_layer()); return "extract line";
    }
  }
};

// The current layer is left out: putting a layer back makes it current, whoever was current
// when it was made.
void expect_same(const layertest::pic_state& a, const layertest::pic_state& b, const std::string& what) {
  EXPECT_EQ(a.layers, b.layers) << what;
  if (a.layers.size() == b.layers.size())
    for (size_t i = 0; i < a.layers.size(); ++i) {
      const auto &x = a.layers[i], &y = b.layers[i];
      if (x == y) continue;
      size_t first = 0;
      while (first < std::min(x.tiles.size(), y.tiles.size()) && x.tiles[first] == y.tiles[first]) ++first;
      ADD_FAILURE() << what << ": layer " << i << " same pointer " << (x.layer == y.layer) << " tiles from byte "
                    << first << " of " << x.tiles.size() << ", mask equal " << (x.mask == y.mask);
    }
  EXPECT_TRUE(a.composite == b.composite) << what;
}

TEST_F(RandomLayerOps, UndoThenRedoGivesThePictureAfterTheOperation) {
  layertest::undo_limit limit(1000);
  std::map<std::string, int> recorded;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    rng.seed(seed);
    build();
    for (int step = 0; step < 30; ++step) {
      const auto before = state_of(*pic, tiles_as::shown);
      // A marker in between keeps a change from joining the record of the one before.
      pic->MarkSaved();
      const int records = pic->undo_stack.size();
      const std::string name = operate();
      const std::string what = layertest::numbered("seed ", static_cast<int>(seed)) + layertest::numbered(" step ", step) + " " + name;
      const int pushed = pic->undo_stack.size() - records;
      if (pushed) ++recorded[name];
      ASSERT_TRUE(folders_closed()) << what;
      const auto done = state_of(*pic, tiles_as::stored);
      // The composite kept up to date through invalidation matches one composed from scratch.
      pic->DiscardTree();
      pic->RebuildTree();
      EXPECT_TRUE(layertest::composite_of(*pic) == done.composite) << what;
      for (int i = 0; i < pushed; ++i) ASSERT_NE(pic->Undo(), 0) << what;
      ASSERT_TRUE(folders_closed()) << what << " undone";
      expect_same(state_of(*pic, tiles_as::shown), before, what + " (undone)");
      EXPECT_GE(pic->IndexOfLayer(pic->current_layer), 0) << what;
      for (int i = 0; i < pushed; ++i) ASSERT_NE(pic->Redo(), 0) << what;
      expect_same(state_of(*pic, tiles_as::stored), done, what + " (redone)");
      EXPECT_GE(pic->IndexOfLayer(pic->current_layer), 0) << what;
      if (HasFailure()) return;
    }
  }
  // Every kind of operation took place and was undone somewhere in the runs.
  EXPECT_EQ(recorded.size(), 16u);
}

}  // namespace
