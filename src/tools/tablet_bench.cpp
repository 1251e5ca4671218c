// The stroke stabiliser's passes at the strongest correction (level 9, strength 8), fed from a
// real 30-second tablet session resampled to 200 and 1000 samples a second, one drain per sample
// as the canvas view drains on every drag, and from a creeping pen; beside the creeping pen, the
// floor its passes cannot go under while they give the same bits. The light way over the same
// input is the yardstick.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/stroke_smoothing.h"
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
  std::vector<double> seconds;
  template <typename F>
  void time(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  void report(benchmark::State& state, const char* name) const {
    if (seconds.empty()) return;
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    double sum = 0;
    for (double s : sorted) sum += s;
    state.counters[std::string(name) + "_mean_us"] = sum / n * 1e6;
    state.counters[std::string(name) + "_median_us"] = median * 1e6;
    state.counters[std::string(name) + "_max_us"] = sorted.back() * 1e6;
    state.counters[std::string(name) + "_passes"] = n;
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

// The floor under the slow-pen passes: what remains of a pass when everything but its one serial
// chain of dependent floating-point operations is taken away.
//
// Each smoothing is one chain from the first arc pull to the last kernel step: an arc pull's C is
// the M the pull before moved, each kernel step takes the value the step before wrote, each sweep
// starts from the value the opposite sweep before it ended with, and each smoothing from the
// values the one before it left. x and y run side by side and pressure apart, so the chain of one
// coordinate is the floor. On it, per arc pull that moves M (from C to the new M):
//   C - A, squared (mul), summed (add), times the other coordinate (mul), the centre's numerator
//   (sub), divided (div), M - A - O (sub), squared (mul), summed (add), root (sqrt), the ratio
//   (div), times the ratio (mul), plus A + O (add), times w (mul), plus (1 - w) M (add);
// per backward kernel step: w times the value before (mul), plus the middle and far terms (add); per
// forward step: w times the value before (mul), plus the middle term (add), plus the far term
// (add). A pull that leaves M alone breaks the chain and counts nothing, and the operations off
// the chain (the other coordinate, the angle tests, the hold-back rule, the copies) count nothing
// either, so the floor is a lower bound of any pass that gives the same bits.
//
// The schedule (every pass's smoothings, their tail lengths and how many pulls moved) is taken
// from a run of the real stabiliser over the same input, untimed, whose smoothings are followed by
// a copy made with the smoothing steps themselves (and checked against the queue they left). The
// timed passes then run only the chain: the same operations in the same dependent order, on
// values kept in range.
struct smoothing_schedule {
  int tail;          // samples of the smoothed tail
  long moved_pulls;  // arc pulls that moved M
};
struct pass_schedule {
  bool full;
  std::vector<smoothing_schedule> smoothings;
};

// Follows every smoothing of the corrected way (strength 8: eight cycles of one arc-pull sweep pair
// and seven kernel sweep pairs) on a copy of the tail, counting the pulls that move.
struct scheduling_tablet : paint::c_tablet {
  scheduling_tablet() : paint::c_tablet(nullptr) {}
  pass_schedule* pass = nullptr;
  bool mismatch = false;
  std::vector<double> x, y;  // the copy's last result
  int first = -1;            // where it lies in the queue

  bool is_holding_back() override {
    check();
    const bool held = paint::c_tablet::is_holding_back();
    if (!held && pass && begun && read_index > 0 && read_index < queue.list.size()) follow();
    return held;
  }
  // The copy must hold the bits the stabiliser left.
  void check() {
    if (first < 0) return;
    for (size_t i = 0; i < x.size(); ++i) {
      const paint::c_packet* p = queue.list[first + static_cast<int>(i)];
      if (p->x != x[i] || p->y != y[i]) mismatch = true;
    }
    first = -1;
  }
  void follow() {
    if (strength != 8) mismatch = true;
    first = read_index - 1;
    const int n = queue.list.size() - first;
    x.resize(n);
    y.resize(n);
    for (int i = 0; i < n; ++i) x[i] = queue.list[first + i]->x, y[i] = queue.list[first + i]->y;
    const double w = current_table[get_level()].weight;
    const double arc = w * w * w * w * 1.08, kernel = w * 15 * 0.0002;
    long moved = 0;
    auto pull = [&](int a, int b, int m, int c) {
      double mx = x[m], my = y[m];
      paint::arc_pull(x[a], y[a], x[b], y[b], mx, my, x[c], y[c], arc);
      moved += mx != x[m] || my != y[m];
      x[m] = mx;
      y[m] = my;
    };
    for (int cycle = 0; cycle < 8; ++cycle) {
      for (int i = n - 4; i >= 0; --i) pull(i, i + 1, i + 2, i + 3);
      for (int i = 0; i <= n - 4; ++i) pull(i + 3, i + 2, i + 1, i);
      for (int k = 0; k < 7; ++k) paint::kernel_sweep_pair(x.data(), y.data(), 0, n - 3, kernel);
    }
    pass->smoothings.push_back({n, moved});
  }
};

// The chain of moved pulls, then of kernel sweep pairs, from v; the operands are loaded from
// memory the compiler cannot see through so that nothing is folded.
struct chain_operands {
  double a = 1, b = 2, e = 4, f = 1, g = 1, h = 1, k = 0.5, w = 0.5, kernel_w = 0.0009, rest = 0.25;
};

__attribute__((noinline)) double pull_chain(double c, long pulls, const chain_operands& o) {
  for (long i = 0; i < pulls; ++i) {
    const double q = c - o.a;
    const double q2 = q * q + o.b;
    const double numerator = o.b * q2 - o.a;
    const double centre = numerator / o.e;
    const double dx = o.f - centre;
    const double d = std::sqrt(dx * dx + o.b);
    const double ratio = o.g / d;
    const double tx = o.h + dx * ratio;
    c = o.k + o.w * tx;
  }
  return c;
}

__attribute__((noinline)) double kernel_chain(double v, long sweep_pairs, int steps, const chain_operands& o) {
  for (long pair = 0; pair < sweep_pairs; ++pair) {
    for (int i = 0; i < steps; ++i) v = o.rest + o.kernel_w * v;
    for (int i = 0; i < steps; ++i) v = o.rest + o.kernel_w * v + o.rest;
  }
  return v;
}

void BM_stabiliser_slow_pen_1000hz_dependent_chain_floor(benchmark::State& state) {
  std::vector<pass_schedule> passes;
  {
    scheduling_tablet t;
    for (const stroke& s : slow_strokes()) {
      t.begin();
      t.configure(10, 8, true);
      t.holding = 1;
      int counter = 0;
      auto run = [&](bool full) {
        passes.push_back({full, {}});
        t.pass = &passes.back();
        if (full)
          t.collect_settled_and_tentative();
        else
          t.correct_whole_queue();
        t.pass = nullptr;
      };
      for (const pen_sample& p : s) {
        push(t, p);
        const bool full = ++counter > 4;
        if (full) counter = 0;
        run(full);
      }
      t.holding = 0;
      run(true);
    }
    t.check();
    if (t.mismatch) {
      state.SkipWithError("the followed smoothings left other bits than the stabiliser");
      return;
    }
  }
  chain_operands operands;
  benchmark::DoNotOptimize(&operands);
  benchmark::ClobberMemory();
  pass_times full, quick;
  long pulls = 0, steps = 0;
  double v = 1;
  for (auto _ : state) {
    for (const pass_schedule& p : passes) {
      (p.full ? full : quick).time([&] {
        for (const smoothing_schedule& s : p.smoothings) {
          v = pull_chain(v, s.moved_pulls, operands);
          v = kernel_chain(v, 8 * 7, std::max(0, s.tail - 2), operands);
        }
      });
    }
    benchmark::DoNotOptimize(v);
  }
  for (const pass_schedule& p : passes)
    for (const smoothing_schedule& s : p.smoothings) {
      pulls += s.moved_pulls;
      steps += 8 * 7 * 2 * std::max(0, s.tail - 2);
    }
  full.report(state, "full");
  quick.report(state, "quick");
  state.counters["chain_pulls_per_pass"] = static_cast<double>(pulls) / passes.size();
  state.counters["chain_kernel_steps_per_pass"] = static_cast<double>(steps) / passes.size();
}
BENCHMARK(BM_stabiliser_slow_pen_1000hz_dependent_chain_floor)->Unit(benchmark::kMillisecond)->Iterations(2);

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
