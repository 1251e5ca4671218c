// The brush-size circle of radius 200 drawn over a 1920 x 1080 view and hidden again (the box
// of 402 x 402 window pixels copied back from the screen buffer), with a memcpy of that box's
// 32-bit window bytes run beside it as the yardstick. One iteration is one show and one hide; a
// second benchmark flashes the circle (hide, stamp, draw) and hides it.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/view_blits.h"

namespace {

using paint::CanvasView;

constexpr int client_w = 1920, client_h = 1080;
constexpr double size = 400;  // radius 200 at 100 %
constexpr size_t box_bytes = size_t{402} * 402 * 4;

struct scene {
  scene() {
    bench_app();
    paint::install_view_blits();
    window.SetSize(client_w, client_h);
    view = std::make_unique<CanvasView>(nullptr, window.Canvas(), &pic);
    view->Resize(client_w, client_h);
    view->SetView(1000, 600, 1, 0);
    view->Redraw();
    int budget = 1000;
    bool done = true;
    view->Idle(budget, done);
  }
  ~scene() {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
  paint::tile_pools_scope pools;
  paint::Pic pic{&pools.mgr, 2000, 1200};
  TBitmap window;
  std::unique_ptr<CanvasView> view;
};

void circle_show_hide(benchmark::State& state, bool flash) {
  scene s;
  std::vector<char> from(box_bytes, 1), to(box_bytes);
  qvbench::beside side(state);
  for (auto _ : state) {
    side.work([&] {
      if (flash)
        s.view->FlashBrushSizeCircle(size);
      else
        s.view->ShowBrushSizeCircle(size, true);
      s.view->ShowBrushSizeCircle(size, false);
    });
    side.reference("memcpy_box", [&] {
      std::memcpy(to.data(), from.data(), box_bytes);
      benchmark::DoNotOptimize(to.data());
    });
  }
}

void register_all() {
  const std::string view = "size circle radius 200 on a 1920x1080 view/";
  benchmark::RegisterBenchmark((view + "drawn and hidden").c_str(),
                               [](benchmark::State& s) { circle_show_hide(s, false); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((view + "flashed and hidden").c_str(),
                               [](benchmark::State& s) { circle_show_hide(s, true); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("memcpy 402x402x4 bytes, the circle's box (reference)", [](benchmark::State& s) {
    qvbench::memcpy_reference(s, box_bytes);
  })->Unit(benchmark::kMicrosecond);
}

const int registered = (register_all(), 0);

}  // namespace
