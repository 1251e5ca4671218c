// The tip factory per dab: get_tip on the scale path (small dabs at a sub-pixel offset) and on
// the cache path (large dabs), and get_rotated at 64, 256 and 400 pixels, beside a memcpy of the
// bytes of the tip each makes (one thread), and a small plain dab's coverage made in place with the
// rows down of it alone in each form. Items are tips.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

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

namespace {

// The rows down alone for a 10 px tip from its 12 px level at every y_start in turn (the rows
// across made once), times an opacity: form 0 by output row with the weights worked out on each
// request, 1 streamed by source row, 2 by output row from weights kept by y_start.
void BM_resample_down_10px(benchmark::State& state) {
  paint::BrushBitmap from(12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) from.at(x, y) = static_cast<uint16_t>((x * 37 + y * 11) % 256);
  paint::resample_job job{&from, 213, 77, 0, 11};
  paint::across_rows rows;
  if (!paint::resample_across(job, rows)) {
    state.SkipWithError("no 512-bit resampling on this processor");
    return;
  }
  const int form = static_cast<int>(state.range(0));
  BrushBitmap out(20);
  std::vector<paint::down_rows> kept(256);
  for (uint32_t y = 0; y < 256; ++y) {
    job.y_start = y;
    paint::resample_down_rows(job, kept[y]);
  }
  uint32_t y = 0;
  for (auto _ : state) {
    y = (y + 37) & 255;
    job.y_start = y;
    if (form == 2)
      benchmark::DoNotOptimize(paint::resample_down(job, rows, kept[y], out, 200));
    else
      benchmark::DoNotOptimize(paint::resample_down(
          job, rows, out, 200, form == 1 ? paint::down_form::streamed : paint::down_form::by_output_row));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_resample_down_10px)->Arg(0)->Arg(1)->Arg(2)->ArgName("form");

// A plain 10 px dab's coverage made in place at changing offsets.
void BM_get_tip_scaled_10px(benchmark::State& state) {
  BrushBitmap_factory& f = shared().factory;
  BrushBitmap out(20);
  double fx = 0, fy = 0.5;
  for (auto _ : state) {
    fx = fx > 0.9 ? fx - 0.9 : fx + 0.137;
    fy = fy > 0.9 ? fy - 0.9 : fy + 0.291;
    benchmark::DoNotOptimize(f.get_tip_scaled(10, fx, fy, 200, out));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_get_tip_scaled_10px);

}  // namespace
