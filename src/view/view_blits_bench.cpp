// A full 1920 x 1080 view of a 4000 x 3000 picture drawn the way the renderer draws it: one blit
// per 64 x 64 client cell through the view's blit choice, from the composite or the display cache
// that the zoom calls for. One thread; a memcpy of the frame's bytes runs beside as the yardstick.
// The tinted cases show a selection over the left half of the picture; they and the supersampled
// ones also report their ratio to the plain bilinear frame timed in the same iterations.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "document/bench_support.h"
#include "document/compose/dib_cache.h"
#include "document/pic.h"
#include "view/pic_view.h"
#include "view/view_blits.h"

namespace {

using paint::c_pic_view;
using paint::Pic;

constexpr int client_w = 1920, client_h = 1080;
constexpr double degrees = 3.141592653589793 / 180;

// The picture, its composite filled with a busy pattern and its caches reduced from it, made once.
struct scene {
  qvbench::pools pools;
  std::unique_ptr<Pic> pic = std::make_unique<Pic>(&pools.mgr, 4000, 3000);
  scene() {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    for (int y = 0; y < pic->height; ++y) {
      unsigned char* p = pic->composite->pixel_address(1, y + 1);
      for (int x = 0; x < pic->width * 3; ++x) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        p[x] = static_cast<unsigned char>((x / 3 + y) / 7 + (s & 31));
      }
    }
    // The left half selected, so that the tint benchmarks mix selected and unselected pixels.
    auto* selection = static_cast<paint::c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
    for (int y = 0; y < pic->height; ++y) std::memset(selection->row(y), 255, static_cast<size_t>(pic->width / 2));
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) {
        pic->GetTileInfo(c, r)->counter++;
        for (auto& cache : pic->caches) cache->update_tile(c, r);
      }
    paint::install_view_blits();
  }
  c_dib24* image(int factor) const {
    return factor == 1 ? pic->composite.get() : &pic->caches[factor == 2 ? 0 : factor == 4 ? 1 : 2]->dib;
  }
};

scene& the_scene() {
  static scene s;
  return s;
}

// The renderer's choice of source by zoom: normal rendering with mode 0 or 2, or the 4 x 4
// smoothing pass.
struct source_choice {
  int factor, finer;
};
source_choice source_for(double zoom, int mode) {
  if (mode == 4) {
    if (zoom < 0.15) return {8, 2};
    if (zoom < 2) return {4, 1};
    return {1, 0};
  }
  if (zoom < 0.15) return {8, 4};
  if (zoom < 0.28) return {4, 2};
  if (zoom < 0.6) return {2, 1};
  if (zoom <= 2) return {1, 1};
  return {1, 0};
}

struct frame_case {
  double zoom, angle_degrees;
  bool antialias;
  int mode;  // 0 bilinear, 2 and 4 supersampled
  bool tint;
};

// One frame of the case drawn into its own view.
struct frame_drawer {
  frame_drawer(scene& sc, const frame_case& fc) : view(nullptr, nullptr, sc.pic.get()) {
    view.Resize(client_w, client_h);
    view.SetView(2000, 1500, fc.zoom, fc.angle_degrees * degrees);
    view.antialias = fc.antialias ? 1 : 0;
    view.tool_number = fc.tint ? 5 : 2;
    choice = source_for(fc.zoom, fc.mode);
    mode = choice.finer ? fc.mode : 0;
    source = sc.image(choice.factor);
    finer = choice.finer ? sc.image(choice.finer) : nullptr;
  }
  void draw() {
    const double k = 1.0 / choice.factor;
    for (int y = 0; y < client_h; y += 64)
      for (int x = 0; x < client_w; x += 64) {
        const paint::Pos2d p = view.ScreenToPic(x, y);
        view.BltComposite(source, view.angle, k / view.GetZoom(), p.x * k, p.y * k, x, y, 64, 64,
                          static_cast<uint32_t>(choice.factor), finer, mode);
      }
    benchmark::DoNotOptimize(view.picture_buffer()->bits);
    benchmark::ClobberMemory();
  }
  c_pic_view view;
  source_choice choice{};
  int mode = 0;
  c_dib24* source = nullptr;
  c_dib24* finer = nullptr;
};

// The tinted and supersampled cases also draw the plain bilinear frame of the same zoom and angle
// in every iteration, outside the timing, and report the ratio of the two as x_untinted_bilinear,
// both timed in the same moments of a busy machine.
void frame(benchmark::State& state, frame_case fc) {
  using clock = std::chrono::steady_clock;
  scene& sc = the_scene();
  frame_drawer drawer(sc, fc);
  const bool compared = fc.tint || fc.mode != 0;
  frame_drawer plain(sc, {fc.zoom, fc.angle_degrees, true, 0, false});
  clock::duration mine{}, theirs{};
  for (auto _ : state) {
    const clock::time_point start = clock::now();
    drawer.draw();
    mine += clock::now() - start;
    if (compared) {
      state.PauseTiming();
      const clock::time_point again = clock::now();
      plain.draw();
      theirs += clock::now() - again;
      state.ResumeTiming();
    }
  }
  if (compared && theirs.count() > 0)
    state.counters["x_untinted_bilinear"] = std::chrono::duration<double>(mine) / std::chrono::duration<double>(theirs);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * client_w * client_h * 3);
}

void register_frames() {
  struct named {
    const char* name;
    frame_case fc;
  };
  const named cases[] = {
      {"zoom 1.0 unrotated (one for one)", {1.0, 0, true, 0, false}},
      {"zoom 1.0 at 30 degrees (bilinear)", {1.0, 30, true, 0, false}},
      {"zoom 0.5 at 30 degrees (bilinear, x2 cache)", {0.5, 30, true, 0, false}},
      {"zoom 0.2 at 30 degrees (bilinear, x4 cache)", {0.2, 30, true, 0, false}},
      {"zoom 3.0 at 30 degrees (bilinear, magnified)", {3.0, 30, true, 0, false}},
      {"zoom 16 at 30 degrees (bilinear, magnified)", {16.0, 30, true, 0, false}},
      {"zoom 0.5 at 30 degrees (nearest)", {0.5, 30, false, 0, false}},
      {"zoom 0.5 at 30 degrees (2x2 supersampled)", {0.5, 30, true, 2, false}},
      {"zoom 0.5 at 30 degrees (4x4 smoothing, x4 cache)", {0.5, 30, true, 4, false}},
      {"zoom 1.0 unrotated (one for one) with tint", {1.0, 0, true, 0, true}},
      {"zoom 0.5 at 30 degrees (nearest) with tint", {0.5, 30, false, 0, true}},
      {"zoom 0.5 at 30 degrees (bilinear) with tint", {0.5, 30, true, 0, true}},
      {"zoom 0.5 at 30 degrees (2x2 supersampled) with tint", {0.5, 30, true, 2, true}},
  };
  for (const named& n : cases)
    benchmark::RegisterBenchmark((std::string("view 1920x1080 of 4000x3000, one thread/") + n.name).c_str(),
                                 [fc = n.fc](benchmark::State& s) { frame(s, fc); })
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy 1920x1080x3 bytes, one thread (reference)",
                               [](benchmark::State& s) { qvbench::memcpy_reference(s, size_t{client_w} * client_h * 3); })
      ->Unit(benchmark::kMillisecond);
}

const int registered = (register_frames(), 0);

}  // namespace
