#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/selection/selection_test_fixture.h"
#include "document/undo/undo_move.h"
#include "document/undo/undo_paint.h"
#include "foundation/config_globals.h"

using namespace paint;
using seltest::thrown;
using pictest::layer_pixel;
using pictest::put_pixel;
using pictest::tile_pixel;

namespace {

struct Float : seltest::fixture {
  // Distinct colours over a square, alpha 255.
  void paint_square(Layer* l, int x, int y, int side) {
    for (int j = y; j < y + side; ++j)
      for (int i = x; i < x + side; ++i)
        put_pixel(*l->image->image, i, j, static_cast<unsigned char>(i), static_cast<unsigned char>(j), 7, 255);
  }
  int kind_on_top() { return pic->undo_stack.back()->kind; }
};

}  // namespace

TEST_F(Float, CopyKeepsFullOpacityAndRoundsPartialMasks) {
  make_layer(128, 64);
  EXPECT_EQ(pic->CopySelection(), nullptr);
  put_pixel(*layer->image->image, 3, 3, 10, 20, 30, 255);
  put_pixel(*layer->image->image, 4, 3, 10, 20, 30, 255);
  put_pixel(*layer->image->image, 5, 3, 10, 20, 30, 100);
  select(3, 3, 1, 1, 255);
  select(4, 3, 1, 1, 128);
  select(5, 3, 1, 1, 255);
  std::unique_ptr<ClipObject> clip(pic->CopySelection());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->layer, layer);
  EXPECT_EQ(tile_pixel(clip->grid->get(0, 0), 3, 3), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(tile_pixel(clip->grid->get(0, 0), 4, 3)[3], 128);
  EXPECT_EQ(tile_pixel(clip->grid->get(0, 0), 5, 3)[3], 100);
  EXPECT_FALSE(clip->grid->get(1, 0)->data);
  // A copy of a copy loses nothing.
  EXPECT_EQ(layer_pixel(layer, 3, 3)[3], 255);

  pic->current_layer = nullptr;
  EXPECT_EQ(thrown([&] { delete pic->CopySelection(); }), "error");
  EXPECT_EQ(thrown([&] { pic->EraseSelection(); }), "error");
  EXPECT_EQ(thrown([&] { delete pic->CutSelection(); }), "error");
  EXPECT_EQ(thrown([&] { pic->LiftRaster(); }), "error");
  pic->LiftSelection();
  EXPECT_FALSE(pic->float_object);
}

TEST_F(Float, EraseAndCutThroughTheMaskWithUndo) {
  make_layer(128, 64);
  paint_square(layer, 0, 0, 10);
  paint_square(layer, 70, 0, 4);
  const auto before = painttest::grid_bytes(layer);
  const int d = pic->undo_stack.size();
  pic->EraseSelection();  // nothing selected: an empty record all the same
  ASSERT_EQ(pic->undo_stack.size(), d + 1);
  EXPECT_EQ(kind_on_top(), undo_kind_paint);
  EXPECT_EQ(painttest::grid_bytes(layer), before);

  select(0, 0, 2, 1, 128);
  std::unique_ptr<ClipObject> clip(pic->CutSelection());
  ASSERT_TRUE(clip);
  EXPECT_EQ(layer_pixel(layer, 0, 0)[3], 127);
  EXPECT_EQ(layer_pixel(layer, 2, 0)[3], 255);
  EXPECT_EQ(layer_pixel(layer, 70, 0)[3], 255);
  auto* record = static_cast<UndoPaintData*>(pic->undo_stack.back());
  EXPECT_TRUE(record->HasImageTile(0, 0));
  EXPECT_FALSE(record->HasImageTile(1, 0));
  pic->Undo();
  EXPECT_EQ(painttest::grid_bytes(layer), before);
}

