// Canvas size changes: the limits, crops and growth with their undo and redo over layers, masks,
// channels, the selection, image objects and pen strokes, and failures that change nothing.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "document/image_object.h"
#include "document/edits/layer_ops_test_support.h"
#include "document/paint/paper.h"
#include "document/pen_points.h"
#include "document/pic_listener.h"
#include "document/pic_test_fixture.h"
#include "document/undo/undo_canvas.h"
#include "document/vec_path.h"

using namespace paint;
using pictest::thrown;

namespace {

// Every picture pixel of a grid as its tile's read view shows it (zeros where a tile is empty).
template <int N, int B>
std::vector<unsigned char> canvas_bytes(const t_tiles<N, B>& g, int w, int h) {
  std::vector<unsigned char> out;
  out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * B);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      t_tile_r<N, B> view(g.get(x / N, y / N));
      for (int k = 0; k < B; ++k)
        out.push_back(view.data() ? view.data()[(static_cast<size_t>(y % N) * N + x % N) * B + k] : 0);
    }
  return out;
}

struct stroke_state {
  std::vector<double> numbers;  // points, path items, box
  bool operator==(const stroke_state&) const = default;
};

// What a canvas change must bring back: size, every layer's pixels and mask inside the picture,
// the channels, the selection window, image objects and pen strokes.
struct canvas_state {
  int width = 0, height = 0;
  std::vector<std::vector<unsigned char>> layers, masks, channels;
  std::vector<unsigned char> selection;
  std::vector<int> objects;  // x, y and the grid's pixels' checksum of each object
  std::vector<stroke_state> strokes;
  bool operator==(const canvas_state&) const = default;
};

canvas_state state_of(Pic& pic) {
  canvas_state s;
  s.width = pic.width;
  s.height = pic.height;
  for (Layer* l : pic.layers->layers) {
    s.layers.push_back(canvas_bytes(*l->image->image, pic.width, pic.height));
    s.masks.push_back(l->mask ? canvas_bytes(*l->mask->grid, pic.width, pic.height) : std::vector<unsigned char>{});
    for (c_vec_object* o : l->image->objects) {
      s.objects.push_back(o->x);
      s.objects.push_back(o->y);
      unsigned sum = 0;
      for (unsigned char b : canvas_bytes(*o->grid, o->grid->cols() * 64, o->grid->rows() * 64)) sum = sum * 31 + b;
      s.objects.push_back(static_cast<int>(sum));
    }
    for (c_pen_points* p : l->pen_strokes) {
      stroke_state st;
      for (auto* list : {&p->raw_points, &p->working_points})
        for (c_pen_point* q : *list) st.numbers.insert(st.numbers.end(), {q->x, q->y, q->pressure});
      if (p->path)
        for (vec::c_path_item* i : p->path->items)
          st.numbers.insert(st.numbers.end(), {i->anchor.x, i->anchor.y, i->in_handle.x, i->out_handle.y});
      st.numbers.insert(st.numbers.end(), {p->left, p->top, p->right, p->bottom});
      s.strokes.push_back(st);
    }
  }
  for (AlphaChannel* ch : pic.channels) s.channels.push_back(canvas_bytes(*ch->grid, pic.width, pic.height));
  const c_bitmap_shift<unsigned char>& sel = *pic.work->selection;
  for (int y = 0; y < pic.height; ++y) s.selection.insert(s.selection.end(), sel.row(y), sel.row(y) + pic.width);
  return s;
}

struct sizes_heard : PicListener {
  sizes_heard() : PicListener("sizes") {}
  std::vector<std::string> calls;
  void OnPicResizing(Pic*, int w, int h) override {
    calls.push_back("resizing " + std::to_string(w) + "x" + std::to_string(h));
  }
  void OnPicResized(Pic* pic) override {
    calls.push_back("resized " + std::to_string(pic->width) + "x" + std::to_string(pic->height));
  }
};

struct CanvasSize : pictest::fixture {
  std::mt19937 rng{7};
  sizes_heard heard;

