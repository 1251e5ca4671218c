// Blend kernels over one 64 x 64 tile (4096 pixels, 16 KiB), each beside a memcpy of the 16 KiB
// of pixels the kernels write.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "document/bench_support.h"
#include "document/compose/alpha_scale.h"
#include "document/compose/composite_kernels.h"
#include "document/compose/layer_kernels.h"
#include "document/compose/merge_kernels.h"

namespace {

constexpr size_t n = tile_pixel_count;

struct tile_data {
  std::vector<uint8_t> src, dst, out, alpha, mask;
  // The same colours with alphas that change every 16 pixels, as in flat regions.
  std::vector<uint8_t> src_runs, dst_runs;
  std::array<uint8_t, 256> table{};
  tile_data() : src(n * 4), dst(n * 4), out(n * 4), alpha(n), mask(n) {
    std::mt19937 rng(1);
    for (auto* v : {&src, &dst, &alpha, &mask})
      for (auto& b : *v) b = static_cast<uint8_t>(rng());
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 200 / 255);
    src_runs = src;
    dst_runs = dst;
    for (size_t i = 0; i < n; ++i) {
      src_runs[i * 4 + 3] = src[i / 16 * 64 + 3];
      dst_runs[i * 4 + 3] = dst[i / 16 * 64 + 3];
    }
  }
};

tile_data& data() {
  static tile_data d;
  return d;
}

// Runs work once per iteration; written is the number of bytes it writes.
template <typename F>
void run_tile(benchmark::State& state, size_t written, F&& work) {
  for (auto _ : state) {
    work();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

void BM_memcpy_16KiB(benchmark::State& state) {
  auto& d = data();
  run_tile(state, n * 4, [&] { std::memcpy(d.out.data(), d.src.data(), n * 4); });
}
BENCHMARK(BM_memcpy_16KiB);

using composite_kernel = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, size_t);

void composite_bench(benchmark::State& state, composite_kernel fn, int step) {
  auto& d = data();
  const uint8_t* alpha = step == 4 ? d.src.data() + 3 : d.alpha.data();
  run_tile(state, n * 4, [&] { fn(d.dst.data(), d.src.data(), alpha, step, n); });
}
BENCHMARK_CAPTURE(composite_bench, normal_64x64_own_alpha, composite_normal, 4);
BENCHMARK_CAPTURE(composite_bench, normal_64x64_packed_alpha, composite_normal, 1);
BENCHMARK_CAPTURE(composite_bench, multiply_64x64_own_alpha, composite_multiply, 4);
BENCHMARK_CAPTURE(composite_bench, screen_64x64_own_alpha, composite_screen, 4);
BENCHMARK_CAPTURE(composite_bench, overlay_64x64_own_alpha, composite_overlay, 4);
BENCHMARK_CAPTURE(composite_bench, add_64x64_own_alpha, composite_add, 4);
BENCHMARK_CAPTURE(composite_bench, add_64x64_packed_alpha, composite_add, 1);

using layer_kernel = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t, const uint8_t*,
                              const uint8_t*);

void layer_bench(benchmark::State& state, layer_kernel fn, bool runs = false) {
  auto& d = data();
  const uint8_t* lower = runs ? d.dst_runs.data() : d.dst.data();
  const uint8_t* upper = runs ? d.src_runs.data() : d.src.data();
  run_tile(state, n * 4, [&] {
    fn(d.out.data(), lower, upper, n, paint::identity_alpha_table(), d.table.data());
  });
}
BENCHMARK_CAPTURE(layer_bench, folder_normal_64x64, blend_layer_normal);
BENCHMARK_CAPTURE(layer_bench, folder_normal_64x64_alpha_runs, blend_layer_normal, true);
BENCHMARK_CAPTURE(layer_bench, folder_multiply_64x64, blend_layer_multiply);
BENCHMARK_CAPTURE(layer_bench, folder_screen_64x64, blend_layer_screen);
BENCHMARK_CAPTURE(layer_bench, folder_add_64x64, blend_layer_add);

void BM_merge_multiply_float_64x64(benchmark::State& state) {
  auto& d = data();
  paint::layer_blend lower, upper;
  upper.opacity_table = d.table.data();
  run_tile(state, n * 4, [&] {
    merge_multiply_float(d.out.data(), d.dst.data(), d.src.data(), n, lower, upper);
  });
}
BENCHMARK(BM_merge_multiply_float_64x64);

// Merge down of one tile: random alphas, or alphas that change every 16 pixels as in the
// whole-layer merge benchmark. Beside it pixman's OVER or MULTIPLY of the same pixels, 32 rounds
// of each per iteration (x_pixman: the merge's time over pixman's).
void merge_down_bench(benchmark::State& state, uint32_t key, bool runs) {
  auto& d = data();
  paint::layer_blend lower, upper;
  upper.key = key;
  const uint8_t* l = runs ? d.dst_runs.data() : d.dst.data();
  const uint8_t* u = runs ? d.src_runs.data() : d.src.data();
  std::vector<uint8_t> src(u, u + n * 4), dst(l, l + n * 4);
  pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, reinterpret_cast<uint32_t*>(src.data()), 256);
  pixman_image_t* pd = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, reinterpret_cast<uint32_t*>(dst.data()), 256);
  const pixman_op_t op = key == paint::blend_key_multiply ? PIXMAN_OP_MULTIPLY : PIXMAN_OP_OVER;
  constexpr int rounds = 32;
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      b.work([&] {
        for (int i = 0; i < rounds; ++i)
          merge_down_pixels(d.out.data(), l, u, n, lower, upper, paint::identity_alpha_table(), true);
      });
      b.reference("pixman", [&] {
        for (int i = 0; i < rounds; ++i) pixman_image_composite32(op, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, 64, 64);
      });
    }
  }
  pixman_image_unref(ps);
  pixman_image_unref(pd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rounds * n * 4);
}
BENCHMARK_CAPTURE(merge_down_bench, normal_64x64, paint::blend_key_normal, false);
BENCHMARK_CAPTURE(merge_down_bench, normal_64x64_alpha_runs, paint::blend_key_normal, true);
BENCHMARK_CAPTURE(merge_down_bench, multiply_64x64, paint::blend_key_multiply, false);

