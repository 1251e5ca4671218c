#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/selection/alpha_channels.h"
#include "document/app_services.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/pic_view.h"
#include "document/selection/selection_merge.h"
#include "document/selection/selection_test_fixture.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_channel.h"
#include "document/undo/undo_paint.h"
#include "foundation/task_mem.h"

using namespace paint;
using seltest::thrown;

namespace {

struct Selection : seltest::fixture {
  // Every byte of the mask window, beyond the canvas included.
  std::vector<unsigned char> mask_bytes() {
    std::vector<unsigned char> out;
    for (int y = 0; y < mask().height; ++y) out.insert(out.end(), mask().row(y), mask().row(y) + mask().width);
    return out;
  }
  int depth() { return pic->undo_stack.size(); }
  UndoSelectData* top_select() {
    EXPECT_EQ(pic->undo_stack.back()->kind, undo_kind_select);
    return static_cast<UndoSelectData*>(pic->undo_stack.back());
  }
  int marked(const TileProp& marks) {
    int n = 0;
    for (int r = 0; r < marks.rows(); ++r)
      for (int c = 0; c < marks.cols(); ++c) n += marks.Get(c, r) != 0;
    return n;
  }
  std::unique_ptr<c_bitmap<unsigned char>> window_sized(unsigned char value) {
    auto b = std::make_unique<c_bitmap<unsigned char>>(static_cast<unsigned>(mask().width), mask().height);
    b->fill_rect(0, 0, mask().width, mask().height, value);
    return b;
  }
};

struct channel_listener : PicListener {
  channel_listener() : PicListener("channels") {}
  std::vector<std::string> events;
  void OnChannelAdded(AlphaChannel* c) override { events.push_back("add " + c->name); }
  void OnChannelRemoved(AlphaChannel* c) override { events.push_back("remove " + c->name); }
  void OnCurrentChannelChanged(AlphaChannel* now, AlphaChannel* before) override {
    events.push_back("current " + (now ? now->name : std::string("-")) + " " + (before ? before->name : std::string("-")));
  }
  void OnChannelRenamed(AlphaChannel* c) override { events.push_back("rename " + c->name); }
};

}  // namespace

TEST_F(Selection, BoundsScanTheCanvasOnlyAndAddOneOnTheFarSides) {
  make_layer(100, 70);
  EXPECT_EQ(pic->SelectionLeft(), -1);
  EXPECT_EQ(pic->SelectionBottom(), -1);
  mask().row(69)[110] = 255;  // beyond the canvas width: not counted
  EXPECT_EQ(pic->SelectionRight(), -1);
  select(10, 20, 5, 3, 1);
  select(40, 65, 1, 1, 200);
  EXPECT_EQ(pic->SelectionLeft(), 10);
  EXPECT_EQ(pic->SelectionTop(), 20);
  EXPECT_EQ(pic->SelectionRight(), 41);
  EXPECT_EQ(pic->SelectionBottom(), 66);
}

TEST_F(Selection, GrowingOnePixelSelectsExactlyTheDisc) {
  make_layer(200, 150);
  for (int r : {1, 2, 5, 12}) {
    mask().bitmap->fill_rect(0, 0, static_cast<int>(mask().bitmap->width), mask().bitmap->height, 0);
    select(100, 70, 1, 1, 255);
    pic->ExpandSelection(r);
    for (int y = 0; y < mask().height; ++y)
      for (int x = 0; x < mask().width; ++x) {
        const int dx = x - 100, dy = y - 70;
        ASSERT_EQ(mask().row(y)[x], dx * dx + dy * dy <= r * r ? 255 : 0) << r << " " << x << "," << y;
      }
    EXPECT_EQ(pic->has_selection, 1);
  }
}