  // Two random layers (the upper with a mask), a channel, a selection, an image object and a pen
  // stroke on a w x h picture.
  void populate(int w, int h) {
    make(w, h);
    heard.calls.clear();
    pic->AddListener(&heard);
    Layer* lower = add_layer("lower");
    Layer* upper = add_layer("upper");
    layertest::fill_random(lower, rng);
    layertest::fill_random(upper, rng);
    upper->mask = std::make_unique<LayerMask>(upper);
    fill_sc(*upper->mask->grid);
    auto* channel = new AlphaChannel(pic.get());
    pic->channels.push_back(channel);
    fill_sc(*channel->grid);
    c_bitmap_shift<unsigned char>& sel = *pic->work->selection;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sel.row(y)[x] = static_cast<unsigned char>((x * 3 + y * 5) & 0xff);
    pic->has_selection = 1;
    auto* object = new c_vec_object(pic.get());
    object->x = 5;
    object->y = 7;
    pictest::fill_grid_tile(*object->grid, 0, 0, 200, 10, 20, 255);
    upper->AttachObject(object);
    auto* stroke = new c_pen_points;
    stroke->add_point(12.25, 30.5, 2048, 0);
    stroke->add_point(40.75, 33.0, 4096, 16);
    stroke->update_bounds();
    stroke->path = new vec::Path;
    auto* item = new vec::c_path_item;
    item->anchor = {12.25, 30.5};
    item->in_handle = {11.0, 29.0};
    item->out_handle = {14.5, 31.0};
    stroke->path->items.push_back(item);
    upper->pen_strokes.push_back(stroke);
  }

  void fill_sc(ScTiles& grid) {
    for (int r = 0; r < grid.rows(); ++r)
      for (int c = 0; c < grid.cols(); ++c) {
        tile1* t = grid.get(c, r);
        grid.mgr()->alloc(t);
        for (int i = 0; i < t->size; ++i) t->data[i] = static_cast<unsigned char>(rng());
      }
  }

  UndoCanvasSize* top_record() { return dynamic_cast<UndoCanvasSize*>(pic->undo_stack.back()); }
};

TEST_F(CanvasSize, LimitsAsGiven) {
  struct request {
    int left, top, right, bottom;
    bool done;
    int width, height;
  };
  const request requests[] = {
      {0, 0, 0, 0, false, 100, 100}, {-100, 0, 0, 0, false, 100, 100},
      {-99, 0, 0, 0, true, 1, 100}, {0, 0, 29900, 0, true, 30000, 100},
      {0, 0, 29901, 0, false, 100, 100}, {0, -100, 0, 0, false, 100, 100},
      {0, 0, 0, -100, false, 100, 100}, {0, 0, -100, 0, false, 100, 100},
      {-50, 0, -50, 0, false, 100, 100}, {-49, 0, -50, 0, true, 1, 100},
      {0, -60, 0, -40, false, 100, 100}, {0, 29900, 0, 1, false, 100, 100},
      {0, 10, 0, -109, false, 100, 100}, {0, 10, 0, -99, true, 100, 11},
      {INT_MIN, 0, 0, 0, false, 100, 100}, {0, 0, INT_MAX, INT_MIN, false, 100, 100},
      {0, INT_MAX, 0, INT_MAX, false, 100, 100},
  };
  for (const request& q : requests) {
    make(100, 100);
    add_layer();
    SCOPED_TRACE(std::to_string(q.left) + "," + std::to_string(q.top) + "," + std::to_string(q.right) + "," +
                 std::to_string(q.bottom));
    const int depth = static_cast<int>(pic->undo_stack.size());
    EXPECT_EQ(pic->ResizeCanvas(q.left, q.top, q.right, q.bottom), q.done);
    EXPECT_EQ(pic->width, q.width);
    EXPECT_EQ(pic->height, q.height);
    EXPECT_EQ(static_cast<int>(pic->undo_stack.size()), depth + (q.done ? 1 : 0));
    EXPECT_EQ(thrown([&] { pic->CheckSizes(q.width, q.height); }), "");
  }
}

