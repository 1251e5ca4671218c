// Swapping a record out costs idle time and disk; reading it back sits on the undo path. Work
// size: a paint record of 1000 tiles (40 x 25), written out (packed first), freed and read back
// per iteration, with line-art tiles (which pack small) and noise tiles (which stay raw, 16 MB).
// Reference: a memcpy of the same number of file bytes there and back.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "document/undo/temp_files.h"
#include "document/tiles/tile_pack.h"
#include "document/tiles/tile_test_fixtures.h"
#include "document/undo/undo_data.h"
#include "foundation/memory_status.h"
#include "platform/file_system.h"

using namespace paint;
using namespace tiletest;

namespace {

constexpr int cols = 40, rows = 25;

struct bench_record : UndoData {
  explicit bench_record(TileMgr* mgr) : grid(mgr, cols, rows) { kind = 5; }
  Tiles grid;
};

bytes pattern(int noisy, int i) { return noisy ? noise_pixels(static_cast<unsigned>(i)) : line_art_pixels(); }

void BM_swap_out_and_back_1000_tiles(benchmark::State& state) {
  hook_scope<decltype(memory_status_hook)> load(memory_status_hook, [] {
    c_memory_status s;
    s.load = 95;
    return s;
  });
  TileMgr mgr;
  ScTileMgr sc_mgr;
  c_temp_files store(&mgr, &sc_mgr);
  hook_scope<decltype(get_temp_files)> reach(get_temp_files, [&] { return &store; });
  bench_record record(&mgr);
  for (int i = 0; i < cols * rows; ++i)
    set_raw(*record.grid.get(i % cols, i / cols), mgr, pattern(static_cast<int>(state.range(0)), i));
  int64_t file_bytes = 0;
  for (auto _ : state) {
    store.RegisterTiles(&record, &record.grid);
    int budget = 1 << 30;
    bool done = true;
    store.Idle(budget, done);
    if (record.swap_copy->state != 3 || !(file_bytes = file_size(record.swap_copy->file_name)))
      state.SkipWithError("not swapped out");
    if (!store.Restore(&record)) state.SkipWithError("not read back");
    store.Unregister(&record);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * file_bytes);
  state.counters["file_bytes"] = static_cast<double>(file_bytes);
}
BENCHMARK(BM_swap_out_and_back_1000_tiles)->Arg(0)->Arg(1)->ArgNames({"noise"})->Unit(benchmark::kMillisecond);

// The same bytes as the swap file moved by memcpy, there and back.
void BM_memcpy_reference_1000_tiles(benchmark::State& state) {
  TileMgr mgr;
  tile4 t;
  set_raw(t, mgr, pattern(static_cast<int>(state.range(0)), 0));
  pack_tile(&t);
  const size_t n = 4 + size_t{1000} * (12 + static_cast<size_t>(t.size));
  mgr.release(&t);
  std::vector<unsigned char> a(n, 1), b(n);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    std::memcpy(a.data(), b.data(), n);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(n));
  state.counters["file_bytes"] = static_cast<double>(n);
}
BENCHMARK(BM_memcpy_reference_1000_tiles)->Arg(0)->Arg(1)->ArgNames({"noise"})->Unit(benchmark::kMillisecond);

}  // namespace