TEST_F(Selection, GrowAtTheRightEdgeStopsAtTheCanvasAndShrinkKeepsAFullSelectionWhole) {
  make_layer(100, 70);
  select(95, 10, 5, 5, 255);
  pic->ExpandSelection(8);
  for (int y = 0; y < mask().height; ++y)
    for (int x = 100; x < mask().width; ++x) ASSERT_EQ(mask().row(y)[x], 0) << x << "," << y;
  EXPECT_EQ(mask().row(12)[99], 255);
  EXPECT_EQ(mask().row(12)[88], 255);

  pic->SelectAll();
  pic->ContractSelection(6);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(mask().row(y)[x], 255) << x << "," << y;
  // Bytes beyond the canvas edge come out of the shrink as 0, not as stale bytes.
  EXPECT_EQ(mask().row(5)[120], 0);
  EXPECT_EQ(mask().row(100)[5], 0);
}

TEST_F(Selection, ShrinkingToNothingKeepsTheFlagAndNoSelectionRecordsNothing) {
  make_layer(128, 128);
  pic->ExpandSelection(3);
  pic->ContractSelection(3);
  EXPECT_EQ(depth(), 1);
  select(10, 10, 4, 4, 255);
  pic->ContractSelection(3);
  EXPECT_EQ(mask_bytes(), std::vector<unsigned char>(128 * 128, 0));
  EXPECT_EQ(pic->has_selection, 1);
  EXPECT_EQ(depth(), 2);
}

TEST_F(Selection, SetSelectionSavesOnlyChangedBlocksAndUndoesThem) {
  make_layer(200, 130);  // 4 x 3 tiles
  select(0, 0, 200, 130, 9);
  const auto before = mask_bytes();
  auto same = window_sized(0);
  for (int y = 0; y < mask().height; ++y) std::memcpy(same->row(y), mask().row(y), static_cast<size_t>(mask().width));
  pic->SetSelection(*same);
  EXPECT_EQ(marked(*top_select()->marks), 0);
  EXPECT_EQ(depth(), 2);

  same->fill_rect(70, 70, 3, 3, 77);  // one block
  same->fill_rect(199, 0, 1, 1, 0);   // another
  pic->SetSelection(*same);
  EXPECT_EQ(marked(*top_select()->marks), 2);
  EXPECT_TRUE(top_select()->marks->Get(1, 1));
  EXPECT_TRUE(top_select()->marks->Get(3, 0));
  const auto after = mask_bytes();
  pic->Undo();
  EXPECT_EQ(mask_bytes(), before);
  pic->Redo();
  EXPECT_EQ(mask_bytes(), after);

  auto small = std::make_unique<c_bitmap<unsigned char>>(64u, 64);
  EXPECT_EQ(thrown([&] { pic->SetSelection(*small); }), "error");
  EXPECT_EQ(pic->paint_kind, 0);
}

TEST_F(Selection, SetSelectionRefusesWhileAStrokeIsOpen) {
  make_layer(64, 64);
  pic->BeginPaint(nullptr, 2);
  auto all = window_sized(255);
  EXPECT_EQ(thrown([&] { pic->SetSelection(*all); }), "error");
  EXPECT_EQ(mask().row(0)[0], 0);
  pic->EndPaint();
}

TEST_F(Selection, SelectAllDeselectAndInvertWithUndo) {
  make_layer(100, 70);
  pic->Deselect();  // nothing selected: an empty record all the same
  EXPECT_EQ(marked(*top_select()->marks), 0);
  pic->SelectAll();
  EXPECT_EQ(mask_bytes(), std::vector<unsigned char>(128 * 128, 255));
  EXPECT_EQ(pic->has_selection, 1);
  pic->Deselect();
  EXPECT_EQ(pic->has_selection, 0);
  EXPECT_EQ(marked(*top_select()->marks), 4);
  EXPECT_EQ(mask_bytes(), std::vector<unsigned char>(128 * 128, 0));
  pic->Undo();
  EXPECT_EQ(pic->has_selection, 1);
  EXPECT_EQ(mask_bytes(), std::vector<unsigned char>(128 * 128, 255));

  select(3, 4, 10, 10, 100);
  const auto first = mask_bytes();
  const int d = depth();
  pic->InvertSelection();
  EXPECT_EQ(mask().row(5)[5], 155);
  EXPECT_EQ(mask().row(50)[50], 0);
  pic->InvertSelection();
  EXPECT_EQ(mask_bytes(), first);
  EXPECT_EQ(depth(), d + 2);
  EXPECT_EQ(pic->undo_stack.back()->kind, undo_kind_select_reverse);
  pic->Undo();
  EXPECT_EQ(mask().row(5)[5], 155);
  pic->Redo();
  EXPECT_EQ(mask_bytes(), first);
}

