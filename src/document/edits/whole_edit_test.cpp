// Every edit is whole. Random sequences of layer, selection, channel, flip, merge, paint, float
// and undo operations run with an allocation failure injected at every step of each operation in
// turn: the failing attempt must leave the picture and its history exactly as they were, and the
// attempt without a failure then does the edit. Undoing everything at the end must give back the
// picture the sequence started from, and redoing everything the picture it ended with.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/compose/blend_mode.h"
#include "document/edits/layer_ops_test_support.h"
#include "document/image_object.h"
#include "document/paint/paint_test_fixture.h"
#include "document/selection/alpha_channels.h"
#include "document/undo/undo_data.h"
#include "foundation/task_mem.h"

using namespace paint;
using layertest::tiles_as;

namespace {

// A running FNV-1a hash: states are compared by the hashes of their parts, which keeps the
// thousands of comparisons of a run cheap.
struct hasher {
  uint64_t h = 0xcbf29ce484222325ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  }
  template <typename T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  // Tiles in their stored form, or by the pixels they show (an empty tile as transparent pixels,
  // the colour of a transparent pixel left out).
  template <int N, int B>
  void grid(const t_tiles<N, B>& g, tiles_as how = tiles_as::stored) {
    for (int r = 0; r < g.rows(); ++r)
      for (int c = 0; c < g.cols(); ++c) {
        const t_tile<N, B>* t = g.get(c, r);
        if (how == tiles_as::stored) {
          value(t->kind_color());
          value(t->mode);
          value(t->size);
          if (t->data) bytes(t->data, static_cast<size_t>(t->size));
          continue;
        }
        std::vector<unsigned char> px;
        layertest::grid_state_tile(t, px);
        bytes(px.data(), px.size());
      }
  }
};

// The parts of a picture a failed edit must leave alone, each as a hash; tiles compare in their
// stored form.
struct whole_state {
  uint64_t layers = 0, composite = 0, selection = 0, channels = 0, floating = 0, history = 0;
  const void* current_layer = nullptr;
  const void* current_channel = nullptr;
  int paint_kind = 0;
  bool operator==(const whole_state&) const = default;
};

whole_state state_of(Pic& pic, bool with_history = true, tiles_as how = tiles_as::stored) {
  whole_state s;
  hasher layers;
  for (Layer* l : pic.layers->layers) {
    layers.value(l);
    layers.bytes(l->name.data(), l->name.size());
    for (int v : {l->kind, int{l->visible}, int{l->opacity}, int{l->clipping}, int{l->preserve_transparency},
                  int{l->pass_through}})
      layers.value(v);
    layers.value(l->blend_key);
    layers.value(l->color_word);
    // A folder's tiles hold what the compositor last made of its contents: a cache, not content.
    if (!l->IsFolder()) layers.grid(*l->image->image, how);
    layers.value(l->mask != nullptr);
    if (l->mask) layers.grid(*l->mask->grid, how);
  }
  s.layers = layers.h;
  const std::vector<unsigned char> composite = layertest::composite_of(pic);
  hasher c;
  c.bytes(composite.data(), composite.size());
  s.composite = c.h;
  auto& mask = *static_cast<c_bitmap_shift<unsigned char>*>(pic.GetSelectionMask());
  hasher sel;
  for (int y = 0; y < mask.height; ++y) sel.bytes(mask.row(y), static_cast<size_t>(mask.width));
  sel.value(pic.has_selection);
  s.selection = sel.h;
  hasher ch;
  for (AlphaChannel* a : pic.channels) {
    ch.value(a);
    ch.bytes(a->name.data(), a->name.size());
    ch.grid(*a->grid, how);
  }
  s.channels = ch.h;
  hasher f;
  if (FloatObject* o = pic.float_object.get()) {
    f.value(o->layer);
    f.value(o->x);
    f.value(o->y);
    f.grid(*o->grid, how);
  }
  s.floating = f.h;
  hasher history;
  if (with_history) {
    for (UndoData* r : pic.undo_stack) history.value(r);
    history.value(-1);
    for (UndoData* r : pic.redo_stack) history.value(r);
  }
  s.history = history.h;
  s.current_layer = pic.current_layer;
  s.current_channel = pic.current_channel;
  s.paint_kind = pic.paint_kind;
  return s;
}

