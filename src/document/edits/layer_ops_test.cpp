/*
 * Drives layer edits on small in-memory pictures: property changes, new, moved, deleted and
 * duplicated layers and folders, flips, line extraction and clearing. A test typically builds its
 * picture with make_pic, edits through ops or pic, then checks the undo and redo counts, the layer
 * order or a state_of snapshot, and often walks the history back and forth. Setup that must leave
 * no record writes to the layer list or layer fields directly, and then calls RebuildTree when the
 * list itself changed. Indices count from the bottom, and a folder lies above its contents, which
 * lie above its end marker (kind 3).
 */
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
using layertest::LayerOps;
using layertest::add_mask;

namespace {

// Stops at the first tile in another state, so true means that not one tile is loaded. It is only
// telling after load_every_tile, since a surface that was not loaded to begin with would also give
// true.
bool all_paper_tiles_unloaded(Pic& pic) {
  for (int r = 0; r < pic.tiles_y; ++r)
    for (int c = 0; c < pic.tiles_x; ++c)
      if (pic.work->states->get(c, r).state != paper_not_loaded) return false;
  return true;
}

// The assertion proves that at least one tile was loaded, not all of them. That is enough to rule
// out an empty pass of all_paper_tiles_unloaded later.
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
  // The record keeps the value from before the first of the three calls, 255, and not the 100 or
  // 50 passed through on the way, so one undo skips them all.
  EXPECT_EQ(record->value, 255);
  // Another layer's change is a record of its own.
  ops->SetOpacity(at(0), 10);
  EXPECT_EQ(undo_count(), before + 2);
  // The newest record belongs to layer 0. It has to go first before the second undo reaches the
  // coalesced record of layer 1.
  pic->Undo();
  EXPECT_EQ(pic->Undo(), undo_kind_layer_opacity);
  EXPECT_EQ(at(1)->opacity, 255);
  EXPECT_EQ(undo_count(), before);
  pic->Redo();
  // Redo brings back the last value of the run, 200.
  EXPECT_EQ(at(1)->opacity, 200);
}

// The undone rename leaves one redo entry as a detector: any new record would empty the redo
// stack, so a count still at 1 shows that the calls below recorded nothing.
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
  // Layer 1 is already at index 1, so this move is a no-op too.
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
  // Most of these values tell clamping from cutting down to a byte: cut to eight bits, 300 would
  // become 44, -5 would become 251 and 266 would become 10.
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
  // Choosing the pass key also sets pass_through, so undo has to restore both fields together.
  EXPECT_EQ(l->pass_through, 1);
  // Five calls made five records. The blend key goes from pass back to multiply with the first
  // undo and to normal with the fourth.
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
  // The record form throws on a null layer rather than returning quietly.
  EXPECT_EQ(thrown([&] { ops->DoSetName(nullptr, "y"); }), "error");
}

TEST_F(LayerOps, PreserveTransparencyReloadsTheWorkSurfaceWithoutARecord) {
  make_pic(64, 64, 1);
  // Loading first makes the final check meaningful: the tiles must go from loaded to unloaded
  // because of the call.
  load_every_tile(*pic);
  const int before = undo_count();
  ops->SetPreserveTransparency(at(0), 1);
  EXPECT_EQ(at(0)->preserve_transparency, 1);
  EXPECT_EQ(undo_count(), before);
  EXPECT_TRUE(all_paper_tiles_unloaded(*pic));
}

TEST_F(LayerOps, DuplicateLooksLikeItsSource) {
  make_pic(128, 64, 1);
  // The expected name "L0 copy" is the English form, so the language is set before the copy is
  // made.
  g_language_english = 1;
  Layer* source = at(0);
  layertest::fill_rect(source, 0, 0, 40, 40, 9, 8, 7, 200);
  layertest::fill_rect(source, 64, 0, 64, 64, 1, 1, 1, 255);
  pack_tile(source->image->image->get(1, 0));  // the copy keeps the packed form
  ASSERT_EQ(source->image->image->get(1, 0)->mode, tile_mode_packed);
  add_mask(source, 77);
  // Static because the layer keeps a bare pointer to it and the fixture's picture outlives the
  // test body. Static storage also zeroes the members not set here.
  static c_blend_func_data plugin;
  plugin.blend = [](unsigned char*, const unsigned char*, const unsigned char*, int, int, int, int, int) {};
  // The fields are written directly, bypassing ops, so the duplication is the newest record when
  // Undo is called below.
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
  // Name and address are the two fields meant to differ. With them levelled, the comparison covers
  // all the others, including the mask and the stored bytes of the packed tile.
  a[1].name = a[0].name;
  a[1].layer = a[0].layer;
  EXPECT_EQ(a[1], a[0]);
  EXPECT_EQ(pic->Undo(), undo_kind_duplicate_layer);
  EXPECT_EQ(pic->GetLayerCount(), 1);
  EXPECT_EQ(pic->current_layer, source);
  pic->Redo();
  // Redo puts back the very same Layer object, not a fresh copy, so pointers to it held across
  // undo and redo stay usable.
  EXPECT_EQ(pic->GetLayer(1), copy);
  EXPECT_EQ(thrown([&] { ops->DoDuplicateLayer(nullptr); }), "error");
}