TEST_F(Selection, LayerAlphaReplacesOrAdds) {
  make_layer(128, 64);
  pictest::put_pixel(*layer->image->image, 5, 6, 1, 2, 3, 90);
  select(70, 0, 2, 2, 50);  // a block where the layer is empty
  select(5, 6, 2, 1, 120);
  pic->SelectLayerAlpha(layer, 1);
  EXPECT_EQ(mask().row(6)[5], 120);
  EXPECT_EQ(mask().row(6)[6], 120);
  EXPECT_EQ(mask().row(0)[70], 50);
  pic->SelectLayerAlpha(layer, 0);
  EXPECT_EQ(mask().row(6)[5], 90);
  EXPECT_EQ(mask().row(6)[6], 0);
  EXPECT_EQ(mask().row(0)[70], 0);
  EXPECT_EQ(marked(*top_select()->marks), 2);
  pic->SelectLayerAlpha(nullptr, 0);
  EXPECT_EQ(pic->undo_stack.back()->kind, undo_kind_select);
}

TEST_F(Selection, NewChannelsTakeTheFreeNumberAfterTheCurrentOne) {
  make_layer(64, 64);
  channel_listener heard;
  pic->AddListener(&heard);
  AlphaChannel* one = pic->NewChannel();
  AlphaChannel* two = pic->NewChannel();
  EXPECT_EQ(one->name, "アルファ1");
  EXPECT_EQ(two->name, "アルファ2");
  two->name = "アルファ3";
  pic->SetCurrentChannel(one);
  AlphaChannel* third = pic->NewChannel();
  EXPECT_EQ(third->name, "アルファ2");
  ASSERT_EQ(pic->channels.size(), 3);
  EXPECT_EQ(pic->channels[0], one);
  EXPECT_EQ(pic->channels[1], third);
  EXPECT_EQ(pic->channels[2], two);
  EXPECT_EQ(pic->current_channel, third);
  EXPECT_EQ(find_channel_by_name(pic->channels, "アルファ3"), two);
  EXPECT_EQ(find_channel_by_name(pic->channels, "アルファ"), nullptr);
  EXPECT_EQ(heard.events.front(), "add アルファ1");
  EXPECT_EQ(heard.events.back(), "current アルファ2 アルファ1");
  pic->RemoveListener(&heard);
}

TEST_F(Selection, DeletingTheCurrentChannelUndoesBackToItsIndex) {
  make_layer(64, 64);
  pic->NewChannel();
  AlphaChannel* middle = pic->NewChannel();
  pic->NewChannel();
  pic->SetCurrentChannel(middle);
  pic->DeleteChannel(nullptr);
  pic->DeleteChannel(middle);
  EXPECT_EQ(pic->current_channel, nullptr);
  EXPECT_EQ(pic->channels.index_of(middle), -1);
  pic->Undo();
  EXPECT_EQ(pic->channels.index_of(middle), 1);
  EXPECT_EQ(pic->current_channel, middle);
  pic->Redo();
  EXPECT_EQ(pic->channels.size(), 2);
  // Undoing the creation removes it; redo puts it back.
  pic->Undo();
  AlphaChannel* last = pic->channels[2];
  pic->Undo();
  EXPECT_EQ(pic->channels.size(), 2);
  pic->Redo();
  EXPECT_EQ(pic->channels[2], last);
}

