// The path menu's two operations at the sizes an illustrator meets: rasterising a 4000x4000
// ellipse into the picture mask with and without antialiasing, beside a memcpy of the mask's
// bytes; and stroking a 1000-item path with a 20-pixel round brush on one thread, beside a memcpy
// of the layer bytes a 20-pixel band along the path covers.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <thread>

#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/path.h"
#include "document/pic.h"
#include "document/pic_view.h"
#include "foundation/task_mgr.h"
#include "vector/fill_path.h"
#include "vector/path_paint.h"
#include "vector/path_shapes.h"

using namespace paint;

namespace {

constexpr int side = 4000;

void ellipse_fill(benchmark::State& state, unsigned char antialias) {
  qvbench::pools pools;
  Pic pic(&pools.mgr, side, side);
  PicView view;
  view.pic = &pic;
  SubPath ellipse;
  SetEllipse(&ellipse, 0.5, 0.5, side - 0.5, side - 0.5);
  auto* bitmap = new c_bitmap<unsigned char>(side + 2, side + 2);
  c_bitmap_shift<unsigned char> mask(bitmap, 1, 1, side, side, true);
  for (auto _ : state) {
    c_fill_path_data filler(&view);
    filler.add_sub_path(&ellipse);
    filler.rasterise(mask, antialias);
    benchmark::DoNotOptimize(mask.row(side / 2)[side / 2]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * side * side);
}

void BM_FillPath_Ellipse4000x4000_Antialiased(benchmark::State& state) { ellipse_fill(state, 1); }
BENCHMARK(BM_FillPath_Ellipse4000x4000_Antialiased)->Unit(benchmark::kMillisecond);

void BM_FillPath_Ellipse4000x4000_Hard(benchmark::State& state) { ellipse_fill(state, 0); }
BENCHMARK(BM_FillPath_Ellipse4000x4000_Hard)->Unit(benchmark::kMillisecond);

void BM_FillPath_Ellipse4000x4000_Memcpy(benchmark::State& state) {
  qvbench::memcpy_reference(state, static_cast<size_t>(side) * side);
}
BENCHMARK(BM_FillPath_Ellipse4000x4000_Memcpy)->Unit(benchmark::kMillisecond);

// A triangle on a 100 x 100 picture whose far corner lies a million pixels to the right, beside
// the same triangle cut at the canvas edge (what shows of it) and a memcpy of the mask's bytes.
void small_fill(benchmark::State& state, double far_x, double far_y) {
  qvbench::pools pools;
  Pic pic(&pools.mgr, 100, 100);
  PicView view;
  view.pic = &pic;
  SubPath triangle;
  for (const Pos2d& p : {Pos2d{10, 10}, Pos2d{far_x, far_y}, Pos2d{10, 90}}) triangle.AddItem(p, p, p, 1, 2);
  auto* bitmap = new c_bitmap<unsigned char>(102, 102);
  c_bitmap_shift<unsigned char> mask(bitmap, 1, 1, 100, 100, true);
  for (auto _ : state) {
    c_fill_path_data filler(&view);
    filler.add_sub_path(&triangle);
    filler.rasterise(mask, 1);
    benchmark::DoNotOptimize(mask.row(50)[50]);
  }
}

void BM_FillPath_OutlineAMillionPixelsPastA100x100Canvas(benchmark::State& state) { small_fill(state, 1e6, 50); }
BENCHMARK(BM_FillPath_OutlineAMillionPixelsPastA100x100Canvas)->Unit(benchmark::kMicrosecond);

void BM_FillPath_OutlineAMillionPixelsPastA100x100Canvas_CutAtTheEdge(benchmark::State& state) {
  small_fill(state, 100, 10 + 40 * 90 / (1e6 - 10));
}
BENCHMARK(BM_FillPath_OutlineAMillionPixelsPastA100x100Canvas_CutAtTheEdge)->Unit(benchmark::kMicrosecond);

void BM_FillPath_OutlineAMillionPixelsPastA100x100Canvas_Memcpy(benchmark::State& state) {
  qvbench::memcpy_reference(state, 102 * 102);
}
BENCHMARK(BM_FillPath_OutlineAMillionPixelsPastA100x100Canvas_Memcpy)->Unit(benchmark::kMicrosecond);

// 1000 items in ten rows of a hundred, 36 px apart along a wave, handles a third of the way to
// each neighbour: about 70,000 px of outline (the returns between rows included) on a 4000 x 4000
// picture.
std::unique_ptr<SubPath> wavy_sub_path() {
  auto sub = std::make_unique<SubPath>();
  for (int i = 0; i < 1000; ++i) {
    const double x = 200 + 36.0 * (i % 100), y = 200 + 360.0 * (i / 100) + 100 * std::sin(i / 5.0);
    sub->AddItem({x - 12, y}, {x, y}, {x + 12, y}, 1, 2);
  }
  return sub;
}

double anchor_length(const SubPath& sub) {
  double length = 0;
  for (int i = 0; i + 1 < sub.items.size(); ++i)
    length += std::hypot(sub.items[i + 1]->anchor.x - sub.items[i]->anchor.x,
                         sub.items[i + 1]->anchor.y - sub.items[i]->anchor.y);
  return length;
}

// A round tip the engine scales to the brush size: full inside, fading over its outer tenth.
BrushBitmap* round_tip() {
  static BrushBitmap* tip = [] {
    auto* t = new BrushBitmap(100);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const double d = std::hypot(x + 0.5 - 50, y + 0.5 - 50) / 50;
        t->at(x, y) = static_cast<uint16_t>(d >= 1 ? 0 : d <= 0.9 ? 255 : 255 * (1 - d) / 0.1);
      }
    return t;
  }();
  return tip;
}

void BM_StrokePath_1000Items_20px(benchmark::State& state) {
  hook_scope<hook<int()>> one_thread(processor_count_hook, [] { return 1; });
  destroy_task_mgr();
  {
    qvbench::pools pools;
    c_brush_mgr mgr;
    auto* brush = new c_brush;
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
    brush->set_aa(true, false);
    brush->slots[bp_opacity].set(256);
    brush->set_size(20, false);
    Pic pic(&pools.mgr, side, side);
    Layer* layer = pic.layers->new_layer(0);
    pic.SetCurrentLayer(layer);
    PicView view;
    view.pic = &pic;
    Path path;
    path.AddSubPath(wavy_sub_path().release());
    pic.current_path = &path;
    BrushEngine engine;
    engine.SetBrushBitmap(round_tip());
    // The first stroke pays for the work surface's pages; the others measure the painting.
    stroke_path(&view);
    pic.Undo();
    for (auto _ : state) {
      stroke_path(&view);
      state.PauseTiming();
      pic.Undo();  // keeps the undo history and the layer the same size every iteration
      state.ResumeTiming();
    }
    pic.current_path = nullptr;
  }
  destroy_task_mgr();
}
BENCHMARK(BM_StrokePath_1000Items_20px)->Unit(benchmark::kMillisecond);

void BM_StrokePath_1000Items_20px_Memcpy(benchmark::State& state) {
  qvbench::memcpy_reference(state, static_cast<size_t>(anchor_length(*wavy_sub_path()) * 20 * 4));
}
BENCHMARK(BM_StrokePath_1000Items_20px_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
