// The lasso on a 1920 x 1080 picture shown 1:1 in a 1920 x 1080 view (a bitmap's canvas stands in
// for the window): one drag event with a 5000-item outline, that is a point added (the outline
// copied to the view) and the touched overlay cells shown again as the idle pass shows them; and
// beside it the same cells shown again with the outline unchanged, the overlay refresh alone.
// One thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "document/bench_support.h"
#include "document/path.h"
#include "document/pic.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "tools/ctools.h"
#include "view/canvas_view.h"
#include "view/view_blits.h"

namespace {

using namespace paint;

constexpr int client_w = 1920, client_h = 1080;
constexpr int outline_items = 5000;
constexpr double pi = 3.141592653589793;

// A wobbly loop of the outline's points around the picture's centre, as a hand draws one.
Pos2d loop_point(int i) {
  const double t = 2 * pi * i / outline_items, r = 400 + 30 * std::sin(17 * t);
  return {960 + r * std::cos(t), 540 + 0.8 * r * std::sin(t)};
}

struct lasso_scene {
  qvbench::pools pools;
  std::unique_ptr<Pic> pic;
  TBitmap window;
  std::unique_ptr<CanvasView> view;

  lasso_scene() {
    bench_app();
    install_view_blits();
    pic = std::make_unique<Pic>(&pools.mgr, client_w, client_h);
    window.SetSize(client_w, client_h);
    view = std::make_unique<CanvasView>(nullptr, window.Canvas(), pic.get());
    view->Resize(client_w, client_h);
    view->SetView(client_w / 2.0, client_h / 2.0, 1.0, 0);
    view->Redraw();
    pic->NewToolSubPath();
    for (int i = 0; i < outline_items; ++i) {
      const Pos2d p = loop_point(i);
      pic->tool_sub_path->AddItem(p, p, p, 1.0, 2.0);
    }
    view->ClearOutlinePath();
    view->AddOutlinePath(pic->tool_sub_path->Clone());
    view->PaintCells(0);
    view->tools->lasso_start_x = 0;
    view->tools->lasso_start_y = 0;
  }
};

// Back and forth by a few pixels next to the outline's last point.
void next_point(int step, int& x, int& y) {
  const Pos2d last = loop_point(outline_items - 1);
  x = static_cast<int>(last.x) + (step & 7);
  y = static_cast<int>(last.y) + ((step >> 3) & 3);
}

void lasso_drag_event(benchmark::State& state) {
  lasso_scene s;
  SubPath* sub = s.pic->tool_sub_path;
  int step = 0;
  for (auto _ : state) {
    int x, y;
    next_point(++step, x, y);
    s.view->tools->lasso_add_point(x, y);
    s.view->PaintCells(0);
    // Keep the outline at its size: the point just added goes again.
    delete sub->items.back();
    sub->items.pop_back();
    benchmark::DoNotOptimize(s.view->screen_buffer()->bits);
  }
}

void overlay_refresh_alone(benchmark::State& state) {
  lasso_scene s;
  int step = 0;
  for (auto _ : state) {
    int x, y;
    next_point(++step, x, y);
    const Pos2d last = loop_point(outline_items - 1);
    const int lx = static_cast<int>(last.x), ly = static_cast<int>(last.y);
    s.view->InvalidateOverlayRect(std::min(lx, x), std::min(ly, y), std::abs(lx - x) + 1, std::abs(ly - y) + 1);
    s.view->PaintCells(0);
    benchmark::DoNotOptimize(s.view->screen_buffer()->bits);
  }
}

void register_all() {
  benchmark::RegisterBenchmark("lasso 1920x1080, 5000-item outline: one drag event (point added, cells shown)",
                               lasso_drag_event)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      "lasso 1920x1080, 5000-item outline: the same cells shown again alone (reference)", overlay_refresh_alone)
      ->Unit(benchmark::kMillisecond);
}

const int registered = (register_all(), 0);

}  // namespace
