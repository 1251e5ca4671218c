// Recomposition through the layer tree. Each benchmark runs beside a memcpy of the layer bytes it
// reads (one thread), so the ratio to memory bandwidth shows; the thread count is in the name.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "document/bench_support.h"
#include "document/compose/blend_mode.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tile_mgr.h"
#include "document/tiles/tiles.h"
#include "foundation/task_mgr.h"

namespace {

using paint::Layer;
using paint::make_blend_key;

using qvbench::pools;

// A layer, folder or end marker description, bottom to top.
struct entry {
  int kind;  // 0 layer, 1 folder, 3 end marker
  const char* key;
  int opacity;
  int clipping;
};

uint32_t key_of(const char* k) {
  return static_cast<uint32_t>(static_cast<unsigned char>(k[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(k[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(k[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(k[3])) << 24;
}

// Strokes on a page: every tile is drawn, with opaque runs, soft edges and transparent gaps.
void fill_layer(Layer* layer, uint64_t seed) {
  paint::Tiles& grid = *layer->image->image;
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) {
      paint::tile4* t = grid.get(c, r);
      grid.mgr()->alloc(t);
      for (int i = 0; i < paint::tile4::pixels; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        uint32_t px = static_cast<uint32_t>(x);
        const int band = (i / 64 + c * 7 + r * 3 + static_cast<int>(seed) * 11) % 48;
        const uint32_t alpha = band < 20 ? 255 : band < 28 ? (px >> 24) : band < 36 ? 40 : 0;
        px = (px & 0x00FFFFFF) | alpha << 24;
        std::memcpy(t->data + i * 4, &px, 4);
      }
    }
}

struct picture {
  pools p;
  std::unique_ptr<paint::Pic> pic;
  std::vector<Layer*> rasters;

  picture(int w, int h, const std::vector<entry>& list) {
    pic = std::make_unique<paint::Pic>(&p.mgr, w, h);
    uint64_t seed = 1;
    for (const entry& e : list) {
      Layer* l = pic->layers->new_layer(pic->GetLayerCount());
      l->kind = e.kind;
      l->blend_key = key_of(e.key);
      l->opacity = static_cast<unsigned char>(e.opacity);
      l->clipping = static_cast<unsigned char>(e.clipping);
      l->pass_through = l->blend_key == make_blend_key("pass");
      if (e.kind == 0) {
        fill_layer(l, seed++);
        rasters.push_back(l);
      }
    }
    // One full pass first, so the folder and clip caches hold their blocks.
    pic->RebuildTree();
    pic->RecomposeAll(1);
  }

  size_t layer_bytes() const {
    return rasters.size() * static_cast<size_t>(pic->tiles_x) * static_cast<size_t>(pic->tiles_y) *
           paint::tile4::full_size;
  }
};

// Ten layers in mixed modes, two folders and a clipping group of three.
const std::vector<entry> ten_layers = {
    {0, "norm", 255, 0}, {0, "mul ", 255, 0}, {3, "norm", 255, 0}, {0, "norm", 255, 0},
    {0, "mul ", 180, 0}, {1, "norm", 200, 0}, {0, "norm", 255, 0}, {0, "scrn", 255, 1},
    {0, "over", 128, 1}, {3, "norm", 255, 0}, {0, "lddg", 255, 0}, {0, "scrn", 255, 0},
    {1, "mul ", 255, 0}, {0, "over", 255, 0}};

// Thirty layers: a background, then groups of a folder with four layers, a clipping group and
// plain layers in turn.
std::vector<entry> thirty_layers() {
  std::vector<entry> list = {{0, "norm", 255, 0}};
  const char* modes[] = {"norm", "mul ", "scrn", "lddg", "over"};
  int layers = 1, n = 0;
  while (layers < 30) {
    const int shape = n % 3;
    if (shape == 0 && layers + 4 <= 30) {
      list.push_back({3, "norm", 255, 0});
      for (int i = 0; i < 4; ++i) list.push_back({0, modes[(n + i) % 5], 200 + i * 10, 0});
      list.push_back({1, n % 2 ? "norm" : "pass", 230, 0});
      layers += 4;
    } else if (shape == 1 && layers + 3 <= 30) {
      list.push_back({0, "norm", 255, 0});
      list.push_back({0, modes[n % 5], 255, 1});
      list.push_back({0, modes[(n + 2) % 5], 160, 1});
      layers += 3;
    } else {
      list.push_back({0, modes[n % 5], 255, 0});
      layers += 1;
    }
    ++n;
  }
  return list;
}

// Runs with the global pool made for n processors (1: no pool).
struct processors {
  explicit processors(int n) : count(n) { destroy_task_mgr(); }
  ~processors() { destroy_task_mgr(); }
  int count;
  hook_scope<hook<int()>> h{processor_count_hook, [this] { return count; }};
};

int all_threads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

picture& big_picture() {
  static picture p(4096, 4096, ten_layers);
  return p;
}

void BM_compose_4096x4096_10_layers(benchmark::State& state) {
  processors threads(static_cast<int>(state.range(0)));
  picture& p = big_picture();
  for (auto _ : state) {
    state.PauseTiming();
    for (int r = 0; r < p.pic->tiles_y; ++r)
      for (int c = 0; c < p.pic->tiles_x; ++c) p.pic->InvalidateTile(nullptr, c, r);
    state.ResumeTiming();
    p.pic->RecomposeAll(1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.layer_bytes()));
}
BENCHMARK(BM_compose_4096x4096_10_layers)->Arg(1)->Arg(2)->Arg(4)->Arg(all_threads())->ArgName("threads")
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// What a view asks for when it redraws one stale tile.
void BM_recompose_tile_64x64_10_layers(benchmark::State& state) {
  processors threads(static_cast<int>(state.range(0)));
  picture& p = big_picture();
  for (auto _ : state) {
    p.pic->InvalidateTile(nullptr, 5, 5);
    p.pic->RecomposeTile(5, 5, 1);
  }
}
BENCHMARK(BM_recompose_tile_64x64_10_layers)->Arg(1)->Arg(all_threads())->ArgName("threads")
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

// Copies every tile of every layer into one picture-sized buffer.
void copy_layers(picture& p, std::vector<unsigned char>& out, int row0, int rows, int col0, int cols) {
  for (Layer* l : p.rasters)
    for (int r = row0; r < row0 + rows; ++r)
      for (int c = col0; c < col0 + cols; ++c) {
        const size_t at = (static_cast<size_t>(r) * static_cast<size_t>(p.pic->tiles_x) + static_cast<size_t>(c)) *
                          paint::tile4::full_size;
        std::memcpy(out.data() + at, l->image->image->get(c, r)->data, paint::tile4::full_size);
      }
}

void BM_memcpy_4096x4096_10_layers(benchmark::State& state) {
  picture& p = big_picture();
  std::vector<unsigned char> out(p.layer_bytes() / p.rasters.size());
  for (auto _ : state) {
    copy_layers(p, out, 0, p.pic->tiles_y, 0, p.pic->tiles_x);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.layer_bytes()));
}
BENCHMARK(BM_memcpy_4096x4096_10_layers)->Unit(benchmark::kMillisecond)->UseRealTime();

picture& deep_picture() {
  static picture p(1024, 1024, thirty_layers());
  return p;
}

// A dab of about 130 pixels over the corner of four tiles touches the 3 x 3 tiles around it.
void BM_update_9_tiles_30_layers(benchmark::State& state) {
  processors threads(static_cast<int>(state.range(0)));
  picture& p = deep_picture();
  Layer* painted = p.rasters[p.rasters.size() / 2];
  for (auto _ : state) {
    state.PauseTiming();
    for (int r = 7; r < 10; ++r)
      for (int c = 7; c < 10; ++c) {
        p.pic->InvalidateTile(painted, c, r);
        p.pic->GetTileInfo(c, r)->dirty = 3;
      }
    state.ResumeTiming();
    p.pic->Update();
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * p.rasters.size() * 9 * paint::tile4::full_size));
}
BENCHMARK(BM_update_9_tiles_30_layers)->Arg(1)->Arg(all_threads())->ArgName("threads")
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_memcpy_9_tiles_30_layers(benchmark::State& state) {
  picture& p = deep_picture();
  std::vector<unsigned char> out(static_cast<size_t>(p.pic->tiles_x) * static_cast<size_t>(p.pic->tiles_y) *
                                 paint::tile4::full_size);
  for (auto _ : state) {
    copy_layers(p, out, 7, 3, 7, 3);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * p.rasters.size() * 9 * paint::tile4::full_size));
}
BENCHMARK(BM_memcpy_9_tiles_30_layers)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
