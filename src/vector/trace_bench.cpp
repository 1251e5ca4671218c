// Trace Bezier on a 4000 x 3000 picture: refitting a 10-segment path (what every press and drag
// does), the pressures of Enter over 160 fine items at two brush sizes, and the comic-panel guide
// snap of one pointer move with 50 guides; each beside a memcpy of the bytes it reads.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
#include "document/layer_list.h"
#include "document/path.h"
#include "document/pic.h"
#include "foundation/dib.h"
#include "vector/koma_guides.h"
#include "vector/sub_path_geometry.h"
#include "vector/trace_fit.h"

using namespace paint;

namespace {

constexpr int pic_w = 4000, pic_h = 3000;

// A white picture with a dark wave 5 pixels thick across it: y = 1500 + 400 sin(x / 500).
std::unique_ptr<Pic> wave_picture(qvbench::pools& pools) {
  auto pic = std::make_unique<Pic>(&pools.mgr, pic_w, pic_h);
  pic->SetCurrentLayer(pic->layers->new_layer(0));
  for (int y = 0; y < pic_h; ++y) std::memset(pic->composite->pixel_address(1, y + 1), 255, pic_w * 3);
  for (int x = 0; x < pic_w; ++x) {
    const int c = static_cast<int>(1500 + 400 * std::sin(x / 500.0));
    for (int y = c - 2; y <= c + 2; ++y) std::memset(pic->composite->pixel_address(x + 1, y + 1), 20, 3);
  }
  return pic;
}

// Eleven anchors along the wave, 350 px apart, with handles a third of the way along x, a little
// off the line so that fitting has something to do.
std::unique_ptr<SubPath> wave_path() {
  auto sub = std::make_unique<SubPath>();
  for (int i = 0; i <= 10; ++i) {
    const double x = 200 + 350.0 * i, y = 1500 + 400 * std::sin(x / 500.0);
    sub->AddItem({x - 117, y + 30}, {x, y}, {x + 117, y - 30}, 1.0, 2.0);
  }
  return sub;
}

void BM_TraceRefit_4000x3000_10Segments(benchmark::State& state) {
  qvbench::pools pools;
  auto pic = wave_picture(pools);
  auto path = wave_path();
  // 196 candidates on the first segment and 40 on each other one, 32 samples of 3 bytes each.
  const size_t sampled = (196 + 9 * 40) * 32 * 3;
  std::vector<char> src(sampled, 1), dst(sampled);
  qvbench::beside ref(state);
  for (auto _ : state) {
    ref.work([&] {
      trace_image image(pic.get());
      auto fitted = fit_path_to_image(image, *path);
      benchmark::DoNotOptimize(fitted.get());
    });
    ref.reference("memcpy_samples", [&] {
      std::memcpy(dst.data(), src.data(), sampled);
      benchmark::DoNotOptimize(dst.data());
    });
  }
}
BENCHMARK(BM_TraceRefit_4000x3000_10Segments)->Unit(benchmark::kMillisecond);

// Enter: the fitted path cut into 16 pieces a segment (161 items), each item's pressure read from
// a box of the brush size, the ends halved and 100 smoothing passes; beside a copy of the
// composite's bytes.
void BM_TraceEnterPressures_4000x3000_160Items(benchmark::State& state) {
  const int brush = static_cast<int>(state.range(0));
  qvbench::pools pools;
  auto pic = wave_picture(pools);
  auto path = wave_path();
  trace_image fit_image(pic.get());
  auto fitted = fit_path_to_image(fit_image, *path);
  // The reference copies the picture's composite once: every box lies inside it.
  const size_t box_bytes = static_cast<size_t>(pic_w) * pic_h * 3;
  std::vector<char> src(box_bytes, 1), dst(box_bytes, 0);
  qvbench::beside ref(state);
  int items = 0;
  for (auto _ : state) {
    ref.work([&] {
      trace_image image(pic.get());
      std::unique_ptr<SubPath> fine(Subdivide(*fitted, 4));
      set_trace_pressures(image, *fine, brush, 50);
      items = fine->items.size();
      benchmark::DoNotOptimize(fine->items[1]->pressure);
    });
    ref.reference("memcpy_composite", [&] {
      std::memcpy(dst.data(), src.data(), box_bytes);
      benchmark::DoNotOptimize(dst.data());
    });
  }
  state.counters["items"] = items;
}
BENCHMARK(BM_TraceEnterPressures_4000x3000_160Items)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

// 50 guides in general position (1225 crossings) and one pointer move snapped through a view at
// zoom 0.25, turned 30 degrees.
void BM_KomaSnap_50Guides(benchmark::State& state) {
  ptrvector<ck_line> lines;
  ptrvector<Pos2d> crossings;
  for (int i = 0; i < 50; ++i) {
    const double a = i * 0.0628 + 0.01;
    lines.push_back(new ck_line({2000 + 100 * std::cos(a) + i * 7, 1500 + 100 * std::sin(a)},
                                {2000 - 100 * std::cos(a) + i * 7, 1500 - 100 * std::sin(a) + i}));
  }
  koma_recompute_crossings(lines, crossings);
  const double zoom = 0.25, c = std::cos(0.5236), s = std::sin(0.5236);
  auto to_window = [&](const Pos2d& p) {
    const double dx = (p.x - 2000) * zoom, dy = (p.y - 1500) * zoom;
    return Pos2d(640 + dx * c + dy * s, 512 - dx * s + dy * c);
  };
  const size_t bytes = static_cast<size_t>(crossings.size()) * sizeof(Pos2d);
  std::vector<char> src(bytes, 1), dst(bytes);
  qvbench::beside ref(state);
  int move = 0;
  for (auto _ : state) {
    ref.work([&] {
      int x = 300 + (move & 255), y = 400 + (move >> 8 & 255);
      ++move;
      snap_to_crossing(crossings, to_window, x, y);
      benchmark::DoNotOptimize(x + y);
    });
    ref.reference("memcpy_crossings", [&] {
      std::memcpy(dst.data(), src.data(), bytes);
      benchmark::DoNotOptimize(dst.data());
    });
  }
  state.counters["crossings"] = crossings.size();
  for (ck_line* l : lines) delete l;
  for (Pos2d* p : crossings) delete p;
}
BENCHMARK(BM_KomaSnap_50Guides)->Unit(benchmark::kMicrosecond);

}  // namespace