TEST_F(Float, LiftUnderHalfMaskMoveOneTileDropUndoRedoBitExactly) {
  make_layer(192, 64);
  paint_square(layer, 0, 0, 64);
  paint_square(layer, 64, 0, 20);
  const auto original = painttest::grid_bytes(layer);
  select(0, 0, 64, 64, 128);
  pic->LiftSelection();
  ASSERT_TRUE(pic->float_object);
  ASSERT_EQ(kind_on_top(), undo_kind_move_select);
  auto* move = static_cast<UndoMoveSelect*>(pic->undo_stack.back());
  EXPECT_EQ(pic->last_lift, move);
  EXPECT_EQ(layer_pixel(layer, 5, 5)[3], 127);
  EXPECT_EQ(tile_pixel(pic->float_object->grid->get(0, 0), 5, 5), (std::array<int, 4>{5, 5, 7, 128}));

  pic->MoveFloat(64, 0);
  EXPECT_EQ(move->x, 64);
  EXPECT_EQ(move->y, 0);
  pic->DropFloat();
  EXPECT_FALSE(pic->float_object);
  EXPECT_EQ(pic->last_lift, nullptr);
  // The float landed one tile to the right, over the pixels there; the left tile keeps the rest.
  EXPECT_EQ(layer_pixel(layer, 5, 5)[3], 127);
  // The float's (5, 5, 7, 128) over the layer's (69, 5, 7, 255), source over with b = 128, c = 255:
  // r = 256 (b + c) - c b = 65408; red (256 x 128 x 5 + 256 x 255 x 69 - 32640 x 69) / 65408 =
  // 2416000 / 65408 = 36; green and blue keep 5 and 7; alpha 65408 >> 8 = 255.
  EXPECT_EQ(layer_pixel(layer, 64 + 5, 5), (std::array<int, 4>{36, 5, 7, 255}));
  EXPECT_EQ(layer_pixel(layer, 64 + 30, 30), (std::array<int, 4>{30, 30, 7, 128}));
  EXPECT_TRUE(move->HasImageTile(0, 0));
  EXPECT_TRUE(move->HasImageTile(1, 0));
  EXPECT_FALSE(move->HasImageTile(2, 0));
  const auto dropped = painttest::grid_bytes(layer);

  pic->Undo();
  EXPECT_EQ(painttest::grid_bytes(layer), original);
  pic->Redo();
  EXPECT_EQ(painttest::grid_bytes(layer), dropped);
  EXPECT_EQ(kind_on_top(), undo_kind_move_select);
  EXPECT_EQ(pic->last_lift, nullptr);
  pic->Undo();
  EXPECT_EQ(painttest::grid_bytes(layer), original);
}

