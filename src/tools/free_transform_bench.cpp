// The free transform on a 4000 x 3000 layer of opaque pixels, with a memcpy of the layer's bytes
// (48 MB) beside as the yardstick (x_memcpy: the work's time as a multiple of the copy's):
// - lifting the whole layer into the transform's copy (the layer put back, untimed, after each);
// - one render of a change at 30 degrees and scale 0.7 into the preview object.
// Run with --benchmark_repetitions for the median and spread.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "document/bench_support.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/tiles.h"
#include "tools/free_transform.h"

namespace {

constexpr int width = 4000, height = 3000;
constexpr size_t layer_bytes = size_t{width} * height * 4;

struct scene {
  scene() {
    pic = std::make_unique<paint::Pic>(&pools.mgr, width, height);
    layer = pic->layers->new_layer(0);
    pic->SetCurrentLayer(layer);
    paint::Tiles& grid = *layer->image->image;
    for (int r = 0; r < grid.rows(); ++r)
      for (int c = 0; c < grid.cols(); ++c) {
        paint::tile4* t = grid.get(c, r);
        pools.mgr.alloc(t);
        for (int i = 0; i < 64 * 64; ++i) {
          t->data[4 * i] = static_cast<unsigned char>(i + c);
          t->data[4 * i + 1] = static_cast<unsigned char>(i >> 6);
          t->data[4 * i + 2] = static_cast<unsigned char>(r * 7);
          t->data[4 * i + 3] = 255;
        }
      }
  }
  qvbench::pools pools;
  std::unique_ptr<paint::Pic> pic;
  paint::Layer* layer = nullptr;
  std::vector<char> from = std::vector<char>(layer_bytes, 1), to = std::vector<char>(layer_bytes);
  void copy_reference() {
    std::memcpy(to.data(), from.data(), layer_bytes);
    benchmark::DoNotOptimize(to.data());
  }
};

void BM_TransformLift_4000x3000(benchmark::State& state) {
  scene s;
  qvbench::beside b(state);
  for (auto _ : state) {
    std::unique_ptr<paint::c_transform_src> src;
    b.work([&] { src = std::make_unique<paint::c_transform_src>(nullptr, s.layer); });
    state.PauseTiming();
    src->restore_layer();
    src.reset();
    state.ResumeTiming();
    b.reference("memcpy", [&] { s.copy_reference(); });
  }
}
BENCHMARK(BM_TransformLift_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransformRender_4000x3000_30deg_scale07(benchmark::State& state) {
  scene s;
  paint::c_transform_src src(nullptr, s.layer);
  std::unique_ptr<paint::FloatObject> object(src.render(width / 2.0, height / 2.0, 1, 0, nullptr));
  qvbench::beside b(state);
  int n = 0;
  for (auto _ : state) {
    // A slightly different centre each time, as a drag changes it.
    b.work([&] { src.render(width / 2.0 + (n++ & 7), height / 2.0, 0.7, std::numbers::pi / 6, object.get()); });
    b.reference("memcpy", [&] { s.copy_reference(); });
  }
  int tiles = 0;
  for (int r = 0; r < object->grid->rows(); ++r)
    for (int c = 0; c < object->grid->cols(); ++c) tiles += object->grid->get(c, r)->data ? 1 : 0;
  state.counters["tiles"] = tiles;
  src.restore_layer();
}
BENCHMARK(BM_TransformRender_4000x3000_30deg_scale07)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

