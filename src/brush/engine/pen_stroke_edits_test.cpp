// Pen-stroke edits on a pen-stroke layer, drawn by the real engine and normal brush: deleting,
// re-shaping and re-styling strokes, undoing and redoing them, and duplicating the layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "document/brush_ref.h"
#include "document/edits/pic_layer_ops.h"
#include "document/image_object.h"
#include "document/layer_image.h"
#include "document/paint/paint_test_fixture.h"
#include "document/pen_points.h"
#include "document/pen_stroke_copy.h"
#include "document/undo/undo_paint.h"
#include "document/undo/undo_pen_stroke.h"
#include "document/vec_path.h"
#include "foundation/config_globals.h"
#include "foundation/task_mem.h"

namespace {

using paint::c_brush;
using paint::c_pen_points;
using paint::Layer;
using paint::Pic;
using paint::UndoData;

using point = std::array<double, 3>;  // x, y, pressure

// A straight stroke at full pressure. The engine draws a stroke's segments up to its last point,
// the segment to that point excluded, so the end point comes twice.
std::vector<point> line(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 4096}, {x1, y1, 4096}, {x1, y1, 4096}};
}

std::array<int, 4> object_pixel(const paint::c_vec_object* o, int x, int y) {
  return pictest::tile_pixel(o->grid->get(x / 64, y / 64), x % 64, y % 64);
}

std::vector<point> raw_points(const c_pen_points& s) {
  std::vector<point> out;
  for (const paint::c_pen_point* p : s.raw_points) out.push_back({p->x, p->y, p->pressure});
  return out;
}

// Everything of a pen-stroke layer an edit may change, to compare states exactly.
struct layer_state {
  std::vector<const c_pen_points*> strokes;
  std::vector<const paint::c_vec_object*> objects;
  std::vector<std::vector<unsigned char>> pixels;  // each object's grid
  std::vector<std::vector<point>> points;
  std::vector<const c_brush*> brushes;
  std::vector<std::array<int, 3>> colours;
  bool operator==(const layer_state&) const = default;
};

layer_state state_of(const Layer& l) {
  layer_state s;
  for (const c_pen_points* p : l.pen_strokes) {
    s.strokes.push_back(p);
    s.points.push_back(raw_points(*p));
    s.brushes.push_back(p->brush);
    s.colours.push_back({p->color.first, p->color.second, p->color.third});
  }
  for (const paint::c_vec_object* o : l.image->objects) {
    s.objects.push_back(o);
    s.pixels.push_back(painttest::grid_bytes(*o->grid));
  }
  return s;
}

struct pen_edits : enginetest::fixture {
  int limit_before = g_undo_limit;

  void SetUp() override {
    make(192, 128);
    layer->vector = 1;
    layer->pen_stroke = 1;
    // A hard square tip of 16 pixels, opaque, with the first dab of every stroke at its start, so
    // that a stroke paints the same pixels whenever it is drawn.
    brush->slots[paint::bp_type].set(1);
    brush->set_size(16, false);
    brush->set_aa(false, false);
    brush->prs_bits = 0;
    brush->slots[paint::bp_opacity].set(256);
    brush->slots[paint::bp_spacing].set(64);
    brush->slots[paint::bp_curve_interp].set(0);
    paint::g_brush_stamp = true;
    colors.set_drawing_color(0x204080);  // red 0x80, green 0x40, blue 0x20
  }
  void TearDown() override {
    paint::g_brush_stamp = false;
    g_undo_limit = limit_before;
  }

  c_pen_points* draw(const std::vector<point>& pts, Layer* on = nullptr) {
    Layer* target = on ? on : layer;
    pic->SetCurrentLayer(target);
    engine->BeginPaint(pic.get(), nullptr, 2);
    for (size_t i = 0; i < pts.size(); ++i) {
      const point& p = pts[i];
      const double t = static_cast<double>(i) * 10;
      if (i == 0)
        engine->StrokeBegin(p[0], p[1], p[2], t);
      else if (i + 1 == pts.size())
        engine->StrokeEnd(p[0], p[1], p[2], t);
      else
        engine->StrokeMove(p[0], p[1], p[2], t);
    }
    engine->EndPaint();
    return target->pen_strokes.empty() ? nullptr : target->pen_strokes.back();
  }

