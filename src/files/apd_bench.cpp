// APD save and load of a 2000 x 1500 picture with 6 layers: soft-edged discs on transparency
// over an opaque gradient, so that the compressor sees both smooth colour and empty space. Beside
// each, a memcpy of the bytes the file's layers hold uncompressed (width x height x 4 per layer)
// on one thread.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "files/apd_loader.h"
#include "files/apd_saver.h"
#include "foundation/safe_save.h"
#include "foundation/stream.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace {

constexpr int width = 2000, height = 1500, layer_count = 6;
constexpr size_t layer_bytes = static_cast<size_t>(width) * height * 4 * layer_count;

qvbench::pools& pools() {
  static qvbench::pools p;
  return p;
}

void set_pixel(paint::Tiles& grid, int x, int y, int r, int g, int b, int a) {
  paint::tile4* t = grid.get(x / 64, y / 64);
  if (!t->data) {
    grid.mgr()->alloc(t);
    std::memset(t->data, 0, paint::tile4::full_size);
  }
  unsigned char* p = t->data + (static_cast<size_t>(y % 64) * 64 + x % 64) * 4;
  p[0] = static_cast<unsigned char>(b);
  p[1] = static_cast<unsigned char>(g);
  p[2] = static_cast<unsigned char>(r);
  p[3] = static_cast<unsigned char>(a);
}

std::unique_ptr<paint::Pic> layered_picture() {
  auto pic = std::make_unique<paint::Pic>(&pools().mgr, width, height);
  paint::Layer* ground = pic->layers->new_layer(0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) set_pixel(*ground->image->image, x, y, x * 255 / width, y * 255 / height, 128, 255);
  std::mt19937 rng(11);
  for (int i = 1; i < layer_count; ++i) {
    paint::Layer* l = pic->layers->new_layer(i);
    for (int d = 0; d < 40; ++d) {
      const int cx = static_cast<int>(rng() % width), cy = static_cast<int>(rng() % height);
      const int radius = 20 + static_cast<int>(rng() % 120);
      const int r = static_cast<int>(rng() % 256), g = static_cast<int>(rng() % 256), b = static_cast<int>(rng() % 256);
      for (int y = std::max(0, cy - radius); y < std::min(height, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x < std::min(width, cx + radius); ++x) {
          const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          if (d2 < radius * radius) set_pixel(*l->image->image, x, y, r, g, b, 255 - 255 * d2 / (radius * radius));
        }
    }
  }
  pic->RebuildTree();
  pic->RecomposeAll(3);
  return pic;
}

const AnsiString& saved_file() {
  static const AnsiString path = [] {
    AnsiString p = AnsiString(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qv_apd_bench.apd";
    auto pic = layered_picture();
    if (!paint::save_apd_file(pic.get(), p)) std::abort();
    return p;
  }();
  return path;
}

void memcpy_layers(std::vector<char>& from, std::vector<char>& to) {
  std::memcpy(to.data(), from.data(), from.size());
  benchmark::DoNotOptimize(to.data());
}

void BM_apd_save_2000x1500_6_layers(benchmark::State& state) {
  auto pic = layered_picture();
  const AnsiString path = saved_file() + ".save";
  std::vector<char> from(layer_bytes, 1), to(layer_bytes);
  {
    qvbench::beside run(state);
    for (auto _ : state) {
      run.work([&] {
        if (!paint::save_apd_file(pic.get(), path)) state.SkipWithError("save failed");
      });
      run.reference("memcpy", [&] { memcpy_layers(from, to); });
    }
  }
  state.counters["file_MB"] = static_cast<double>(file_size(path)) / (1 << 20);
  state.counters["layers_MB"] = static_cast<double>(layer_bytes) / (1 << 20);
  delete_file(path);
  delete_file(backup_file_name(path));
}

void BM_apd_load_2000x1500_6_layers(benchmark::State& state) {
  const AnsiString& path = saved_file();
  std::vector<char> from(layer_bytes, 1), to(layer_bytes);
  qvbench::beside run(state);
  for (auto _ : state) {
    std::unique_ptr<paint::Pic> pic;
    run.work([&] { pic = paint::load_apd_file(&pools().mgr, path); });
    state.PauseTiming();
    pic.reset();
    state.ResumeTiming();
    run.reference("memcpy", [&] { memcpy_layers(from, to); });
  }
}

void BM_memcpy_apd_layer_bytes(benchmark::State& state) { qvbench::memcpy_reference(state, layer_bytes); }

}  // namespace

BENCHMARK(BM_apd_save_2000x1500_6_layers)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_apd_load_2000x1500_6_layers)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_memcpy_apd_layer_bytes)->Unit(benchmark::kMillisecond);
