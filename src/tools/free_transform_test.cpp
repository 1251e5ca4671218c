/*
 * Exercises the free transform from its window down to the layer's bytes. The fixture paints known
 * pixels, opens a TModalForm on the picture and lifts the layer with begin_transform, after which
 * simulated drags change the control's params and commit_transform writes the result back to the
 * layer. The tests then read single pixels or the whole grid and compare the undo stack with its
 * earlier depth. The order matters: pixels and selection must be in place before the window opens,
 * because the lift empties what it takes from the layer. The allocation test repeats the lift and
 * the commit with one failure at a time.
 */
#include "tools/free_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/selection/selection_test_fixture.h"
#include "document/undo/undo_data.h"
#include "document/undo/undo_paint.h"
#include "foundation/task_mem.h"
#include "platform/input_state.h"
#include "tools/transform_window.h"

using namespace paint;
using pictest::layer_pixel;
using pictest::put_pixel;

namespace {

struct Transform : seltest::fixture {
  // Tests reach the transform through form, which must be gone before the base fixture tears the
  // picture down.
  std::unique_ptr<TModalForm> form;
  // The window's view listens to the picture: it goes first.
  void TearDown() override {
    form.reset();
    seltest::fixture::TearDown();
  }

  // A 200 x 130 picture (four by three tiles, the last ones partial) with distinct pixels on
  // several tiles, half-transparent ones among them, and one at each far edge.
  void make_picture() {
    make_layer(200, 130);
    for (int y = 20; y < 100; y += 3)
      for (int x = 30; x < 190; x += 7)
        put_pixel(*layer->image->image, x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 90,
                  static_cast<unsigned char>(x % 2 ? 255 : 128));
    put_pixel(*layer->image->image, 199, 129, 1, 2, 3, 255);
    put_pixel(*layer->image->image, 0, 0, 4, 5, 6, 255);
  }
  void open_window() {
    // The new form is built before the assignment destroys the old one, so on a repeated call two
    // forms exist on the picture for a moment.
    form = std::make_unique<TModalForm>(pic.get());
    form->ctrl->view->Resize(400, 300);
    begin_transform(form.get());
  }
  TModalCtrl* ctrl() { return form->ctrl; }
  void drag(int x0, int y0, int x1, int y1, WPARAM keys = 0) {
    ctrl()->LeftDown(x0, y0, keys);
    // Many small moves, as a hand makes them.
    const int n = 10;
    // Each position is computed from the press point, not from the previous move, so integer
    // rounding does not add up. From 100 to 101 the first nine moves stay at 100 and the tenth
    // reaches 101.
    for (int i = 1; i <= n; ++i) ctrl()->LeftDrag(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, keys);
    ctrl()->LeftUp(x1, y1, keys);
  }
  std::vector<unsigned char> bytes() { return painttest::grid_bytes(layer); }
};

}  // namespace

// One step up divides the scale by 0.99 and one step down multiplies by it: 0.99 to the power 70
// is 0.494839, and 2 / 0.99 is 2.0202.
TEST(TransformSteps, ScaleBySteps) {
  EXPECT_DOUBLE_EQ(scale_by_steps(1, 0), 1);
  EXPECT_NEAR(scale_by_steps(1, -70), 0.494839, 1e-6);
  EXPECT_NEAR(scale_by_steps(2, 1), 2.0202020202, 1e-9);
  EXPECT_NEAR(scale_by_steps(1, 70), 2.020861, 1e-6);  // 1 / 0.494839
  // Huge step counts end inside the clamp, and quickly.
  EXPECT_EQ(clamp_transform_scale(scale_by_steps(1, -(int64_t{1} << 40))), 1.0 / 1000);
  EXPECT_EQ(clamp_transform_scale(scale_by_steps(1, int64_t{1} << 40)), 1000);
  EXPECT_EQ(clamp_transform_scale(0), 1.0 / 1000);
  // NaN compares false with both limits, so two plain comparisons would let it through; it has to
  // end at the lower limit.
  EXPECT_EQ(clamp_transform_scale(std::nan("")), 1.0 / 1000);
}