  static c_pen_points* loose_stroke(const std::vector<point>& pts) {
    auto s = std::make_unique<c_pen_points>();
    for (size_t i = 0; i < pts.size(); ++i) s->add_point(pts[i][0], pts[i][1], pts[i][2], static_cast<double>(i) * 10);
    s->update_bounds();
    return s.release();
  }

  c_brush* brush_of_size(double size) {
    auto b = std::make_unique<c_brush>();
    b->assign(*brush);
    b->set_size(size, false);
    return b.release();
  }

  // Takes every block off the pools' free lists, so that tiles come from the heap, where running
  // out of memory can be simulated.
  std::vector<std::unique_ptr<paint::tile4>> drained;
  void drain_pools() {
    while (pools.mgr.free_count(0) > 0) {
      drained.push_back(std::make_unique<paint::tile4>());
      pools.mgr.alloc(drained.back().get());
    }
  }

  // Runs the operation with its first heap allocation failing, then its second, and so on until it
  // succeeds; after each failure, unchanged() asserts that nothing changed. Returns the number of
  // failures.
  int fail_each_allocation(const std::function<void()>& run, const std::function<void(int)>& unchanged) {
    int failures = 0;
    for (int n = 0; n < 5000; ++n) {
      drain_pools();
      int calls = 0;
      bool failed = false;
      {
        hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
        try {
          run();
        } catch (const paint::qv_bad_alloc&) {
          failed = true;
        }
      }
      if (!failed) break;
      ++failures;
      unchanged(n);
      if (::testing::Test::HasFatalFailure()) break;
    }
    return failures;
  }

  UndoData* top() { return pic->undo_stack.empty() ? nullptr : pic->undo_stack.back(); }
  // The layer's strokes and objects stand in one order, each stroke with its own object.
  void expect_strokes_match_objects(const Layer& l) {
    ASSERT_EQ(l.pen_strokes.size(), l.image->objects.size());
    for (int i = 0; i < l.pen_strokes.size(); ++i)
      ASSERT_EQ(l.pen_strokes[static_cast<unsigned>(i)]->image_object, l.image->objects[static_cast<unsigned>(i)]) << i;
  }
};

TEST_F(pen_edits, DeletingAndUndoingDrawsTheSameStrokeAgainAtItsPlace) {
  draw(line(20, 20, 60, 20));
  c_pen_points* middle = draw({{20, 60, 4096}, {100, 60, 4096}, {100, 100, 4096}, {100, 100, 4096}});
  draw(line(150, 20, 150, 100));
  const layer_state before = state_of(*layer);
  EXPECT_EQ(object_pixel(middle->image_object, 100, 80), (std::array<int, 4>{0x80, 0x40, 0x20, 255}));

  pic->DeletePenStroke(layer, middle);
  EXPECT_EQ(pic->current_command, 0);
  EXPECT_EQ(layer->pen_strokes.size(), 2);
  EXPECT_EQ(layer->image->objects.size(), 2);
  auto* removed = dynamic_cast<paint::c_redo_vec_brush*>(top());
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->kind, 33);
  EXPECT_EQ(removed->stroke, middle);
  EXPECT_EQ(middle->image_object, nullptr);

  // Undo draws it again: the same stroke object, in its place, with the same points and pixels.
  EXPECT_EQ(pic->Undo(), 33);
  EXPECT_EQ(layer->pen_strokes[1], middle);
  expect_strokes_match_objects(*layer);
  layer_state again = state_of(*layer);
  EXPECT_EQ(again.pixels, before.pixels);
  EXPECT_EQ(again.points, before.points);
  EXPECT_EQ(again.strokes, before.strokes);
  auto* drawn = dynamic_cast<paint::c_undo_vec_brush*>(pic->redo_stack.back());
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->stroke, middle);

  EXPECT_EQ(pic->Redo(), 32);
  EXPECT_EQ(layer->pen_strokes.size(), 2);
  EXPECT_FALSE(paint::layer_has_stroke(layer, middle));
  ASSERT_NE(dynamic_cast<paint::c_redo_vec_brush*>(top()), nullptr);
  EXPECT_EQ(static_cast<paint::c_redo_vec_brush*>(top())->stroke, middle);

  // And back once more, then the drawing itself is undone and redone.
  EXPECT_EQ(pic->Undo(), 33);
  EXPECT_EQ(state_of(*layer).pixels, before.pixels);
  EXPECT_EQ(pic->Undo(), 5);  // the last stroke's drawing
  EXPECT_EQ(layer->pen_strokes.size(), 2);
  EXPECT_EQ(pic->Redo(), 33);
  EXPECT_EQ(pic->Redo(), 32);
  EXPECT_EQ(state_of(*layer).pixels, (std::vector<std::vector<unsigned char>>{before.pixels[0], before.pixels[2]}));
}

