// Growing and shrinking a 4000x4000 selection (a 4032x4032 tile-rounded mask) by radius 1, 10
// and 50, on a solid blob and on uniform noise, fast and reference forms, beside a memcpy of the
// 16 MB mask.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "document/selection/mask_test_fixtures.h"
#include "document/selection/selection_morphology.h"

namespace {

using namespace paint;

constexpr int canvas = 4000, rounded = 4032;

struct selection_mask {
  explicit selection_mask(masktest::pattern kind) : bitmap(rounded, rounded), window(&bitmap, 0, 0, rounded, rounded, false) {
    bitmap.fill_rect(0, 0, rounded, rounded, 0);
    masktest::fill_pattern(plane_of(bitmap), canvas, canvas, kind, 11);
  }
  mask8 bitmap;
  c_bitmap_shift<unsigned char> window;
};

const selection_mask& mask_of(int kind) {
  static const selection_mask blob(masktest::pattern::blob), noise(masktest::pattern::random);
  return kind == 0 ? blob : noise;
}

using morph_fn = std::unique_ptr<mask8> (*)(const c_bitmap_shift<unsigned char>&, int, int, int);

template <morph_fn Fn>
void BM_morph(benchmark::State& state) {
  const selection_mask& m = mask_of(static_cast<int>(state.range(0)));
  const int r = static_cast<int>(state.range(1));
  for (auto _ : state) {
    auto out = Fn(m.window, canvas, canvas, r);
    benchmark::DoNotOptimize(out->data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rounded * rounded);
}

void BM_memcpy(benchmark::State& state) {
  const selection_mask& m = mask_of(0);
  mask8 out(rounded, rounded);
  for (auto _ : state) {
    std::memcpy(out.data, m.bitmap.data, static_cast<size_t>(rounded) * rounded);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rounded * rounded);
}

// Argument 0: 0 solid blob, 1 uniform noise; argument 1: radius.
void radii(benchmark::internal::Benchmark* b, std::initializer_list<int> rs) {
  b->ArgNames({"noise", "r"})->Unit(benchmark::kMillisecond);
  for (int kind : {0, 1})
    for (int r : rs) b->Args({kind, r});
}

}  // namespace

BENCHMARK(BM_memcpy)->Name("memcpy/4032x4032_mask")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_morph<expand_selection_mask>)->Name("expand_selection/4000x4000")->Apply([](auto* b) { radii(b, {1, 10, 50}); });
BENCHMARK(BM_morph<contract_selection_mask>)->Name("contract_selection/4000x4000")->Apply([](auto* b) { radii(b, {1, 10, 50}); });
BENCHMARK(BM_morph<expand_selection_mask_direct>)->Name("expand_selection_direct/4000x4000")->Apply([](auto* b) { radii(b, {1, 10}); })->Iterations(1);
BENCHMARK(BM_morph<contract_selection_mask_direct>)->Name("contract_selection_direct/4000x4000")->Apply([](auto* b) { radii(b, {1, 10}); })->Iterations(1);
