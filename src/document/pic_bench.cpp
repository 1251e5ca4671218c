// Creating and destroying a 4096x4096 picture with 10 empty layers, beside a memcpy of one layer's
// bytes in the same rounds, a memcpy of the bytes the picture's composite images hold and a fill
// of as many fresh bytes (its creation writes them white into new memory), and the resident
// memory one more layer costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tiles.h"

namespace {

constexpr int kSide = 4096;
constexpr int kLayers = 10;

// The composite image and its three reduced copies, 24-bit rows padded to 4 bytes.
size_t composite_bytes() {
  size_t total = 0;
  for (int f : {1, 2, 4, 8}) {
    size_t w = kSide / f + 3, h = w;
    total += ((w * 3 + 3) & ~size_t{3}) * h;
  }
  return total;
}

size_t resident_bytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

using qvbench::pools;

void BM_memcpy_composite_bytes_4096x4096(benchmark::State& state) {
  qvbench::memcpy_reference(state, composite_bytes());
}

// The same bytes written into memory the process has not touched yet, as the picture's images are.
void BM_fill_fresh_composite_bytes_4096x4096(benchmark::State& state) {
  size_t n = composite_bytes();
  for (auto _ : state) {
    std::unique_ptr<char[]> fresh(new char[n]);
    std::memset(fresh.get(), 255, n);
    benchmark::DoNotOptimize(fresh.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Each round also copies one layer's bytes (4096 x 4096 x 4) beside the work and reports the
// work's time as a multiple of that copy (x_memcpy_layer).
void BM_pic_create_destroy_4096x4096_10_layers(benchmark::State& state) {
  pools p;
  size_t per_layer = 0;
  std::vector<char> from(size_t{kSide} * kSide * 4, 1), to(from.size());
  qvbench::beside timing(state);
  for (auto _ : state) {
    timing.work([&] {
      auto pic = std::make_unique<paint::Pic>(&p.mgr, kSide, kSide);
      // Later rounds reuse the heap pages the first one freed, so only the first measures growth.
      size_t before = resident_bytes();
      for (int i = 0; i < kLayers; ++i) pic->layers->new_layer(i);
      if (per_layer == 0) per_layer = (resident_bytes() - before) / kLayers;
      benchmark::DoNotOptimize(pic.get());
      pic.reset();
    });
    timing.reference("memcpy_layer", [&] {
      std::memcpy(to.data(), from.data(), from.size());
      benchmark::DoNotOptimize(to.data());
    });
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * composite_bytes()));
  state.counters["resident_bytes_per_layer"] = static_cast<double>(per_layer);
}

}  // namespace

BENCHMARK(BM_memcpy_composite_bytes_4096x4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fill_fresh_composite_bytes_4096x4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pic_create_destroy_4096x4096_10_layers)->Unit(benchmark::kMillisecond);