TEST_F(pen_edits, ReshapingAndUndoingKeepsTheStrokeWithItsOldGeometry) {
  c_pen_points* s = draw(line(20, 20, 60, 20));
  paint::c_vec_object* object = s->image_object;
  const layer_state before = state_of(*layer);
  const std::vector<point> moved = line(20, 90, 120, 90);

  pic->TransformPenStroke(engine.get(), layer, nullptr, s, loose_stroke(moved));
  EXPECT_EQ(pic->current_command, 0);
  auto* record = dynamic_cast<paint::c_undo_vec_brush_transform*>(top());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, 34);
  EXPECT_EQ(record->stroke, s);
  ASSERT_NE(record->saved_stroke, nullptr);
  EXPECT_EQ(raw_points(*record->saved_stroke), before.points[0]);
  // The stroke keeps its object; the object holds the new pixels.
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(layer->pen_strokes[0], s);
  EXPECT_EQ(s->image_object, object);
  EXPECT_EQ(raw_points(*s), moved);
  EXPECT_EQ(s->top, 90);
  EXPECT_EQ(s->right, 120);
  EXPECT_EQ(object_pixel(object, 40, 20)[3], 0);
  EXPECT_EQ(object_pixel(object, 100, 90), (std::array<int, 4>{0x80, 0x40, 0x20, 255}));
  // Dabs every 4 pixels from 20 to 116, each 16 pixels wide from 8 left of its centre.
  EXPECT_EQ(object_pixel(object, 12, 90)[3], 255);
  EXPECT_EQ(object_pixel(object, 11, 90)[3], 0);
  EXPECT_EQ(object_pixel(object, 123, 90)[3], 255);
  EXPECT_EQ(object_pixel(object, 124, 90)[3], 0);
  const layer_state reshaped = state_of(*layer);

  EXPECT_EQ(pic->Undo(), 34);
  EXPECT_EQ(state_of(*layer), before);
  EXPECT_EQ(s->image_object, object);
  EXPECT_EQ(pic->Redo(), 34);
  EXPECT_EQ(state_of(*layer), reshaped);
}

TEST_F(pen_edits, ReStylingSwapsColourAndBrushAndBack) {
  c_pen_points* s = draw(line(20, 20, 60, 20));
  c_brush* old_brush = s->brush;
  const layer_state before = state_of(*layer);
  c_brush* wide = brush_of_size(32);

  // Colour words blue, green, red: the stroke turns red 0x30, green 0x20, blue 0x10.
  pic->PushUndo(pic->ReplacePenStroke(layer, s, nullptr, wide, 0x1000, 0x2000, 0x3000));
  auto* record = dynamic_cast<paint::c_undo_vec_transform3*>(top());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, 35);
  EXPECT_EQ(record->old_brush, old_brush);
  EXPECT_EQ(record->old_color.first, 0x2000);   // blue
  EXPECT_EQ(record->old_color.third, 0x8000);   // red
  EXPECT_EQ(s->brush, wide);
  EXPECT_EQ(s->color.first, 0x1000);
  EXPECT_EQ(s->color.second, 0x2000);
  EXPECT_EQ(s->color.third, 0x3000);
  EXPECT_EQ(object_pixel(s->image_object, 40, 20), (std::array<int, 4>{0x30, 0x20, 0x10, 255}));
  // The wider tip reaches 16 pixels above the line and 15 below it; the old one 8 and 7.
  EXPECT_EQ(object_pixel(s->image_object, 40, 4)[3], 255);
  EXPECT_EQ(object_pixel(s->image_object, 40, 3)[3], 0);
  EXPECT_EQ(object_pixel(s->image_object, 40, 35)[3], 255);
  EXPECT_EQ(object_pixel(s->image_object, 40, 36)[3], 0);
  const layer_state restyled = state_of(*layer);

  EXPECT_EQ(pic->Undo(), 35);
  EXPECT_EQ(state_of(*layer), before);
  EXPECT_EQ(s->brush, old_brush);
  auto* inverse = dynamic_cast<paint::c_undo_vec_transform3*>(pic->redo_stack.back());
  ASSERT_NE(inverse, nullptr);
  EXPECT_EQ(inverse->old_brush, wide);
  EXPECT_EQ(pic->Redo(), 35);
  EXPECT_EQ(state_of(*layer), restyled);
  EXPECT_EQ(s->brush, wide);
}

