/*
 * Drives a picture through its public calls and checks sizes, image memory, history, layers,
 * listeners, paths, commands and replay. Tests on PicSizes call make themselves, while PicLayers
 * and PicPaths start from a 200x100 picture with a recorder already registered. The recorder turns
 * notifications into text lines, so comparing its whole list checks their content, number and
 * order at once. Hooks for registration, deletion and allocation failure are put in place before
 * the picture is built, because construction already calls them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "document/anime_logger.h"
#include "document/image_object.h"
#include "document/compose/dib_cache.h"
#include "document/app_services.h"
#include "document/paint/paper.h"
#include "document/path.h"
#include "document/edits/pic_layer_ops.h"
#include "document/pic_listener.h"
#include "document/pic_test_fixture.h"
#include "document/undo/undo_data.h"
#include "foundation/task_mem.h"

using namespace paint;
using pictest::fixture;

namespace {

// Records what a picture tells it, one line per notification.
struct recorder : PicListener {
  recorder() : PicListener("test") {}
  // Lines in order of arrival; tests clear it when the set-up steps before the checked call notify
  // as well.
  std::vector<std::string> heard;
  void OnShowSubPath(SubPath*, int mode, int flag) override {
    heard.push_back("sub " + std::to_string(mode) + " " + std::to_string(flag));
  }
  // The new layer comes first and a null one is written as "-", so the first selection of a reads
  // "current a -".
  void OnCurrentLayerChanged(Layer* now, Layer* before) override {
    heard.push_back(std::string("current ") + (now ? now->name : "-") + " " + (before ? before->name : "-"));
  }
  // The earlier layer is ignored on purpose here: ReferenceLayerStopsCountingOnceUnlisted deletes
  // it before the change, so reading its name could touch freed memory.
  void OnReferenceLayerChanged(Layer* now, Layer*) override {
    heard.push_back(std::string("reference ") + (now ? now->name : "-"));
  }
  void OnPathAdded(Path* p) override { heard.push_back("path " + p->name); }
  void OnCurrentPathChanged(Path* now, Path*) override { heard.push_back("current path " + now->name); }
  void OnLayerThumbnail(Layer* l) override { heard.push_back("thumbnail " + l->name); }
};

}  // namespace

// Builds nothing in SetUp, so a test can choose its size and install hooks before the picture
// exists.
struct PicSizes : fixture {};

// A picture made where a picture of its size was just closed takes that one's image memory back;
// its composite and reduced copies are still white with the grey frame (and clear row padding), as
// creating an image and drawing the frame on it gives.
TEST_F(PicSizes, ImagesOverAClosedPicturesMemoryAreWhiteWithTheFrame) {
  task_mem_trim();
  make(300, 250);  // composite rows of 909 bytes and 3 of padding
  // 0x3C is none of the values expected later (255 white, 117 frame, 0 padding), so a byte left
  // over from the closed picture makes the comparison fail.
  std::memset(pic->composite->bits, 0x3C, pic->composite->image_bytes());
  for (auto& cache : pic->caches) std::memset(cache->dib.bits, 0x3C, cache->dib.image_bytes());
  // Kept only to compare addresses; the memory behind it is gone from the test's hands after the
  // reset.
  unsigned char* old_bits = pic->composite->bits;
  pic.reset();
  make(300, 250);
  // Without this the test could pass on other memory that never held the 0x3C bytes.
  EXPECT_EQ(pic->composite->bits, old_bits);
  c_dib24 expected;
  // The composite is 3 pixels larger than the canvas each way, so 300x250 gives 303x253.
  ASSERT_TRUE(expected.create(303, 253));
  draw_dib_frame(expected);
  ASSERT_EQ(pic->composite->image_bytes(), expected.image_bytes());
  EXPECT_EQ(0, std::memcmp(pic->composite->bits, expected.bits, expected.image_bytes()));
  EXPECT_EQ(pic->composite->bits[909], 0);  // padding of the lowest row
  const unsigned char* corner = pic->composite->pixel_address(0, 0);
  EXPECT_EQ(corner[0], 117);
  EXPECT_EQ(pic->composite->pixel_address(1, 1)[1], 255);
  for (int i = 0; i < 3; ++i) {
    // The factors are 2, 4 and 8; with integer division 300x250 gives reduced images of 153x128,
    // 78x65 and 40x34.
    const int f = 2 << i;
    c_dib24 small;
    ASSERT_TRUE(small.create(300 / f + 3, 250 / f + 3));
    draw_dib_frame(small);
    ASSERT_EQ(pic->caches[i]->dib.image_bytes(), small.image_bytes()) << f;
    EXPECT_EQ(0, std::memcmp(pic->caches[i]->dib.bits, small.bits, small.image_bytes())) << f;
  }
  pic.reset();
  task_mem_trim();
}

TEST_F(PicSizes, TileCountsRoundUp) {
  // Tiles are 64 pixels a side and a started tile counts whole: 65 wide needs 2 columns, 130 needs
  // 3, and 200 high needs 4 rows.
  struct {
    int w, h, tx, ty;
  } cases[] = {{1, 1, 1, 1}, {64, 64, 1, 1}, {65, 64, 2, 1}, {130, 200, 3, 4}, {640, 129, 10, 3}};
  for (auto c : cases) {
    make(c.w, c.h);
    EXPECT_EQ(pic->tiles_x, c.tx) << c.w;
    EXPECT_EQ(pic->tiles_y, c.ty) << c.h;
    EXPECT_EQ(pic->tile_info->cols(), c.tx);
    EXPECT_EQ(pic->layers->layers.size(), 0);
    EXPECT_NO_THROW(pic->CheckSizes(c.w, c.h));
    EXPECT_THROW(pic->CheckSizes(c.w + 64, c.h), const char*);
    // One more row is refused even where the tile count stays the same: 1x1 and 1x2 both fit in
    // one tile, so the check looks at pixels too.
    EXPECT_THROW(pic->CheckSizes(c.w, c.h + 1), const char*);
  }
}

TEST_F(PicSizes, NewPictureHasOnlyTheSentinelAndCountsAsSaved) {
  make(100, 50);
  // The undo stack is not empty in a new picture: a kind 0 record lies at the bottom, and CanUndo
  // is false while it is on top.
  ASSERT_EQ(pic->undo_stack.size(), 1);
  EXPECT_EQ(pic->undo_stack[0]->kind, 0);
  EXPECT_NE(dynamic_cast<c_undo_none*>(pic->undo_stack[0]), nullptr);
  EXPECT_TRUE(pic->redo_stack.empty());
  EXPECT_TRUE(pic->IsSaved());
  EXPECT_TRUE(pic_is_saved(pic.get()));
  EXPECT_FALSE(pic_is_saved(nullptr));
  EXPECT_FALSE(pic->CanUndo());
  EXPECT_FALSE(pic->CanRedo());
  EXPECT_EQ(pic->GetResolution(), 600);
  EXPECT_EQ(pic->number, -1);
  EXPECT_EQ(pic->prompt_on_close, 1);
  EXPECT_EQ(pic->stroke_opacity, 80);
  EXPECT_NE(pic->anime_logger, nullptr);
  EXPECT_NE(pic->ruler_path, nullptr);
  EXPECT_NE(pic->tool_path, nullptr);
  EXPECT_EQ(Pic::GetLayerOps(pic.get())->pic, pic.get());
  EXPECT_EQ(Pic::GetLayerOps(nullptr), nullptr);
  c_tile_r paper(&pic->paper);
  // One tile is 64 x 64 pixels of 4 bytes, which makes 16384.
  for (int i = 0; i < 16384; ++i) ASSERT_EQ(paper.data()[i], 255);
  EXPECT_EQ(pic->GetTileInfo(1, 0)->one, 1);
  EXPECT_EQ(pic->GetTileStamp(1, 0), 0);
}

TEST_F(PicSizes, HistoryStateFollowsTheTopRecord) {
  make(10, 10);
  // Its kind differs from the sentinel's 0, and reading 5 back after the pop shows that this
  // record came off.
  struct edit : UndoData {
    edit() { kind = 5; }
  };
  pic->undo_stack.push_back(new edit);
  EXPECT_FALSE(pic->IsSaved());
  EXPECT_TRUE(pic->CanUndo());
  // A paint_kind of 2 blocks undo although the edit is still on the stack; setting it back to 0
  // lifts the block.
  pic->paint_kind = 2;
  EXPECT_FALSE(pic->CanUndo());
  pic->paint_kind = 0;
  // PopUndo hands the record to the caller, who must delete it or, as below, release it onto the
  // redo stack.
  std::unique_ptr<UndoData> top(pic->PopUndo());
  EXPECT_EQ(top->kind, 5);
  EXPECT_TRUE(pic->IsSaved());
  pic->redo_stack.push_back(top.release());
  EXPECT_TRUE(pic->CanRedo());
  pic->undo_stack.push_back(new edit);
  // Both stacks hold an edit at this point; clearing drops the two and leaves a single sentinel.
  pic->ClearHistory();
  EXPECT_TRUE(pic->redo_stack.empty());
  ASSERT_EQ(pic->undo_stack.size(), 1);
  EXPECT_EQ(pic->undo_stack[0]->kind, 0);
  EXPECT_THROW(pic->undo_stack[0]->Execute(), const char*);
  // Taking the sentinel off as well leaves an empty stack, which does not count as saved and from
  // which a further pop gives null.
  delete pic->PopUndo();
  EXPECT_FALSE(pic->IsSaved());
  EXPECT_EQ(pic->PopUndo(), nullptr);
}

TEST_F(PicSizes, RegistryRecordsTheNumberAndTheDeletion) {
  std::vector<int> deleted;
  // The hook's result becomes the picture's number and comes back in the deletion hook; without a
  // hook the number stays -1. Both hooks must be in place before make and still be there at the
  // reset.
  hook_scope reg(register_picture, [](CPicture*) { return 7; });
  hook_scope del(mark_picture_deleted, [&](int n) { deleted.push_back(n); });
  make(10, 10);
  EXPECT_EQ(pic->number, 7);
  pic.reset();
  EXPECT_EQ(deleted, std::vector<int>{7});
}

TEST_F(PicSizes, LargePictureHoldsNoPixelMemoryForItsTiles) {
  make(8000, 8000);
  // 8000 / 64 is exactly 125, so a layer has 15625 tiles; at 16384 bytes each they would take 256
  // million bytes if all had pixels.
  EXPECT_EQ(pic->tiles_x, 125);
  EXPECT_EQ(pic->tiles_y, 125);
  EXPECT_NO_THROW(pic->CheckSizes(8000, 8000));
  Layer* l = add_layer();
  // A tile nothing was drawn on has a null data pointer, so code that reads tiles must expect it.
  EXPECT_EQ(l->GetImageTile(124, 124)->data, nullptr);
}

TEST_F(PicSizes, FailedAllocationThrowsAndLeavesNothingBehind) {
  // Fail the n-th pixel-buffer allocation of a construction for every n until one succeeds.
  int registered = 0, marked = 0;
  // Returns the count before the increment, so the attempts are numbered from 0.
  hook_scope reg(register_picture, [&](CPicture*) { return registered++; });
  hook_scope del(mark_picture_deleted, [&](int) { ++marked; });
  int failures = 0;
  for (int n = 0; n < 100; ++n) {
    int calls = 0;
    // The call count restarts with each attempt, so exactly one request fails: the first for n =
    // 0, the second for n = 1 and so on.
    hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
    try {
      Pic made(&p.mgr, 3000, 2000);
      // Leaving the block destroys the finished picture, so its deletion is marked before the
      // counts are compared.
      break;
    } catch (const qv_bad_alloc&) {
      ++failures;
    }
  }
  EXPECT_GT(failures, 1);
  // C++ runs no destructor for an object whose constructor throws, so a failed construction has to
  // mark its own number as deleted.
  EXPECT_EQ(registered, marked);
  // The extra one is the attempt that succeeded. If none did, both counts would be 100 and this
  // would fail.
  EXPECT_EQ(registered, failures + 1);
}

// 200x100 pixels make 4 x 2 tiles, which is why later tests look at tile (3, 1), the last one.
struct PicLayers : fixture {
  recorder r;
  void SetUp() override {
    make(200, 100);
    pic->AddListener(&r);
  }
};

TEST_F(PicLayers, ListAccess) {
  Layer* a = add_layer("a");
  Layer* b = add_layer("b");
  EXPECT_EQ(pic->GetLayerCount(), 2);
  EXPECT_EQ(pic->GetLayer(1), b);
  EXPECT_EQ(pic->GetCLayer(0), a);
  // Reading past either end throws, whereas the searches below report a miss with -1 or null.
  EXPECT_THROW(pic->GetLayer(2), std::out_of_range);
  EXPECT_THROW(pic->GetLayer(-1), std::out_of_range);
  EXPECT_EQ(pic->IndexOfLayer(b), 1);
  EXPECT_EQ(pic->IndexOfLayer(nullptr), -1);
  EXPECT_EQ(pic->IndexOfCLayer(a), 0);
  // The free functions accept a null picture and answer 0 or null, unlike a member call.
  EXPECT_EQ(get_layer_count(pic.get()), 2);
  EXPECT_EQ(get_layer_count(nullptr), 0);
  EXPECT_EQ(get_layer_at(nullptr, 0), nullptr);
  EXPECT_EQ(find_clayer_by_name(pic.get(), "b"), b);
  EXPECT_EQ(find_clayer_by_name(pic.get(), "c"), nullptr);
  EXPECT_EQ(CLayer::GetName(a), "a");
  EXPECT_EQ(CLayer::GetName(nullptr), "");
  EXPECT_EQ(a->serial, 0);
  EXPECT_EQ(b->serial, 1);
}

TEST_F(PicLayers, CurrentLayerChangesOnlyToAListedLayerOutsideAStroke) {
  Layer* a = add_layer("a");
  Layer* b = add_layer("b");
  // Set to a nonzero state so that the reset made by the layer change can be seen.
  pic->work->states->get(0, 0).state = 2;
  pic->SetCurrentLayer(a);
  EXPECT_EQ(pic->GetCurrentLayer(), a);
  EXPECT_EQ(pic->work->states->get(0, 0).state, 0);
  // From here three calls have no effect and send nothing: the layer that is already current, one
  // that is not in the list, and a listed one while paint_kind is 2.
  pic->SetCurrentLayer(a);
  Layer stray(pic.get());
  pic->SetCurrentLayer(&stray);
  pic->paint_kind = 2;
  pic->SetCurrentLayer(b);
  EXPECT_EQ(pic->GetCurrentLayer(), a);
  pic->paint_kind = 0;
  pic->SetCurrentCLayer(b);
  EXPECT_EQ(pic->GetCurrentCLayer(), b);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"current a -", "current b a"}));
  EXPECT_EQ(is_current_layer_visible(pic.get()), 1);
  b->visible = 0;
  EXPECT_EQ(is_current_layer_visible(pic.get()), 0);
  EXPECT_EQ(is_current_layer_visible(nullptr), 0);
}

TEST_F(PicLayers, ShowActiveOnlyFlagsEveryTileWhenTheLayerChanges) {
  Layer* a = add_layer("a");
  add_layer("b");
  // Switching the mode on already flags the tiles once, hence stamp 1 before the layer changes.
  pic->SetShowActiveLayerOnly(1);
  EXPECT_EQ(pic->GetTileStamp(3, 1), 1);
  pic->SetCurrentLayer(a);
  // With only the active layer shown, another layer changes the whole picture, so the last tile's
  // stamp goes from 1 to 2.
  EXPECT_EQ(pic->GetTileStamp(3, 1), 2);
  EXPECT_EQ(pic->GetTileInfo(3, 1)->dirty, 1);
}

TEST_F(PicLayers, ReferenceLayerStopsCountingOnceUnlisted) {
  Layer* a = add_layer("a");
  add_layer("b");
  pic->SetReferenceLayer(a);
  EXPECT_EQ(pic->GetReferenceLayer(), a);
  EXPECT_EQ(pic->GetReferenceCLayer(), a);
  EXPECT_EQ(pic->GetTileInfo(3, 1)->reference_layer, a);
  EXPECT_EQ(pic->GetTileInfo(3, 1)->reference_stamp, 1);
  // Takes the layer out of the list directly, without telling the picture, so the getter has to
  // notice by itself that its reference is no longer listed.
  pic->layers->layers.remove(a);
  delete a;
  EXPECT_EQ(pic->GetReferenceLayer(), nullptr);
  // Still sends a notification, though the getter already answered null.
  pic->SetReferenceLayer(nullptr);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"reference a", "reference -"}));
}

TEST_F(PicLayers, ListenerRegisteredTwiceHearsTwice) {
  recorder twice;
  pic->AddListener(&twice);
  pic->AddListener(&twice);
  // The fixture's own recorder counts too: 1 + 2 = 3.
  EXPECT_EQ(pic->GetListenerCount(), 3);
  EXPECT_EQ(pic->GetListener(1), &twice);
  add_layer("a");
  pic->SetCurrentLayer(pic->GetLayer(0));
  EXPECT_EQ(twice.heard.size(), 2);
  // Takes off one registration per call, so the listener still hears the next notification once: 2
  // lines + 1 = 3.
  pic->RemoveListener(&twice);
  EXPECT_EQ(pic->GetListenerCount(), 2);
  pic->ShowSubPath(nullptr, 2, 0);
  EXPECT_EQ(twice.heard.size(), 3);
  pic->RemoveListener(&twice);
  // By now no registration is left, and removing an absent listener does nothing.
  pic->RemoveListener(&twice);
  EXPECT_EQ(pic->GetListenerCount(), 1);
}

TEST_F(PicLayers, PaperColourRewritesThePaperTileAndFlagsEveryTile) {
  pic->work->states->get(1, 1).state = 2;
  pic->SetPaperColor(10, 20, 30);
  c_tile_r paper(&pic->paper);
  // The tile holds the three arguments in reverse order, then 255: (10, 20, 30) is stored as 30,
  // 20, 10, 255.
  EXPECT_EQ(paper.data()[0], 30);
  EXPECT_EQ(paper.data()[1], 20);
  EXPECT_EQ(paper.data()[2], 10);
  EXPECT_EQ(paper.data()[3], 255);
  EXPECT_EQ(pic->GetTileInfo(1, 1)->dirty, 1);
  EXPECT_EQ(pic->GetTileStamp(1, 1), 1);
  EXPECT_EQ(pic->work->states->get(1, 1).state, 0);
}

struct PicPaths : PicLayers {};

TEST_F(PicPaths, ShowPathPassesTheFlagOnlyWithTheLastSubPath) {
  Path* p = pic->NewPath("p");
  for (int i = 0; i < 3; ++i) p->sub_paths.push_back(new SubPath);
  // NewPath has already sent "path p", which is not part of this check.
  r.heard.clear();
  pic->ShowPath(p, 2, 1);
  // A listener can take the nonzero flag as the end of the batch.
  EXPECT_EQ(r.heard, (std::vector<std::string>{"sub 2 0", "sub 2 0", "sub 2 1"}));
  EXPECT_EQ(pic->GetPathCount(), 1);
  EXPECT_EQ(pic->GetPath(0), p);
}

TEST_F(PicPaths, BeginSubPathMakesOneTempPath) {
  pic->BeginSubPath();
  // The first call found no current path and made "temp"; this one adds a second sub-path to it,
  // so only one "path temp" is heard.
  pic->BeginSubPath();
  ASSERT_EQ(pic->GetPathCount(), 1);
  EXPECT_EQ(pic->GetPath(0)->name, "temp");
  EXPECT_EQ(pic->GetPath(0)->sub_paths.size(), 2);
  EXPECT_EQ(pic->current_sub_path, pic->GetPath(0)->sub_paths[1]);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"path temp"}));
  Path* q = pic->NewPath("q");
  pic->SetCurrentPath(q);
  // Setting the same path again sends nothing, as the single "current path q" below shows.
  pic->SetCurrentPath(q);
  // A change of path drops the current sub-path, so the next BeginSubPath goes into q and not into
  // "temp".
  EXPECT_EQ(pic->current_sub_path, nullptr);
  pic->BeginSubPath();
  EXPECT_EQ(q->sub_paths.size(), 1);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"path temp", "path q", "current path q"}));
  pic->PathNoOp(q);
}

TEST_F(PicPaths, RulerKeepsCopies) {
  SubPath mine;
  // Starts at 0 so that the 1 found in the copy cannot have come from the source.
  mine.closed = 0;
  auto* it = new c_path_item;
  it->anchor = Pos2d(3, 4);
  mine.items.push_back(it);
  pic->AddRulerSubPath(&mine);
  ASSERT_EQ(pic->ruler_path->sub_paths.size(), 1);
  SubPath* copy = pic->ruler_sub_path;
  // The copy must share neither the sub-path nor its items, since mine is a local that ends with
  // this test.
  EXPECT_NE(copy, &mine);
  EXPECT_EQ(copy->closed, 1);  // a copy is always marked closed
  ASSERT_EQ(copy->items.size(), 1);
  EXPECT_NE(copy->items[0], it);
  EXPECT_EQ(copy->items[0]->anchor.x, 3);
  pic->NewRulerSubPath();
  EXPECT_EQ(pic->ruler_path->sub_paths.size(), 2);
  // Removes the current ruler sub-path and leaves none current, so the repeated call below finds
  // nothing to remove and the count stays at 1 until the reset.
  pic->RemoveRulerSubPath();
  EXPECT_EQ(pic->ruler_path->sub_paths.size(), 1);
  EXPECT_EQ(pic->ruler_sub_path, nullptr);
  pic->RemoveRulerSubPath();
  pic->ResetRulerPath();
  EXPECT_EQ(pic->ruler_path->sub_paths.size(), 0);
}

TEST_F(PicPaths, ToolSubPathIsHiddenAndDeletedWhenReplaced) {
  pic->NewToolSubPath();
  SubPath* inside = pic->tool_sub_path;
  EXPECT_EQ(pic->tool_path->sub_paths.size(), 1);
  r.heard.clear();
  auto* handed = new SubPath;
  pic->SetToolSubPath(handed);
  // The replaced sub-path has been deleted, so inside serves only as an address to search for and
  // must not be dereferenced.
  EXPECT_EQ(pic->tool_path->sub_paths.index_of(inside), -1);
  EXPECT_EQ(pic->tool_sub_path, handed);
  // Mode -2 hides the old sub-path before mode 2 shows the new one.
  EXPECT_EQ(r.heard, (std::vector<std::string>{"sub -2 1", "sub 2 1"}));
  pic->NewToolSubPath();  // the handed-over sub-path is the picture's: it goes
  EXPECT_EQ(pic->tool_path->sub_paths.size(), 1);
  pic->SetToolSubPath(new SubPath);
  pic->ResetToolPath();
  EXPECT_EQ(pic->tool_sub_path, nullptr);
  pic->SetToolSubPath(new SubPath);  // deleted with the picture
  pic->SetToolSubPath(nullptr);
  EXPECT_EQ(pic->tool_sub_path, nullptr);
}

// Handing the current sub-path over again keeps it (it used to be deleted and kept, and the
// picture deleted it a second time when it closed).
TEST_F(PicPaths, HandingOverTheCurrentToolSubPathAgainKeepsIt) {
  // Covers both places a tool sub-path can live: in the tool path's list when the picture made it,
  // outside the list when it was handed over.
  for (bool made_inside : {true, false}) {
    if (made_inside)
      pic->NewToolSubPath();
    else
      pic->SetToolSubPath(new SubPath);
    SubPath* current = pic->tool_sub_path;
    // A mark on the object, read back after the call to show that its content was kept too.
    current->closed = 1;
    r.heard.clear();
    pic->SetToolSubPath(current);
    EXPECT_EQ(pic->tool_sub_path, current);
    EXPECT_EQ(current->closed, 1);
    // The same sub-path is still hidden and shown again, so listeners redraw it even though
    // nothing was replaced.
    EXPECT_EQ(r.heard, (std::vector<std::string>{"sub -2 1", "sub 2 1"}));
    EXPECT_EQ(pic->tool_path->sub_paths.index_of(current) >= 0, made_inside);
  }
  pic.reset();  // each sub-path is deleted once
}

// The picture owns a preview object once it is set; closing the picture deletes it.
TEST_F(PicLayers, PreviewObjectGoesWithThePicture) {
  struct counted : FloatObject {
    counted(Pic* p, int* gone) : FloatObject(p), gone_(gone) {}
    ~counted() override { ++*gone_; }
    // Points to a counter in the test, because the object itself is gone when the count is read.
    int* gone_;
  };
  int gone = 0;
  Layer* a = add_layer("a");
  auto* preview = new counted(pic.get(), &gone);
  preview->layer = a;
  pictest::fill_grid_tile(*preview->grid, 0, 0, 1, 2, 3, 255);
  pic->preview_object = preview;
  pic.reset();
  EXPECT_EQ(gone, 1);
}

// A listener may leave inside a notification; the others still hear it, once each.
TEST_F(PicLayers, ListenerLeavingInsideANotificationBreaksNothing) {
  struct counter : PicListener {
    counter(Pic* p, bool leave) : PicListener("counter"), pic(p), leaves(leave) {}
    void OnPicUpdate() override {
      ++updates;
      if (leaves) pic->RemoveListener(this);
    }
    Pic* pic;
    bool leaves;
    int updates = 0;
  };
  // Leavers and stayers alternate, so each leaver has a neighbour to lose. With the fixture's
  // recorder at index 0 and first at 1, a plain index loop would see second slide from 2 to 1 and
  // skip it.
  counter first(pic.get(), true), second(pic.get(), false), third(pic.get(), true), fourth(pic.get(), false);
  for (counter* c : {&first, &second, &third, &fourth}) pic->AddListener(c);
  pic->Update();
  EXPECT_EQ(first.updates, 1);
  EXPECT_EQ(second.updates, 1);
  EXPECT_EQ(third.updates, 1);
  EXPECT_EQ(fourth.updates, 1);
  // In the second round only the two that stayed count on, to 2.
  pic->Update();
  EXPECT_EQ(first.updates, 1);
  EXPECT_EQ(second.updates, 2);
  EXPECT_EQ(third.updates, 1);
  EXPECT_EQ(fourth.updates, 2);
  // These two are locals that end before the picture does, so they must be removed here; the
  // leavers have removed themselves.
  pic->RemoveListener(&second);
  pic->RemoveListener(&fourth);
}

namespace {

// Notes which command came next and the scope that came with it.
struct pending_curve : c_cmd_scope {
  std::vector<std::pair<int, c_cmd_scope*>> told;
  void OnNextCommand(int id, c_cmd_scope* next) override { told.emplace_back(id, next); }
};

}  // namespace

TEST_F(PicLayers, CommandScopeIsToldOfTheNextCommandOnce) {
  pending_curve curve;
  pic->SetCurrentCommand(0x9001, &curve);
  EXPECT_EQ(pic->current_command, 0x9001);
  {
    // Sets the command for the length of this block and brings no scope of its own, so curve is
    // told of 0x8302 with a null scope; the end of the block puts the command back to 0.
    c_pic_set_cmd cmd(pic.get(), 0x8302);
    EXPECT_EQ(pic->current_command, 0x8302);
    EXPECT_EQ(pic->command_scope, nullptr);
  }
  EXPECT_EQ(pic->current_command, 0);
  ASSERT_EQ(curve.told.size(), 1);
  EXPECT_EQ(curve.told[0].first, 0x8302);
  EXPECT_EQ(curve.told[0].second, nullptr);
  pending_curve second;
  pic->SetCurrentCommand(0x9001, &curve);
  // Curve was registered again just above, so it is told a second time, now with the scope that
  // replaces it.
  pic->SetCurrentCommand(0x9002, &second);
  EXPECT_EQ(curve.told.size(), 2);
  EXPECT_EQ(curve.told[1].second, &second);
  // Command 0 ends the current one without counting as a next command, so second hears nothing.
  pic->SetCurrentCommand(0, nullptr);
  EXPECT_TRUE(second.told.empty());
  // A null picture or a command of 0 makes the guard do nothing, so the current command stays 0.
  c_pic_set_cmd none(nullptr, 5);
  c_pic_set_cmd zero(pic.get(), 0);
  EXPECT_EQ(pic->current_command, 0);
}

TEST_F(PicLayers, RecorderStaysEmptyAndReplayChangesNothing) {
  EXPECT_FALSE(anime_log_enabled(pic.get()));
  // Starting a command must add no entry to the log while recording is off for the picture.
  c_pic_set_cmd cmd(pic.get(), 0x8302);
  auto* logger = dynamic_cast<c_anime_logger*>(pic->anime_logger.get());
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(logger->log.empty());
  replay_recording(pic.get());
  replay_recording(nullptr);
  // The logger's own flag is 1 after a replay, although anime_log_enabled answers false for this
  // picture.
  EXPECT_EQ(logger->enabled, 1);
  EXPECT_TRUE(pic->IsSaved());
}

TEST(AnimeLogger, ReplayRunsEntriesWithRecordingOffOnlyForAPic) {
  struct entry : c_anime_cmd {
    c_anime_logger* owner;
    std::vector<int>* seen;
    entry(c_anime_logger* o, std::vector<int>* s) : owner(o), seen(s) {}
    // Notes the flag as it stands during the replay, which cannot be seen from outside once Replay
    // has returned.
    void Replay(CPicture*) override { seen->push_back(owner->enabled); }
  };
  pictest::pools p;
  Pic pic(&p.mgr, 10, 10);
  std::vector<int> seen;
  c_anime_logger logger;
  logger.log.push_back(new entry(&logger, &seen));
  logger.log.push_back(new entry(&logger, &seen));
  logger.Replay(nullptr);
  EXPECT_TRUE(seen.empty());
  logger.Replay(&pic);
  // Two zeros show that both entries ran with recording off, so replayed commands do not add to
  // the log being walked; the flag is 1 again afterwards.
  EXPECT_EQ(seen, (std::vector<int>{0, 0}));
  EXPECT_EQ(logger.enabled, 1);
}

TEST_F(PicSizes, CompositeImagesAreFramedWhiteImages) {
  make(130, 70);
  ASSERT_EQ(pic->composite->width, 133);
  ASSERT_EQ(pic->composite->height, 73);
  const unsigned char* corner = pic->composite->pixel_address(0, 0);
  EXPECT_EQ(corner[0], 117);
  const unsigned char* last = pic->composite->pixel_address(132, 40);
  EXPECT_EQ(last[1], 117);
  // Canvas rows lie at 1 to 70 in the image, so row 71 is already frame.
  const unsigned char* bottom = pic->composite->pixel_address(40, 71);
  EXPECT_EQ(bottom[2], 117);
  unsigned char rgb[3] = {};
  // The last canvas pixel must be white; a lookup that slipped onto the frame would give 3 x 117 =
  // 351 and not 765.
  pic->GetCompositeColor(129, 69, rgb);
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);
  pic->composite->pixel_address(6, 8)[2] = 9;  // red of canvas pixel (5, 7)
  // The image stores red as the third byte, but the colour comes back with red first.
  pic->GetCompositeColor(5, 7, rgb);
  EXPECT_EQ(rgb[0], 9);
  const int factors[] = {2, 4, 8};
  for (int i = 0; i < 3; ++i) {
    c_dib_cache& c = *pic->caches[i];
    EXPECT_EQ(c.factor, factors[i]);
    EXPECT_EQ(c.dib.width, 130 / factors[i] + 3);
    EXPECT_EQ(c.dib.height, 70 / factors[i] + 3);
    // Tile (2, 1) is the last of 3 x 2. Its counter starts at -1, which differs from the stamp 0
    // of a new picture's tiles.
    EXPECT_EQ(c.counters.get(2, 1), -1);
    EXPECT_EQ(c.dib.pixel_address(0, 5)[0], 117);
    EXPECT_EQ(c.dib.pixel_address(1, 1)[0], 255);
    // Two factors more make the reduced height differ by 2, as 38 and 40 at factor 2. One more
    // canvas row would be lost in the division, since 71 / 2 is 35 just like 70 / 2.
    EXPECT_THROW(c.check_size(130, 70 + 2 * factors[i]), const char*);
  }
}
