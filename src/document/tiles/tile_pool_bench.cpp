// A fresh pool giving 4096 tiles (a 4096 x 4096 layer, 64 MiB) their blocks, each block written
// whole as a decoder writes a tile, then the grid and the pool destroyed: with blocks carved from
// slabs, and with one heap block per tile as before slabs. Each round copies 64 MiB beside the work
// and reports the work as a multiple of that copy (x_memcpy_layer).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
#include "document/tiles/tile_mgr.h"
#include "document/tiles/tiles.h"

namespace {

using namespace paint;

constexpr int kSide = 64;  // tiles a side

void fill_fresh_layer(benchmark::State& state, bool slabs) {
  const bool saved = g_tile_slabs;
  g_tile_slabs = slabs;
  std::vector<char> from(size_t{kSide} * kSide * tile4::full_size, 1), to(from.size());
  {
    qvbench::beside timing(state);
    for (auto _ : state) {
      timing.work([&] {
        auto mgr = std::make_unique<TileMgr>();
        {
          Tiles grid(mgr.get(), kSide, kSide);
          for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
              tile4* t = grid.get(c, r);
              mgr->alloc(t);
              std::memset(t->data, c ^ r, tile4::full_size);
            }
          benchmark::DoNotOptimize(grid.get(0, 0)->data);
        }
        mgr.reset();
      });
      timing.reference("memcpy_layer", [&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
      });
    }
  }
  g_tile_slabs = saved;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}

void BM_tile_pool_fresh_layer_4096x4096_slabs(benchmark::State& state) { fill_fresh_layer(state, true); }
void BM_tile_pool_fresh_layer_4096x4096_heap_block_per_tile(benchmark::State& state) {
  fill_fresh_layer(state, false);
}
void BM_memcpy_tile_pool_layer_4096x4096(benchmark::State& state) {
  qvbench::memcpy_reference(state, size_t{kSide} * kSide * tile4::full_size);
}

BENCHMARK(BM_tile_pool_fresh_layer_4096x4096_slabs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tile_pool_fresh_layer_4096x4096_heap_block_per_tile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy_tile_pool_layer_4096x4096)->Unit(benchmark::kMillisecond);

}  // namespace
