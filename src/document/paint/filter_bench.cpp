// The filter preview recomputes a whole layer from its copy in idle passes of 45 ms while the
// user moves a slider. Work size: a 4096 x 4096 layer (64 MiB, 4096 tiles) per iteration, in as
// many passes as it takes (counted), for the table filter and the HSV filter. Reference: a memcpy
// of the layer's 64 MiB, one thread, also run beside each preview (x_memcpy is the preview's time
// over the copy's). The label is a checksum of the filtered layer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
#include "document/paint/filter.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_test_fixtures.h"

using namespace paint;
using namespace tiletest;

namespace {

constexpr int side = 4096;
constexpr size_t layer_bytes = size_t{side} * side * 4;

void BM_filter_preview_4096x4096(benchmark::State& state) {
  TileMgr mgr;
  ScTileMgr sc_mgr;
  hook_scope<decltype(get_tile_mgr)> pool(get_tile_mgr, [&] { return &mgr; });
  hook_scope<decltype(get_sc_tile_mgr)> sc_pool(get_sc_tile_mgr, [&] { return &sc_mgr; });
  auto pic = std::make_unique<Pic>(&mgr, side, side);
  Layer* layer = pic->layers->new_layer(0);
  std::vector<bytes> patterns;
  for (unsigned i = 0; i < 8; ++i) patterns.push_back(noise_pixels(i));
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) set_raw(*layer->GetImageTile(c, r), mgr, patterns[(c + r) % 8]);
  std::unique_ptr<Filter> f =
      state.range(0) ? std::make_unique<c_filter_hsv>(layer) : std::make_unique<Filter>(layer);
  for (int i = 0; i < 256; ++i) {
    f->red[i] = static_cast<unsigned char>(255 - i);
    f->value[i] = static_cast<unsigned char>(i / 2);
  }
  for (int i = 0; i < 360; ++i) f->hue[i] = (i + 30) % 360;
  int64_t passes = 0;
  std::vector<unsigned char> from(layer_bytes, 1), to(layer_bytes);
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      b.work([&] {
        f->ResetTiles();
        for (bool done = false; !done; ++passes) {
          done = true;
          int budget = 45;
          f->PreviewStep(budget, done);
        }
      });
      b.reference("memcpy", [&] { std::memcpy(to.data(), from.data(), layer_bytes); });
    }
  }
  uint32_t h = 2166136261u;
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) h = qvbench::fnv1a(layer->GetImageTile(c, r)->data, tile4::full_size, h);
  qvbench::label_checksum(state, h);
  f.reset();
  pic.reset();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(layer_bytes));
  state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_filter_preview_4096x4096)->Arg(0)->Arg(1)->ArgNames({"hsv"})->Unit(benchmark::kMillisecond);

// The pixel routines alone over one tile (16 KiB) that stays in the cache.
void BM_filter_pixels_64x64(benchmark::State& state) {
  c_filter_tables t;
  for (int i = 0; i < 256; ++i) {
    t.red[i] = static_cast<unsigned char>(255 - i);
    t.value[i] = static_cast<unsigned char>(i / 2);
  }
  for (int i = 0; i < 360; ++i) t.hue[i] = (i + 30) % 360;
  const bytes src = noise_pixels(3);
  bytes dst(src.size());
  const auto kernel = state.range(0) ? filter_hsv_pixels : filter_table_pixels;
  for (auto _ : state) {
    kernel(t, src.data(), dst.data(), nullptr, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tile4::full_size);
}
BENCHMARK(BM_filter_pixels_64x64)->Arg(0)->Arg(1)->ArgNames({"hsv"});

void BM_memcpy_reference_4096x4096(benchmark::State& state) {
  std::vector<unsigned char> a(layer_bytes, 1), b(layer_bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), layer_bytes);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(layer_bytes));
}
BENCHMARK(BM_memcpy_reference_4096x4096)->Unit(benchmark::kMillisecond);

}  // namespace