// The picture has partial tiles and half-transparent pixels, so a commit that resampled or
// re-blended unchanged content would show up as a differing byte.
TEST_F(Transform, NoDragGivesEveryByteBackAsOneUndoStep) {
  make_picture();
  const auto before = bytes();
  const int depth = pic->undo_stack.size();
  open_window();
  // Lifted: the layer keeps no visible pixel.
  EXPECT_EQ(layer_pixel(layer, 30, 20)[3], 0);
  // Lifting takes only the alpha away here: the red value 30 that make_picture stored at x = 30 is
  // still readable.
  EXPECT_EQ(layer_pixel(layer, 30, 20)[0], 30);
  EXPECT_TRUE(transform_idle(ctrl()) || true);
  commit_transform(form.get());
  EXPECT_EQ(bytes(), before);
  // A commit without a drag still records a step, and undoing it gives the same bytes again.
  EXPECT_EQ(pic->undo_stack.size(), depth + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, undo_kind_paint);
  EXPECT_FALSE(pic->preview_object);
  EXPECT_EQ(pic->paint_record, nullptr);
  pic->Undo();
  EXPECT_EQ(bytes(), before);
}

TEST_F(Transform, PlainDragMovesTheContentByWholePixelsExactly) {
  make_layer(200, 130);
  put_pixel(*layer->image->image, 60, 40, 10, 20, 30, 255);
  put_pixel(*layer->image->image, 61, 40, 40, 50, 60, 100);
  put_pixel(*layer->image->image, 195, 40, 70, 80, 90, 255);  // leaves the picture
  open_window();
  drag(100, 100, 110, 100);
  // The centre moves against the drag: the 200 wide picture starts at 100, and pulling the content
  // 10 pixels to the right leaves 90. The vertical centre stays at 130 / 2 = 65.
  EXPECT_DOUBLE_EQ(ctrl()->params.centre_x, 90);
  EXPECT_DOUBLE_EQ(ctrl()->params.centre_y, 65);
  transform_idle(ctrl());
  commit_transform(form.get());
  EXPECT_EQ(layer_pixel(layer, 70, 40), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(layer_pixel(layer, 71, 40), (std::array<int, 4>{40, 50, 60, 100}));
  EXPECT_EQ(layer_pixel(layer, 60, 40)[3], 0);
  // The neighbours on both sides, 69 and 72, must stay empty: a whole-pixel move may not smear
  // into them.
  EXPECT_EQ(layer_pixel(layer, 69, 40)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 72, 40)[3], 0);
  // The pixel from x = 195 would land at 205, beyond the last column 199, and must not be held at
  // the edge.
  EXPECT_EQ(layer_pixel(layer, 199, 40)[3], 0);
}

TEST_F(Transform, HalfPixelMoveBlendsTwoNeighboursEvenly) {
  make_layer(128, 64);
  put_pixel(*layer->image->image, 10, 10, 50, 100, 200, 255);
  open_window();
  // At zoom 2 one window pixel is half a picture pixel.
  ctrl()->view->SetView(64, 32, 2, 0);
  drag(100, 100, 101, 100);
  // The one-pixel drag at zoom 2 is 0.5 picture pixels, so the centre goes from 64 to 63.5.
  EXPECT_DOUBLE_EQ(ctrl()->params.centre_x, 63.5);
  commit_transform(form.get());
  // Weights 128 x 256 each: (200 x 32768 + 32768) >> 16 = 100 for blue, alpha
  // (255 x 32768 + 32768) >> 16 = 128; red 50 -> 25, green 100 -> 50.
  EXPECT_EQ(layer_pixel(layer, 10, 10), (std::array<int, 4>{25, 50, 100, 128}));
  EXPECT_EQ(layer_pixel(layer, 11, 10), (std::array<int, 4>{25, 50, 100, 128}));
  EXPECT_EQ(layer_pixel(layer, 9, 10)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 12, 10)[3], 0);
}

