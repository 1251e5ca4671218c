#pragma once
// Shared pieces of the document benchmarks: tile pools the benchmark owns, reached the way the
// application's pools are, and the memcpy reference that benchmarks run beside their work.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "document/tiles/pool_scope.h"

namespace qvbench {

using pools = paint::tile_pools_scope;

// One thread copying n bytes per iteration: the memory-bandwidth yardstick.
inline void memcpy_reference(benchmark::State& state, size_t n) {
  std::vector<char> src(n, 1), dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

}  // namespace qvbench