TEST_F(pen_edits, ReStylingGivesTheStrokeAPathToDrawAlong) {
  c_pen_points* s = draw(line(20, 20, 60, 20));
  const layer_state before = state_of(*layer);
  auto path = std::make_unique<vec::Path>();
  for (double x : {30.0, 150.0}) {
    auto item = std::make_unique<vec::c_path_item>();
    item->anchor = item->in_handle = item->out_handle = paint::Pos2d{x, 100};
    item->pressure = item->pressure_q1 = item->pressure_q2 = item->pressure_q3 = 4096;
    path->items.push_back(item.release());
  }
  vec::Path* given = path.get();
  pic->PushUndo(pic->ReplacePenStroke(layer, s, path.release(), brush_of_size(16), 0x2000, 0x4000, 0x8000));
  EXPECT_EQ(s->path, given);
  EXPECT_EQ(object_pixel(s->image_object, 40, 20)[3], 0);
  EXPECT_EQ(object_pixel(s->image_object, 100, 100), (std::array<int, 4>{0x80, 0x40, 0x20, 255}));
  EXPECT_EQ(pic->Undo(), 35);
  EXPECT_EQ(s->path, nullptr);
  EXPECT_EQ(state_of(*layer).pixels, before.pixels);
  EXPECT_EQ(pic->Redo(), 35);
  EXPECT_EQ(s->path, given);
}

TEST_F(pen_edits, EditsRefuseStrokesThatAreNotWhereTheySayAndChangeNothing) {
  c_pen_points* s = draw(line(20, 20, 60, 20));
  Layer* other = pic->layers->new_layer(1);
  const layer_state before = state_of(*layer);
  const int records = pic->undo_stack.size();
  std::unique_ptr<c_pen_points> loose(loose_stroke(line(1, 1, 2, 2)));
  EXPECT_EQ(pictest::thrown([&] { pic->DeletePenStroke(other, s); }), "error");
  EXPECT_EQ(pictest::thrown([&] { delete pic->DrawPenStroke(engine.get(), layer, s); }), "error");
  EXPECT_EQ(pictest::thrown([&] { pic->TransformPenStroke(engine.get(), other, nullptr, s, loose.get()); }), "error");
  EXPECT_EQ(pictest::thrown([&] { pic->TransformPenStroke(engine.get(), layer, nullptr, s, s); }), "error");
  // Handing in the stroke's own brush would leave it with two holders.
  EXPECT_EQ(pictest::thrown([&] { delete pic->ReplacePenStroke(layer, s, nullptr, s->brush, 0, 0, 0); }), "error");
  EXPECT_EQ(state_of(*layer), before);
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_EQ(pic->GetCurrentLayer(), layer);
}