TEST_F(Selection, ChannelSavedFromTheSelectionLoadsBackExactly) {
  make_layer(130, 70);
  AlphaChannel* ch = pic->NewChannel();
  select(3, 3, 60, 2, 200);
  select(128, 66, 2, 4, 17);
  const auto selected = mask_bytes();
  pic->SaveSelectionToChannel(ch);
  for (int r = 0; r < ch->grid->rows(); ++r)
    for (int c = 0; c < ch->grid->cols(); ++c) EXPECT_TRUE(ch->grid->get(c, r)->data) << c << "," << r;
  pic->Deselect();
  pic->LoadChannelAsSelection(ch);
  EXPECT_EQ(mask_bytes(), selected);
  EXPECT_EQ(pic->has_selection, 1);

  // Adding keeps the larger byte on both sides.
  select(0, 0, 10, 10, 100);
  pic->AddSelectionToChannel(ch);
  const ScTiles* former = static_cast<UndoAlphaSaveSelect*>(pic->undo_stack.back())->grid.get();
  EXPECT_TRUE(former->get(0, 0)->data);
  pic->Deselect();
  select(50, 40, 1, 1, 9);
  pic->AddChannelToSelection(ch);
  EXPECT_EQ(mask().row(3)[3], 200);
  EXPECT_EQ(mask().row(9)[9], 100);
  EXPECT_EQ(mask().row(3)[60], 200);
  EXPECT_EQ(mask().row(40)[50], 9);

  // Undo of the add gives the channel its saved grid back.
  while (pic->undo_stack.back()->kind != undo_kind_alpha_save_select) pic->Undo();
  pic->Undo();
  pic->Deselect();
  pic->LoadChannelAsSelection(ch);
  EXPECT_EQ(mask_bytes(), selected);
}

TEST_F(Selection, MergeTilesMaxCopiesIntoEmptyTilesAndTakesTheLargerByte) {
  make_layer(128, 64);
  ScTiles target(&p.sc_mgr, 2, 1), source(&p.sc_mgr, 1, 1);
  p.sc_mgr.alloc(source.get(0, 0));
  std::memset(source.get(0, 0)->data, 7, 4096);
  source.get(0, 0)->data[5] = 99;
  merge_tiles_max(target, source);
  ASSERT_TRUE(target.get(0, 0)->data);
  EXPECT_EQ(target.get(0, 0)->data[5], 99);
  EXPECT_FALSE(target.get(1, 0)->data);
  target.get(0, 0)->data[5] = 50;
  target.get(0, 0)->data[6] = 200;
  merge_tiles_max(target, source);
  EXPECT_EQ(target.get(0, 0)->data[5], 99);
  EXPECT_EQ(target.get(0, 0)->data[6], 200);
}

TEST_F(Selection, RenameChannelUndoesAndNullDoesNothing) {
  make_layer(64, 64);
  AlphaChannel* ch = pic->NewChannel();
  const int d = depth();
  pic->RenameChannel(nullptr, "x");
  EXPECT_EQ(depth(), d);
  EXPECT_EQ(thrown([&] { delete pic->DoRenameChannel(nullptr, "x"); }), "error");
  pic->RenameChannel(ch, "edges");
  EXPECT_EQ(ch->name, "edges");
  pic->Undo();
  EXPECT_EQ(ch->name, "アルファ1");
  pic->Redo();
  EXPECT_EQ(ch->name, "edges");
}

