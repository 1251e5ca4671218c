// The seed fill on a 4000 x 3000 picture of one layer, one thread: a contiguous fill of a uniform
// (transparent) area and of a comb (a spine along the top row and 2000 teeth one column wide, so
// 2000 runs wait at once and each row is 2000 spans), the gap-closing fill at gap size 10 over a
// grid of broken lines, and the quick wand into the selection over the uniform area. Each runs
// a memset of one picture-sized mask beside it (the least a click costs: the engine clears two)
// and reports its time as a multiple of it (x_memset_mask). Only the fill is timed: the masks'
// clearing, and for the wand the painting sequence around it, are not.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "brush/fill/seed_fill.h"
#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/tiles/tiles.h"
#include "foundation/config_globals.h"
#include "platform/debug_output.h"

namespace {

using namespace paint;

constexpr int width = 4000, height = 3000;
constexpr int select_kind = 7;

// Opaque black where the predicate says, transparent elsewhere, written tile by tile.
template <typename Wall>
void draw_walls(Layer* layer, Wall wall) {
  Tiles& grid = *layer->image->image;
  for (int row = 0; row < grid.rows(); ++row)
    for (int col = 0; col < grid.cols(); ++col) {
      tile4* t = grid.get(col, row);
      grid.mgr()->alloc(t);
      unsigned char* p = t->data;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x, p += 4) {
          const bool black = wall(col * 64 + x, row * 64 + y);
          p[0] = p[1] = p[2] = 0;
          p[3] = black ? 255 : 0;
        }
    }
}

struct picture {
  picture() {
    pic = std::make_unique<Pic>(&pools.mgr, width, height);
    layer = pic->layers->new_layer(0);
    pic->SetCurrentLayer(layer);
  }
  qvbench::pools pools;
  hook_scope<decltype(debug_output_hook)> quiet{debug_output_hook, [](const char*) {}};
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
};

seed_fill_param params(bool close_gaps) {
  seed_fill_param p;
  p.tolerance = 32;
  p.contiguous = 1;
  p.close_gaps = close_gaps;
  p.gap_size = 10;
  return p;
}

void run_mask_fill(benchmark::State& state, picture& c, int x, int y, bool close_gaps) {
  c_bitmap<unsigned char> a(width, height), b(width, height), reference(width, height);
  const size_t bytes = static_cast<size_t>(width) * height;
  std::memset(reference.data, 0, bytes);
  uint32_t sum = 0;
  {
    // One untimed click first: the work surface then holds the layer, as after any earlier click.
    seed_fill_param warm = params(close_gaps);
    run_seed_fill_mask(nullptr, c.pic.get(), x, y, &a, &b, warm);
    qvbench::beside timing(state);
    for (auto _ : state) {
      state.PauseTiming();
      std::memset(a.data, 0, bytes);
      std::memset(b.data, 0, bytes);
      state.ResumeTiming();
      seed_fill_param p = params(close_gaps);
      c_bitmap<unsigned char>* m = nullptr;
      timing.work([&] { m = run_seed_fill_mask(nullptr, c.pic.get(), x, y, &a, &b, p); });
      timing.reference("memset_mask", [&] {
        std::memset(reference.data, 0, bytes);
        benchmark::DoNotOptimize(reference.data);
      });
      state.PauseTiming();
      sum = m ? qvbench::fnv1a(m->data, bytes) : 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  qvbench::label_checksum(state, sum);
}

void BM_seed_fill_uniform_4000x3000(benchmark::State& state) {
  picture c;
  run_mask_fill(state, c, 2000, 1500, false);
}
BENCHMARK(BM_seed_fill_uniform_4000x3000)->Unit(benchmark::kMillisecond);

void BM_seed_fill_comb_4000x3000(benchmark::State& state) {
  picture c;
  draw_walls(c.layer, [](int x, int y) { return y > 0 && x % 2 == 1; });
  run_mask_fill(state, c, 0, 0, false);
}
BENCHMARK(BM_seed_fill_comb_4000x3000)->Unit(benchmark::kMillisecond);

// Lines two pixels wide every 100 pixels both ways, each cell side broken by a 6-pixel gap.
void BM_seed_fill_close_gaps_10_4000x3000(benchmark::State& state) {
  picture c;
  draw_walls(c.layer, [](int x, int y) {
    const bool across = y % 100 < 2 && x % 100 != 50 && (x % 100 < 47 || x % 100 > 52);
    const bool down = x % 100 < 2 && (y % 100 < 47 || y % 100 > 52);
    return across || down;
  });
  run_mask_fill(state, c, 2050, 1550, true);
}
BENCHMARK(BM_seed_fill_close_gaps_10_4000x3000)->Unit(benchmark::kMillisecond);

void BM_magic_wand_select_one_layer_4000x3000(benchmark::State& state) {
  picture c;
  c_bitmap<unsigned char> reference(width, height);
  const size_t bytes = static_cast<size_t>(width) * height;
  std::memset(reference.data, 0, bytes);
  const bool all = g_wand_use_all_layers;
  g_wand_use_all_layers = false;
  c.pic->BeginPaint(nullptr, select_kind);
  run_magic_wand_select(c.pic.get(), 2000, 1500);
  c.pic->AbortPaint();
  {
    qvbench::beside timing(state);
    for (auto _ : state) {
      state.PauseTiming();
      c.pic->BeginPaint(nullptr, select_kind);
      state.ResumeTiming();
      timing.work([&] { run_magic_wand_select(c.pic.get(), 2000, 1500); });
      timing.reference("memset_mask", [&] {
        std::memset(reference.data, 0, bytes);
        benchmark::DoNotOptimize(reference.data);
      });
      state.PauseTiming();
      c.pic->AbortPaint();  // the selection as it was, for the next round
      state.ResumeTiming();
    }
  }
  g_wand_use_all_layers = all;
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_magic_wand_select_one_layer_4000x3000)->Unit(benchmark::kMillisecond);

void BM_memset_mask_4000x3000(benchmark::State& state) {
  c_bitmap<unsigned char> mask(width, height);
  for (auto _ : state) {
    std::memset(mask.data, 0, static_cast<size_t>(width) * height);
    benchmark::DoNotOptimize(mask.data);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_memset_mask_4000x3000)->Unit(benchmark::kMillisecond);

}  // namespace
