// A 24-bit copy of a whole 4000 x 3000 layer of opaque pixels (everything selected), with a
// memcpy of the layer's bytes (48 MB) beside as the yardstick (x_memcpy: the work's time as a
// multiple of the copy's):
// - the whole command on the offscreen platform: the selected pixels into the clip object, the
//   DIB composited over white, and the clipboard publishing it when it closes;
// - the DIB alone, from a clip object made once.
// Run with --benchmark_repetitions for the median and spread.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/clipboard_commands.h"
#include "document/bench_support.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/global_memory.h"

namespace {

constexpr int width = 4000, height = 3000;
constexpr size_t layer_bytes = size_t{width} * height * 4;

struct scene {
  scene() {
    bench_app();
    pic = std::make_unique<paint::Pic>(&pools.mgr, width, height);
    paint::Layer* layer = pic->layers->new_layer(0);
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
    pic->SelectAll();
  }
  qvbench::pools pools;
  std::unique_ptr<paint::Pic> pic;
  std::vector<char> from = std::vector<char>(layer_bytes, 1), to = std::vector<char>(layer_bytes);
  void copy_reference() {
    std::memcpy(to.data(), from.data(), layer_bytes);
    benchmark::DoNotOptimize(to.data());
  }
};

void BM_Copy24WholeCommand_4000x3000(benchmark::State& state) {
  scene s;
  paint::c_paint_app app;
  qvbench::beside b(state);
  for (auto _ : state) {
    b.work([&] { app.copy_to_clipboard(s.pic.get()); });
    b.reference("memcpy", [&] { s.copy_reference(); });
  }
  app.clip_object.reset();
}
BENCHMARK(BM_Copy24WholeCommand_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Copy24Dib_4000x3000(benchmark::State& state) {
  scene s;
  std::unique_ptr<paint::ClipObject> clip(s.pic->CopySelection());
  qvbench::beside b(state);
  for (auto _ : state) {
    b.work([&] {
      HGLOBAL block = paint::clip_dib_block(clip.get(), 24);
      benchmark::DoNotOptimize(block);
      GlobalFree(block);
    });
    b.reference("memcpy", [&] { s.copy_reference(); });
  }
}
BENCHMARK(BM_Copy24Dib_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