// The merge kernel alone over a whole 2048x2048 layer as merging a layer down calls it: 1024
// blocks of 16 KiB each for the lower, upper and merged pixels, alphas that change every 16
// pixels (both in 128..255), each block told of the next ones and its pixels streamed to memory.
// Beside it pixman's OVER of the same pixels as one image, in place (x_pixman: the kernel's time
// over pixman's), and a memcpy of one layer's bytes (x_memcpy). The picture's bookkeeping of a
// merge (blocks, undo record, invalidation) is what the layer-operation benchmark adds to this.
void BM_merge_down_kernel_normal_2048x2048(benchmark::State& state) {
  constexpr int blocks = 1024, side = 2048;
  constexpr size_t block_bytes = n * 4, layer_bytes = blocks * block_bytes;
  auto block_set = [] {
    std::vector<uint8_t*> set(blocks);
    for (auto& b : set) b = static_cast<uint8_t*>(std::aligned_alloc(64, block_bytes));
    return set;
  };
  std::vector<uint8_t*> lower = block_set(), upper = block_set(), out = block_set();
  std::vector<uint32_t> lower_image(layer_bytes / 4), upper_image(layer_bytes / 4);
  for (int k = 0; k < blocks; ++k)
    for (size_t i = 0; i < block_bytes; ++i) {
      const bool alpha = i % 4 == 3;
      lower[k][i] = static_cast<uint8_t>(alpha ? 128 + (i >> 6) % 128 : 1 + i * 7);
      upper[k][i] = static_cast<uint8_t>(alpha ? 128 + (i >> 6) % 128 : 2 + i * 7);
      out[k][i] = 0;
    }
  // The blocks as images: block k holds the 64x64 pixels at column k % 32, row k / 32.
  for (int k = 0; k < blocks; ++k)
    for (int y = 0; y < 64; ++y) {
      const size_t at = static_cast<size_t>(k / 32 * 64 + y) * side + static_cast<size_t>(k % 32) * 64;
      std::memcpy(&lower_image[at], lower[k] + y * 256, 256);
      std::memcpy(&upper_image[at], upper[k] + y * 256, 256);
    }
  pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, upper_image.data(), side * 4);
  pixman_image_t* pd = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, lower_image.data(), side * 4);
  std::vector<uint8_t> from(layer_bytes, 1), to(layer_bytes);
  const paint::layer_blend lower_layer, upper_layer;
  {
    qvbench::beside b(state);
    for (auto _ : state) {
      b.work([&] {
        for (int k = 0; k < blocks; ++k) {
          merge_ahead ahead;
          ahead.stream = true;
          if (k + 1 < blocks) ahead.lower = lower[k + 1], ahead.upper = upper[k + 1], ahead.out = out[k + 1];
          merge_down_pixels(out[k], lower[k], upper[k], n, lower_layer, upper_layer, paint::identity_alpha_table(),
                            true, ahead);
        }
      });
      b.reference("pixman", [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, side, side);
      });
      b.reference("memcpy", [&] { std::memcpy(to.data(), from.data(), layer_bytes); });
    }
  }
  pixman_image_unref(ps);
  pixman_image_unref(pd);
  uint32_t h = 2166136261u;
  for (uint8_t* block : out) h = qvbench::fnv1a(block, block_bytes, h);
  qvbench::label_checksum(state, h);
  for (auto* set : {&lower, &upper, &out})
    for (uint8_t* block : *set) std::free(block);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * layer_bytes));
}
BENCHMARK(BM_merge_down_kernel_normal_2048x2048)->Unit(benchmark::kMillisecond);

void BM_blend_normal_256_64x64(benchmark::State& state) {
  auto& d = data();
  run_tile(state, n * 4, [&] { blend_normal_256(d.out.data(), d.dst.data(), d.src.data(), n); });
}
BENCHMARK(BM_blend_normal_256_64x64);

void BM_scale_alpha_64x64(benchmark::State& state) {
  auto& d = data();
  run_tile(state, n, [&] { scale_alpha(d.table.data(), d.alpha.data(), d.src.data() + 3, 4, n); });
}
BENCHMARK(BM_scale_alpha_64x64);

void BM_mask_pixels_64x64(benchmark::State& state) {
  auto& d = data();
  run_tile(state, n * 4, [&] { mask_pixels(d.out.data(), d.src.data(), d.mask.data(), n); });
}
BENCHMARK(BM_mask_pixels_64x64);

}  // namespace