// The replay inside an edit pushes a paint record of its own and takes it back: redo records and
// the oldest undo step survive it.
TEST_F(pen_edits, AReplayKeepsTheRedoStackAndEveryUndoStep) {
  c_pen_points* first = draw(line(20, 20, 60, 20));
  pic->DeletePenStroke(layer, first);
  c_pen_points* second = draw(line(20, 80, 60, 80));
  EXPECT_EQ(pic->Undo(), 5);   // the second stroke comes off: its redo record holds it
  EXPECT_EQ(pic->Undo(), 33);  // the first is replayed
  ASSERT_EQ(pic->redo_stack.size(), 2);
  EXPECT_EQ(pic->Redo(), 32);
  EXPECT_EQ(pic->Redo(), 33);
  EXPECT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(layer->pen_strokes[0], second);

  // A full stack loses one step for the re-shape and none for its replay.
  g_undo_limit = 5;
  for (int i = 0; i < 8; ++i) draw(line(10.0 + i, 110, 12.0 + i, 110));
  const int full = pic->undo_stack.size();
  const UndoData* second_oldest = pic->undo_stack[1];
  pic->TransformPenStroke(engine.get(), layer, nullptr, second, loose_stroke(line(30, 40, 90, 40)));
  EXPECT_EQ(pic->undo_stack.size(), full);
  EXPECT_EQ(pic->undo_stack.front(), second_oldest);
}

// Records that own a stroke, its former geometry, or a former path and brush free them when they
// are dropped, and a stroke handed from record to record is freed once (the sanitizers watch).
TEST_F(pen_edits, RecordsDroppedAtTheUndoLimitFreeWhatTheyOwn) {
  // A brush's address is on this list only once the brush was freed (a later brush at the same
  // address can only come after that).
  std::vector<const c_brush*> freed;
  hook_scope note(paint::delete_brush, [&](c_brush* b) {
    freed.push_back(b);
    delete b;
  });
  g_undo_limit = 5;
  c_pen_points* s = draw(line(20, 20, 60, 20));
  const c_brush* first = s->brush;
  pic->TransformPenStroke(engine.get(), layer, nullptr, s, loose_stroke(line(20, 50, 60, 50)));
  c_brush* second = brush_of_size(24);
  pic->PushUndo(pic->ReplacePenStroke(layer, s, nullptr, second, 1, 2, 3));
  pic->PushUndo(pic->ReplacePenStroke(layer, s, nullptr, brush_of_size(20), 1, 2, 3));
  c_pen_points* gone = draw(line(20, 90, 60, 90));
  const c_brush* gone_brush = gone->brush;
  pic->DeletePenStroke(layer, gone);
  EXPECT_EQ(pic->Undo(), 33);
  EXPECT_EQ(pic->Undo(), 5);  // its redo record owns the stroke again
  auto was_freed = [&](const c_brush* b) { return std::find(freed.begin(), freed.end(), b) != freed.end(); };
  freed.clear();
  for (int i = 0; i < 8; ++i) draw(line(10.0 + i, 110, 12.0 + i, 110));
  // The two re-style records held the first brush and the second; the stroke drawn and deleted
  // left with the redo stack, its brush with it.
  EXPECT_TRUE(was_freed(first));
  EXPECT_TRUE(was_freed(second));
  EXPECT_TRUE(was_freed(gone_brush));
  EXPECT_EQ(s->brush->size, 20);
}

TEST_F(pen_edits, AStrokeDrawnAgainIsPaintedAloneNotWithTheLayersOwnPixels) {
  c_pen_points* s = draw(line(20, 20, 60, 20));
  const layer_state before = state_of(*layer);
  // A bucket-like operation paints the layer's own grid, and the work surface keeps its tiles.
  engine->BeginPaint(pic.get(), nullptr, 8);
  engine->StrokeBegin(30, 24, 4096, 0);
  engine->StrokeMove(50, 24, 4096, 10);
  engine->StrokeEnd(50, 24, 4096, 20);
  engine->EndPaint();
  const std::vector<unsigned char> own = painttest::grid_bytes(layer);
  ASSERT_EQ(pictest::layer_pixel(layer, 40, 24)[3], 255);
  pic->TransformPenStroke(engine.get(), layer, nullptr, s, loose_stroke(line(20, 20, 60, 20)));
  EXPECT_EQ(state_of(*layer).pixels, before.pixels);
  EXPECT_EQ(painttest::grid_bytes(layer), own);
  pic->DeletePenStroke(layer, s);
  EXPECT_EQ(pic->Undo(), 33);
  EXPECT_EQ(state_of(*layer).pixels, before.pixels);
  EXPECT_EQ(painttest::grid_bytes(layer), own);
}

