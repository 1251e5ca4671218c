// The navigator's drawing: a full redraw of a 300 x 225 navigator over a 4000 x 3000 picture
// (zoom 0.075, from the reduced display caches), and the frame's erase and draw after a change of
// the main view (1920 x 1080 at zoom 1), both into real offscreen windows on one thread. Beside
// each runs a memcpy of the navigator's buffer (300 x 225 x 3 bytes) as the yardstick.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "view/navi_view.h"
#include "view/view_bench_picture.h"
#include "view/view_blits.h"

namespace {

constexpr int navi_w = 300, navi_h = 225;
constexpr size_t navi_bytes = size_t{navi_w} * navi_h * 3;

struct scene {
  qvbench::pools pools;
  std::unique_ptr<paint::Pic> pic;
  TForm* form = nullptr;
  TCustomControl* main_control = nullptr;
  TCustomControl* navi_control = nullptr;
  std::unique_ptr<paint::c_pic_view> main;
  std::unique_ptr<paint::NaviView> navi;
  std::vector<char> copy_from = std::vector<char>(navi_bytes, 1), copy_to = std::vector<char>(navi_bytes);

  scene() {
    bench_app();
    paint::install_view_blits();
    pic = std::make_unique<paint::Pic>(&pools.mgr, 4000, 3000);
    paint::Layer* layer = pic->layers->new_layer(pic->GetLayerCount());
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) qvbench::fill_pattern_tile(pools, layer, c, r, false);
    pic->InvalidateLayerTiles(layer);
    pic->RecomposeAll(1);
    form = create_object<TForm>(nullptr);
    form->SetBounds(0, 0, 1920 + navi_w, 1080);
    main_control = new TCustomControl(form);
    main_control->SetParent(form);
    main_control->SetBounds(0, 0, 1920, 1080);
    navi_control = new TCustomControl(form);
    navi_control->SetParent(form);
    navi_control->SetBounds(1920, 0, navi_w, navi_h);
    main = std::make_unique<paint::c_pic_view>(main_control, main_control->Canvas(), pic.get());
    main->Resize(1920, 1080);
    main->SetView(2000, 1500, 1, 0);
    navi = std::make_unique<paint::NaviView>(navi_control, navi_control->Canvas(), pic.get());
    navi->Resize(navi_w, navi_h);
    navi->main_view = main.get();
    int budget = 1 << 30;
    bool done = true;
    navi->Idle(budget, done);
  }
  void copy_reference() {
    std::memcpy(copy_to.data(), copy_from.data(), navi_bytes);
    benchmark::DoNotOptimize(copy_to.data());
  }
};

scene& the_scene() {
  static scene s;
  return s;
}

void full_redraw(benchmark::State& state) {
  scene& sc = the_scene();
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      b.work([&] { sc.navi->Redraw(); });
      b.reference("memcpy_navi", [&] { sc.copy_reference(); });
    }
  }
  qvbench::label_checksum(state, qvbench::fnv1a(sc.navi->screen_buffer()->bits, sc.navi->screen_buffer()->image_bytes()));
}

void frame_step(benchmark::State& state) {
  scene& sc = the_scene();
  sc.navi->Redraw();
  double dx = 40;
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      // The main view moves (without its own redraw, which is not the navigator's cost).
      sc.main->center_x += dx;
      dx = -dx;
      b.work([&] {
        sc.navi->EraseViewFrame();
        sc.navi->DrawViewFrame();
      });
      b.reference("memcpy_navi", [&] { sc.copy_reference(); });
    }
  }
}

void register_all() {
  benchmark::RegisterBenchmark("navigator 300x225 of 4000x3000, one thread/full redraw", full_redraw)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("navigator 300x225 of 4000x3000, one thread/frame erase and draw per main-view change",
                               frame_step)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("memcpy 300x225x3 bytes, one thread (reference)",
                               [](benchmark::State& s) { qvbench::memcpy_reference(s, navi_bytes); })
      ->Unit(benchmark::kMicrosecond);
}

const int registered = (register_all(), 0);

}  // namespace
