#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/paint/paint_test_fixture.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_pack.h"
#include "document/undo/undo_paint.h"
#include "document/undo/undo_swap.h"
#include "foundation/config_globals.h"
#include "platform/clock.h"

using namespace paint;
using painttest::colour;

namespace {

struct counting_listener : PicListener {
  counting_listener() : PicListener("undo") {}
  int records = 0;
  void OnUndoRecord() override { ++records; }
};

// A record that only counts its own deletion.
struct plain : UndoData {
  explicit plain(int* deleted = nullptr) : deleted_(deleted) { kind = 17; }
  ~plain() override {
    if (deleted_) ++*deleted_;
  }
  int* deleted_;
};

struct Undo : painttest::fixture {
  int limit_before = g_undo_limit;
  void SetUp() override { make_layer(128, 128); }
  void TearDown() override {
    g_undo_limit = limit_before;
    pictest::fixture::TearDown();
  }
  int kinds_on(const ptrvector<UndoData>& stack, int kind) {
    int n = 0;
    for (UndoData* r : stack) n += r->kind == kind;
    return n;
  }
  void paint(int i) { stroke((i * 13) % 120, (i * 7) % 120, 9, 9, {i * 20 % 256, 80, 0, 255}); }
};

}  // namespace

TEST_F(Undo, LimitDropsTheSentinelThenTheOldestRecords) {
  g_undo_limit = 10;
  for (int i = 0; i < 11; ++i) paint(i);
  ASSERT_EQ(pic->undo_stack.size(), 11);
  EXPECT_EQ(kinds_on(pic->undo_stack, 0), 0);
  UndoData* second = pic->undo_stack[1];
  paint(11);
  EXPECT_EQ(pic->undo_stack.size(), 11);
  EXPECT_EQ(pic->undo_stack.front(), second);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(pic->Undo(), 0);
  EXPECT_TRUE(pic->undo_stack.empty());
  EXPECT_FALSE(pic->IsSaved());  // the first stroke can no longer be taken back
}

TEST_F(Undo, TheLimitIsReadAtEveryPush) {
  g_undo_limit = 5;
  for (int i = 0; i < 8; ++i) pic->PushUndo(new plain);
  EXPECT_EQ(pic->undo_stack.size(), 6);
  g_undo_limit = 3;
  pic->PushUndo(new plain);
  EXPECT_EQ(pic->undo_stack.size(), 4);
}

TEST_F(Undo, PushingTellsListenersAndClearsRedoExceptForMarkersAndReplays) {
  counting_listener heard;
  pic->AddListener(&heard);
  paint(0);
  paint(1);
  EXPECT_EQ(heard.records, 2);
  pic->Undo();
  ASSERT_EQ(pic->redo_stack.size(), 1);
  pic->PushUndo(nullptr);
  EXPECT_EQ(heard.records, 2);
  EXPECT_EQ(pic->redo_stack.size(), 1);
  pic->MarkSaved();
  EXPECT_EQ(pic->redo_stack.size(), 1);
  pic->rerendering = 1;
  pic->PushUndo(new plain);
  EXPECT_EQ(pic->redo_stack.size(), 1);
  pic->rerendering = 0;
  pic->PushUndo(new plain);
  EXPECT_TRUE(pic->redo_stack.empty());
  EXPECT_EQ(heard.records, 5);
  pic->RemoveListener(&heard);
}

TEST_F(Undo, SaveUndoRedoKeepsTheMarkerAboveItsRecord) {
  paint(0);
  pic->MarkSaved();
  EXPECT_TRUE(pic->IsSaved());
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_FALSE(pic->IsSaved());  // the file holds the stroke, the picture no longer
  EXPECT_EQ(pic->redo_stack.size(), 2);
  EXPECT_EQ(pic->Redo(), 5);
  EXPECT_EQ(pic->undo_stack.back()->kind, 1);
  EXPECT_TRUE(pic->redo_stack.empty());
  EXPECT_TRUE(pic->IsSaved());
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(pic->Undo(), 0);  // only the sentinel is left
  EXPECT_EQ(pic->undo_stack.size(), 1);
}

TEST_F(Undo, SavingAgainWithoutAnEditPushesNoSecondMarker) {
  counting_listener heard;
  pic->AddListener(&heard);
  pic->MarkSaved();  // a new picture: the sentinel is the saved state already
  EXPECT_EQ(heard.records, 1);  // whatever shows the saved state hears of it
  pic->RemoveListener(&heard);
  EXPECT_EQ(pic->undo_stack.size(), 1);
  EXPECT_TRUE(pic->IsSaved());
  EXPECT_FALSE(pic->CanUndo());
  paint(0);
  pic->MarkSaved();
  pic->MarkSaved();
  EXPECT_EQ(kinds_on(pic->undo_stack, 1), 1);
  EXPECT_TRUE(pic->IsSaved());
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(pic->Undo(), 0);
}

// A marker from before the latest save no longer says what the file holds.
TEST_F(Undo, AnEarlierSavesMarkerDoesNotCountAsSaved) {
  paint(0);
  pic->MarkSaved();
  paint(1);
  pic->MarkSaved();
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(pic->undo_stack.back()->kind, 1);
  EXPECT_FALSE(pic->IsSaved());
  EXPECT_EQ(pic->Redo(), 5);
  EXPECT_TRUE(pic->IsSaved());
}

