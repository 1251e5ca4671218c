// The masked blend over one 64x64 tile (4096 pixels, 16384 bytes), scalar and SSE2, beside a
// memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "foundation/blend_by_mask.h"

namespace {

constexpr int tile_pixels = 64 * 64;
constexpr size_t tile_bytes = tile_pixels * 4;

struct tile_data {
  tile_data() {
    std::mt19937 rng(7);
    for (size_t i = 0; i < tile_bytes; ++i) {
      src[i] = static_cast<unsigned char>(rng());
      dst[i] = static_cast<unsigned char>(rng());
    }
    for (auto& m : mask) m = static_cast<unsigned char>(rng());
  }
  alignas(16) unsigned char src[tile_bytes];
  alignas(16) unsigned char dst[tile_bytes];
  unsigned char mask[tile_pixels];
};

void BM_blend_scalar(benchmark::State& state) {
  static tile_data t;
  for (auto _ : state) {
    blend_by_mask_scalar(t.dst, t.src, t.mask, 1, tile_pixels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tile_bytes));
}

void BM_blend_sse2(benchmark::State& state) {
  static tile_data t;
  for (auto _ : state) {
    blend_by_mask_sse2(t.dst, t.src, t.mask, 1, tile_pixels, true);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tile_bytes));
}

void BM_memcpy(benchmark::State& state) {
  static tile_data t;
  for (auto _ : state) {
    std::memcpy(t.dst, t.src, tile_bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tile_bytes));
}

}  // namespace

BENCHMARK(BM_blend_scalar)->Name("blend_by_mask_scalar/tile_64x64");
BENCHMARK(BM_blend_sse2)->Name("blend_by_mask_sse2/tile_64x64");
BENCHMARK(BM_memcpy)->Name("memcpy/tile_64x64_16384_bytes");