// Where two states part, for the failure message.
std::string difference(const whole_state& a, const whole_state& b) {
  std::string out;
  if (a.layers != b.layers) out += " layers";
  if (a.current_layer != b.current_layer) out += " current-layer";
  if (a.composite != b.composite) out += " composite";
  if (a.selection != b.selection) out += " selection";
  if (a.channels != b.channels) out += " channels";
  if (a.current_channel != b.current_channel) out += " current-channel";
  if (a.floating != b.floating) out += " float";
  if (a.history != b.history) out += " history";
  if (a.paint_kind != b.paint_kind) out += " paint-kind";
  return out;
}

struct WholeEdits : pictest::fixture {
  std::mt19937 rng;
  PicLayerOps* ops = nullptr;
  std::map<std::string, int> failures_seen;

  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  Layer* any_layer() { return pic->GetLayer(pick(pic->GetLayerCount())); }
  Layer* raster_layer() {
    for (int tries = 0; tries < 20; ++tries) {
      Layer* l = any_layer();
      if (!l->IsFolder() && !l->IsFolderEnd()) return l;
    }
    return nullptr;
  }
  Layer* folder() { return layertest::random_folder(*pic, rng); }
  AlphaChannel* any_channel() { return pic->channels.empty() ? nullptr : pic->channels[static_cast<size_t>(pick(pic->channels.size()))]; }

  void build() {
    make(150, 130);  // 3 x 3 tiles, the last column and row partly off the canvas
    for (int i = 0; i < 3; ++i) layertest::fill_random(add_layer(layertest::numbered("L", i).c_str()), rng);
    pic->NewFolder(2);
    layertest::fill_random(pic->layers->new_layer(3), rng);
    pic->SetCurrentLayer(pic->GetLayer(1));
    pic->RebuildTree();
    auto& mask = *static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
    for (int y = 20; y < 90; ++y)
      for (int x = 30; x < 110; ++x) mask.row(y)[x] = static_cast<unsigned char>(x + y);
    pic->has_selection = 1;
    pic->NewChannel();
    pic->ClearHistory();
    ops = Pic::GetLayerOps(pic.get());
  }

  // A stroke as the brush engine makes one: begin, dabs, end; a stroke that fails on the way is
  // taken back whole before the failure goes on.
  void paint_stroke(int kind, int x, int y, int w, int h) {
    pic->BeginPaint(nullptr, kind);
    try {
      if (kind == 2)
        painttest::dab(*pic, x, y, w, h, {200, 30, 90, 180});
      else
        painttest::select_dab(*pic, x, y, w, h, 170);
      pic->EndPaint();
    } catch (...) {
      if (pic->paint_kind) pic->AbortPaint();
      throw;
    }
  }