// The thumbnail shows the layer as the canvas does: the lifted pixels where the float is.
TEST_F(Float, TheThumbnailFollowsTheFloatAsItMoves) {
  make_layer(192, 64);  // three tiles of 32 x 32 thumbnail pixels, each from every second pixel
  paint_square(layer, 0, 0, 64);
  // Thumbnail pixel (5, 5) of a tile shows its pixel (10, 10): red 10, green 10 and blue 7 over
  // white at alpha 255, each value x 255 / 256, give blue 6, green 9, red 9 (in the DIB's order).
  auto thumbnail_at = [&](int x, int y) {
    int budget = 1000000;
    bool done = true;
    layer->UpdateThumbnail(budget, done, 1);
    EXPECT_TRUE(done);
    const unsigned char* p = layer->thumbnail->pixel_address(x, y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const std::array<int, 3> square{6, 9, 9}, white{255, 255, 255};
  EXPECT_EQ(thumbnail_at(5, 5), square);
  pic->LiftSelection();  // no selection: the whole layer goes into the float
  EXPECT_EQ(thumbnail_at(5, 5), square);
  EXPECT_EQ(thumbnail_at(32 + 5, 5), white);
  pic->MoveFloat(64, 0);
  EXPECT_EQ(thumbnail_at(5, 5), white);
  EXPECT_EQ(thumbnail_at(32 + 5, 5), square);
  pic->DropFloat();
  EXPECT_EQ(thumbnail_at(5, 5), white);
  EXPECT_EQ(thumbnail_at(32 + 5, 5), square);
}

TEST_F(Float, LiftWithoutSelectionEmptiesTheLayerAndDropsBackExactly) {
  make_layer(128, 128);
  paint_square(layer, 10, 10, 100);
  const auto original = painttest::grid_bytes(layer);
  pic->LiftSelection();
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_FALSE(layer->GetImageTile(c, r)->data);
  pic->DropFloat();
  EXPECT_EQ(painttest::grid_bytes(layer), original);
  pic->Undo();
  EXPECT_EQ(painttest::grid_bytes(layer), original);
}

TEST_F(Float, DiscardAndUndoForgetTheMoveRecord) {
  make_layer(64, 64);
  paint_square(layer, 0, 0, 8);
  pic->LiftSelection();
  pic->DiscardFloat();
  EXPECT_EQ(pic->last_lift, nullptr);
  EXPECT_EQ(layer_pixel(layer, 1, 1)[3], 0);
  // Undo takes the lift back although the float never came down.
  pic->Undo();
  EXPECT_EQ(layer_pixel(layer, 1, 1)[3], 255);
  // A drop with neither a move record nor an open stroke has nowhere to save.
  pic->float_object = std::make_unique<FloatObject>(pic.get());
  pic->float_object->layer = layer;
  EXPECT_EQ(thrown([&] { pic->DropFloat(); }), "error");
  pic->DiscardFloat();
}

TEST_F(Float, RedoRefusesWhileFloatingAndAnotherLiftPutsTheFirstDown) {
  make_layer(64, 64);
  paint_square(layer, 0, 0, 8);
  pic->LiftSelection();
  pic->MoveFloat(4, 0);
  pic->LiftSelection();  // the first float comes down at (4, 0) before the second lift
  EXPECT_EQ(pic->undo_stack.size(), 3);
  pic->DropFloat();
  EXPECT_EQ(layer_pixel(layer, 11, 0)[3], 255);
  EXPECT_EQ(layer_pixel(layer, 0, 0)[3], 0);
  pic->Undo();
  pic->LiftSelection();
  pic->redo_stack.push_back(new RedoMoveSelect(layer, 0, 0));
  EXPECT_EQ(thrown([&] { pic->Redo(); }), "logical_error");
  pic->DropFloat();
}

TEST_F(Float, FolderDropMovesEveryInnerLayerInOneSet) {
  make(128, 64);
  // Bottom to top: base, folder end, a, nested end, b, nested folder, folder.
  Layer* base = add_layer("base");
  Layer* end = add_layer("</Layer group>");
  Layer* a = add_layer("a");
  Layer* nested_end = add_layer("</Layer group>");
  Layer* b = add_layer("b");
  Layer* nested = add_layer("nested");
  Layer* folder = add_layer("folder");
  end->kind = nested_end->kind = 3;
  nested->kind = folder->kind = 1;
  pic->RebuildTree();
  paint_square(base, 0, 0, 4);
  paint_square(a, 0, 0, 4);
  paint_square(b, 2, 2, 4);
  EXPECT_TRUE(layer_in_folder(folder, b));
  EXPECT_TRUE(layer_in_folder(nested, b));
  EXPECT_FALSE(layer_in_folder(nested, a));
  EXPECT_FALSE(layer_in_folder(folder, base));
  EXPECT_FALSE(layer_in_folder(nullptr, base));
  const auto a0 = painttest::grid_bytes(a), b0 = painttest::grid_bytes(b), base0 = painttest::grid_bytes(base);

  pic->SetCurrentLayer(folder);
  // A move record left over from an earlier lift must not catch the folder's moves.
  auto* stale = new UndoMoveSelect(&p.mgr, pic->tiles_x, pic->tiles_y);
  pic->PushUndo(stale);
  pic->last_lift = stale;
  pic->LiftSelection();
  ASSERT_TRUE(pic->float_object);
  EXPECT_EQ(pic->last_lift, nullptr);
  pic->MoveFloat(64, 0);
  pic->DropFloat();
  ASSERT_EQ(kind_on_top(), undo_kind_set);
  EXPECT_FALSE(stale->HasImageTile(0, 0) || stale->HasImageTile(1, 0));
  auto* set = static_cast<UndoSet*>(pic->undo_stack.back());
  ASSERT_EQ(set->children.size(), 5);  // from the bottom: folder end, a, nested end, b, nested folder
  for (UndoData* child : set->children) EXPECT_EQ(child->kind, undo_kind_move_select2);
  EXPECT_EQ(static_cast<UndoMoveSelect*>(set->children[0])->layer, end);
  EXPECT_EQ(static_cast<UndoMoveSelect*>(set->children[4])->layer, nested);
  EXPECT_EQ(layer_pixel(a, 64 + 1, 1)[3], 255);
  EXPECT_EQ(layer_pixel(a, 1, 1)[3], 0);
  EXPECT_EQ(layer_pixel(b, 64 + 3, 3)[3], 255);
  EXPECT_EQ(painttest::grid_bytes(base), base0);
  const auto a1 = painttest::grid_bytes(a), b1 = painttest::grid_bytes(b);

  pic->Undo();
  EXPECT_EQ(painttest::grid_bytes(a), a0);
  EXPECT_EQ(painttest::grid_bytes(b), b0);
  pic->Redo();
  EXPECT_EQ(painttest::grid_bytes(a), a1);
  EXPECT_EQ(painttest::grid_bytes(b), b1);
  EXPECT_EQ(static_cast<UndoSet*>(pic->undo_stack.back())->children.size(), 5);
  EXPECT_EQ(thrown([&] { delete pic->MoveLayerPixels(nullptr, 1, 1); }), "error");
}

// Edits that leave the layer alone stand in for whatever the user does while the float is up.
TEST_F(Float, TheUndoLimitKeepsTheMoveRecordOfAFloatStillUp) {
  const int limit_before = g_undo_limit;
  struct restore {
    int value;
    ~restore() { g_undo_limit = value; }
  } restore_limit{limit_before};
  g_undo_limit = 5;
  make_layer(128, 64);
  paint_square(layer, 0, 0, 10);
  const auto original = painttest::grid_bytes(layer);
  for (int i = 0; i < 3; ++i) pic->PushUndo(new UndoSet);
  pic->LiftSelection();
  auto* move = pic->last_lift;
  ASSERT_TRUE(move);
  pic->MoveFloat(64, 0);
  for (int i = 0; i < 8; ++i) pic->PushUndo(new UndoSet);
  // The older records went; the move record stays at the bottom, over the limit.
  ASSERT_EQ(pic->undo_stack.size(), 9);
  EXPECT_EQ(pic->undo_stack.front(), move);
  EXPECT_EQ(pic->last_lift, move);

  pic->DropFloat();
  EXPECT_FALSE(pic->float_object);
  EXPECT_EQ(layer_pixel(layer, 1, 1)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 64 + 1, 1), (std::array<int, 4>{1, 1, 7, 255}));
  const auto dropped = painttest::grid_bytes(layer);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pic->Undo(), undo_kind_set);
  EXPECT_EQ(pic->Undo(), undo_kind_move_select);
  EXPECT_EQ(painttest::grid_bytes(layer), original);
  EXPECT_EQ(pic->Undo(), 0);
  EXPECT_EQ(pic->Redo(), undo_kind_redo_move_select);
  EXPECT_EQ(painttest::grid_bytes(layer), dropped);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pic->Redo(), undo_kind_set);
  EXPECT_EQ(pic->Redo(), 0);

  // With the float down the next push trims back to the limit.
  pic->PushUndo(new UndoSet);
  EXPECT_EQ(pic->undo_stack.size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pic->Undo(), undo_kind_set);
  EXPECT_EQ(pic->Undo(), 0);
  EXPECT_EQ(painttest::grid_bytes(layer), dropped);
}

