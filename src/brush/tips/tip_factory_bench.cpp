// The tip factory per dab: get_tip on the scale path (small dabs at a sub-pixel offset) and on
// the cache path (large dabs), and get_rotated at 64, 256 and 400 pixels, beside a memcpy of the
// bytes of the tip each makes (one thread). Items are tips.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "brush/tips/tip_factory.h"
#include "document/bench_support.h"
#include "foundation/config_globals.h"

namespace {

using paint::BrushBitmap;
using paint::BrushBitmap_factory;

struct source_tip {
  std::unique_ptr<BrushBitmap> tip;
  BrushBitmap_factory factory, other;
  source_tip() {
    g_max_brush_size = 400;
    tip = std::make_unique<BrushBitmap>(400);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const double r = std::hypot(x - 199.5, y - 199.5) / 200;
        tip->at(x, y) = static_cast<uint16_t>(r >= 1 ? 0 : 255 * (1 - r * r));
      }
    factory.set_source(tip.get());
    other.set_source(tip.get());
  }
};

source_tip& shared() {
  static source_tip s;
  return s;
}

size_t tip_bytes(int n) { return static_cast<size_t>(n + 2) * static_cast<size_t>(n + 2) * 2; }

void BM_get_tip_scale_37px_offset(benchmark::State& state) {
  BrushBitmap_factory& f = shared().factory;
  double fx = 0;
  for (auto _ : state) {
    fx = fx > 0.9 ? 0.05 : fx + 0.13;
    benchmark::DoNotOptimize(f.get_tip(37.3, fx, 1 - fx));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_get_tip_scale_37px_offset);

// Scaled tips of the small sizes (each from its cached source) at changing offsets.
void BM_get_tip_scale_small(benchmark::State& state) {
  BrushBitmap_factory& f = shared().factory;
  const double size = static_cast<double>(state.range(0)) + 0.3;
  double fx = 0;
  for (auto _ : state) {
    fx = fx > 0.9 ? 0.05 : fx + 0.13;
    benchmark::DoNotOptimize(f.get_tip(size, fx, 1 - fx));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_get_tip_scale_small)->Arg(1)->Arg(2)->Arg(3)->Arg(5)->Arg(8)->Arg(12)->Arg(20);

void BM_get_tip_cache_240px(benchmark::State& state) {
  BrushBitmap_factory& f = shared().factory;
  for (auto _ : state) benchmark::DoNotOptimize(f.get_tip(240.6, 0.4, 0.4));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_get_tip_cache_240px);

void BM_get_rotated(benchmark::State& state) {
  source_tip& s = shared();
  const double size = static_cast<double>(state.range(0));
  int margin = 0;
  double a = 0;
  for (auto _ : state) {
    a += 0.37;
    benchmark::DoNotOptimize(s.factory.get_rotated(size, 0.25, 0.75, a, s.other.scratch_tip(), &margin));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_get_rotated)->Arg(64)->Arg(256)->Arg(400);

// A tip's worth of bytes copied: 37, 64, 256 and 400 pixels a side (with the frame).
void BM_memcpy_reference_tip(benchmark::State& state) {
  qvbench::memcpy_reference(state, tip_bytes(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_memcpy_reference_tip)->Arg(37)->Arg(64)->Arg(256)->Arg(400);

}  // namespace