// Each selection edit that can run out of memory closes its edit and puts back every block it
// changed: no stroke stays open, the history is as it was (undo takes back the edit before), and
// the next stroke paints.
TEST_F(Selection, SelectionEditsOutOfMemoryCloseTheirEditAndRestoreTheMask) {
  make_layer(200, 150);
  pictest::fill_grid_tile(*layer->image->image, 0, 0, 9, 9, 9, 200);
  pictest::fill_grid_tile(*layer->image->image, 2, 1, 9, 9, 9, 90);
  AlphaChannel* channel = pic->NewChannel();
  select(10, 10, 150, 100, 140);
  pic->SaveSelectionToChannel(channel);
  select(0, 0, 200, 150, 0);
  select(70, 20, 60, 90, 255);
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"set selection", [&] { pic->SetSelection(*window_sized(77)); }},
      {"select all", [&] { pic->SelectAll(); }},
      {"layer alpha", [&] { pic->SelectLayerAlpha(layer, 0); }},
      {"layer alpha added", [&] { pic->SelectLayerAlpha(layer, 1); }},
      {"grow", [&] { pic->ExpandSelection(3); }},
      {"shrink", [&] { pic->ContractSelection(3); }},
      {"load channel", [&] { pic->LoadChannelAsSelection(channel); }},
      {"add channel", [&] { pic->AddChannelToSelection(channel); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> before = mask_bytes();
    const int records = depth();
    const UndoData* top = pic->undo_stack.back();
    int failed = 0;
    for (int n = 0;; ++n) {
      p.sc_mgr.trim();
      int calls = 0;
      bool threw = false;
      {
        hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
        try {
          edit();
        } catch (const qv_bad_alloc&) {
          threw = true;
        }
      }
      if (!threw) break;
      ++failed;
      ASSERT_EQ(pic->paint_kind, 0) << n;
      ASSERT_EQ(mask_bytes(), before) << n;
      ASSERT_EQ(depth(), records) << n;
      ASSERT_EQ(pic->undo_stack.back(), top) << n;
      ASSERT_EQ(pic->has_selection, 1);
    }
    EXPECT_GT(failed, 0);
    EXPECT_EQ(depth(), records + 1);
    ASSERT_NE(pic->Undo(), 0);
    EXPECT_EQ(mask_bytes(), before);
    stroke(0, 0, 5, 5, {1, 2, 3, 255});  // a stroke begins and ends as ever
    ASSERT_NE(pic->Undo(), 0);
  }
}

struct MaskMerge : Selection {
  std::unique_ptr<c_bitmap<unsigned char>> source;
  void SetUp() override {
    make_layer(130, 70);
    source = window_sized(0);
  }
  void merge(int opacity, int subtract, int replace, int x0 = 0, int y0 = 0, int x1 = 130, int y1 = 70) {
    pic->BeginPaint(nullptr, 34);
    merge_bitmap_into_selection(pic.get(), *source, x0, y0, x1, y1, opacity, subtract, replace);
    pic->EndPaint();
  }
};

TEST_F(MaskMerge, AddWithHalfOpacityTwice) {
  source->fill_rect(0, 0, 10, 10, 255);
  merge(128, 0, 0);
  EXPECT_EQ(mask().row(5)[5], 127);
  EXPECT_EQ(pic->has_selection, 1);
  merge(128, 0, 0);
  EXPECT_EQ(mask().row(5)[5], 254);
  merge(256, 0, 0);
  EXPECT_EQ(mask().row(5)[5], 255);
  EXPECT_EQ(mask().row(10)[10], 0);
  EXPECT_EQ(marked(*top_select()->marks), 1);
}

TEST_F(MaskMerge, AreaClipsTheMerge) {
  source->fill_rect(0, 0, 130, 70, 40);
  merge(256, 0, 0, 60, 5, 70, 6);
  EXPECT_EQ(mask().row(5)[59], 0);
  EXPECT_EQ(mask().row(5)[60], 40);
  EXPECT_EQ(mask().row(5)[69], 40);
  EXPECT_EQ(mask().row(5)[70], 0);
  EXPECT_EQ(mask().row(6)[65], 0);
  EXPECT_EQ(marked(*top_select()->marks), 2);
}

