// The wand and bucket clicks on the canvas: a fill that runs out of memory half way is taken back
// whole, leaving the selection, the layer and the undo history as they were.

#include <gtest/gtest.h>

#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/fill/seed_fill_hooks.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"

namespace {

using paint::CanvasView;

// Drives real clicks through a view over a 64 x 64 picture, with a hook replacing the fill routine
// so that it fails on demand. Each test notes the undo depth, clicks, and then checks that picture
// state and history match what was there before. The pools are declared ahead of the picture that
// draws on them, so they are destroyed after it.
struct canvas_fill : ::testing::Test {
  paint::tile_pools_scope pools;
  paint::c_brush_mgr mgr;
  paint::c_brush* brush = new paint::c_brush;  // owned by the manager's list
  paint::Pic pic{&pools.mgr, 64, 64};
  paint::c_tool_data data;
  paint::Layer* layer = nullptr;
  std::unique_ptr<paint::BrushEngine> engine;
  std::unique_ptr<CanvasView> view;
  bool saved_aa = g_wand_aa;

  canvas_fill() {
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
    layer = pic.layers->new_layer(0);
    pic.SetCurrentLayer(layer);
    // The only painted pixel, away from the clicks at (10, 10), shows whether taking a fill back
    // also damages earlier content.
    pictest::put_pixel(*layer->image->image, 5, 5, 10, 20, 30, 255);
    pic.SetPaperTileStates(paint::paper_not_loaded);
    engine = std::make_unique<paint::BrushEngine>();
    view = std::make_unique<CanvasView>(nullptr, nullptr, &pic);
    view->Resize(64, 64);
    // Zoom 1 centred on (32, 32) in a 64 x 64 view makes client and picture coordinates equal, so
    // click(10, 10) hits picture point (10, 10).
    view->SetView(32, 32, 1, 0);
    g_wand_aa = false;
  }
  ~canvas_fill() override {
    g_wand_aa = saved_aa;
    // The view does not delete its tablet, so the pointer is fetched while the view still exists
    // and freed once it is gone.
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
    engine.reset();
  }
  unsigned char selected(int x, int y) const { return pic.work->selection->row(y)[x]; }
  // Nothing is caught here: an exception that escaped the view's handlers would fail the test.
  void click(int x, int y) {
    view->MouseDown(0, 0, x, y);
    view->MouseUp(0, 0, x, y);
  }
};

TEST_F(canvas_fill, wand_that_runs_out_of_memory_half_way_leaves_selection_and_undo) {
  // The wand selects a first row, then fails as a stack that cannot grow does.
  hook_scope<decltype(paint::magic_wand_select)> failing{paint::magic_wand_select, [](paint::Pic* p, int, int) {
                                                           // The flag and a full row of the mask are changed
                                                           // before the throw, so the test has a partial
                                                           // selection that must be undone. The prepared
                                                           // rectangle, 64 wide and 1 high, covers exactly the
                                                           // bytes written.
                                                           p->has_selection = 1;
                                                           p->PrepareRect(0, 0, 64, 1);
                                                           auto* mask = static_cast<paint::c_bitmap_shift<unsigned char>*>(
                                                               p->GetSelectionMask());
                                                           std::memset(mask->row(0), 255, 64);
                                                           throw paint::qv_bad_alloc();
                                                         }};
  data.tool = 7;
  const auto undo_steps = pic.undo_stack.size();
  click(10, 10);
  EXPECT_EQ(pic.undo_stack.size(), undo_steps);
  EXPECT_EQ(pic.has_selection, 0);
  // Both ends of the row the hook set to 255 have to read 0 again, which clearing the
  // has_selection flag alone would not achieve.
  EXPECT_EQ(selected(0, 0), 0);
  EXPECT_EQ(selected(63, 0), 0);
  EXPECT_EQ(pic.paint_kind, 0);
  EXPECT_EQ(pic.current_command, 0);
}

TEST_F(canvas_fill, bucket_whose_seed_fill_runs_out_of_memory_paints_nothing_and_records_nothing) {
  // This one throws at once, before any mask exists, so the failure falls between the opening of
  // the bucket's painting and its first pixel.
  hook_scope<decltype(paint::seed_fill_mask)> failing{
      paint::seed_fill_mask,
      [](c_set_cursor*, paint::Pic*, int, int, paint::c_bitmap<unsigned char>*, paint::c_bitmap<unsigned char>*,
         paint::seed_fill_param&) -> paint::c_bitmap<unsigned char>* { throw paint::qv_bad_alloc(); }};
  data.tool = 8;
  const auto undo_steps = pic.undo_stack.size();
  click(10, 10);
  EXPECT_EQ(pic.undo_stack.size(), undo_steps);
  EXPECT_EQ(pictest::layer_pixel(layer, 10, 10), (std::array<int, 4>{0, 0, 0, 0}));
  // Undoing the fill must not wipe what the layer already held.
  EXPECT_EQ(pictest::layer_pixel(layer, 5, 5), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(pic.paint_kind, 0);
  // The next click paints again: no painting was left open.
  hook_scope<decltype(paint::seed_fill_mask)> nothing{
      paint::seed_fill_mask,
      [](c_set_cursor*, paint::Pic*, int, int, paint::c_bitmap<unsigned char>*, paint::c_bitmap<unsigned char>*,
         paint::seed_fill_param&) -> paint::c_bitmap<unsigned char>* { return nullptr; }};
  // The inner hook now stands in for the throwing one and returns no mask. The click still
  // completes and adds exactly one undo step, counted from the depth before the failed click.
  click(10, 10);
  EXPECT_EQ(pic.undo_stack.size(), undo_steps + 1);
}

}  // namespace
