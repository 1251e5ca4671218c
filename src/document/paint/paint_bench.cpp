// The painting sequence at work: one stroke of 200 dabs of 64 x 64 pixels over the 50 tiles of a
// 640 x 320 picture (prepare, dab, flush, recompose, push), beside a memcpy of the work pixels
// of those 50 tiles; and the stroke-opacity compositing of one tile (4096 pixels, random pixels and
// a disc over an opaque tile, each after restoring the stroke by a memcpy), beside that memcpy of
// its 16 KiB. And the first stroke on a fresh picture beside the same stroke painted again.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <random>
#include <vector>

#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/paint/stroke_opacity.h"
#include "foundation/config_globals.h"

namespace {

using namespace paint;

constexpr int kWidth = 640, kHeight = 320, kDabs = 200, kDab = 64;
constexpr size_t kTiles = (kWidth / 64) * (kHeight / 64);

using qvbench::pools;

// What a plain round brush does to the work pixels it covers, without the brush engine.
void dab(Pic& pic, int x, int y, uint16_t red) {
  pic.PrepareRect(x, y, kDab, kDab);
  auto* buffer = static_cast<be_bitmap*>(pic.GetPaperBuffer());
  const int x0 = std::max(0, x), x1 = std::min(kWidth, x + kDab);
  for (int j = std::max(0, y); j < std::min(kHeight, y + kDab); ++j) {
    paper_pixel* p = buffer->row(j);
    for (int i = x0; i < x1; ++i) {
      p[i].r = red;
      p[i].g = p[i].b = 0;
      p[i].a = 0xFF00;
    }
  }
}

// A zigzag over the five tile rows, 40 dabs a row, so every tile is touched.
void BM_stroke_200_dabs_64px_over_50_tiles(benchmark::State& state) {
  pools p;
  Pic pic(&p.mgr, kWidth, kHeight);
  Layer* layer = pic.layers->new_layer(0);
  pic.SetCurrentLayer(layer);
  uint16_t red = 0;
  for (auto _ : state) {
    pic.BeginPaint(nullptr, 2);
    for (int d = 0; d < kDabs; ++d) {
      const int row = d / 40, step = d % 40;
      const int x = (row % 2 ? 39 - step : step) * 16 - 32;
      dab(pic, x, row * 64, red += 997);
    }
    pic.EndPaint();
  }
  state.SetItemsProcessed(state.iterations() * kDabs);
}
BENCHMARK(BM_stroke_200_dabs_64px_over_50_tiles)->Unit(benchmark::kMicrosecond);

void BM_memcpy_work_pixels_of_50_tiles(benchmark::State& state) {
  qvbench::memcpy_reference(state, kTiles * 64 * 64 * sizeof(paper_pixel));
}
BENCHMARK(BM_memcpy_work_pixels_of_50_tiles)->Unit(benchmark::kMicrosecond);

// Random pixels, or a stroke as strokes are: a soft-edged disc of one colour over an opaque tile.
struct tile_pair {
  std::vector<unsigned char> stroke, prior, out;
  explicit tile_pair(bool random) : stroke(16384), prior(16384), out(16384) {
    std::mt19937 rng(7);
    for (auto& b : prior) b = static_cast<unsigned char>(rng());
    if (random) {
      for (auto& b : stroke) b = static_cast<unsigned char>(rng());
      return;
    }
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        unsigned char* p = &stroke[static_cast<size_t>(y * 64 + x) * 4];
        const int d2 = (x - 32) * (x - 32) + (y - 32) * (y - 32);
        p[0] = 40, p[1] = 90, p[2] = 200;
        p[3] = static_cast<unsigned char>(d2 < 400 ? 255 : d2 < 900 ? 255 - (d2 - 400) / 2 : 0);
        prior[static_cast<size_t>(y * 64 + x) * 4 + 3] = 255;
      }
  }
};

