// Ruler hovers of a 1920 x 1080 canvas view of a 4000 x 3000 picture, per pointer move, one
// thread, shown on a bitmap's canvas standing in for the window:
// - a perspective grid of 2 x 25 lines: the nearest line of the active group found, made the
//   engine's ruler and the picture's ruler line, and the overlay refreshed;
// - focus lines: the ray from the focus through the pointer to the canvas edge, shown;
// - beside them, the overlay refresh alone with the grid's 50 lines as the tool guide (every cell
//   copied, the overlays drawn, every cell shown): what each hover would cost if it showed the
//   whole client again; the hovers show only the cells under the old and the new line.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "document/bench_support.h"
#include "document/brush_engine_ref.h"
#include "document/path.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "tools/tablet.h"
#include "vector/grid.h"
#include "view/canvas_view.h"
#include "view/picture_grid.h"
#include "view/view_blits.h"

namespace {

using paint::CanvasView;
using paint::Pos2d;

constexpr int client_w = 1920, client_h = 1080;

struct fake_engine : paint::CBrushEngine {
  void ReplayStroke(paint::Pic*, paint::PicView*, paint::c_pen_points*) override {}
  paint::c_vec_object* DrawPenStroke(paint::Pic*, paint::PicView*, paint::c_pen_points*) override { return nullptr; }
};

struct scene {
  qvbench::pools pools;
  std::unique_ptr<paint::Pic> pic = std::make_unique<paint::Pic>(&pools.mgr, 4000, 3000);
  fake_engine engine;
  hook_scope<decltype(paint::get_brush_engine)> engine_scope{paint::get_brush_engine,
                                                             [this]() -> paint::CBrushEngine* { return &engine; }};
  TBitmap window;
  std::unique_ptr<CanvasView> view;
  int saved_kind = g_setting_30501, saved_d1 = g_grid_divisions_1, saved_d2 = g_grid_divisions_2;

  explicit scene(int kind) {
    bench_app();
    paint::install_view_blits();
    window.SetSize(client_w, client_h);
    view = std::make_unique<CanvasView>(nullptr, window.Canvas(), pic.get());
    view->Resize(client_w, client_h);
    view->SetView(2000, 1500, 0.5, 0);
    view->Redraw();
    pic->ruler_shown = 1;
    g_setting_30501 = kind;
    // 24 divisions a direction: 2 borders and 23 dividing lines in each group.
    g_grid_divisions_1 = g_grid_divisions_2 = 24;
    auto grid = paint::build_two_point_grid({500, 1000}, {600, 2800}, {3500, 2600}, {3300, 600});
    view->ClearToolGuidePath();
    for (paint::SubPath* line : grid->display->sub_paths) view->AddToolGuidePath(line->Clone());
    paint::set_picture_grid(pic.get(), std::move(grid));
    view->ruler_a = Pos2d(2000, 1500);
  }
  ~scene() {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
    g_setting_30501 = saved_kind, g_grid_divisions_1 = saved_d1, g_grid_divisions_2 = saved_d2;
  }
};

void hover(benchmark::State& state, int kind) {
  scene s(kind);
  int move = 0;
  for (auto _ : state) {
    // The pointer wanders over the grid's middle, a few pixels a move.
    s.view->Hover(700 + (move & 255) * 2, 400 + (move & 127), 0);
    ++move;
    benchmark::DoNotOptimize(s.view->screen_buffer()->bits);
  }
}

void refresh_only(benchmark::State& state) {
  scene s(8);
  for (auto _ : state) {
    s.view->RefreshOverlay();
    benchmark::DoNotOptimize(s.view->screen_buffer()->bits);
  }
}

void register_all() {
  const std::string view = "canvas view 1920x1080 of 4000x3000, one thread/";
  benchmark::RegisterBenchmark((view + "grid hover per pointer move, 2x25 lines (aim < 3 ms)").c_str(),
                               [](benchmark::State& st) { hover(st, 8); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((view + "focus-line hover per pointer move (aim < 1 ms)").c_str(),
                               [](benchmark::State& st) { hover(st, 3); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((view + "overlay refresh alone, 50 grid lines as the guide (reference)").c_str(),
                               refresh_only)
      ->Unit(benchmark::kMillisecond);
}

const int registered = (register_all(), 0);

}  // namespace
