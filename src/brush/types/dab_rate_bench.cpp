// Dab rate and stroke replay of the normal brush on one thread and a 2048 x 2048 picture, painted
// once before the timing starts (the picture's first touch is not measured).
//
// Dabs: diameters 10, 50, 100 and 200, a soft round tip full inside nine tenths of its radius,
// full opacity, centres a quarter of the diameter apart along a closed curve over the picture, so
// that every dab lands at another sub-pixel offset, as along a stroke. One iteration is a batch of
// 400 dabs. Beside it, a memcpy of the batch's work pixels.
//
// Stroke: the recorded 30-second tablet session at diameters 10, 50 and 200, each run of pressed
// events one stroke from pen down to pen up, pressure on opacity only, a dab every half radius.
//
// Each is timed in the same iterations as the previous form of the dab path (dab_forms::previous:
// the curve walk that works everything out again for every straight piece and steps through
// memory, and the serial stamp in stores of its own), so that "x_previous" is this form's time as
// a multiple of that one's (below 1 is faster). Times are the processor time of the benchmark's
// thread: the machine is shared. Beside each, a memcpy of the work pixels its dabs cover.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "brush/types/brush_type.h"
#include "brush/types/bt_normal.h"
#include "brush/types/dab_bench_support.h"
#include "brush/dab/dab_forms.h"
#include "document/paint/paper.h"
#include "document/pic.h"

namespace {

using namespace paint;
using qvbench::painting;
using qvbench::event;
using qvbench::recorded_session;
using qvbench::thread_seconds;
using qvbench::timed_beside;

constexpr int side = 2048;
constexpr int dabs_per_batch = 400;

std::vector<std::pair<double, double>> dab_centres(int diameter) {
  return qvbench::dab_centres(diameter, side, dabs_per_batch);
}


// Runs f with the previous form of the dab path chosen, then the current one again.
// QV_BENCH_NO_PREVIOUS set in the environment leaves the previous form out (for profiling the
// current one alone).
template <class F>
void in_previous_form(F&& f) {
  static const bool skip = std::getenv("QV_BENCH_NO_PREVIOUS") != nullptr;
  if (skip) return;
  const dab_forms now = g_dab_forms;
  g_dab_forms = dab_forms::previous();
  f();
  g_dab_forms = now;
}

void BM_dab_rate_2048(benchmark::State& state) {
  const int diameter = static_cast<int>(state.range(0));
  const auto centres = dab_centres(diameter);
  painting p(1, side, side);
  p.brush->set_size(diameter, false);
  p.engine->BeginPaint(p.pic.get(), nullptr, 2);
  c_brush_type* type = p.engine->brush_type();
  c_paper* paper = p.pic->GetPaper();
  type->dab_opacity = 256;
  const Rgb16 colour{0x8000, 0x4000, 0x2000};
  auto batch = [&] {
    for (const auto& [x, y] : centres) type->dab(paper, x, y, diameter / 2.0, colour, nullptr);
  };
  batch();
  {
    timed_beside both(state, "previous");
    for (auto _ : state) {
      both.work(batch);
      both.reference([&] { in_previous_form(batch); });
    }
  }
  p.engine->EndPaint();
  state.SetItemsProcessed(state.iterations() * dabs_per_batch);
  state.counters["dabs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * dabs_per_batch, benchmark::Counter::kIsRate);
}

void dab_diameters(benchmark::internal::Benchmark* b) {
  for (int px : {10, 50, 100, 200}) b->Arg(px);
  b->ArgName("px");
}
BENCHMARK(BM_dab_rate_2048)->Apply(dab_diameters)->Unit(benchmark::kMicrosecond)->UseManualTime();

// One thread copying n bytes per iteration, timed as the benchmarks above are.
void memcpy_bytes(benchmark::State& state, size_t n) {
  std::vector<char> from(n, 1), to(n);
  for (auto _ : state) {
    const double start = thread_seconds();
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    state.SetIterationTime(thread_seconds() - start);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// The work pixels of a batch of dabs, copied once.
void BM_memcpy_reference_dab_rate_2048(benchmark::State& state) {
  const auto d = static_cast<size_t>(state.range(0));
  memcpy_bytes(state, d * d * dabs_per_batch * sizeof(paper_pixel));
}
BENCHMARK(BM_memcpy_reference_dab_rate_2048)->Apply(dab_diameters)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Counts the dabs and the straight pieces of the normal brush.
struct counting_normal : c_bt_normal {
  long long dabs = 0, pieces = 0;
  bool draw_segment(double x0, double y0, double p0, double x1, double y1, double p1, double t0, double t1) override {
    ++pieces;
    return c_bt_normal::draw_segment(x0, y0, p0, x1, y1, p1, t0, t1);
  }
  void dab(c_paper* paper, double x, double y, double r, dab_colour c, span_kernel k) override {
    ++dabs;
    c_bt_normal::dab(paper, x, y, r, c, k);
  }
};


// The normal brush of the replay at that diameter: pressure on opacity only, a dab every half
// radius (spacing in 1/128 of the radius), its dabs and pieces counted.
counting_normal* stroke_brush(painting& p, int diameter) {
  p.brush->set_size(diameter, false);
  p.brush->prs_bits = 2;
  p.brush->slots[bp_spacing].set(64);
  delete p.engine->registry[0];
  auto* type = new counting_normal;
  type->engine = p.engine.get();
  p.engine->registry[0] = type;
  return type;
}

// The dabs of one replay at that diameter.
long long replay_dabs(const std::vector<event>& events, int64_t diameter) {
  if (events.empty()) return 0;
  painting p(1, side, side);
  counting_normal* type = stroke_brush(p, static_cast<int>(diameter));
  qvbench::replay_session(p, events);
  return type->dabs;
}

void BM_stroke_replay_2048(benchmark::State& state) {
  const std::vector<event>& events = recorded_session();
  if (events.empty()) {
    state.SkipWithError("the recorded session is missing");
    return;
  }
  const int diameter = static_cast<int>(state.range(0));
  painting p(1, side, side);
  counting_normal* type = stroke_brush(p, diameter);
  qvbench::replay_session(p, events);
  p.pic->ClearHistory();
  type->dabs = 0;
  type->pieces = 0;
  {
    timed_beside both(state, "previous");
    for (auto _ : state) {
      both.work([&] { qvbench::replay_session(p, events); });
      state.PauseTiming();
      p.pic->ClearHistory();
      both.reference([&] { in_previous_form([&] { qvbench::replay_session(p, events); }); });
      p.pic->ClearHistory();
      state.ResumeTiming();
    }
  }
  state.counters["dabs_per_replay"] =
      benchmark::Counter(static_cast<double>(type->dabs) / 2, benchmark::Counter::kAvgIterations);
  state.counters["pieces_per_replay"] =
      benchmark::Counter(static_cast<double>(type->pieces) / 2, benchmark::Counter::kAvgIterations);
}
// The work pixels of the replay's dabs, copied once.
void BM_memcpy_reference_stroke_replay_2048(benchmark::State& state) {
  const std::vector<event>& events = recorded_session();
  const auto d = static_cast<size_t>(state.range(0));
  memcpy_bytes(state, d * d * static_cast<size_t>(replay_dabs(events, state.range(0))) * sizeof(paper_pixel));
}

BENCHMARK(BM_stroke_replay_2048)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("px")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_memcpy_reference_stroke_replay_2048)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("px")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
