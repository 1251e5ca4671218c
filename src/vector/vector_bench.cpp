// Curve fitting of a pen run, flattening of long paths and the nearest-segment query that runs
// on every pointer move, each with a reference beside it on one thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "document/bench_support.h"
#include "document/pen_points.h"
#include "document/vec_path.h"
#include "vector/conv_vec.h"
#include "vector/sub_path_geometry.h"

using namespace paint;

namespace {

// A wavy stroke 500 px long: 1000 samples half a pixel apart along x, swinging 30 px either way.
void add_wavy_run(c_conv_vec& fit) {
  for (int i = 0; i < 1000; ++i) fit.add_point(100 + i * 0.5, 200 + 30 * std::sin(i / 40.0), 1);
}

void BM_FitRun_1000Points(benchmark::State& state) {
  int segments = 0;
  for (auto _ : state) {
    c_conv_vec fit;
    add_wavy_run(fit);
    fit.convert();
    segments = fit.segments.size();
    benchmark::DoNotOptimize(segments);
  }
  state.counters["segments"] = segments;
}
BENCHMARK(BM_FitRun_1000Points)->Unit(benchmark::kMicrosecond);

// Reference: only collecting the same samples, what a stroke costs the fitter without the fit.
void BM_FitRun_1000Points_CollectOnly(benchmark::State& state) {
  for (auto _ : state) {
    c_conv_vec fit;
    add_wavy_run(fit);
    benchmark::DoNotOptimize(fit.points.size());
  }
}
BENCHMARK(BM_FitRun_1000Points_CollectOnly)->Unit(benchmark::kMicrosecond);

// 1000 items, 20 px apart along a gentle wave, with handles a third of the way to each neighbour.
std::unique_ptr<SubPath> long_sub_path() {
  auto sub = std::make_unique<SubPath>();
  for (int i = 0; i < 1000; ++i) {
    const double x = 20.0 * i, y = 300 + 100 * std::sin(i / 15.0);
    sub->AddItem({x - 6.7, y}, {x, y}, {x + 6.7, y}, 1, 2);
  }
  return sub;
}

// The previous result is freed only after the next one is made: freeing it first lets the heap
// shrink and grow back every iteration, which measures the system's page faults, not the work.
void BM_Subdivide_1000Items_4Levels(benchmark::State& state) {
  auto sub = long_sub_path();
  std::unique_ptr<SubPath> previous;
  for (auto _ : state) {
    std::unique_ptr<SubPath> fine(Subdivide(*sub, 4));
    benchmark::DoNotOptimize(fine->items.size());
    previous = std::move(fine);
  }
}
BENCHMARK(BM_Subdivide_1000Items_4Levels)->Unit(benchmark::kMicrosecond);

// Reference: copying the bytes of the 15985 items the subdivision makes.
void BM_Subdivide_1000Items_4Levels_Memcpy(benchmark::State& state) {
  qvbench::memcpy_reference(state, (1 + 999 * 16) * sizeof(c_path_item));
}
BENCHMARK(BM_Subdivide_1000Items_4Levels_Memcpy);

void make_long_stroke(c_pen_points& stroke) {
  stroke.path = new vec::Path;
  for (int i = 0; i < 1000; ++i) {
    auto* it = new vec::c_path_item;
    const double x = 20.0 * i, y = 300 + 100 * std::sin(i / 15.0);
    it->in_handle = {x - 6.7, y};
    it->anchor = {x, y};
    it->out_handle = {x + 6.7, y};
    it->pressure = 2048;
    stroke.path->items.push_back(it);
  }
}

void BM_FlattenPenStroke_1000Items(benchmark::State& state) {
  c_pen_points stroke;
  make_long_stroke(stroke);
  for (auto _ : state) {
    stroke.flatten();
    benchmark::DoNotOptimize(stroke.raw_points.size());
  }
  state.counters["points"] = stroke.raw_points.size();
}
BENCHMARK(BM_FlattenPenStroke_1000Items)->Unit(benchmark::kMicrosecond);

// Reference: copying the bytes of the points it makes, both lists.
void BM_FlattenPenStroke_1000Items_Memcpy(benchmark::State& state) {
  c_pen_points stroke;
  make_long_stroke(stroke);
  stroke.flatten();
  qvbench::memcpy_reference(state, 2 * stroke.raw_points.size() * sizeof(c_pen_point));
}
BENCHMARK(BM_FlattenPenStroke_1000Items_Memcpy);

void BM_NearestSegment_300Items(benchmark::State& state) {
  auto sub = long_sub_path();
  while (sub->items.size() > 300) {
    delete sub->items.back();
    sub->items.pop_back();
  }
  int i = 0;
  for (auto _ : state) {
    Pos2d q(13.0 * (i % 461), 300 + 50 * std::cos(i * 0.7));
    benchmark::DoNotOptimize(NearestSegment(sub.get(), q));
    ++i;
  }
}
BENCHMARK(BM_NearestSegment_300Items)->Unit(benchmark::kMicrosecond);

}  // namespace
