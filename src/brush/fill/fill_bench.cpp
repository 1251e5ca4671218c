// Whole-canvas fills on a 4096x4096 picture, one thread: the layer fill without and with a
// selection (a centred disc of radius 1536, so about a third of the canvas and three quarters of
// its tiles), and a diagonal and two radial gradients (centred on a pixel and between pixels),
// beside a memcpy of the layer's bytes (4096 x 4096 x 4) and of the work surface's (4096 x 4096 x
// 12). Only the fill itself is timed: starting and ending the painting sequence (writing the tiles
// back, the undo record) is not, except in the whole-edit run, which times BeginPaint, the fill
// and EndPaint (with the recomposition of the picture's display tiles). The fills run a memcpy of
// the layer's bytes beside them each round and report their time as a multiple of it
// (x_memcpy_layer), and label the layer's bytes with a checksum so that a change of the result
// shows. Two untimed fills go first: the timed ones then blend over opaque paint, as a fill over a
// painted layer does, and do not pay for the system first mapping the work surface's memory or
// the tile blocks (the first fill gives the layer its blocks, the second new ones, and the pool
// keeps the first ones once its record is gone).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/fill/mask_fill.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"

namespace {

using namespace paint;

constexpr int side = 4096;
constexpr int one_shot_fill = 33;

struct canvas {
  canvas() {
    brush = new c_brush;
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
    colors.set_drawing_color(0x336699);
    colors.set_background_color(0xffeedd);
    pic = std::make_unique<Pic>(&pools.mgr, side, side);
    layer = pic->layers->new_layer(0);
    pic->SetCurrentLayer(layer);
    engine = std::make_unique<BrushEngine>();
  }
  ~canvas() {
    engine.reset();
    pic.reset();
  }
  void select_disc() {
    c_bitmap_shift<unsigned char>& mask = *pic->work->selection;
    const long long r = 1536, c = side / 2;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        mask.row(y)[x] = (x - c) * (x - c) + (y - c) * (y - c) < r * r ? 255 : 0;
    pic->has_selection = 1;
  }
  template <typename Fill>
  void once(Fill fill) {
    engine->BeginPaint(pic.get(), nullptr, one_shot_fill);
    fill();
    engine->EndPaint();
    pic->ClearHistory();
  }
  // Times one fill per iteration inside its own painting sequence; with whole_edit, the sequence's
  // start and end too.
  template <typename Fill>
  void run(benchmark::State& state, Fill fill, bool whole_edit = false) {
    once(fill);
    once(fill);
    std::vector<char> from(size_t{side} * side * 4, 1), to(from.size());
    {
      qvbench::beside timing(state);
      for (auto _ : state) {
        if (whole_edit) {
          timing.work([&] {
            engine->BeginPaint(pic.get(), nullptr, one_shot_fill);
            fill();
            engine->EndPaint();
          });
        } else {
          state.PauseTiming();
          engine->BeginPaint(pic.get(), nullptr, one_shot_fill);
          state.ResumeTiming();
          timing.work(fill);
          state.PauseTiming();
          engine->EndPaint();
          state.ResumeTiming();
        }
        timing.reference("memcpy_layer", [&] {
          std::memcpy(to.data(), from.data(), from.size());
          benchmark::DoNotOptimize(to.data());
        });
        state.PauseTiming();
        pic->ClearHistory();
        state.ResumeTiming();
      }
    }
    state.SetItemsProcessed(state.iterations() * side * side);
    qvbench::label_checksum(state, layer_checksum());
  }
  uint32_t layer_checksum() const {
    uint32_t h = 2166136261u;
    for (int row = 0; row < pic->tiles_y; ++row)
      for (int col = 0; col < pic->tiles_x; ++col) {
        c_tile_r view(layer->GetImageTile(col, row));
        if (view.data()) h = qvbench::fnv1a(view.data(), tile4::full_size, h);
      }
    return h;
  }
  qvbench::pools pools;
  c_plain_paint_colors colors;
  hook_scope<hook<i_paint_colors*()>> colors_hook{get_paint_colors, [this] { return &colors; }};
  c_brush_mgr mgr;
  c_brush* brush = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  std::unique_ptr<BrushEngine> engine;
};

void BM_fill_layer_4096(benchmark::State& state) {
  canvas c;
  c.run(state, [&] { c.engine->FillLayer(); });
}
BENCHMARK(BM_fill_layer_4096)->Unit(benchmark::kMillisecond);

// The same fill with every tile painted on the work surface, as before tiles were written straight
// into the layer.
void BM_fill_layer_4096_on_work_surface(benchmark::State& state) {
  canvas c;
  const bool direct = g_fill_layer_direct;
  g_fill_layer_direct = false;
  c.run(state, [&] { c.engine->FillLayer(); });
  g_fill_layer_direct = direct;
}
BENCHMARK(BM_fill_layer_4096_on_work_surface)->Unit(benchmark::kMillisecond);

void BM_fill_layer_4096_whole_edit_on_work_surface(benchmark::State& state) {
  canvas c;
  const bool direct = g_fill_layer_direct;
  g_fill_layer_direct = false;
  c.run(state, [&] { c.engine->FillLayer(); }, true);
  g_fill_layer_direct = direct;
}
BENCHMARK(BM_fill_layer_4096_whole_edit_on_work_surface)->Unit(benchmark::kMillisecond);

void BM_fill_layer_4096_whole_edit(benchmark::State& state) {
  canvas c;
  c.run(state, [&] { c.engine->FillLayer(); }, true);
}
BENCHMARK(BM_fill_layer_4096_whole_edit)->Unit(benchmark::kMillisecond);

void BM_fill_layer_4096_disc_selection(benchmark::State& state) {
  canvas c;
  c.select_disc();
  c.run(state, [&] { c.engine->FillLayer(); });
}
BENCHMARK(BM_fill_layer_4096_disc_selection)->Unit(benchmark::kMillisecond);

void BM_linear_gradient_4096_diagonal(benchmark::State& state) {
  canvas c;
  c.run(state, [&] { c.engine->LinearGradient(300, 200, 3800, 3900); });
}
BENCHMARK(BM_linear_gradient_4096_diagonal)->Unit(benchmark::kMillisecond);

void BM_radial_gradient_4096(benchmark::State& state) {
  canvas c;
  c.run(state, [&] { c.engine->RadialGradient(2048, 2048, 2048, 4000); });
}
BENCHMARK(BM_radial_gradient_4096)->Unit(benchmark::kMillisecond);

// The centre where a drag puts it, between pixels: no row or column mirrors another.
void BM_radial_gradient_4096_fractional_centre(benchmark::State& state) {
  canvas c;
  c.run(state, [&] { c.engine->RadialGradient(2047.37, 2048.61, 2093.8, 4000.15); });
}
BENCHMARK(BM_radial_gradient_4096_fractional_centre)->Unit(benchmark::kMillisecond);

void BM_memcpy_reference_4096_layer_bytes(benchmark::State& state) {
  qvbench::memcpy_reference(state, size_t{side} * side * 4);
}
BENCHMARK(BM_memcpy_reference_4096_layer_bytes)->Unit(benchmark::kMillisecond);

void BM_memcpy_reference_4096_work_bytes(benchmark::State& state) {
  qvbench::memcpy_reference(state, size_t{side} * side * sizeof(paper_pixel));
}
BENCHMARK(BM_memcpy_reference_4096_work_bytes)->Unit(benchmark::kMillisecond);

}  // namespace
