// The canvas view's pointer work on a 1920 x 1080 client over a 3000 x 2000 picture at 100 %,
// shown on a bitmap's canvas standing in for the window, with a memcpy of the client's bytes
// beside as the yardstick.
// - A hover move with the brush cursor circle (50 px): the circle rebuilt, its old and new
//   rectangles flagged, and the idle pass that shows them.
// - One drag event of a stabilised freehand stroke with a 50 px brush: eight tablet packets fed
//   through the stabiliser (level 9, strength 8) to the brush engine, and the idle redraw. On the
//   view's own schedule (at 100 % a full pass after every four quick passes, each event's time
//   counted as quick_ or full_ by the pass it ran: median and the spread from the 10th to the 90th
//   percentile), and with every event a full pass.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/settings/brush.h"
#include "brush/types/dab_bench_support.h"
#include "document/bench_support.h"
#include "document/pic.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/view_blits.h"

namespace {

using paint::CanvasView;

constexpr int client_w = 1920, client_h = 1080;

struct scene {
  scene() : p(0, 3000, 2000) {
    bench_app();
    paint::install_view_blits();
    p.brush->set_size(50, false);
    p.brush->slots[paint::bp_brush_circle].set(1);
    window.SetSize(client_w, client_h);
    view = std::make_unique<CanvasView>(nullptr, window.Canvas(), p.pic.get());
    view->Resize(client_w, client_h);
    view->SetView(1500, 1000, 1, 0);
    view->Redraw();
    idle();
  }
  ~scene() {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
  void idle() {
    int budget = 45;
    bool done = true;
    view->Idle(budget, done);
  }
  qvbench::painting p;
  TBitmap window;
  std::unique_ptr<CanvasView> view;
};

void hover_move(benchmark::State& state) {
  scene s;
  int i = 0;
  for (auto _ : state) {
    const int x = 400 + (i & 255) * 3, y = 300 + (i & 127);
    s.view->MouseMove(0, x, y);
    s.idle();
    ++i;
    benchmark::DoNotOptimize(s.view->screen_buffer()->bits);
  }
}

// A stroke of eight packets per drag event across the client; a new stroke every 256 events.
void drag_event(benchmark::State& state, bool full) {
  scene s;
  s.p.brush->slots[paint::bp_stroke_correct].set(1);
  s.p.brush->slots[paint::bp_correct_level].set(1);
  paint::c_tablet* tab = s.view->GetTablet();
  paint::BrushEngine* engine = s.p.engine.get();
  auto start = [&] {
    engine->BeginPaint(s.p.pic.get(), s.view.get(), 2);
    engine->StrokeBegin(200, 500, 0, 0);
    tab->begin();
    tab->configure(10, 8, true);
    tab->holding = 1;
    s.view->tablet_stroke = 1;
  };
  auto stop = [&] {
    s.view->tablet_stroke = 0;
    tab->holding = 0;
    engine->EndPaint();
    s.p.pic->ClearHistory();
  };
  start();
  int event = 0;
  double t = 0;
  std::vector<double> quick_times, full_times;
  for (auto _ : state) {
    if (event == 256) {
      state.PauseTiming();
      stop();
      start();
      event = 0;
      state.ResumeTiming();
    }
    for (int k = 0; k < 8; ++k) {
      paint::c_packet* packet = tab->new_packet();
      const double u = event * 8 + k;
      packet->x = 200 + u * 0.75;
      packet->y = 500 + 150 * std::sin(u * 0.01);
      packet->pressure = 2500;
      packet->time = t += 1;
      tab->queue.list.push_back(packet);
    }
    if (full) engine->final_pass = 1;
    const auto t0 = std::chrono::steady_clock::now();
    s.view->FeedTabletPackets();
    s.idle();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    (paint::feed_pass_counter() == 0 ? full_times : quick_times).push_back(ms);
    ++event;
    benchmark::DoNotOptimize(s.view->screen_buffer()->bits);
  }
  auto report = [&](std::vector<double>& v, const std::string& name) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))]; };
    state.counters[name + "median_ms"] = at(0.5);
    state.counters[name + "p10_ms"] = at(0.1);
    state.counters[name + "p90_ms"] = at(0.9);
    state.counters[name + "events"] = static_cast<double>(v.size());
  };
  report(quick_times, "quick_");
  report(full_times, "full_");
  engine->final_pass = 0;
  stop();
}

void register_all() {
  const std::string view = "canvas view 1920x1080 of 3000x2000/";
  benchmark::RegisterBenchmark((view + "hover move with the 50 px cursor circle").c_str(), hover_move)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((view + "drag event, 8 packets, 50 px brush, the view's own pass schedule with redraw").c_str(),
                               [](benchmark::State& s) { drag_event(s, false); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      (view + "drag event, 8 packets, 50 px brush, full pass level 9 strength 8 with redraw").c_str(),
      [](benchmark::State& s) { drag_event(s, true); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy 1920x1080x3 bytes (reference)", [](benchmark::State& s) {
    qvbench::memcpy_reference(s, size_t{client_w} * client_h * 3);
  })->Unit(benchmark::kMillisecond);
}

const int registered = (register_all(), 0);

}  // namespace
