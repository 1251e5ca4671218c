// The three display caches brought up to date after a tile of the composite changed, and rebuilt
// for a whole 10000 x 10000 picture. One thread; a memcpy of the composite bytes read runs beside.

#include <benchmark/benchmark.h>

#include <memory>

#include "document/bench_support.h"
#include "document/compose/dib_cache.h"
#include "document/pic.h"

namespace {

// A picture whose composite holds a busy pattern.
struct picture {
  qvbench::pools pools;
  std::unique_ptr<paint::Pic> pic;
  picture(int w, int h) : pic(std::make_unique<paint::Pic>(&pools.mgr, w, h)) {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    for (int y = 0; y < h; ++y) {
      unsigned char* p = pic->composite->pixel_address(1, y + 1);
      for (int x = 0; x < w * 3; ++x) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        p[x] = static_cast<unsigned char>(s);
      }
    }
  }
  // Marks the tile changed and brings its three caches up to date, finest first.
  void update(int col, int row) {
    pic->GetTileInfo(col, row)->counter++;
    for (auto& cache : pic->caches) cache->update_tile(col, row);
  }
};

void caches_one_tile(benchmark::State& state) {
  picture p(1024, 1024);
  for (auto _ : state) {
    p.update(5, 7);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(caches_one_tile)->Name("caches x2 x4 x8 of one 64x64 tile, one thread")->Unit(benchmark::kMicrosecond);

void tile_reference(benchmark::State& state) { qvbench::memcpy_reference(state, 64 * 64 * 3); }
BENCHMARK(tile_reference)->Name("memcpy 64x64x3 bytes, one thread (reference)")->Unit(benchmark::kMicrosecond);

void caches_whole_picture(benchmark::State& state) {
  picture p(10000, 10000);
  for (auto _ : state) {
    for (int r = 0; r < p.pic->tiles_y; ++r)
      for (int c = 0; c < p.pic->tiles_x; ++c) p.update(c, r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(caches_whole_picture)
    ->Name("caches x2 x4 x8 of a 10000x10000 picture, one thread")
    ->Unit(benchmark::kMillisecond);

void picture_reference(benchmark::State& state) { qvbench::memcpy_reference(state, size_t{10000} * 10000 * 3); }
BENCHMARK(picture_reference)
    ->Name("memcpy 10000x10000x3 bytes, one thread (reference)")
    ->Unit(benchmark::kMillisecond);

}  // namespace
