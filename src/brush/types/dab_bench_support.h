#pragma once
// What the brush type benchmarks share: a soft round tip and a picture with a brush manager, one
// brush and an engine, on a worker pool of a chosen size.

#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "foundation/task_mgr.h"

namespace qvbench {

using namespace paint;

// One event of the recorded 30-second tablet session: time in seconds, position, pressure.
struct event {
  double t, x, y, p;
};

// The recorded session (empty when the shared test data are missing).
inline const std::vector<event>& recorded_session() {
  static const std::vector<event> events = [] {
    std::vector<event> out;
    std::ifstream in(std::string(QV_SHARED_TESTDATA) + "/strokes/painting30sec.dat");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      event e{};
      if (s >> e.t >> e.x >> e.y >> e.p) out.push_back(e);
    }
    return out;
  }();
  return events;
}

// Dab centres a quarter of the diameter apart along a Lissajous curve over a side x side picture
// that stays a dab's diameter inside it: count of them.
inline std::vector<std::pair<double, double>> dab_centres(int diameter, int side, size_t count) {
  std::vector<std::pair<double, double>> out;
  const double c = side / 2.0, a = side / 2.0 - diameter - 8, step = diameter / 4.0;
  auto at = [&](double t) { return std::pair{c + a * std::sin(3 * t + 0.3), c + a * std::sin(2 * t)}; };
  double t = 0;
  std::pair<double, double> p = at(t);
  out.push_back(p);
  while (out.size() < count) {
    // Small parameter steps until the curve has gone one spacing on.
    std::pair<double, double> q = p;
    double walked = 0;
    while (walked < step) {
      t += 1e-4;
      const std::pair<double, double> r = at(t);
      walked += std::hypot(r.first - q.first, r.second - q.second);
      q = r;
    }
    p = q;
    out.push_back(p);
  }
  return out;
}

// A 400-pixel round tip, full inside, fading over its outer tenth.
inline BrushBitmap* round_tip() {
  static BrushBitmap* tip = [] {
    auto* t = new BrushBitmap(400);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const double d = std::hypot(x + 0.5 - 200, y + 0.5 - 200) / 200;
        t->at(x, y) = static_cast<uint16_t>(d >= 1 ? 0 : d <= 0.9 ? 255 : 255 * (1 - d) / 0.1);
      }
    return t;
  }();
  return tip;
}

// A picture, a manager with one brush and an engine with the tip, on a pool of the given size
// (1: no workers).
struct painting {
  explicit painting(int processors, int width = 1024, int height = 1024)
      : count(processor_count_hook,
              [processors] { return processors > 0 ? processors : static_cast<int>(std::thread::hardware_concurrency()); }) {
    destroy_task_mgr();
    brush = new c_brush;
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
    brush->set_aa(true, false);
    brush->slots[bp_opacity].set(256);
    brush->slots[bp_curve_interp].set(1);
    pic = std::make_unique<Pic>(&pools.mgr, width, height);
    layer = pic->layers->new_layer(0);
    pic->SetCurrentLayer(layer);
    engine = std::make_unique<BrushEngine>();
    engine->SetBrushBitmap(round_tip());
  }
  ~painting() {
    engine.reset();
    pic.reset();
    destroy_task_mgr();
  }
  qvbench::pools pools;
  hook_scope<hook<int()>> count;
  c_brush_mgr mgr;
  c_brush* brush;
  std::unique_ptr<Pic> pic;
  Layer* layer;
  std::unique_ptr<BrushEngine> engine;
};

// Paints the events with p's engine: each run of pressed events is one stroke, painted and pushed
// as one undo step; ended() is called after each stroke's painting closes.
template <class Ended>
void replay_session(painting& p, const std::vector<event>& events, Ended&& ended) {
  bool down = false;
  for (const event& e : events) {
    const double pressure = e.p * 4096, ms = e.t * 1000;
    if (e.p > 0 && !down) {
      p.engine->BeginPaint(p.pic.get(), nullptr, 2);
      p.engine->StrokeBegin(e.x, e.y, pressure, ms);
      down = true;
    } else if (e.p > 0) {
      p.engine->StrokeMove(e.x, e.y, pressure, ms);
    } else if (down) {
      p.engine->StrokeEnd(e.x, e.y, pressure, ms);
      p.engine->EndPaint();
      ended();
      down = false;
    }
  }
  if (down) {
    p.engine->EndPaint();
    ended();
  }
}

inline void replay_session(painting& p, const std::vector<event>& events) {
  replay_session(p, events, [] {});
}

// The processor time of this thread: the machine is shared, and the wall clock would count the
// time other processes had it.
inline double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the work and, in the same iterations, a reference doing the same job (so that both meet
// the same load of a shared machine): each iteration's time is the work's (manual time, in
// processor time of this thread); "<name>_us" is the reference's time per iteration and
// "x_<name>" the work's as a multiple of it (0.5 is twice its rate).
class timed_beside {
 public:
  timed_beside(benchmark::State& state, std::string name) : state_(state), name_(std::move(name)) {}
  timed_beside(const timed_beside&) = delete;
  timed_beside& operator=(const timed_beside&) = delete;
  ~timed_beside() {
    const double rounds = static_cast<double>(state_.iterations());
    if (rounds == 0 || reference_ <= 0) return;
    state_.counters[name_ + "_us"] = reference_ / rounds * 1e6;
    state_.counters["x_" + name_] = work_ / reference_;
  }
  template <class F>
  void work(F&& f) {
    const double start = thread_seconds();
    f();
    const double took = thread_seconds() - start;
    work_ += took;
    state_.SetIterationTime(took);
  }
  template <class F>
  void reference(F&& f) {
    const double start = thread_seconds();
    f();
    reference_ += thread_seconds() - start;
  }

 private:
  benchmark::State& state_;
  std::string name_;
  double work_ = 0, reference_ = 0;
};

}  // namespace qvbench
