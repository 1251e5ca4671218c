// Whole-layer operations on a 2048x2048 picture (1024 tiles per layer), one thread, beside a
// memcpy of one layer's pixel bytes: merging a layer down (normal and multiply; each round also
// undoes the merge, a plain exchange of tile blocks), flipping a layer, and duplicating one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
#include "document/compose/blend_mode.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/edits/pic_layer_ops.h"
#include "document/tiles/tiles.h"

namespace {

constexpr int kSide = 2048;
constexpr size_t kLayerBytes = static_cast<size_t>(kSide) * kSide * 4;

using qvbench::pools;

void fill_layer(paint::Layer* layer, unsigned char seed) {
  paint::Tiles& grid = *layer->image->image;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      paint::tile4* t = grid.get(c, r);
      grid.mgr()->alloc(t);
      for (int i = 0; i < paint::tile4::full_size; ++i)
        t->data[i] = static_cast<unsigned char>(i % 4 == 3 ? 128 + (i >> 6) % 128 : seed + i * 7);
    }
}

// A picture with two full layers, the upper one current.
struct two_layers {
  pools p;
  std::unique_ptr<paint::Pic> pic = std::make_unique<paint::Pic>(&p.mgr, kSide, kSide);
  paint::PicLayerOps* ops = paint::Pic::GetLayerOps(pic.get());
  paint::Layer* lower = pic->layers->new_layer(0);
  paint::Layer* upper = pic->layers->new_layer(1);
  two_layers() {
    fill_layer(lower, 1);
    fill_layer(upper, 2);
    pic->SetCurrentLayer(upper);
    pic->RebuildTree();
  }
  ~two_layers() { pic.reset(); }
};

void BM_memcpy_one_layer_2048x2048(benchmark::State& state) { qvbench::memcpy_reference(state, kLayerBytes); }

void merge_and_undo(benchmark::State& state, uint32_t key) {
  two_layers t;
  t.upper->blend_key = key;
  for (auto _ : state) {
    t.ops->MergeDown(t.upper);
    t.pic->Undo();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLayerBytes));
}

void BM_merge_down_and_undo_normal_2048x2048(benchmark::State& state) { merge_and_undo(state, paint::blend_key_normal); }

void BM_merge_down_and_undo_multiply_2048x2048(benchmark::State& state) {
  merge_and_undo(state, paint::blend_key_multiply);
}

void BM_flip_horizontal_2048x2048(benchmark::State& state) {
  two_layers t;
  for (auto _ : state) {
    t.pic->FlipLayerHorizontal(t.upper);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLayerBytes));
}

void BM_duplicate_and_undo_2048x2048(benchmark::State& state) {
  two_layers t;
  for (auto _ : state) {
    t.ops->DuplicateLayer(t.upper);
    t.pic->Undo();
    t.pic->ClearRedo();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLayerBytes));
}

}  // namespace

BENCHMARK(BM_memcpy_one_layer_2048x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_merge_down_and_undo_normal_2048x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_merge_down_and_undo_multiply_2048x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_flip_horizontal_2048x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_duplicate_and_undo_2048x2048)->Unit(benchmark::kMillisecond);
