// build_coverage of a 400-pixel tip with a texture and a selection, beside a memcpy of the
// coverage bytes (400 x 400 x 2, one thread). Items are dabs.

#include <benchmark/benchmark.h>

#include <memory>

#include "brush/dab/brush_data.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/tips/texture_bitmap.h"
#include "document/bench_support.h"
#include "document/pic.h"

namespace {

using namespace paint;

void BM_build_coverage_400px_texture_selection(benchmark::State& state) {
  qvbench::pools pools;
  Pic pic(&pools.mgr, 1024, 1024);
  // Kind 2 with a new brush's texture effect also builds the floor plane, so the time measured
  // covers both rasters, coverage and floor.
  pic.paint_kind = 2;
  c_bitmap_shift<unsigned char>* sel = pic.GetPaper()->selection.get();
  for (int y = 0; y < sel->height; ++y)
    for (int x = 0; x < sel->width; ++x) sel->row(y)[x] = static_cast<unsigned char>(x ^ y);
  c_texture_bitmap tex("paper", "", "/");
  // Arg 1 gives a 256 x 256 texture, whose coordinates wrap with the mask 255; Arg 0 gives 300 x
  // 200, where neither side is a power of two and a mask cannot wrap them.
  const bool pow2 = state.range(0) != 0;
  const int tw = pow2 ? 256 : 300, th = pow2 ? 256 : 200;
  tex.plane = new c_bitmap<unsigned char>(static_cast<unsigned>(tw), th);
  tex.inverted = new c_bitmap<unsigned char>(static_cast<unsigned>(tw), th);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      tex.plane->at(x, y) = static_cast<unsigned char>((x * 13 + y * 7) & 255);
      tex.inverted->at(x, y) = static_cast<unsigned char>(255 - tex.plane->at(x, y));
    }
  tex.mask_x = wrap_mask(tw);
  tex.mask_y = wrap_mask(th);
  tex.pow2 = pow2;
  c_brush_mgr mgr;
  c_brush brush;
  brush.texture = &tex;
  mgr.set_param(&brush, bp_texture_strength, 200);
  BrushBitmap tip(400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) tip.at(x, y) = static_cast<uint16_t>((x + y) % 256);
  // Side 600 is 1.5 x 400, so the 400-pixel tip is not cut.
  c_brush_data data(600);
  for (auto _ : state) {
    // The dab covers columns 300 to 699 and rows 250 to 649, wholly inside the 1024-pixel picture,
    // so no row is skipped; opacity 230 keeps the factor short of full.
    data.build_coverage(&tip, &pic, 300, 250, 230, &brush, true);
    benchmark::DoNotOptimize(data.coverage.data);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_build_coverage_400px_texture_selection)->Arg(0)->Arg(1)->ArgName("pow2");

void BM_memcpy_reference_coverage_400px(benchmark::State& state) {
  qvbench::memcpy_reference(state, 400 * 400 * 2);
}
BENCHMARK(BM_memcpy_reference_coverage_400px);

}  // namespace