// A stroke is drawn again as it was drawn, whatever tool and colour the user holds now.
TEST_F(pen_edits, AStrokeDrawnAgainIgnoresTheEraserAndTheTransparentColour) {
  c_pen_points* s = draw(line(20, 20, 60, 20));
  const layer_state before = state_of(*layer);
  pic->DeletePenStroke(layer, s);
  engine->tool_number = 3;
  colors.transparent_on = true;
  EXPECT_EQ(pic->Undo(), 33);
  EXPECT_EQ(state_of(*layer).strokes, before.strokes);
  EXPECT_EQ(state_of(*layer).pixels, before.pixels);
  pic->TransformPenStroke(engine.get(), layer, nullptr, s, loose_stroke(line(20, 20, 60, 20)));
  EXPECT_EQ(state_of(*layer).pixels, before.pixels);
}

TEST_F(pen_edits, DuplicatingAPenStrokeLayerCopiesItsStrokesAndObjects) {
  draw(line(20, 20, 60, 20));
  draw(line(20, 60, 100, 60));
  const layer_state source = state_of(*layer);
  Layer* copy = pic->GetLayerOps(pic.get())->DuplicateLayer(layer);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->vector, 1);
  EXPECT_EQ(copy->pen_stroke, 1);
  expect_strokes_match_objects(*copy);
  const layer_state copied = state_of(*copy);
  EXPECT_EQ(copied.pixels, source.pixels);
  EXPECT_EQ(copied.points, source.points);
  EXPECT_EQ(copied.colours, source.colours);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(copied.strokes[i], source.strokes[i]);
    EXPECT_NE(copied.objects[i], source.objects[i]);
    ASSERT_NE(copied.brushes[i], nullptr);
    EXPECT_NE(copied.brushes[i], source.brushes[i]);
    EXPECT_EQ(copied.brushes[i]->size, 16);
  }
  // The copy is edited on its own.
  pic->DeletePenStroke(copy, copy->pen_strokes[0]);
  EXPECT_EQ(state_of(*layer), source);
  EXPECT_EQ(pic->Undo(), 33);
  EXPECT_EQ(pic->Undo(), 10);
  EXPECT_EQ(state_of(*layer), source);
}

TEST_F(pen_edits, DuplicatingAPenStrokeLayerThatRunsOutOfMemoryAddsNothing) {
  draw(line(20, 20, 60, 20));
  draw(line(20, 60, 150, 60));
  const layer_state source = state_of(*layer);
  const int layers = pic->GetLayerCount(), records = pic->undo_stack.size();
  const int failures = fail_each_allocation([&] { pic->GetLayerOps(pic.get())->DuplicateLayer(layer); },
                                            [&](int n) {
                                              ASSERT_EQ(pic->GetLayerCount(), layers) << n;
                                              ASSERT_EQ(pic->undo_stack.size(), records) << n;
                                              ASSERT_EQ(state_of(*layer), source) << n;
                                            });
  EXPECT_GT(failures, 2);
  EXPECT_EQ(pic->GetLayerCount(), layers + 1);
}