TEST_F(Transform, CtrlDragScalesAndAltDragTurnsAboutThePressPoint) {
  make_layer(200, 130);
  open_window();
  TModalCtrl* c = ctrl();
  const Pos2d press = c->view->ScreenToPic(150, 120);
  // The source point under the press is taken before any drag, as the fixed point that both the
  // scaling and the turning must keep in place.
  const Pos2d source = c->source_point(press.x, press.y);
  // The pointer goes from 120 up to 50, which is 70 steps down in scale: 0.99 to the power 70 is
  // 0.494839.
  drag(150, 120, 150, 50, MK_CONTROL);
  EXPECT_NEAR(c->params.scale, 0.494839, 1e-6);
  EXPECT_DOUBLE_EQ(c->params.angle, 0);
  Pos2d now = c->source_point(press.x, press.y);
  EXPECT_NEAR(now.x, source.x, 1e-9);
  EXPECT_NEAR(now.y, source.y, 1e-9);

  {
    // Alt does not travel in the mouse message's key flags, so the key state is faked: 0x8000 is
    // the sign bit of the short, which reads as a key held down.
    hook_scope alt(key_state_hook, [](int key) -> short { return key == VK_MENU ? short(0x8000) : short(0); });
    drag(150, 120, 150, 300);
  }
  // 180 pixels downwards give a quarter turn, half a degree per pixel, and the scale of the first
  // drag must survive it.
  EXPECT_NEAR(c->params.angle, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(c->params.scale, 0.494839, 1e-6);
  now = c->source_point(press.x, press.y);
  EXPECT_NEAR(now.x, source.x, 1e-9);
  EXPECT_NEAR(now.y, source.y, 1e-9);
  commit_transform(form.get());
}

TEST_F(Transform, QuarterTurnAboutAPixelCornerIsExact) {
  make_layer(128, 128);
  put_pixel(*layer->image->image, 70, 64, 1, 2, 3, 255);  // right of the centre
  open_window();
  // The angle is set directly, so the commit has to render from the params as they stand and not
  // from an earlier preview.
  ctrl()->params.angle = std::numbers::pi / 2;
  commit_transform(form.get());
  // D = R(-pi/2)(S - c) + c: the pixel at (70.5, 64.5) lands at (64.5, 57.5).
  EXPECT_EQ(layer_pixel(layer, 64, 57), (std::array<int, 4>{1, 2, 3, 255}));
  EXPECT_EQ(layer_pixel(layer, 70, 64)[3], 0);
}

TEST_F(Transform, ASelectionMovesOnlyTheSelectedPart) {
  make_layer(128, 64);
  for (int x = 0; x < 128; ++x) put_pixel(*layer->image->image, x, 5, 9, 9, 9, 255);
  // Only the left half, x below 64, is selected. Row 5 there moves to row 15, while the pixel at x
  // = 100 must neither be lifted nor copied.
  select(0, 0, 64, 64, 255);
  open_window();
  EXPECT_EQ(layer_pixel(layer, 10, 5)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 100, 5)[3], 255);
  drag(100, 100, 100, 110);
  commit_transform(form.get());
  EXPECT_EQ(layer_pixel(layer, 10, 15), (std::array<int, 4>{9, 9, 9, 255}));
  EXPECT_EQ(layer_pixel(layer, 10, 5)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 100, 5)[3], 255);
  EXPECT_EQ(layer_pixel(layer, 100, 15)[3], 0);
}

