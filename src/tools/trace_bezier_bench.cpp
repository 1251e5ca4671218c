// Trace Bezier and the comic-panel guides through the tool owner of a headless canvas view on a
// 4000 x 3000 picture with a dark wave across it: a press that refits a 10-segment path, Enter on
// the path (fitting, 160 fine items with pressures from boxes of the brush size, and the commit
// that draws them with a normal brush of that size), and the guide snap of one pointer move with
// 50 guides. Each beside a memcpy of the picture's composite rows, the bytes the work looks at.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "commands/command_ids.h"
#include "document/bench_support.h"
#include "document/layer_list.h"
#include "document/path.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "foundation/dib.h"
#include "tools/ctools.h"
#include "tools/koma_guide.h"
#include "tools/tablet.h"
#include "tools/tool_data.h"
#include "view/canvas_view.h"

using namespace paint;

namespace {

constexpr int pic_w = 4000, pic_h = 3000;

double wave_y(double x) { return 1500 + 400 * std::sin(x / 500.0); }

// Picture, brush, engine, tool state and a view whose client pixels are picture pixels.
struct trace_scene {
  qvbench::pools pools;
  c_brush_mgr mgr;
  c_brush* brush = new c_brush;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<BrushEngine> engine;
  std::unique_ptr<c_tool_data> tools_state;
  std::unique_ptr<CanvasView> view;
  double state_size = 0;

  const double saved_max_size = g_max_brush_size;

  explicit trace_scene(double brush_size) {
    // The largest brush the settings allow, so that the engine's dab buffers take size 800.
    g_max_brush_size = 800;
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
    brush->set_size(brush_size, false);
    pic = std::make_unique<Pic>(&pools.mgr, pic_w, pic_h);
    pic->SetCurrentLayer(pic->layers->new_layer(0));
    for (int y = 0; y < pic_h; ++y) std::memset(pic->composite->pixel_address(1, y + 1), 255, pic_w * 3);
    for (int x = 0; x < pic_w; ++x) {
      const int c = static_cast<int>(wave_y(x));
      for (int y = c - 2; y <= c + 2; ++y) std::memset(pic->composite->pixel_address(x + 1, y + 1), 20, 3);
    }
    engine = std::make_unique<BrushEngine>();
    tools_state = std::make_unique<c_tool_data>();
    tools_state->set_tool(2);
    state_size = brush->size;
    view = std::make_unique<CanvasView>(nullptr, nullptr, pic.get());
    view->center_x = view->center_y = 0;
  }
  ~trace_scene() {
    c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
    tools_state.reset();
    engine.reset();
    pic.reset();
    g_max_brush_size = saved_max_size;
  }
  // Eleven anchors along the wave, 350 px apart, handles a little off the line.
  std::unique_ptr<SubPath> wave_path() const {
    auto sub = std::make_unique<SubPath>();
    for (int i = 0; i <= 10; ++i) {
      const double x = 200 + 350.0 * i, y = wave_y(x);
      sub->AddItem({x - 117, y + 30}, {x, y}, {x + 117, y - 30}, 1.0, 2.0);
    }
    return sub;
  }
};

void composite_copy(const Pic& pic, std::vector<unsigned char>& into) {
  const size_t row = static_cast<size_t>(pic_w) * 3;
  for (int y = 0; y < pic_h; ++y) std::memcpy(into.data() + row * y, pic.composite->pixel_address(1, y + 1), row);
  benchmark::DoNotOptimize(into.data());
}

// One press of the tenth segment's end: the whole path refitted and shown.
void BM_TracePress_4000x3000_10Segments(benchmark::State& state) {
  trace_scene s(20);
  c_ctools* t = s.view->tools;
  auto path = s.wave_path();
  path->items.back()->anchor.x += 1;  // off its snap point, so the press adds its own
  std::vector<unsigned char> copy(static_cast<size_t>(pic_w) * pic_h * 3);
  qvbench::beside ref(state);
  for (auto _ : state) {
    state.PauseTiming();
    delete t->trace_path;
    t->trace_path = path->Clone();
    delete t->trace_path->items.back();
    t->trace_path->items.pop_back();
    state.ResumeTiming();
    const Pos2d end = path->items.back()->anchor;
    ref.work([&] { t->trace_bezier_down(static_cast<int>(end.x), static_cast<int>(end.y)); });
    ref.reference("memcpy_composite", [&] { composite_copy(*s.pic, copy); });
  }
  s.pic->SetCurrentCommand(0, nullptr);
}
BENCHMARK(BM_TracePress_4000x3000_10Segments)->Unit(benchmark::kMillisecond);

// Enter: fitted, cut into 161 fine items with pressures from the picture, committed with the brush.
void BM_TraceEnter_4000x3000_160Items(benchmark::State& state) {
  trace_scene s(static_cast<double>(state.range(0)));
  c_ctools* t = s.view->tools;
  auto path = s.wave_path();
  std::vector<unsigned char> copy(static_cast<size_t>(pic_w) * pic_h * 3);
  qvbench::beside ref(state);
  for (auto _ : state) {
    state.PauseTiming();
    s.pic->SetCurrentCommand(cmd_brush_mode_bezier, &t->curve_command);
    delete t->trace_path;
    t->trace_path = path->Clone();
    state.ResumeTiming();
    ref.work([&] { t->trace_bezier_key_down(13); });
    ref.reference("memcpy_composite", [&] { composite_copy(*s.pic, copy); });
  }
  state.counters["brush_size"] = s.state_size;
}
BENCHMARK(BM_TraceEnter_4000x3000_160Items)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(5);

// 50 guides in general position (1225 crossings), the view at zoom 0.25 turned 30 degrees.
void BM_KomaSnapThroughTheView_50Guides(benchmark::State& state) {
  trace_scene s(20);
  s.view->zoom = 0.25;
  s.view->SetAngleRaw(0.5236, false);
  for (int i = 0; i < 50; ++i) {
    const double a = i * 0.0628 + 0.01;
    add_koma_guide(s.view.get(), {2000 + 100 * std::cos(a) + i * 7, 1500 + 100 * std::sin(a)},
                   {2000 - 100 * std::cos(a) + i * 7, 1500 - 100 * std::sin(a) + i});
  }
  c_ctools* t = s.view->tools;
  std::vector<unsigned char> src(1225 * sizeof(Pos2d), 1), dst(src.size());
  qvbench::beside ref(state);
  int move = 0;
  for (auto _ : state) {
    ref.work([&] {
      int x = 300 + (move & 255), y = 400 + (move >> 8 & 255);
      ++move;
      t->snap_koma_guide(x, y);
      benchmark::DoNotOptimize(x + y);
    });
    ref.reference("memcpy_crossings", [&] {
      std::memcpy(dst.data(), src.data(), src.size());
      benchmark::DoNotOptimize(dst.data());
    });
  }
  state.counters["crossings"] = t->guides->crossings.size();
}
BENCHMARK(BM_KomaSnapThroughTheView_50Guides)->Unit(benchmark::kMicrosecond);

}  // namespace