// Running out of memory at any allocation of an edit or of its undo leaves the layer and both
// stacks as they were.
TEST_F(pen_edits, RunningOutOfMemoryAnywhereInAnEditChangesNothing) {
  c_pen_points* s = draw(line(20, 20, 60, 20));
  draw(line(20, 60, 100, 60));
  pic->DeletePenStroke(layer, s);
  std::unique_ptr<c_pen_points> saved(loose_stroke(line(30, 100, 150, 100)));
  struct step {
    const char* name;
    std::function<void()> run;
  };
  c_pen_points* kept = layer->pen_strokes[0];
  const std::vector<step> steps = {
      {"undo of a delete", [&] { pic->Undo(); }},
      {"reshape", [&] { pic->TransformPenStroke(engine.get(), layer, nullptr, kept, saved.get()); }},
      {"restyle", [&] { pic->PushUndo(pic->ReplacePenStroke(layer, kept, nullptr, nullptr, 1, 2, 3)); }},
  };
  for (const step& st : steps) {
    const layer_state before = state_of(*layer);
    const int undo = pic->undo_stack.size(), redo = pic->redo_stack.size();
    const int failures = fail_each_allocation(st.run, [&](int n) {
      ASSERT_EQ(state_of(*layer), before) << st.name << " " << n;
      ASSERT_EQ(pic->undo_stack.size(), undo) << st.name << " " << n;
      ASSERT_EQ(pic->redo_stack.size(), redo) << st.name << " " << n;
      ASSERT_EQ(pic->paint_kind, 0);
      ASSERT_EQ(pic->GetCurrentLayer(), layer);
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(failures, 0) << st.name;
    if (std::string(st.name) == "reshape") saved.release();  // the record holds it now
  }
}

// Random edits, undos and redos leave a layer whose every stroke looks as if it had just been
// drawn: the same pixels as drawing the strokes again from scratch on an empty layer.
TEST_F(pen_edits, RandomEditsUndosAndRedosMatchARedrawFromScratch) {
  g_undo_limit = 6;
  std::mt19937 rng(20261214);
  auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto points = [&] {
    std::vector<point> pts;
    const int n = number(2, 4);
    for (int i = 0; i < n; ++i) pts.push_back({double(number(4, 186)), double(number(4, 122)), 4096});
    pts.push_back(pts.back());
    return pts;
  };
  auto any_stroke = [&]() -> c_pen_points* {
    if (layer->pen_strokes.empty()) return nullptr;
    return layer->pen_strokes[static_cast<unsigned>(number(0, layer->pen_strokes.size() - 1))];
  };
  // Every stroke drawn again, in order, on an empty layer of a new picture, must look the same.
  auto expect_as_redrawn = [&](int step) {
    auto fresh = std::make_unique<Pic>(&pools.mgr, 192, 128);
    Layer* redrawn = fresh->layers->new_layer(0);
    redrawn->vector = 1;
    redrawn->pen_stroke = 1;
    fresh->SetCurrentLayer(redrawn);
    for (c_pen_points* s : layer->pen_strokes) engine->ReplayStroke(fresh.get(), nullptr, s);
    ASSERT_EQ(redrawn->pen_strokes.size(), layer->pen_strokes.size()) << step;
    const layer_state got = state_of(*layer), want = state_of(*redrawn);
    ASSERT_EQ(got.pixels, want.pixels) << step;
    ASSERT_EQ(got.points, want.points) << step;
    ASSERT_EQ(got.colours, want.colours) << step;
  };
  int most = 0;
  for (int step = 0; step < 400; ++step) {
    c_pen_points* s = any_stroke();
    switch (number(0, 8)) {
      case 0:
      case 1:
        draw(points());
        break;
      case 2:
        if (s) pic->DeletePenStroke(layer, s);
        break;
      case 3:
        if (s) pic->TransformPenStroke(engine.get(), layer, nullptr, s, loose_stroke(points()));
        break;
      case 4:
        if (s) {
          const auto w = [&] { return static_cast<uint16_t>(number(0, 255) << 8); };
          pic->PushUndo(pic->ReplacePenStroke(layer, s, nullptr, brush_of_size(number(4, 24)), w(), w(), w()));
        }
        break;
      case 5:
      case 6:
        pic->Undo();
        break;
      default:
        pic->Redo();
    }
    ASSERT_NO_FATAL_FAILURE(expect_strokes_match_objects(*layer));
    ASSERT_EQ(painttest::grid_bytes(layer), std::vector<unsigned char>(6, 0)) << step;
    ASSERT_EQ(pic->paint_kind, 0);
    most = std::max(most, layer->pen_strokes.size());
    if (step % 25 == 24) {
      ASSERT_NO_FATAL_FAILURE(expect_as_redrawn(step));
    }
  }
  EXPECT_GE(most, 4);
}

}  // namespace