TEST_F(CanvasSize, CropOnTheLeftSavesTheFirstColumnAndUndoRestoresEveryPixel) {
  populate(100, 100);
  // A one-colour bit-mask tile in the cropped column: undo brings back its stored form too.
  Tiles& lower_grid = *pic->GetLayer(0)->image->image;
  tile4* bits = lower_grid.get(0, 1);
  release_tile(lower_grid.mgr(), bits);
  bits->set_kind_color(tile_kind_bits | 0x30201000u);
  lower_grid.mgr()->alloc(bits);
  for (int i = 0; i < bits->size; ++i) bits->data[i] = static_cast<unsigned char>(i * 7);
  const std::vector<unsigned char> bits_before(bits->data, bits->data + bits->size);
  const canvas_state before = state_of(*pic);
  std::vector<bool> had;  // per layer, per tile row: whether the first tile holds data
  for (Layer* l : pic->layers->layers)
    for (int r = 0; r < 2; ++r) had.push_back(tile_has_data(l->image->image->get(0, r)));
  ASSERT_TRUE(pic->ResizeCanvas(-10, 0, 0, 0));
  EXPECT_EQ(pic->width, 90);
  UndoCanvasSize* record = top_record();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->layer_data.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const Tiles& saved = *record->layer_data[static_cast<size_t>(i)]->saved_image;
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(tile_has_data(saved.get(0, r)), had[static_cast<size_t>(i * 2 + r)]) << i << "," << r;
      EXPECT_FALSE(tile_has_data(saved.get(1, r)));
    }
  }
  EXPECT_NE(record->layer_data[1]->saved_mask, nullptr);
  EXPECT_EQ(record->layer_data[0]->saved_mask, nullptr);
  EXPECT_NE(record->selection, nullptr);
  EXPECT_EQ(record->channel_tiles.size(), 1);
  // Shifted by 10 to the left: new pixel (x, y) is old pixel (x + 10, y).
  const canvas_state after = state_of(*pic);
  for (size_t i = 0; i < 2; ++i)
    for (int y = 0; y < 100; y += 9)
      for (int x = 0; x < 90; x += 7)
        for (int k = 0; k < 4; ++k)
          ASSERT_EQ(after.layers[i][(static_cast<size_t>(y) * 90 + x) * 4 + k],
                    before.layers[i][(static_cast<size_t>(y) * 100 + x + 10) * 4 + k]);
  // The crop's undo gives back the selection object itself, its cropped part included.
  c_bitmap_shift<unsigned char>* selection = record->selection.get();
  EXPECT_EQ(pic->Undo(), undo_kind_canvas_size);
  EXPECT_EQ(pic->work->selection.get(), selection);
  EXPECT_EQ(state_of(*pic), before);
  const tile4* back = pic->GetLayer(0)->image->image->get(0, 1);
  EXPECT_EQ(back->kind_color(), tile_kind_bits | 0x30201000u);
  EXPECT_EQ(back->size, tile4::mask_size);
  EXPECT_EQ(std::vector<unsigned char>(back->data, back->data + back->size), bits_before);
  EXPECT_EQ(pic->Redo(), undo_kind_redo_canvas_size);
  EXPECT_EQ(state_of(*pic), after);
}

// The composite of the picture, recomposed from its layers and objects.
std::vector<unsigned char> composite_pixels(Pic& pic) { return layertest::composite_of(pic); }