void stroke_opacity_tile(benchmark::State& state, dab_blend blend, bool random = true) {
  tile_pair t(random);
  // The stroke is copied back first each time (the reference's memcpy of the same bytes).
  for (auto _ : state) {
    std::memcpy(t.out.data(), t.stroke.data(), 16384);
    stroke_over_prior(t.out.data(), t.prior.data(), 128, blend, 4096);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 16384));
}

void BM_stroke_opacity_normal_tile_4096px(benchmark::State& state) { stroke_opacity_tile(state, dab_blend::normal); }
void BM_stroke_opacity_multiply_tile_4096px(benchmark::State& state) { stroke_opacity_tile(state, dab_blend::multiply); }
void BM_stroke_opacity_normal_disc_over_opaque_tile_4096px(benchmark::State& state) {
  stroke_opacity_tile(state, dab_blend::normal, false);
}
BENCHMARK(BM_stroke_opacity_normal_tile_4096px);
BENCHMARK(BM_stroke_opacity_normal_disc_over_opaque_tile_4096px);
BENCHMARK(BM_stroke_opacity_multiply_tile_4096px);

void BM_memcpy_tile_16KiB(benchmark::State& state) {
  tile_pair t(true);
  for (auto _ : state) {
    std::memcpy(t.out.data(), t.stroke.data(), 16384);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 16384));
}
BENCHMARK(BM_memcpy_tile_16KiB);

// A stroke of 80 round dabs of 200 pixels, 16 pixels apart along a wave across a 2048 x 2048
// picture (about 300 tiles), painted on a picture made just before it (untimed), then the same
// stroke again on that picture beside it: x_later_stroke is the first stroke's time as a multiple
// of the later one's. Both include the whole painting sequence (prepare, dabs, flush, recompose,
// the undo record). Every round makes a new picture.
constexpr int kFreshSide = 2048, kFreshDab = 200, kFreshDabs = 80;

void round_dab(Pic& pic, int cx, int cy, uint16_t red) {
  const int r = kFreshDab / 2;
  pic.PrepareRect(cx - r, cy - r, kFreshDab, kFreshDab);
  auto* buffer = static_cast<be_bitmap*>(pic.GetPaperBuffer());
  for (int j = std::max(0, cy - r); j < std::min(kFreshSide, cy + r); ++j) {
    paper_pixel* p = buffer->row(j);
    const int dy = j - cy;
    for (int i = std::max(0, cx - r); i < std::min(kFreshSide, cx + r); ++i) {
      const int dx = i - cx;
      if (dx * dx + dy * dy >= r * r) continue;
      p[i].r = red;
      p[i].g = p[i].b = 0;
      p[i].a = 0xFF00;
    }
  }
}

void wave_stroke(Pic& pic, uint16_t red) {
  pic.BeginPaint(nullptr, 2);
  for (int d = 0; d < kFreshDabs; ++d) {
    const int x = 300 + d * 16;
    const int y = 1024 + static_cast<int>(600 * std::sin(d * 0.08));
    round_dab(pic, x, y, red);
  }
  pic.EndPaint();
}

void BM_first_stroke_on_fresh_picture_2048x2048_80_dabs_200px(benchmark::State& state) {
  pools p;
  {
    qvbench::beside timing(state);
    for (auto _ : state) {
      state.PauseTiming();
      auto pic = std::make_unique<Pic>(&p.mgr, kFreshSide, kFreshSide);
      pic->SetCurrentLayer(pic->layers->new_layer(0));
      state.ResumeTiming();
      timing.work([&] { wave_stroke(*pic, 0x4000); });
      timing.reference("later_stroke", [&] { wave_stroke(*pic, 0x8000); });
      state.PauseTiming();
      pic.reset();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kFreshDabs);
}
BENCHMARK(BM_first_stroke_on_fresh_picture_2048x2048_80_dabs_200px)->Unit(benchmark::kMillisecond);

}  // namespace
