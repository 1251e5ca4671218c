// The vector brush move's reshaping of a 2000-point stroke for one pen packet (aim: under 1 ms),
// beside its floor: 50 plain three-point averaging passes over the same points, the smoothing the
// reshaping cannot do without.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "document/pen_points.h"
#include "foundation/geometry.h"
#include "tools/ctools.h"

using namespace paint;

namespace {

constexpr int point_count = 2000;

void fill(c_pen_points& s) {
  for (int i = 0; i < point_count; ++i) s.add_point(i * 0.5, 300 + 40 * std::sin(i / 100.0), 3000, i);
}

void BM_MoveStrokePoints(benchmark::State& state) {
  c_pen_points stroke, copy;
  fill(stroke);
  fill(copy);
  int k = 0;
  for (auto _ : state) {
    move_stroke_points(copy, stroke, 0, 0, Pos2d(500 + (k++ % 7), 320), 3000);
    benchmark::DoNotOptimize(copy.raw_points[1000]->y);
  }
}
BENCHMARK(BM_MoveStrokePoints)->Unit(benchmark::kMicrosecond);

// Reference: 50 in-place passes of (a + b + c) / 3 over x and y of the same 2000 points.
void BM_MoveStrokePoints_reference_plain_averaging(benchmark::State& state) {
  std::vector<Pos2d> p(point_count);
  for (int i = 0; i < point_count; ++i) p[i] = Pos2d(i * 0.5, 300 + 40 * std::sin(i / 100.0));
  for (auto _ : state) {
    for (int pass = 0; pass < 50; ++pass)
      for (int k = 1; k + 1 < point_count; ++k) {
        p[k].x = (p[k - 1].x + p[k].x + p[k + 1].x) / 3;
        p[k].y = (p[k - 1].y + p[k].y + p[k + 1].y) / 3;
      }
    benchmark::DoNotOptimize(p[1000].y);
  }
}
BENCHMARK(BM_MoveStrokePoints_reference_plain_averaging)->Unit(benchmark::kMicrosecond);

}  // namespace
