// Packing runs at idle time; unpacking runs whenever a write view opens a packed tile, so it
// sits on the painting path. Work size: one 64x64 tile of 4-byte pixels (16 KiB) per iteration,
// with a memcpy of the same 16 KiB as the reference.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_rle.h"
#include "document/tiles/tile_test_fixtures.h"

using namespace paint;
using namespace tiletest;

namespace {

enum pattern { flat, line_art, noise };

bytes pixels_of(int p) {
  switch (p) {
    case flat: return flat_pixels(40, 80, 120, 255);
    case line_art: return line_art_pixels();
    default: return noise_pixels();
  }
}

// A mode-4 block for any pixels, even ones pack_tile would refuse (the worst case to decode).
void force_packed(tile4& t, const bytes& px) {
  bytes code;
  for (int c = 0; c < 4; ++c) {
    bytes plane(rle_packed_size(px.data() + c, 4096, 4));
    rle_pack_plane(px.data() + c, 4096, 4, plane.data());
    code.insert(code.end(), plane.begin(), plane.end());
  }
  t.free_block();
  t.data = static_cast<unsigned char*>(task_mem_alloc(code.size()));
  std::memcpy(t.data, code.data(), code.size());
  t.size = static_cast<int>(code.size());
  t.mode = tile_mode_packed;
}

void label(benchmark::State& state, const tile4& t) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tile4::full_size);
  state.counters["packed_bytes"] = t.size;
}

void BM_pack_tile_16KiB(benchmark::State& state) {
  TileMgr mgr;
  const bytes px = pixels_of(static_cast<int>(state.range(0)));
  tile4 t;
  for (auto _ : state) {
    state.PauseTiming();
    t.free_block();
    set_raw(t, mgr, px);
    state.ResumeTiming();
    pack_tile(&t);
    benchmark::DoNotOptimize(t.data);
  }
  label(state, t);
}

void BM_unpack_tile_to_16KiB(benchmark::State& state) {
  const bytes px = pixels_of(static_cast<int>(state.range(0)));
  tile4 t;
  force_packed(t, px);
  bytes out(tile4::full_size);
  for (auto _ : state) {
    unpack_tile_to(&t, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  label(state, t);
}

// The in-place form a write view uses: decode plus a fresh raw block.
void BM_unpack_tile_16KiB(benchmark::State& state) {
  const bytes px = pixels_of(static_cast<int>(state.range(0)));
  tile4 packed, t;
  force_packed(packed, px);
  const bytes code(packed.data, packed.data + packed.size);
  for (auto _ : state) {
    state.PauseTiming();
    force_packed(t, px);
    state.ResumeTiming();
    unpack_tile(&t);
    benchmark::DoNotOptimize(t.data);
  }
  label(state, packed);
}

void BM_memcpy_16KiB(benchmark::State& state) {
  bytes a(tile4::full_size, 1), b(tile4::full_size);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tile4::full_size);
}

}  // namespace

// Argument: 0 flat, 1 line art, 2 noise.
BENCHMARK(BM_pack_tile_16KiB)->DenseRange(flat, noise);
BENCHMARK(BM_unpack_tile_to_16KiB)->DenseRange(flat, noise);
BENCHMARK(BM_unpack_tile_16KiB)->DenseRange(flat, noise);
BENCHMARK(BM_memcpy_16KiB);
