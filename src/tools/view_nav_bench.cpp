// One drag event of the rotate tool on a 1920 x 1080 canvas view of a 4000 x 3000 picture, one
// thread, into a real offscreen window: the turn, the fast (nearest-pixel) render of the whole
// client while the view is dragged, and its copy to the window. Beside it runs the nearest-pixel
// render of the same client at the same angle alone (the blit into the picture buffer, no window).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "platform/clock.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "tools/ctools.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"
#include "view/view_bench_picture.h"
#include "view/view_blits.h"

namespace {

constexpr int client_w = 1920, client_h = 1080;

struct scene {
  qvbench::pools pools;
  std::unique_ptr<paint::Pic> pic;
  TForm* form = nullptr;
  TCustomControl* control = nullptr;
  std::unique_ptr<paint::CanvasView> view;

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
    form->SetBounds(0, 0, client_w, client_h);
    control = new TCustomControl(form);
    control->SetParent(form);
    control->SetBounds(0, 0, client_w, client_h);
    view = std::make_unique<paint::CanvasView>(control, control->Canvas(), pic.get());
    view->Resize(client_w, client_h);
    view->SetView(2000, 1500, 1, 0);
  }
  ~scene() {
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
};

scene& the_scene() {
  static scene s;
  return s;
}

void rotate_drag_event(benchmark::State& state) {
  scene& sc = the_scene();
  paint::c_ctools& tools = *sc.view->tools;
  const double cx = client_w / 2.0, cy = client_h / 2.0;
  stamp_message_time(timeGetTime());
  tools.rotate_down(static_cast<int>(cx + 400), static_cast<int>(cy));
  double a = 0;
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      a += 0.01;
      const int x = static_cast<int>(cx + 400 * std::cos(a)), y = static_cast<int>(cy + 400 * std::sin(a));
      stamp_message_time(timeGetTime());
      b.work([&] { tools.rotate_drag(x, y); });
      b.reference("nearest_frame", [&] {
        sc.view->moving = 1;
        sc.view->RenderRect(0, 0, client_w, client_h, false);
      });
    }
  }
  tools.rotate_up(0, 0);
  qvbench::label_checksum(state, qvbench::fnv1a(sc.view->screen_buffer()->bits, sc.view->screen_buffer()->image_bytes()));
}

void nearest_frame_alone(benchmark::State& state) {
  scene& sc = the_scene();
  sc.view->moving = 1;
  sc.view->SetAngle(0.3, false);
  for (auto _ : state) {
    sc.view->RenderRect(0, 0, client_w, client_h, false);
    benchmark::ClobberMemory();
  }
  sc.view->moving = 0;
}

void register_all() {
  benchmark::RegisterBenchmark("rotate tool 1920x1080 of 4000x3000, one thread/one drag event", rotate_drag_event)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("rotate tool 1920x1080 of 4000x3000, one thread/nearest-pixel frame alone (reference)",
                               nearest_frame_alone)
      ->Unit(benchmark::kMillisecond);
}

const int registered = (register_all(), 0);

}  // namespace