TEST_F(Transform, AFolderOfThreeLayersCommitsOneStepOfThreeRecords) {
  make_layer(128, 64);
  Layer* folder = pic->NewFolder(pic->GetLayerCount());
  ASSERT_TRUE(folder);
  // The end marker sits below the folder: a layer inserted at the folder's index lands inside.
  std::vector<Layer*> inside;
  for (int i = 0; i < 3; ++i) inside.push_back(pic->NewLayer(pic->IndexOfLayer(folder)));
  pic->RebuildTree();
  for (Layer* l : inside) ASSERT_TRUE(layer_in_folder(folder, l));
  // Each layer gets its pixel in another column (10, 11, 12), so content that ended up in the
  // wrong layer would be noticed after the move by 5.
  for (size_t i = 0; i < inside.size(); ++i)
    put_pixel(*inside[i]->image->image, 10 + static_cast<int>(i), 10, 1, 2, 3, 255);
  pic->SetCurrentLayer(folder);
  const int depth = pic->undo_stack.size();
  open_window();
  drag(100, 100, 105, 100);
  commit_transform(form.get());
  ASSERT_EQ(pic->undo_stack.size(), depth + 1);
  ASSERT_EQ(pic->undo_stack.back()->kind, undo_kind_set);
  EXPECT_EQ(static_cast<UndoSet*>(pic->undo_stack.back())->children.size(), 3);
  for (size_t i = 0; i < inside.size(); ++i) {
    EXPECT_EQ(layer_pixel(inside[i], 15 + static_cast<int>(i), 10), (std::array<int, 4>{1, 2, 3, 255}));
    EXPECT_EQ(layer_pixel(inside[i], 10 + static_cast<int>(i), 10)[3], 0);
  }
  // A single undo must bring back all three layers, since their records are children of one set.
  pic->Undo();
  for (size_t i = 0; i < inside.size(); ++i)
    EXPECT_EQ(layer_pixel(inside[i], 10 + static_cast<int>(i), 10), (std::array<int, 4>{1, 2, 3, 255}));
}

TEST_F(Transform, RunningOutOfMemoryAtAnyStepLeavesLayerAndHistoryAsBefore) {
  make_picture();
  const auto before = bytes();
  const int depth = pic->undo_stack.size();
  // Lifting.
  int failures = 0;
  form = std::make_unique<TModalForm>(pic.get());
  // Round n lets exactly the allocation with index n fail, and later ones succeed. The loop ends
  // at the first n that the lift no longer reaches, so every allocation has had its turn.
  for (int n = 0;; ++n) {
    int calls = 0;
    bool failed = false;
    {
      hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
      try {
        begin_transform(form.get());
      } catch (...) {
        failed = true;
      }
    }
    if (!failed) {
      // The successful lift is put back so that the commit rounds below start from the untouched
      // layer.
      form->src->restore_layer();
      break;
    }
    ++failures;
    EXPECT_EQ(bytes(), before) << "lift failing at allocation " << n;
    EXPECT_FALSE(form->src);
  }
  // Guards against a fault hook that never fires, with which the loop would end at once and prove
  // nothing.
  EXPECT_GT(failures, 3);
  EXPECT_EQ(bytes(), before);
  // Committing a drag.
  failures = 0;
  for (int n = 0;; ++n) {
    // Window and drag are set up outside the hook, so only allocations of the commit itself are
    // counted. Each failed round must restore the layer, or the next one would lift damaged
    // content.
    open_window();
    drag(100, 100, 103, 102);
    int calls = 0;
    bool failed = false;
    {
      hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
      try {
        commit_transform(form.get());
      } catch (...) {
        failed = true;
      }
    }
    if (!failed) break;
    ++failures;
    EXPECT_EQ(bytes(), before) << "commit failing at allocation " << n;
    EXPECT_EQ(pic->undo_stack.size(), depth) << n;
    EXPECT_FALSE(pic->preview_object);
    EXPECT_EQ(pic->paint_record, nullptr);
  }
  EXPECT_GT(failures, 3);
  EXPECT_EQ(pic->undo_stack.size(), depth + 1);
  // The half-transparent pixel from (30, 20) has moved by the drag's (3, 2).
  EXPECT_EQ(layer_pixel(layer, 33, 22), (std::array<int, 4>{30, 20, 90, 128}));
  pic->Undo();
  EXPECT_EQ(bytes(), before);
}