TEST_F(CanvasSize, EveryChangeShiftsEverythingTogetherAndUndoRedoAreExact) {
  struct margins {
    int left, top, right, bottom;
  };
  const margins table[] = {{10, 10, 10, 10}, {-10, 0, 0, 0},   {0, -70, 0, 0},   {0, 0, -30, -30},
                           {-64, -64, 64, 64}, {-1, 0, -1, 0}, {70, -3, -65, 5}, {-100, 3, 20, -1}};
  for (const margins& m : table) {
    populate(150, 130);
    SCOPED_TRACE(std::to_string(m.left) + "," + std::to_string(m.top) + "," + std::to_string(m.right) + "," +
                 std::to_string(m.bottom));
    const canvas_state before = state_of(*pic);
    const std::vector<unsigned char> old_composite = composite_pixels(*pic);
    ASSERT_TRUE(pic->ResizeCanvas(m.left, m.top, m.right, m.bottom));
    const int w = 150 + m.left + m.right, h = 130 + m.top + m.bottom;
    ASSERT_EQ(pic->width, w);
    ASSERT_EQ(pic->height, h);
    const canvas_state after = state_of(*pic);
    // Layers, masks, channels, selection and objects all moved by (left, top): the composite
    // shows the old one moved, paper where the canvas grew.
    const std::vector<unsigned char> composite = composite_pixels(*pic);
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int ox = x - m.left, oy = y - m.top;
        const bool inside = ox >= 0 && oy >= 0 && ox < 150 && oy < 130;
        for (int k = 0; k < 3; ++k) {
          const unsigned char want =
              inside ? old_composite[(static_cast<size_t>(oy) * 150 + static_cast<size_t>(ox)) * 3 + k] : 255;
          mismatches += composite[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3 + k] != want;
          if (inside && k == 0) {
            mismatches += after.selection[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] !=
                          before.selection[static_cast<size_t>(oy) * 150 + static_cast<size_t>(ox)];
            mismatches += after.channels[0][static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] !=
                          before.channels[0][static_cast<size_t>(oy) * 150 + static_cast<size_t>(ox)];
          }
        }
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(after.objects[0], 5 + m.left);
    EXPECT_EQ(after.objects[1], 7 + m.top);
    EXPECT_EQ(after.strokes[0].numbers[0], 12.25 + m.left);
    EXPECT_EQ(after.strokes[0].numbers[1], 30.5 + m.top);
    EXPECT_EQ(pic->Undo(), undo_kind_canvas_size);
    EXPECT_EQ(state_of(*pic), before);
    EXPECT_EQ(composite_pixels(*pic), old_composite);
    EXPECT_EQ(pic->Redo(), undo_kind_redo_canvas_size);
    EXPECT_EQ(state_of(*pic), after);
    EXPECT_EQ(composite_pixels(*pic), composite);
    EXPECT_EQ(pic->Undo(), undo_kind_canvas_size);
    EXPECT_EQ(state_of(*pic), before);
    EXPECT_EQ(heard.calls.size(), 8u);
  }
}

TEST_F(CanvasSize, ListenersHearTheSizeBeforeAndAfter) {
  populate(100, 80);
  ASSERT_TRUE(pic->ResizeCanvas(5, 0, 0, -10));
  pic->Undo();
  pic->Redo();
  const std::vector<std::string> want = {"resizing 105x70", "resized 105x70", "resizing 100x80",
                                         "resized 100x80",  "resizing 105x70", "resized 105x70"};
  EXPECT_EQ(heard.calls, want);
}

TEST_F(CanvasSize, WhatLiesPastThePictureEdgeStaysOutOfTheGrownMargin) {
  make(100, 100);
  Layer* l = add_layer();
  layertest::fill_rect(l, 0, 0, 128, 128, 10, 20, 30, 255);  // whole tiles, past the edge
  pic->SelectAll();
  ASSERT_TRUE(pic->ResizeCanvas(0, 0, 50, 50));
  EXPECT_EQ(pictest::layer_pixel(l, 99, 99)[3], 255);
  const c_bitmap_shift<unsigned char>& sel = *pic->work->selection;
  for (int x : {100, 127, 128, 149}) {
    EXPECT_EQ(pictest::layer_pixel(l, x, 10)[3], 0) << x;
    EXPECT_EQ(pictest::layer_pixel(l, 10, x)[3], 0) << x;
    EXPECT_EQ(sel.row(10)[x], 0) << x;
    EXPECT_EQ(sel.row(x)[10], 0) << x;
  }
  EXPECT_EQ(sel.row(99)[99], 255);
}

TEST_F(CanvasSize, AMaskMadeAfterTheChangeIsOnlyShiftedBack) {
  make(100, 100);
  Layer* l = add_layer();
  ASSERT_TRUE(pic->ResizeCanvas(10, 0, 0, 0));
  l->mask = std::make_unique<LayerMask>(l);
  ScTiles& grid = *l->mask->grid;
  grid.mgr()->alloc(grid.get(0, 0));
  for (int i = 0; i < 4096; ++i) grid.get(0, 0)->data[i] = static_cast<unsigned char>(i % 64 + 1);
  EXPECT_EQ(pic->Undo(), undo_kind_canvas_size);
  ASSERT_NE(l->mask, nullptr);
  const std::vector<unsigned char> mask = canvas_bytes(*l->mask->grid, 100, 100);
  for (int x = 0; x < 54; ++x) EXPECT_EQ(mask[static_cast<size_t>(x)], x + 11) << x;
  EXPECT_EQ(mask[54], 0);
}

