// The view's idle redraw and window scroll at 1920 x 1080 over a 4000 x 3000 picture, one thread,
// drawing into a real (offscreen) window. Beside each runs a memcpy of the client buffer's bytes
// (1920 x 1080 x 3) as the yardstick; the label's checksum of the screen buffer shows that a
// faster build draws the same pixels.
//
// Redraw after a dab: the 200 x 200 area under a dab (its 4 x 4 tiles) is made stale on a layer
// with content, then one idle pass recomposes those tiles and renders, copies and blits the cells
// over them. Scroll: one hand-tool move of the window by a strip of 10 or 100 pixels.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "view/pic_view.h"
#include "view/view_bench_picture.h"
#include "view/view_blits.h"

namespace {

using paint::c_pic_view;
using paint::Pic;

constexpr int client_w = 1920, client_h = 1080;
constexpr double degrees = 3.141592653589793 / 180;
constexpr size_t client_bytes = size_t{client_w} * client_h * 3;

// A picture with one layer whose tiles carry a busy half-transparent pattern, fully composed,
// shown in a 1920 x 1080 window.
struct scene {
  qvbench::pools pools;
  std::unique_ptr<Pic> pic;
  paint::Layer* layer = nullptr;
  TForm* form = nullptr;
  TCustomControl* control = nullptr;
  std::vector<char> copy_from = std::vector<char>(client_bytes, 1), copy_to = std::vector<char>(client_bytes);

  scene() {
    bench_app();
    paint::install_view_blits();
    pic = std::make_unique<Pic>(&pools.mgr, 4000, 3000);
    layer = pic->layers->new_layer(pic->GetLayerCount());
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) fill_tile(c, r);
    pic->InvalidateLayerTiles(layer);
    pic->RecomposeAll(1);
    form = create_object<TForm>(nullptr);
    form->SetBounds(0, 0, client_w, client_h);
    control = new TCustomControl(form);
    control->SetParent(form);
    control->SetBounds(0, 0, client_w, client_h);
  }
  void fill_tile(int c, int r) { qvbench::fill_pattern_tile(pools, layer, c, r, true); }
  // A view of the picture at the zoom and angle, every cell drawn.
  std::unique_ptr<c_pic_view> make_view(double zoom, double angle_degrees) {
    auto view = std::make_unique<c_pic_view>(control, control->Canvas(), pic.get());
    view->high_quality2 = 0;  // the smoothing pass waits for a still view; a pen stroke never gets it
    view->Resize(client_w, client_h);
    view->SetView(2000, 1500, zoom, angle_degrees * degrees);
    settle(*view);
    return view;
  }
  void settle(c_pic_view& view) {
    int budget = 1 << 30;
    bool done = true;
    view.Idle(budget, done);
  }
  void copy_reference() {
    std::memcpy(copy_to.data(), copy_from.data(), client_bytes);
    benchmark::DoNotOptimize(copy_to.data());
  }
};

scene& the_scene() {
  static scene s;
  return s;
}

void label(benchmark::State& state, c_pic_view& view) {
  qvbench::label_checksum(state, qvbench::fnv1a(view.screen_buffer()->bits, view.screen_buffer()->image_bytes()));
}

void redraw_after_dab(benchmark::State& state, double zoom, double angle_degrees) {
  scene& sc = the_scene();
  std::unique_ptr<c_pic_view> view = sc.make_view(zoom, angle_degrees);
  // The dab's 200 x 200 area at (1900, 1400): tiles 29..32 x 21..24.
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      for (int r = 21; r <= 24; ++r)
        for (int c = 29; c <= 32; ++c) sc.pic->InvalidateTile(sc.layer, c, r);
      b.work([&] {
        int budget = 1 << 30;
        bool done = true;
        view->Idle(budget, done);
      });
      b.reference("memcpy_client", [&] { sc.copy_reference(); });
    }
  }
  label(state, *view);
}

void scroll_strip(benchmark::State& state, int strip) {
  scene& sc = the_scene();
  std::unique_ptr<c_pic_view> view = sc.make_view(1, 0);
  int direction = 1;
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      b.work([&] { view->ScrollWindowBy(direction * strip, 0); });
      direction = -direction;
      b.reference("memcpy_client", [&] { sc.copy_reference(); });
    }
  }
  label(state, *view);
}

void register_all() {
  const std::string base = "view 1920x1080 of 4000x3000, one thread/";
  benchmark::RegisterBenchmark((base + "idle redraw after a 200x200 dab, zoom 1").c_str(),
                               [](benchmark::State& s) { redraw_after_dab(s, 1, 0); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((base + "idle redraw after a 200x200 dab, zoom 0.3 at 30 degrees").c_str(),
                               [](benchmark::State& s) { redraw_after_dab(s, 0.3, 30); })
      ->Unit(benchmark::kMillisecond);
  for (int strip : {10, 100})
    benchmark::RegisterBenchmark((base + "window scroll by a " + std::to_string(strip) + " pixel strip").c_str(),
                                 [strip](benchmark::State& s) { scroll_strip(s, strip); })
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy 1920x1080x3 bytes, one thread (reference)",
                               [](benchmark::State& s) { qvbench::memcpy_reference(s, client_bytes); })
      ->Unit(benchmark::kMillisecond);
}

const int registered = (register_all(), 0);

}  // namespace