TEST_F(Float, ClearingTheHistoryPutsTheFloatDownFirst) {
  make_layer(128, 64);
  paint_square(layer, 0, 0, 10);
  select(0, 0, 5, 10, 255);
  pic->LiftSelection();
  pic->MoveFloat(64, 0);
  pic->ClearHistory();
  EXPECT_FALSE(pic->float_object);
  EXPECT_EQ(pic->last_lift, nullptr);
  ASSERT_EQ(pic->undo_stack.size(), 1);
  EXPECT_EQ(pic->undo_stack[0]->kind, undo_kind_none);
  EXPECT_EQ(layer_pixel(layer, 2, 2)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 7, 2)[3], 255);
  EXPECT_EQ(layer_pixel(layer, 64 + 2, 2), (std::array<int, 4>{2, 2, 7, 255}));
  const auto dropped = painttest::grid_bytes(layer);
  EXPECT_EQ(pic->Undo(), 0);
  EXPECT_EQ(pic->Redo(), 0);
  EXPECT_EQ(painttest::grid_bytes(layer), dropped);
  // Painting, which a float up refuses, works again and undoes to the dropped state.
  stroke(0, 0, 4, 4, {9, 9, 9, 255});
  EXPECT_EQ(pic->Undo(), undo_kind_paint);
  EXPECT_EQ(painttest::grid_bytes(layer), dropped);
}