TEST_F(CanvasSize, RestoringWhileASelectionFloatsIsRefused) {
  make(100, 100);
  add_layer();
  ASSERT_TRUE(pic->ResizeCanvas(0, 0, -20, 0));
  UndoCanvasSize* record = top_record();
  pic->float_object = std::make_unique<FloatObject>(pic.get());
  EXPECT_EQ(thrown([&] { delete pic->RestoreCanvasSize(record); }), "error");
  pic->float_object.reset();
  EXPECT_EQ(pic->width, 80);
  std::unique_ptr<RedoCanvasSize> redo(pic->RestoreCanvasSize(record));
  EXPECT_EQ(pic->width, 100);
  EXPECT_EQ(redo->right, -20);
}

// Each pixel-memory allocation of the change, failed in turn: the picture stays exactly as it was.
TEST_F(CanvasSize, RunningOutOfMemoryHalfWayChangesNothing) {
  populate(150, 130);
  const canvas_state before = state_of(*pic);
  const c_paper* work = pic->work.get();
  const Tiles* lower_grid = pic->GetLayer(0)->image->image.get();
  const size_t depth = pic->undo_stack.size();
  int failures = 0;
  for (int n = 0; n < 2000; ++n) {
    int calls = 0;
    hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
    try {
      pic->ResizeCanvas(-10, 20, 30, -40);
      break;
    } catch (const qv_bad_alloc&) {
      ++failures;
    }
    ASSERT_EQ(pic->work.get(), work);
    ASSERT_EQ(pic->GetLayer(0)->image->image.get(), lower_grid);
    ASSERT_EQ(pic->undo_stack.size(), depth);
    ASSERT_EQ(state_of(*pic), before) << n;
  }
  EXPECT_GT(failures, 10);
  EXPECT_EQ(pic->width, 170);
  const canvas_state after = state_of(*pic);
  EXPECT_EQ(pic->Undo(), undo_kind_canvas_size);
  EXPECT_EQ(state_of(*pic), before);
  EXPECT_EQ(pic->Redo(), undo_kind_redo_canvas_size);
  EXPECT_EQ(state_of(*pic), after);
}

// Undo that runs out of memory leaves the picture at the changed size, untouched.
TEST_F(CanvasSize, RunningOutOfMemoryWhileUndoingChangesNothing) {
  int failures = 0;
  for (int n = 0; n < 2000; ++n) {
    populate(150, 130);
    ASSERT_TRUE(pic->ResizeCanvas(-10, 20, 30, -40));
    const canvas_state after = state_of(*pic);
    int calls = 0;
    hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
    try {
      pic->Undo();
      EXPECT_EQ(pic->width, 150);
      break;
    } catch (const qv_bad_alloc&) {
      ++failures;
    }
    ASSERT_EQ(state_of(*pic), after) << n;
    // The record stays on the undo stack, ready for another try.
    ASSERT_NE(top_record(), nullptr);
    ASSERT_TRUE(pic->redo_stack.empty());
  }
  EXPECT_GT(failures, 5);
}

// Redo that runs out of memory keeps the picture and the record where they were.
TEST_F(CanvasSize, RunningOutOfMemoryWhileRedoingChangesNothing) {
  populate(150, 130);
  const canvas_state before = state_of(*pic);
  ASSERT_TRUE(pic->ResizeCanvas(20, -30, -40, 10));
  const canvas_state after = state_of(*pic);
  ASSERT_EQ(pic->Undo(), undo_kind_canvas_size);
  int failures = 0;
  for (int n = 0; n < 2000; ++n) {
    int calls = 0;
    hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
    try {
      pic->Redo();
      break;
    } catch (const qv_bad_alloc&) {
      ++failures;
    }
    ASSERT_EQ(state_of(*pic), before) << n;
    ASSERT_EQ(pic->redo_stack.size(), 1u);
  }
  EXPECT_GT(failures, 5);
  EXPECT_EQ(state_of(*pic), after);
}

}  // namespace