TEST_F(LayerOps, NewFolderAtAnIndexAndOneUndoRemovesIt) {
  make_pic(64, 64, 3);
  g_language_english = 1;
  Layer* folder = pic->NewFolder(2);
  // A folder adds two entries: the end marker takes index 2, the folder itself index 3, and the
  // old layer 2 moves up to 4.
  ASSERT_EQ(pic->GetLayerCount(), 5);
  EXPECT_EQ(pic->IndexOfLayer(folder), 3);
  EXPECT_EQ(folder->kind, 1);
  EXPECT_EQ(folder->name, "group1");
  EXPECT_EQ(at(2)->kind, 3);
  EXPECT_EQ(at(2)->name, "</Layer group>");
  EXPECT_EQ(pic->FolderEnd(folder), 2);
  EXPECT_EQ(pic->Undo(), undo_kind_new_layers);
  EXPECT_EQ(pic->GetLayerCount(), 3);
  // Redo reports the deletion kind: what it puts back is the range that the undo took out.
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
  // NewLayer leaves the current layer as it was, so the new one is selected by hand. Undo must
  // then fall back to the earlier current layer, and redo must select the new one again.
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
  // Indices 1 to 3 are the folder's own range, end marker to folder, so each of these targets lies
  // inside what would be moved.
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
  // One undo per move that took effect; the three refused moves left nothing to undo.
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
  // The current layer lies inside the folder, so deleting the folder forces another choice. Undo
  // must select this layer again as well as restore the range.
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
  // The list no longer holds the removed layer, so this pointer takes over freeing it. It must be
  // read from current_layer before the next line overwrites that.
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
  // These are all the indices but the marker's own, 1, where a move would change nothing anyway.
  for (int index : {0, 2, 3}) ops->MoveLayer(end, index);
  // A refused record form returns null, unlike the null layer or wrong kind of layer in other
  // tests, which throws.
  EXPECT_EQ(ops->DoDeleteLayer(end), nullptr);
  EXPECT_EQ(ops->DoMoveLayer(end, 3), nullptr);
  EXPECT_EQ(undo_count(), records);
  EXPECT_EQ(state_of(*pic, tiles_as::stored), before);

  // The folder made to span the list: deleting it would leave no layer at all.
  ops->DeleteLayer(at(3));
  ops->DeleteLayer(at(0));
  ASSERT_EQ(pic->GetLayerCount(), 2);
  ASSERT_EQ(at(1), folder);
  // Counted afresh, because the two deletions above were real and added records.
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
  // Selecting the new layer may itself unload the surface, so it is loaded again here. Otherwise
  // the check after the undo could pass without the undo doing anything.
  load_every_tile(*pic);
  pic->Undo();  // the previous current layer is set directly before the new one goes
  EXPECT_TRUE(all_paper_tiles_unloaded(*pic));
}

// With a width of 100, column x goes to 99 - x: column 0 lands on 99, which is column 35 of the
// second tile. Column 110 exists only because tiles are 64 wide, and it must stay where it is in
// both directions.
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