TEST_F(Undo, ClearingTheHistoryKeepsWhetherThePictureIsSaved) {
  paint(0);
  pic->ClearHistory();
  EXPECT_EQ(pic->undo_stack.size(), 1);
  EXPECT_FALSE(pic->CanUndo());
  EXPECT_FALSE(pic->IsSaved());  // closing still asks, auto-save still saves
  EXPECT_FALSE(pic_is_saved(pic.get()));
  pic->MarkSaved();
  EXPECT_TRUE(pic->IsSaved());
  pic->ClearHistory();
  EXPECT_TRUE(pic->IsSaved());
  paint(1);
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_TRUE(pic->IsSaved());
}

TEST_F(Undo, NothingIsUndoneWhileAKindIsOpenOrTheSwapStoreCannotRestore) {
  paint(0);
  pic->BeginPaint(nullptr, 2);
  EXPECT_EQ(pic->Undo(), 0);
  EXPECT_EQ(pic->Redo(), 0);
  pic->EndPaint();
  {
    hook_scope<hook<bool(UndoData*)>> gone(undo_swap_restore, [](UndoData*) { return false; });
    EXPECT_EQ(pic->Undo(), 0);
    EXPECT_EQ(pic->undo_stack.size(), 3);
  }
  EXPECT_EQ(pic->Undo(), 5);
}

TEST_F(Undo, RedoWithAFloatingSelectionIsALogicalError) {
  paint(0);
  pic->Undo();
  pic->float_object = std::make_unique<FloatObject>(pic.get());
  try {
    pic->Redo();
    FAIL();
  } catch (const char* text) {
    EXPECT_STREQ(text, "logical_error");
  }
  EXPECT_EQ(pic->redo_stack.size(), 1);
  pic->float_object.reset();
}

TEST_F(Undo, SwapStoreSeesEveryRecordJoinAndGo) {
  std::vector<UndoData*> live;
  hook_scope<hook<void(Pic*, UndoData*)>> join(undo_swap_register, [&](Pic*, UndoData* r) { live.push_back(r); });
  hook_scope<hook<void(UndoData*)>> go(undo_swap_unregister, [&](UndoData* r) { std::erase(live, r); });
  paint(0);
  paint(1);
  pic->Undo();
  EXPECT_EQ(live.size(), 2);  // the first stroke, and the inverse on the redo stack
  pic->ClearHistory();
  EXPECT_TRUE(live.empty());
}

TEST_F(Undo, IdlePackingPacksUndoTilesButNotRedoTiles) {
  bool pack = g_pack_undo;
  g_pack_undo = true;
  pictest::fill_grid_tile(*layer->image->image, 0, 0, 9, 9, 9, 255);
  paint(0);
  auto* record = static_cast<UndoPaintData*>(pic->undo_stack.back());
  // A deadline a busy machine cannot pass before the first row: the test is about what is
  // packed, not about how fast.
  pic->PackTilesIdle(timeGetTime() + 600000);
  EXPECT_EQ(record->image_copies->get(0, 0)->mode, tile_mode_packed);
  g_pack_undo = false;
  paint(1);
  auto* next = static_cast<UndoPaintData*>(pic->undo_stack.back());
  pic->PackTilesIdle(timeGetTime() + 600000);
  EXPECT_EQ(next->image_copies->get(0, 0)->mode, tile_mode_raw);
  g_pack_undo = pack;
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(pictest::layer_pixel(layer, 60, 60), (std::array<int, 4>{9, 9, 9, 255}));
}

TEST_F(Undo, SetsDeleteTheirChildrenOnce) {
  int deleted = 0;
  auto* set = new UndoSet;
  set->children.push_back(new plain(&deleted));
  set->children.push_back(nullptr);
  set->children.push_back(new plain(&deleted));
  pic->PushUndo(set);
  pic->ClearHistory();
  EXPECT_EQ(deleted, 2);
}

// Strokes, undos, redos, saves, limit changes and history clears in random order: the layer always
// matches the state the history says, and the sanitizers see every tile handed on exactly once.
TEST_F(Undo, RandomHistoryKeepsPixelsAndOwnershipStraight) {
  std::mt19937 rng(12345);
  pictest::fill_grid_tile(*layer->image->image, 1, 1, 0, 0, 0, 0);  // data before the first stroke
  std::vector<std::vector<unsigned char>> states{painttest::grid_bytes(layer)};
  size_t at = 0;
  auto brush = painttest::brush_with(256);
  for (int step = 0; step < 400; ++step) {
    const int action = static_cast<int>(rng() % 10);
    if (action < 4) {
      const int x = static_cast<int>(rng() % 140) - 10, y = static_cast<int>(rng() % 140) - 10;
      if (action == 3) {  // a selection stroke is a step that leaves the layer alone
        pic->BeginPaint(nullptr, 5);
        painttest::select_dab(*pic, x, y, 30, 30, static_cast<unsigned char>(rng()));
      } else {
        pic->BeginPaint(nullptr, rng() % 2 ? 2 : 3);
        for (int d = 0; d < 3; ++d)
          painttest::dab(*pic, x + d * 5, y, 12, 12,
                         {static_cast<int>(rng() % 256), 10, 20, static_cast<int>(rng() % 256)});
      }
      pic->EndPaint();
      states.resize(at + 1);
      states.push_back(painttest::grid_bytes(layer));
      at = states.size() - 1;
    } else if (action < 6) {
      if (pic->Undo()) --at;
    } else if (action < 8) {
      if (pic->Redo()) ++at;
    } else if (action == 8) {
      g_undo_limit = 5 + static_cast<int>(rng() % 6);
      pic->MarkSaved();
    } else if (rng() % 4 == 0) {
      pic->ClearHistory();
    }
    ASSERT_EQ(painttest::grid_bytes(layer), states[at]) << step;
  }
}
