// Whole-layer operations on a 2048x2048 picture (1024 tiles per layer), one thread, beside a
// memcpy of one layer's pixel bytes: merging a layer down (normal and multiply; each round also
// undoes the merge, a plain exchange of tile blocks; normal also onto an empty layer and of an
// opaque layer), flipping a layer, and duplicating one.
// Like for like: pixman's OVER reads two images and writes the lower one in place (three layers'
// bytes moved per round); the merge reads both layers and writes a third set of blocks, since the
// undo keeps both (also three: a merge this large sends its blocks straight to memory, unread).
// Merging also runs pixman's OVER and MULTIPLY of the same pixels beside it (x_pixman is the
// merge's time over pixman's) and reports a checksum of the merged layer.
#include <benchmark/benchmark.h>
#include <pixman.h>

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

void fill_layer(paint::Layer* layer, unsigned char seed, bool opaque = false) {
  paint::Tiles& grid = *layer->image->image;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      paint::tile4* t = grid.get(c, r);
      grid.mgr()->alloc(t);
      for (int i = 0; i < paint::tile4::full_size; ++i)
        t->data[i] = static_cast<unsigned char>(i % 4 == 3 ? (opaque ? 255 : 128 + (i >> 6) % 128) : seed + i * 7);
    }
}

// A picture with two full layers (or a full one over an empty one; an opaque upper one), the
// upper one current.
struct two_layers {
  pools p;
  std::unique_ptr<paint::Pic> pic = std::make_unique<paint::Pic>(&p.mgr, kSide, kSide);
  paint::PicLayerOps* ops = paint::Pic::GetLayerOps(pic.get());
  paint::Layer* lower = pic->layers->new_layer(0);
  paint::Layer* upper = pic->layers->new_layer(1);
  explicit two_layers(bool blank_lower = false, bool opaque_upper = false) {
    if (!blank_lower) fill_layer(lower, 1);
    fill_layer(upper, 2, opaque_upper);
    pic->SetCurrentLayer(upper);
    pic->RebuildTree();
  }
  ~two_layers() { pic.reset(); }
};

void BM_memcpy_one_layer_2048x2048(benchmark::State& state) { qvbench::memcpy_reference(state, kLayerBytes); }

// A layer's pixels as one row-major 2048x2048 image (blue, green, red, alpha: pixman's a8r8g8b8
// on this byte order).
std::vector<uint32_t> layer_image(paint::Layer* layer) {
  std::vector<uint32_t> px(static_cast<size_t>(kSide) * kSide);
  const paint::Tiles& grid = *layer->image->image;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c)
      for (int y = 0; y < 64; ++y)
        if (const unsigned char* data = grid.get(c, r)->data)
          std::memcpy(&px[static_cast<size_t>(r * 64 + y) * kSide + static_cast<size_t>(c) * 64], data + y * 64 * 4,
                      64 * 4);
  return px;
}

uint32_t layer_checksum(paint::Layer* layer) {
  const paint::Tiles& grid = *layer->image->image;
  uint32_t h = 2166136261u;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      const paint::tile4* t = grid.get(c, r);
      if (t->data) h = qvbench::fnv1a(t->data, static_cast<size_t>(t->size), h);
    }
  return h;
}

void merge_and_undo(benchmark::State& state, uint32_t key, pixman_op_t pixman_op, bool blank_lower = false,
                    bool opaque_upper = false) {
  two_layers t(blank_lower, opaque_upper);
  t.upper->blend_key = key;
  std::vector<uint32_t> src = layer_image(t.upper), dst = layer_image(t.lower);
  pixman_image_t* pixman_src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, src.data(), kSide * 4);
  pixman_image_t* pixman_dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, dst.data(), kSide * 4);
  std::vector<char> from(kLayerBytes, 1), to(kLayerBytes);
  // pixman composites into an image whose pages are already there. The merge takes its blocks
  // from the tile pool, which the first two rounds fill from the heap (the second round's merge
  // runs while the first one's blocks wait for its redo): merged untimed, the timed rounds
  // recycle blocks as a session that has been painting does.
  for (int round = 0; round < 2; ++round) {
    t.ops->MergeDown(t.upper);
    t.pic->Undo();
  }
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      b.work([&] {
        t.ops->MergeDown(t.upper);
        t.pic->Undo();
      });
      b.reference("pixman", [&] {
        pixman_image_composite32(pixman_op, pixman_src, nullptr, pixman_dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
      });
      b.reference("memcpy", [&] { std::memcpy(to.data(), from.data(), kLayerBytes); });
    }
  }
  pixman_image_unref(pixman_src);
  pixman_image_unref(pixman_dst);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLayerBytes));
  t.ops->MergeDown(t.upper);
  qvbench::label_checksum(state, layer_checksum(t.lower));
}

void BM_merge_down_and_undo_normal_2048x2048(benchmark::State& state) {
  merge_and_undo(state, paint::blend_key_normal, PIXMAN_OP_OVER);
}

void BM_merge_down_and_undo_multiply_2048x2048(benchmark::State& state) {
  merge_and_undo(state, paint::blend_key_multiply, PIXMAN_OP_MULTIPLY);
}

// The upper layer merged onto an empty one, as a first merge of a fresh picture's layers goes.
void BM_merge_down_and_undo_normal_onto_empty_2048x2048(benchmark::State& state) {
  merge_and_undo(state, paint::blend_key_normal, PIXMAN_OP_OVER, true);
}

// An opaque upper layer, as paint is inside its strokes.
void BM_merge_down_and_undo_normal_opaque_2048x2048(benchmark::State& state) {
  merge_and_undo(state, paint::blend_key_normal, PIXMAN_OP_OVER, false, true);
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
BENCHMARK(BM_merge_down_and_undo_normal_onto_empty_2048x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_merge_down_and_undo_normal_opaque_2048x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_flip_horizontal_2048x2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_duplicate_and_undo_2048x2048)->Unit(benchmark::kMillisecond);