// With a height of 100, row 0 goes to row 99, which is row 35 of the lower tile. The upper tile
// then receives only transparent pixels and must end without data, not as an allocated block of
// zeros.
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
  // The colour becomes black and its darkness becomes the alpha: white gives 0, black 255 and red
  // 179. An alpha already below 255 scales the result, so red at 128 gives 128 * 179 / 255 = 89.
  EXPECT_EQ(pictest::tile_pixel(t, 2, 0), (std::array<int, 4>{0, 0, 0, 179}));
  EXPECT_EQ(pictest::tile_pixel(t, 3, 0), (std::array<int, 4>{0, 0, 0, 128 * 179 / 255}));
  EXPECT_EQ(pic->undo_stack.back()->kind, undo_kind_paint);
  EXPECT_EQ(pic->paint_kind, 0);
  pic->Undo();
  EXPECT_EQ(pictest::tile_pixel(l->image->image->get(0, 0), 2, 0), (std::array<int, 4>{255, 0, 0, 255}));
}

// The three tiles cover three storage forms: packed, plain and empty with a kind colour. The
// snapshot compares stored bytes, so undo must give back the packed tile as packed, not merely the
// same pixels.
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
  // Kind 2 takes the folder's contents out of the listing and kind 1 brings them back, with
  // listeners told of the change.
  pic->SetLayerKind(folder, 2);
  EXPECT_EQ(seen.changed, 1);
  EXPECT_EQ(inside->listed, 0);
  pic->SetLayerKind(folder, 1);
  EXPECT_EQ(inside->listed, 1);
  // The listener is a local, while the picture lives on in the fixture, so it must be removed
  // before the test returns.
  pic->RemoveListener(&seen);

  load_every_tile(*pic);
  pic->SetShowActiveLayerOnly(1);
  EXPECT_TRUE(all_paper_tiles_unloaded(*pic));
  pic->SetPaperTileStates(paper_clean);
  EXPECT_EQ(pic->work->states->get(1, 0).state, paper_clean);

  // The cached block and its layer are planted by hand so that the drop has something to clear.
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
  // Three copies: the folder, "shown" and the end marker. "sub inside" is visible itself but is
  // skipped along with its hidden folder. The copies take indices 8 to 10, directly above the
  // source at 7.
  ASSERT_EQ(pic->GetLayerCount(), count + 3);
  EXPECT_EQ(at(10)->name, folder->name + " copy");
  EXPECT_EQ(at(10)->kind, 1);
  EXPECT_EQ(at(9)->name, "shown");
  EXPECT_EQ(at(8)->kind, 3);
  EXPECT_EQ(pic->FolderEnd(at(10)), 8);
  pic->Undo();
  EXPECT_EQ(pic->GetLayerCount(), count);
  ops->DuplicateFolder(folder, 0);
  // The list has 8 entries, and the folder's range is 7 of them, so a full copy gives 8 + 7 = 15.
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
  // One code per call, in the order of the calls. Preserving transparency is announced as 5,
  // although it makes no undo record.
  EXPECT_EQ(seen.changed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ops->MoveLayer(l, 0);
  EXPECT_EQ(seen.moved, std::vector<Layer*>{l});
  ops->DeleteLayer(l);
  EXPECT_EQ(seen.removed, std::vector<Layer*>{l});
  // Undoing a deletion reaches listeners as an added layer.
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
  // Round n makes allocation number n fail, counting from 0, so the failure point moves one step
  // further through the duplication each time. The first round without a failure ends the loop.
  for (int n = 0; n < 200; ++n) {
    // Blocks come from the heap, where running out can be simulated, not from the free lists.
    std::vector<std::unique_ptr<tile4>> drained;
    // Emptied anew in each round, since blocks given back meanwhile could serve a request without
    // reaching the heap and the simulated failure.
    while (p.mgr.free_count(0) > 0) {
      drained.push_back(std::make_unique<tile4>());
      p.mgr.alloc(drained.back().get());
    }
    int calls = 0;
    bool failed = false;
    {
      // The hook lives only in this inner block, so it is gone before the snapshot below is taken.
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
    // Layer addresses are part of the comparison, so the original layers themselves must still be
    // in place, not equal replacements.
    ASSERT_EQ(after.layers, before.layers) << n;
    ASSERT_EQ(after.current, before.current);
    ASSERT_EQ(after.composite, before.composite);
    ASSERT_EQ(undo_count(), records);
  }
  // Guards against an empty pass: the duplication must really have been interrupted at several
  // different points.
  EXPECT_GT(failures, 2);
  // The last round succeeded and its copy stays: 5 layers, plus the folder, its two layers and its
  // end marker, make 9.
  EXPECT_EQ(pic->GetLayerCount(), 9);
}

}  // namespace