  // One random operation: its name and the call, with every choice made before it runs, so that
  // each attempt does the same.
  std::pair<std::string, std::function<void()>> operation() {
    static const uint32_t keys[] = {blend_key_normal, blend_key_multiply, blend_key_screen, blend_key_add,
                                    blend_key_overlay};
    Layer* l = any_layer();
    Layer* r = raster_layer();
    const int n = pick(1000);
    switch (pick(39)) {
      case 0: return {"new layer", [=, this] { pic->NewLayer(n % (pic->GetLayerCount() + 1)); }};
      case 1: return {"new folder", [=, this] { pic->NewFolder(n % (pic->GetLayerCount() + 1)); }};
      case 2: return {"delete", [=, this] { ops->DeleteLayer(l); }};
      case 3: return {"duplicate", [=, this] { if (r) ops->DuplicateLayer(r); }};
      case 4: {
        Layer* f = folder();
        return {"duplicate folder", [=, this] { if (f) ops->DuplicateFolder(f, n % 2); }};
      }
      case 5: return {"move", [=, this] { ops->MoveLayer(l, n % pic->GetLayerCount()); }};
      case 6: return {"visible", [=, this] { ops->SetVisible(l, n % 2); }};
      case 7: return {"opacity", [=, this] { ops->SetOpacity(l, n % 256); }};
      case 8: return {"blend", [=, this] { ops->SetBlendMode(l, keys[n % 5], nullptr); }};
      case 9: return {"clipping", [=, this] { ops->SetClipping(l, n % 2); }};
      case 10: return {"merge", [=, this] { if (ops->CanMergeDown(l)) ops->MergeDown(l); }};
      case 11: return {"flip h", [=, this] { pic->FlipLayerHorizontal(l); }};
      case 12: return {"flip v", [=, this] { pic->FlipLayerVertical(l); }};
      case 13: return {"clear", [=, this] { pic->ClearLayer(l); }};
      case 14: return {"extract line", [=, this] { if (r) pic->ExtractLine(r); }};
      case 15: return {"select all", [=, this] { pic->SelectAll(); }};
      case 16: return {"deselect", [=, this] { pic->Deselect(); }};
      case 17: return {"invert", [=, this] { pic->InvertSelection(); }};
      case 18: return {"layer alpha", [=, this] { pic->SelectLayerAlpha(r, n % 2); }};
      case 19: return {"grow", [=, this] { pic->ExpandSelection(1 + n % 5); }};
      case 20: return {"shrink", [=, this] { pic->ContractSelection(1 + n % 5); }};
      case 21: {
        AlphaChannel* c = any_channel();
        return {"save to channel", [=, this] { if (c) pic->SaveSelectionToChannel(c); }};
      }
      case 22: {
        AlphaChannel* c = any_channel();
        return {"add to channel", [=, this] { if (c) pic->AddSelectionToChannel(c); }};
      }
      case 23: {
        AlphaChannel* c = any_channel();
        return {"load channel", [=, this] { if (c) pic->LoadChannelAsSelection(c); }};
      }
      case 24: {
        AlphaChannel* c = any_channel();
        return {"add channel", [=, this] { if (c) pic->AddChannelToSelection(c); }};
      }
      case 25: return {"new channel", [=, this] { pic->NewChannel(); }};
      case 26: {
        AlphaChannel* c = any_channel();
        return {"delete channel", [=, this] { pic->DeleteChannel(c); }};
      }
      case 27: {
        const int x = n % 150, y = n / 7 % 130;
        return {"stroke", [=, this] { paint_stroke(2, x - 20, y - 20, 70, 60); }};
      }
      case 28: {
        const int x = n % 150, y = n / 7 % 130;
        return {"selection stroke", [=, this] { paint_stroke(5, x - 30, y - 10, 80, 50); }};
      }
      case 29: return {"current layer", [=, this] { pic->SetCurrentLayer(r); }};
      case 30: return {"erase", [=, this] { if (pic->current_layer && !pic->current_layer->IsFolder()) pic->EraseSelection(); }};
      case 31: return {"cut", [=, this] {
        if (!pic->current_layer || pic->current_layer->IsFolder()) return;
        std::unique_ptr<ClipObject> clip(pic->CutSelection());
      }};
      case 32: return {"paste", [=, this] {
        if (!pic->current_layer) return;
        std::unique_ptr<ClipObject> clip(pic->CopySelection());
        if (clip) pic->PasteAsLayer(clip.get());
      }};
      case 33: return {"lift", [=, this] { pic->LiftSelection(); }};
      case 37: {
        Layer* f = folder();
        return {"current folder", [=, this] { pic->SetCurrentLayer(f); }};
      }
      case 34:
      case 35:
      case 36: return {"undo", [=, this] { pic->Undo(); }};
      default: return {"redo", [=, this] { if (!pic->float_object) pic->Redo(); }};
    }
  }

  // Runs op with the n-th allocation failing, for n = 0, 1, ... until it gets through. Every
  // block the pools keep goes back to the heap first, so each allocation asks for memory.
  void whole_under_failures(const std::string& name, const std::function<void()>& op) {
    const whole_state before = state_of(*pic);
    for (int n = 0;; ++n) {
      pools_trim();
      int calls = 0;
      bool failed = false;
      {
        hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
        try {
          op();
        } catch (const qv_bad_alloc&) {
          failed = true;
        }
      }
      if (!failed) return;
      ++failures_seen[name];
      const whole_state after = state_of(*pic);
      if (!(after == before)) {
        ADD_FAILURE() << name << " failing its allocation " << n << " changed:" << difference(before, after);
        return;
      }
    }
  }
  void pools_trim() {
    p.mgr.trim();
    p.sc_mgr.trim();
  }
};