TEST_F(Float, MoveLayerPixelsUnderASelectionMovesOnlyTheSelectedPart) {
  make_layer(128, 64);
  paint_square(layer, 0, 0, 10);
  select(0, 0, 5, 10, 255);
  std::unique_ptr<UndoMoveSelect> record(pic->MoveLayerPixels(layer, 64, 0));
  EXPECT_EQ(record->kind, undo_kind_move_select2);
  EXPECT_EQ(layer_pixel(layer, 2, 2)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 7, 2)[3], 255);
  EXPECT_EQ(layer_pixel(layer, 66, 2), (std::array<int, 4>{2, 2, 7, 255}));
  EXPECT_EQ(layer_pixel(layer, 69, 2)[3], 0);
  std::unique_ptr<UndoData> redo(pic->ApplyUndoRecord(record.get()));
  EXPECT_EQ(redo->kind, undo_kind_redo_move_select2);
  EXPECT_EQ(layer_pixel(layer, 2, 2)[3], 255);
  EXPECT_EQ(layer_pixel(layer, 66, 2)[3], 0);
}

TEST_F(Float, PreviewObjectIsPaintedIntoTheOpenStroke) {
  make_layer(64, 64);
  pic->ApplyPreviewObject();  // none: nothing
  auto preview = std::make_unique<FloatObject>(pic.get());
  preview->layer = layer;
  put_pixel(*preview->grid, 1, 1, 9, 9, 9, 255);
  pic->preview_object = preview.release();
  EXPECT_EQ(thrown([&] { pic->ApplyPreviewObject(); }), "error");
  pic->BeginPaint(nullptr, 2);
  pic->ApplyPreviewObject();
  EXPECT_EQ(pic->preview_object, nullptr);
  EXPECT_TRUE(pic->paint_record->HasImageTile(0, 0));
  pic->EndPaint();
  EXPECT_EQ(layer_pixel(layer, 1, 1), (std::array<int, 4>{9, 9, 9, 255}));
  pic->Undo();
  EXPECT_EQ(layer_pixel(layer, 1, 1)[3], 0);
}

TEST_F(Float, PasteMakesACurrentLayerAboveWithTheTilesThatFitAndUndoesInOneStep) {
  make_layer(64, 64);
  Layer* top = add_layer("top");
  Pic big(&p.mgr, 192, 64);
  Layer* source = big.layers->new_layer(0);
  big.SetCurrentLayer(source);
  paint_square(source, 60, 10, 10);  // over tiles 0 and 1
  paint_square(source, 130, 0, 2);   // tile 2
  big.SelectAll();
  std::unique_ptr<ClipObject> clip(big.CopySelection());
  const int d = pic->undo_stack.size();

  Layer* pasted = pic->PasteAsLayer(clip.get());
  EXPECT_EQ(pic->IndexOfLayer(pasted), 1);
  EXPECT_EQ(pic->IndexOfLayer(top), 2);
  EXPECT_EQ(pic->GetCurrentLayer(), pasted);
  EXPECT_EQ(pasted->image->image->cols(), 1);
  EXPECT_EQ(layer_pixel(pasted, 62, 12), (std::array<int, 4>{62, 12, 7, 255}));
  EXPECT_EQ(layer_pixel(pasted, 0, 0)[3], 0);
  EXPECT_EQ(pic->undo_stack.size(), d + 1);
  pic->Undo();
  EXPECT_EQ(pic->IndexOfLayer(pasted), -1);
  EXPECT_EQ(pic->GetLayerCount(), 2);
  EXPECT_EQ(thrown([&] { pic->PasteAsLayer(nullptr); }), "error");
}

// Copy and paste again and again: a fully opaque, fully selected pixel stays opaque.
TEST_F(Float, RepeatedCopyAndPasteKeepsOpacity) {
  make_layer(64, 64);
  put_pixel(*layer->image->image, 4, 4, 1, 2, 3, 255);
  pic->SelectAll();
  for (int i = 0; i < 5; ++i) {
    std::unique_ptr<ClipObject> clip(pic->CopySelection());
    pic->PasteAsLayer(clip.get());
  }
  EXPECT_EQ(layer_pixel(pic->GetCurrentLayer(), 4, 4), (std::array<int, 4>{1, 2, 3, 255}));
}
