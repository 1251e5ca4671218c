// The stroke stabiliser's passes at the strongest correction (level 9, strength 8), fed from a
// real 30-second tablet session resampled to 200 and 1000 samples a second, one drain per sample
// as the canvas view drains on every drag. The light way over the same input is the yardstick.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tablet.h"

namespace {

struct pen_sample {
  double x, y, pressure;
};
using stroke = std::vector<pen_sample>;

// The pen-down runs of the recorded session (time in s, x, y, pressure 0..1 a line), resampled
// by linear interpolation to rate samples a second, until about limit samples. The environment
// variable QV_SHARED_TESTDATA overrides where the shared test data lie.
std::vector<stroke> recorded_strokes(double rate, size_t limit) {
  const char* root = std::getenv("QV_SHARED_TESTDATA");
  std::ifstream in(std::string(root ? root : QV_SHARED_TESTDATA) + "/strokes/painting30sec.dat");
  struct event {
    double t, x, y, p;
  };
  std::vector<std::vector<event>> runs;
  std::string line;
  bool down = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    event e{};
    if (!(fields >> e.t >> e.x >> e.y >> e.p)) continue;
    if (e.p <= 0) {
      down = false;
      continue;
    }
    if (!down) runs.emplace_back();
    down = true;
    runs.back().push_back(e);
  }
  std::vector<stroke> out;
  size_t total = 0;
  for (const auto& run : runs) {
    if (run.size() < 2 || total >= limit) continue;
    stroke s;
    size_t k = 0;
    for (double t = run.front().t; t <= run.back().t; t += 1 / rate) {
      while (k + 2 < run.size() && run[k + 1].t < t) ++k;
      const event &a = run[k], &b = run[k + 1];
      const double f = std::clamp((t - a.t) / (b.t - a.t), 0.0, 1.0);
      s.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, (a.p + (b.p - a.p) * f) * 4096});
    }
    total += s.size();
    out.push_back(std::move(s));
  }
  return out;
}

// A pen creeping at 0.05 px a sample: the unread tail grows to the level's longest (73 samples).
std::vector<stroke> slow_strokes() {
  stroke s;
  for (int i = 0; i < 1500; ++i) s.push_back({200 + i * 0.05, 300 + std::sin(i * 0.01) * 10, 2000});
  return {s};
}

void push(paint::c_tablet& t, const pen_sample& s) {
  paint::c_packet* p = t.new_packet();
  p->x = s.x;
  p->y = s.y;
  p->pressure = s.pressure;
  t.queue.list.push_back(p);
}

struct pass_times {
  double sum = 0, max = 0;
  int count = 0;
  template <typename F>
  void time(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sum += s;
    max = std::max(max, s);
    ++count;
  }
  void report(benchmark::State& state, const char* name) const {
    if (!count) return;
    state.counters[std::string(name) + "_mean_us"] = sum / count * 1e6;
    state.counters[std::string(name) + "_max_us"] = max * 1e6;
    state.counters[std::string(name) + "_passes"] = count;
  }
};

// The view's corrected feed: a full pass when more than interval drains passed since the last,
// else a quick pass; at the release the holding flag goes off and a last full pass runs.
void replay_corrected(benchmark::State& state, const std::vector<stroke>& strokes, int interval) {
  if (strokes.empty()) {
    state.SkipWithError("no strokes: painting30sec.dat not found");
    return;
  }
  paint::c_tablet t(nullptr);
  pass_times full, quick;
  for (auto _ : state) {
    for (const stroke& s : strokes) {
      t.begin();
      t.configure(10, 8, true);
      t.holding = 1;
      int counter = 0;
      for (const pen_sample& p : s) {
        push(t, p);
        if (++counter > interval) {
          counter = 0;
          full.time([&] { t.collect_settled_and_tentative(); });
        } else {
          quick.time([&] { t.correct_whole_queue(); });
        }
      }
      t.holding = 0;
      full.time([&] { t.collect_settled_and_tentative(); });
      benchmark::DoNotOptimize(t.settled.list.size());
    }
  }
  full.report(state, "full");
  quick.report(state, "quick");
}

void BM_stabiliser_full_pass_every_drain(benchmark::State& state) {
  replay_corrected(state, recorded_strokes(static_cast<double>(state.range(0)), 3000), 0);
}
BENCHMARK(BM_stabiliser_full_pass_every_drain)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_stabiliser_full_and_quick_passes_interval_4(benchmark::State& state) {
  replay_corrected(state, recorded_strokes(static_cast<double>(state.range(0)), 3000), 4);
}
BENCHMARK(BM_stabiliser_full_and_quick_passes_interval_4)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_stabiliser_slow_pen_1000hz(benchmark::State& state) { replay_corrected(state, slow_strokes(), 4); }
BENCHMARK(BM_stabiliser_slow_pen_1000hz)->Unit(benchmark::kMillisecond)->Iterations(2);

// Yardstick: the light way (table A, 50 kernel sweep pairs) over the same input.
void BM_light_way_reference(benchmark::State& state) {
  const std::vector<stroke> strokes = recorded_strokes(static_cast<double>(state.range(0)), 3000);
  if (strokes.empty()) {
    state.SkipWithError("no strokes: painting30sec.dat not found");
    return;
  }
  paint::c_tablet t(nullptr);
  pass_times drains;
  for (auto _ : state) {
    for (const stroke& s : strokes) {
      t.begin();
      t.configure(10, 8, false);
      t.holding = 1;
      for (const pen_sample& p : s) {
        push(t, p);
        drains.time([&] {
          while (t.next_packet()) {
          }
        });
      }
      t.holding = 0;
      while (t.next_packet()) {
      }
    }
  }
  drains.report(state, "drain");
}
BENCHMARK(BM_light_way_reference)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
