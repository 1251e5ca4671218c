// One pointer move over a 1920 x 1080 picture with a guide ruler shown, one thread:
// - a two-point grid of 2 x 25 lines: the nearest line of the active group found, made the
//   engine's straight ruler, the picture's ruler sub-path replaced and the outline overlay given
//   the new line;
// - a focus line: the ray's end found and the picture's ruler sub-path rebuilt from the focus to
//   it, from a pointer ten pixels and a billionth of a pixel from the focus (both one step).
// The view's overlay refresh is above this library; the overlay here keeps the outline path as
// the view does and skips the redraw. Beside each runs the least such a refresh does: a memcpy of
// the 1920 x 1080 x 3-byte screen buffer (the view's own overlay benchmark times the refresh).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "document/bench_support.h"
#include "document/brush_engine_ref.h"
#include "document/path.h"
#include "document/pic.h"
#include "vector/canvas_ui.h"
#include "vector/grid.h"
#include "vector/path_shapes.h"

using namespace paint;

namespace {

constexpr int width = 1920, height = 1080;
constexpr size_t screen_bytes = size_t{width} * height * 3;

struct ruler_record : CBrushEngine {
  void ReplayStroke(Pic*, PicView*, c_pen_points*) override {}
  c_vec_object* DrawPenStroke(Pic*, PicView*, c_pen_points*) override { return nullptr; }
};

// Keeps the outline path as the view does; the redraw is the view's.
struct outline_keeper : CCanvasUI {
  std::unique_ptr<Path> outline;
  void ClearOutlinePath() override { outline.reset(); }
  void AddOutlinePath(SubPath* sub) override {
    if (!outline) outline.reset(new_path());
    outline->AddSubPath(sub);
  }
  void RefreshOverlay() override { benchmark::DoNotOptimize(outline.get()); }
};

struct screen_copy {
  std::vector<char> src = std::vector<char>(screen_bytes, 1), dst = std::vector<char>(screen_bytes);
  void run() {
    std::memcpy(dst.data(), src.data(), screen_bytes);
    benchmark::DoNotOptimize(dst.data());
  }
};

void grid_hover(benchmark::State& state) {
  qvbench::pools pools;
  Pic pic(&pools.mgr, width, height);
  ruler_record engine;
  outline_keeper ui;
  GridDivisions d;
  d.count0 = d.count1 = 24;  // 23 divisions and two borders a group
  const auto grid = build_two_point_grid({200, 300}, {1000, 100}, {1700, 500}, {900, 1000}, d);
  screen_copy copy;
  qvbench::beside b(state);
  int i = 0;
  for (auto _ : state) {
    const Pos2d p(200 + (i * 37) % 1500, 150 + (i * 53) % 800);
    grid->active_group = i & 1;
    ++i;
    b.work([&] { grid_snap_to_nearest_line(grid.get(), &pic, &engine, &ui, p); });
    b.reference("screen_memcpy", [&] { copy.run(); });
  }
  benchmark::DoNotOptimize(engine.ruler_x1);
}

void focus_hover(benchmark::State& state, double offset) {
  qvbench::pools pools;
  Pic pic(&pools.mgr, width, height);
  outline_keeper ui;
  screen_copy copy;
  const Pos2d focus(960, 540);
  qvbench::beside b(state);
  int i = 0;
  for (auto _ : state) {
    const double a = (i++ % 360) * 3.141592653589793 / 180;
    const Pos2d p(focus.x + offset * std::cos(a), focus.y + offset * std::sin(a));
    b.work([&] {
      if (pic.ruler_sub_path) {
        pic.ShowSubPath(pic.ruler_sub_path, -2, 0);
        pic.ResetRulerPath();
      }
      pic.NewRulerSubPath();
      pic.ruler_sub_path->AddItem(focus, focus, focus, shape_item_pressure, 2.0);
      const Pos2d e = focus_ray_end(focus, p, width, height);
      pic.ruler_sub_path->AddItem(e, e, e, shape_item_pressure, 2.0);
      pic.ShowSubPath(pic.ruler_sub_path, 2, 1);
      ui.ClearOutlinePath();
      ui.AddOutlinePath(pic.ruler_sub_path->Clone());
      ui.RefreshOverlay();
    });
    b.reference("screen_memcpy", [&] { copy.run(); });
  }
}

void register_all() {
  const std::string pic = "picture 1920x1080, one thread/";
  benchmark::RegisterBenchmark((pic + "grid hover per pointer move, 2 x 25 lines: snap, engine line, overlay path").c_str(),
                               grid_hover)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((pic + "focus-line hover per pointer move, pointer 10 px from the focus").c_str(),
                               [](benchmark::State& s) { focus_hover(s, 10); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((pic + "focus-line hover per pointer move, pointer 1e-9 px from the focus").c_str(),
                               [](benchmark::State& s) { focus_hover(s, 1e-9); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("memcpy 1920x1080x3 bytes, one thread (reference: the least an overlay refresh copies)",
                               [](benchmark::State& s) { qvbench::memcpy_reference(s, screen_bytes); })
      ->Unit(benchmark::kMicrosecond);
}

const int registered = (register_all(), 0);

}  // namespace
