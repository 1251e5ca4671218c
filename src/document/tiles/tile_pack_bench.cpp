// Packing runs at idle time; unpacking runs whenever a write view opens a packed tile, so it
// sits on the painting path. Work size: one 64x64 tile of 4-byte pixels (16 KiB) per tile, with a
// memcpy of the same 16 KiB as the reference. Packing runs a batch of 64 tiles per iteration
// beside zlib's fastest level (deflate reset and run over each tile's 16 KiB) and the packer coded
// one value at a time (x_zlib1, x_plain: the packer's time over theirs); its label is a checksum
// of the packed bytes.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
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

constexpr int batch = 64;

// Packing frees each raw block to the heap. A batch of them freed at the top of the heap would
// have the C library hand the pages back to the system and fault them in again for the next
// batch, which the idle packer, freeing a few blocks among many, does not meet: the heap is
// kept whole while this benchmark runs.
struct keep_heap {
  keep_heap() { mallopt(M_TRIM_THRESHOLD, 1 << 30); }
  ~keep_heap() { mallopt(M_TRIM_THRESHOLD, 128 * 1024); }
};

void BM_pack_tile_16KiB(benchmark::State& state) {
  keep_heap keep;
  TileMgr mgr;
  const bytes px = pixels_of(static_cast<int>(state.range(0)));
  auto tiles = std::make_unique<tile4[]>(batch);
  z_stream z{};
  deflateInit(&z, 1);
  bytes deflated(deflateBound(&z, tile4::full_size)), copy(tile4::full_size), plain(4 * 2 * 4096);
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      state.PauseTiming();
      for (int i = 0; i < batch; ++i) {
        tiles[i].free_block();
        set_raw(tiles[i], mgr, px);
      }
      state.ResumeTiming();
      b.work([&] {
        for (int i = 0; i < batch; ++i) pack_tile(&tiles[i]);
      });
      b.reference("zlib1", [&] {
        for (int i = 0; i < batch; ++i) {
          deflateReset(&z);
          z.next_in = const_cast<unsigned char*>(px.data());
          z.avail_in = tile4::full_size;
          z.next_out = deflated.data();
          z.avail_out = static_cast<unsigned>(deflated.size());
          deflate(&z, Z_FINISH);
          benchmark::DoNotOptimize(deflated.data());
        }
      });
      b.reference("plain", [&] {
        for (int i = 0; i < batch; ++i) {
          size_t total = 0;
          for (int c = 0; c < 4; ++c) total += rle_packed_size_plain(px.data() + c, 4096, 4);
          if (total >= tile_pack_limit) continue;
          unsigned char* o = plain.data();
          for (int c = 0; c < 4; ++c) o += rle_pack_plane_plain(px.data() + c, 4096, 4, o);
          benchmark::DoNotOptimize(plain.data());
        }
      });
      b.reference("memcpy", [&] {
        for (int i = 0; i < batch; ++i) {
          std::memcpy(copy.data(), px.data(), px.size());
          benchmark::DoNotOptimize(copy.data());
        }
      });
    }
  }
  deflateEnd(&z);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * batch * tile4::full_size);
  state.counters["packed_bytes"] = tiles[0].size;
  qvbench::label_checksum(state, qvbench::fnv1a(tiles[0].data, static_cast<size_t>(tiles[0].size)));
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
