// The dab pipeline end to end with the normal brush: one dab of each size (a soft round tip,
// antialiased, normal kernel, opacity 256) on one thread and with the worker pool, beside a
// memcpy of the dab's work pixels; and the replay of a recorded 30-second tablet session at three
// brush sizes, reporting dabs per second and how many times faster than it was drawn.

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/types/bt_normal.h"
#include "brush/types/dab_bench_support.h"
#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "foundation/task_mgr.h"

namespace {

using namespace paint;
using qvbench::painting;
using qvbench::event;
using qvbench::recorded_session;

void dab_end_to_end(benchmark::State& state, int processors) {
  const int size = static_cast<int>(state.range(0));
  painting p(processors);
  p.brush->set_size(size, false);
  p.engine->BeginPaint(p.pic.get(), nullptr, 2);
  c_brush_type* type = p.engine->brush_type();
  c_paper* paper = p.pic->GetPaper();
  type->dab_opacity = 256;
  int i = 0;
  for (auto _ : state) {
    // A quarter-pixel wander so the tip is resampled at changing offsets, as along a stroke.
    const double off = 0.25 * (i++ & 3);
    type->dab(paper, 512 + off, 512 + off, size / 2.0, Rgb16{0x8000, 0x4000, 0x2000}, nullptr);
  }
  p.engine->EndPaint();
  state.SetItemsProcessed(state.iterations());
  state.counters["dab_Mpx_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * size * size / 1e6, benchmark::Counter::kIsRate);
}

void BM_dab_one_thread(benchmark::State& state) { dab_end_to_end(state, 1); }
// 128 and 160 pixels lie either side of the smallest dab the pool takes.
void dab_sizes(benchmark::internal::Benchmark* b) {
  for (int px : {1, 18, 19, 50, 64, 128, 160, 256, 400}) b->Arg(px);
  b->ArgName("px");
}
BENCHMARK(BM_dab_one_thread)->Apply(dab_sizes);

void BM_dab_worker_pool(benchmark::State& state) { dab_end_to_end(state, 0); }
BENCHMARK(BM_dab_worker_pool)->Apply(dab_sizes)->UseRealTime();

// The work pixels a dab of that size covers, copied once.
void BM_memcpy_reference_dab_pixels(benchmark::State& state) {
  qvbench::memcpy_reference(state, static_cast<size_t>(state.range(0) * state.range(0)) * sizeof(paper_pixel));
}
BENCHMARK(BM_memcpy_reference_dab_pixels)
    ->Arg(1)
    ->Arg(18)
    ->Arg(19)
    ->Arg(50)
    ->Arg(64)
    ->Arg(128)
    ->Arg(160)
    ->Arg(200)
    ->Arg(256)
    ->Arg(400)
    ->ArgName("px");

// Counts the dabs of the normal brush.
struct counting_normal : c_bt_normal {
  long long dabs = 0;
  void dab(c_paper* paper, double x, double y, double r, dab_colour c, span_kernel k) override {
    ++dabs;
    c_bt_normal::dab(paper, x, y, r, c, k);
  }
};

void replay(benchmark::State& state, int processors) {
  const std::vector<event>& events = recorded_session();
  if (events.empty()) {
    state.SkipWithError("the recorded session is missing");
    return;
  }
  const int size = static_cast<int>(state.range(0));
  painting p(processors, 1024, 768);
  p.brush->set_size(size, false);
  p.brush->prs_bits = 3;
  delete p.engine->registry[0];
  auto* type = new counting_normal;
  type->engine = p.engine.get();
  p.engine->registry[0] = type;
  const double duration = events.back().t - events.front().t;
  for (auto _ : state) {
    qvbench::replay_session(p, events);
    state.PauseTiming();
    p.pic->ClearHistory();
    state.ResumeTiming();
  }
  state.counters["dabs_per_s"] = benchmark::Counter(static_cast<double>(type->dabs), benchmark::Counter::kIsRate);
  state.counters["times_faster_than_drawn"] =
      benchmark::Counter(duration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_replay_30s_session_one_thread(benchmark::State& state) { replay(state, 1); }
BENCHMARK(BM_replay_30s_session_one_thread)->Arg(5)->Arg(50)->Arg(200)->ArgName("size")->Unit(benchmark::kMillisecond);

void BM_replay_30s_session_worker_pool(benchmark::State& state) { replay(state, 0); }
BENCHMARK(BM_replay_30s_session_worker_pool)
    ->Arg(5)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("size")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