TEST_F(MaskMerge, ReplaceClearsBlocksWhereOnlyTheOldSelectionWas) {
  select(70, 10, 5, 5, 90);   // block (1, 0): old selection, empty source
  source->fill_rect(0, 0, 3, 3, 60);  // block (0, 0)
  merge(256, 0, 1);
  EXPECT_EQ(mask().row(12)[72], 0);
  EXPECT_EQ(mask().row(1)[1], 60);
  const TileProp& marks = *top_select()->marks;
  EXPECT_EQ(marked(marks), 2);
  EXPECT_FALSE(marks.Get(2, 1));
  pic->Undo();
  EXPECT_EQ(mask().row(12)[72], 90);
}

TEST_F(MaskMerge, SubtractingTheSelectionItselfLeavesZerosAndTheFlag) {
  select(0, 0, 130, 70, 200);
  source->fill_rect(0, 0, 130, 70, 200);
  merge(256, 1, 0);
  EXPECT_EQ(mask().row(69)[129], 0);
  EXPECT_EQ(mask().row(0)[0], 0);
  EXPECT_EQ(pic->has_selection, 1);

  select(0, 0, 10, 10, 100);
  source->fill_rect(0, 0, 130, 70, 0);
  source->fill_rect(0, 0, 5, 5, 30);
  pic->BeginPaint(nullptr, 34);
  subtract_bitmap_from_selection(pic.get(), *source);
  pic->EndPaint();
  EXPECT_EQ(mask().row(4)[4], 70);
  EXPECT_EQ(mask().row(5)[5], 100);
  EXPECT_EQ(marked(*top_select()->marks), 1);
}

// Opacities outside 0..256 act as the nearer end (a negative one used to wrap bytes around); with
// no selection stroke open a merge would save nothing for undo, so it is refused unchanged.
TEST_F(MaskMerge, OpacityIsClampedAndAMergeNeedsAnOpenSelectionStroke) {
  select(0, 0, 10, 10, 100);
  source->fill_rect(0, 0, 10, 10, 255);
  merge(-300, 0, 0);
  EXPECT_EQ(mask().row(5)[5], 100);  // opacity 0 adds nothing
  merge(-1, 0, 1);
  EXPECT_EQ(mask().row(5)[5], 0);  // replace at opacity 0
  merge(1000, 0, 0);
  EXPECT_EQ(mask().row(5)[5], 255);
  merge(300, 1, 0, 0, 0, 5, 5);
  EXPECT_EQ(mask().row(4)[4], 0);
  EXPECT_EQ(mask().row(5)[5], 255);

  const int d = pic->undo_stack.size();
  for (int kind : {0, 2}) {
    if (kind) pic->BeginPaint(nullptr, kind);
    EXPECT_EQ(thrown([&] { merge_bitmap_into_selection(pic.get(), *source, 0, 0, 130, 70, 256, 1, 0); }), "error");
    EXPECT_EQ(thrown([&] { subtract_bitmap_from_selection(pic.get(), *source); }), "error");
    if (kind) pic->EndPaint();
  }
  EXPECT_EQ(mask().row(5)[5], 255);
  EXPECT_EQ(pic->undo_stack.size(), d + 1);  // the layer stroke, nothing else
}

TEST_F(Selection, SelectionEditsRunOnTheActiveViewAndTheCurrentPictureIsItsPicture) {
  make_layer(64, 64);
  EXPECT_EQ(get_current_pic(), nullptr);
  PicView view;
  view.pic = pic.get();
  PicView* seen = nullptr;
  struct watcher : PicListener {
    explicit watcher(PicView** out, Pic* p) : PicListener("watch"), out_(out), pic_(p) {}
    void OnPicUpdate() override { *out_ = pic_->paint_view; }
    PicView** out_;
    Pic* pic_;
  } w(&seen, pic.get());
  pic->AddListener(&w);
  hook_scope<hook<PicView*()>> active{get_current_pic_view, [&] { return &view; }};
  EXPECT_EQ(get_current_pic(), pic.get());
  pic->SelectAll();
  EXPECT_EQ(seen, &view);
  pic->RemoveListener(&w);
  pic->FillChannelFromMask(nullptr, &mask());  // nothing to fill
}
