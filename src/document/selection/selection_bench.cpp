// Picture-level selection and float costs beside a memcpy of the same bytes, one thread:
// replacing a 4032x4032 selection by an identical mask (one block compare per tile, no block
// saved), and lifting, moving by one tile and dropping every pixel of a 2048x2048 layer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_ops.h"
#include "foundation/bitmap.h"
#include "document/tiles/tiles.h"

namespace {

using qvbench::pools;

void BM_memcpy_mask_4032x4032(benchmark::State& state) { qvbench::memcpy_reference(state, size_t{4032} * 4032); }

void BM_set_selection_unchanged_4032x4032(benchmark::State& state) {
  pools p;
  paint::Pic pic(&p.mgr, 4000, 4000);
  auto* mask = static_cast<paint::c_bitmap_shift<unsigned char>*>(pic.GetSelectionMask());
  paint::c_bitmap<unsigned char> same(static_cast<unsigned>(mask->width), mask->height);
  same.fill_rect(0, 0, mask->width, mask->height, 200);
  pic.SetSelection(same);
  for (auto _ : state) {
    pic.SetSelection(same);
    state.PauseTiming();
    pic.ClearHistory();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * mask->width * mask->height);
}

void BM_memcpy_layer_2048x2048(benchmark::State& state) { qvbench::memcpy_reference(state, size_t{2048} * 2048 * 4); }

void BM_lift_move_drop_2048x2048(benchmark::State& state) {
  pools p;
  paint::Pic pic(&p.mgr, 2048, 2048);
  paint::Layer* layer = pic.layers->new_layer(0);
  pic.SetCurrentLayer(layer);
  paint::Tiles& grid = *layer->image->image;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      p.mgr.alloc(grid.get(c, r));
      paint::fill_tile(grid.get(c, r), 10, 20, 30, 255);
    }
  int x = 0;
  for (auto _ : state) {
    pic.LiftSelection();
    x = x ? 0 : 64;
    pic.MoveFloat(x, 0);
    pic.DropFloat();
    state.PauseTiming();
    pic.ClearHistory();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048 * 2048 * 4);
}

}  // namespace

BENCHMARK(BM_memcpy_mask_4032x4032)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_set_selection_unchanged_4032x4032)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy_layer_2048x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lift_move_drop_2048x2048)->Unit(benchmark::kMillisecond);
