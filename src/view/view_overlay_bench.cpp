// The overlays of a 1920 x 1080 view of a 4000 x 3000 picture, drawn as the view draws them and
// shown on a bitmap's canvas standing in for the window. One thread; a memcpy of the same bytes
// runs beside as the yardstick.
// - A tool preview of 1000 curve items that follows the pointer: per move the path is replaced by
//   one shifted a pixel and the overlay refreshed (every cell copied from the picture buffer, the
//   overlays drawn, every cell shown); and the drawing of that path alone.
// - One step of the marching ants' sweep: a 100-row slice of an elliptic selection's edge
//   redrawn and shown, unrotated at 100 % and turned by 30 degrees at 50 %.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "document/bench_support.h"
#include "document/path.h"
#include "document/pic.h"
#include "foundation/bitmap.h"
#include "foundation/config_globals.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "view/pic_view.h"
#include "view/view_blits.h"

namespace {

using paint::c_pic_view;
using paint::Pic;

constexpr int client_w = 1920, client_h = 1080;
constexpr double pi = 3.141592653589793;

// The picture with an elliptic selection, made once.
struct scene {
  qvbench::pools pools;
  std::unique_ptr<Pic> pic = std::make_unique<Pic>(&pools.mgr, 4000, 3000);
  scene() {
    bench_app();
    paint::install_view_blits();
    g_show_selection = true;
    // The selection mask covers whole tiles.
    const auto* current = static_cast<const paint::mask_window*>(pic->GetSelectionMask());
    paint::c_bitmap<unsigned char> mask(static_cast<unsigned>(current->width), current->height);
    for (int y = 0; y < current->height; ++y)
      for (int x = 0; x < current->width; ++x) {
        const double dx = (x - 2000) / 900.0, dy = (y - 1500) / 500.0;
        mask.row(y)[x] = dx * dx + dy * dy <= 1 ? 255 : 0;
      }
    pic->SetSelection(mask);
  }
};

scene& the_scene() {
  static scene s;
  return s;
}

// The view on a bitmap of the client's size, rendered once in full.
struct shown_view {
  explicit shown_view(double zoom, double degrees) {
    window.SetSize(client_w, client_h);
    view = std::make_unique<c_pic_view>(nullptr, window.Canvas(), the_scene().pic.get());
    view->Resize(client_w, client_h);
    view->SetView(2000, 1500, zoom, degrees * pi / 180);
    view->Redraw();
  }
  TBitmap window;
  std::unique_ptr<c_pic_view> view;
};

// A closed wavy ring of n smooth items around the picture point (cx, cy), 700 pixels across.
paint::SubPath* ring(int n, double cx, double cy) {
  auto* sub = new paint::SubPath;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * pi * i / n, r = 350 + 20 * std::sin(12 * t);
    const double x = cx + r * std::cos(t), y = cy + r * std::sin(t);
    const double hx = -std::sin(t) * r * pi / n * 2 / 3, hy = std::cos(t) * r * pi / n * 2 / 3;
    sub->AddItem({x - hx, y - hy}, {x, y}, {x + hx, y + hy}, 1, 2);
  }
  return sub;
}

void overlay_refresh(benchmark::State& state) {
  shown_view sv(1.0, 0);
  int move = 0;
  for (auto _ : state) {
    sv.view->ClearToolGuidePath();
    sv.view->AddToolGuidePath(ring(1000, 2000 + (move & 63), 1500));
    sv.view->RefreshOverlay();
    ++move;
    benchmark::DoNotOptimize(sv.view->screen_buffer()->bits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * client_w * client_h * 3);
}

// The overlays' own share of a refresh: the path drawn over the screen buffer, without the cells'
// copy and the window blits around it.
void overlay_draw_only(benchmark::State& state) {
  shown_view sv(1.0, 0);
  sv.view->AddToolGuidePath(ring(1000, 2000, 1500));
  for (auto _ : state) {
    sv.view->DrawOverlays();
    benchmark::DoNotOptimize(sv.view->screen_buffer()->bits);
  }
}

void edge_slice(benchmark::State& state, double zoom, double degrees) {
  shown_view sv(zoom, degrees);
  int phase = 0;
  for (auto _ : state) {
    if (sv.view->edge_row >= client_h) sv.view->edge_row = 0;
    sv.view->AnimateSelectEdge(++phase);
    benchmark::DoNotOptimize(sv.view->screen_buffer()->bits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * client_w * 100 * 3);
}

void register_all() {
  const std::string view = "view 1920x1080 of 4000x3000, one thread/";
  benchmark::RegisterBenchmark((view + "overlay refresh per pointer move, 1000-item path").c_str(), overlay_refresh)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((view + "1000-item path drawn into the screen buffer only").c_str(), overlay_draw_only)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy 1920x1080x3 bytes, one thread (reference)", [](benchmark::State& s) {
    qvbench::memcpy_reference(s, size_t{client_w} * client_h * 3);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((view + "selection edge, 100-row slice at zoom 1.0 unrotated").c_str(),
                               [](benchmark::State& s) { edge_slice(s, 1.0, 0); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((view + "selection edge, 100-row slice at zoom 0.5 at 30 degrees").c_str(),
                               [](benchmark::State& s) { edge_slice(s, 0.5, 30); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy 1920x100x3 bytes, one thread (reference)", [](benchmark::State& s) {
    qvbench::memcpy_reference(s, size_t{client_w} * 100 * 3);
  })->Unit(benchmark::kMillisecond);
}

const int registered = (register_all(), 0);

}  // namespace