TEST_F(WholeEdits, FailedAllocationsChangeNothingAndUndoingEverythingGoesBackToTheStart) {
  layertest::undo_limit limit(1000);
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(layertest::numbered("seed ", static_cast<int>(seed)));
    rng.seed(seed);
    build();
    whole_state start = state_of(*pic, false, tiles_as::shown);
    start.current_layer = start.current_channel = nullptr;
    for (int step = 0; step < 40; ++step) {
      auto [name, op] = operation();
      SCOPED_TRACE(layertest::numbered("step ", step) + " " + name);
      whole_under_failures(name, op);
      // What was undone is often redone at once: that too under failures.
      if (name == "undo" && pick(2)) whole_under_failures("redo", [=, this] { pic->Redo(); });
      if (pic->float_object) {
        // A float comes down after a move, each a step of its own.
        const int x = pick(100) - 50, y = pick(100) - 50;
        whole_under_failures("move float", [=, this] { pic->MoveFloat(x, y); });
        whole_under_failures("drop", [=, this] { pic->DropFloat(); });
      }
      if (HasFailure()) return;
    }
    // Putting a layer or a channel back makes it current, whoever was current when it went: the
    // current layer and channel are left out of these two comparisons. Tiles compare by the
    // pixels they show: some edits keep a block of transparent pixels that their undo drops.
    auto shown = [&] {
      whole_state s = state_of(*pic, false, tiles_as::shown);
      s.current_layer = s.current_channel = nullptr;
      return s;
    };
    while (pic->CanRedo()) ASSERT_NE(pic->Redo(), 0);  // the end of the history
    const whole_state end = shown();
    while (pic->CanUndo()) ASSERT_NE(pic->Undo(), 0);
    EXPECT_EQ(difference(shown(), start), "");
    while (pic->CanRedo()) ASSERT_NE(pic->Redo(), 0);
    EXPECT_EQ(difference(shown(), end), "");
    pic.reset();
  }
  // The failures reached the operations that allocate.
  for (const char* name : {"duplicate", "merge", "flip h", "flip v", "extract line", "select all", "grow",
                           "save to channel", "load channel", "stroke", "selection stroke", "lift", "drop", "undo",
                           "redo"})
    EXPECT_GT(failures_seen[name], 0) << name;
}

}  // namespace

namespace {

// Fails the n-th allocation of f; true when it failed.
bool fails_at(int n, const std::function<void()>& f) {
  int calls = 0;
  hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
  try {
    f();
  } catch (const qv_bad_alloc&) {
    return true;
  }
  return false;
}

struct UndoUnderFailure : WholeEdits {
  // Runs undo (or redo) with every allocation failing in turn: each failed attempt must keep the
  // record on top of its stack and the picture as it was; the last attempt applies it.
  void applies_whole(bool undo) {
    const UndoData* record = undo ? pic->undo_stack.back() : pic->redo_stack.back();
    const whole_state before = state_of(*pic);
    int failures = 0;
    for (int n = 0;; ++n) {
      pools_trim();
      if (!fails_at(n, [&] { undo ? pic->Undo() : pic->Redo(); })) break;
      ++failures;
      ASSERT_EQ(undo ? pic->undo_stack.back() : pic->redo_stack.back(), record) << n;
      ASSERT_EQ(difference(state_of(*pic), before), "") << n;
    }
    EXPECT_GT(failures, 0);
    const ptrvector<UndoData>& from = undo ? pic->undo_stack : pic->redo_stack;
    EXPECT_TRUE(from.empty() || from.back() != record);
  }
};

}  // namespace

// An undo that ran out of memory used to delete its record after changing part of the picture, so
// that the history no longer led back to the start: a flip and Select All among them.
TEST_F(UndoUnderFailure, FlipAndSelectAllUndoAndRedoWholeOrNotAtAll) {
  rng.seed(3);
  build();
  const whole_state start = state_of(*pic, false);
  Layer* layer = pic->GetLayer(0);
  pic->FlipLayerHorizontal(layer);
  pic->SelectAll();
  pic->FlipLayerVertical(layer);
  const whole_state done = state_of(*pic, false);
  for (int i = 0; i < 3; ++i) applies_whole(true);
  EXPECT_EQ(difference(state_of(*pic, false), start), "");
  for (int i = 0; i < 3; ++i) applies_whole(false);
  EXPECT_EQ(difference(state_of(*pic, false), done), "");
}

// Flipping a layer while a float is up puts the float down first, like every other layer
// operation, so undoing everything leads back to the start.
TEST_F(WholeEdits, FlippingPutsAFloatDownFirst) {
  rng.seed(2);
  build();
  const whole_state start = state_of(*pic, false);
  Layer* layer = pic->current_layer;
  pic->LiftSelection();
  pic->MoveFloat(40, 10);
  ASSERT_TRUE(pic->float_object);
  pic->FlipLayerHorizontal(layer);
  EXPECT_FALSE(pic->float_object);
  ASSERT_EQ(pic->undo_stack.size(), 3);  // the sentinel, the move (with the drop), the flip
  EXPECT_EQ(pic->undo_stack[1]->kind, 23);
  EXPECT_EQ(pic->undo_stack[2]->kind, 39);
  while (pic->CanUndo()) pic->Undo();
  whole_state undone = state_of(*pic, false);
  EXPECT_EQ(difference(undone, start), "");
}
