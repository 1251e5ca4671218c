// One dab of every brush type, through its own render (so the particle, airbrush and pattern
// types show what their many small dabs cost), at brush sizes 50 and 200 on one thread. The
// reference beside them is BM_memcpy_reference_dab_pixels of the dab pipeline's benchmark: a
// memcpy of the work pixels a plain dab of that size covers. The airbrush runs at radius 50 and
// 200 (size 100 and 400) with an upright pen, its specks around the pen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "brush/types/brush_type.h"
#include "brush/types/bt_pattern.h"
#include "brush/types/dab_bench_support.h"
#include "brush/types/letter_text.h"
#include "document/paint/paper.h"
#include "foundation/config_globals.h"

namespace {

using namespace paint;

struct type_case {
  const char* name;
  int id;
};

constexpr type_case types[] = {{"normal", 1},   {"letter", 4}, {"capture", 5}, {"p1", 10},  {"p1b", 100},
                               {"p2", 11},      {"p3", 12},    {"p4", 13},     {"a1", 51},  {"t1", 201},
                               {"t3", 203},     {"t4", 204},   {"t5", 205},    {"t6", 206}};

// A fixed glyph: a black disc filling the box, as a bold round character would; drawn a row span
// at a time so that the stand-in font costs little beside the brush.
void disc_glyph(const glyph_request&, c_dib24_base& image) {
  const double c = image.width / 2.0;
  for (int y = 0; y < image.height; ++y) {
    const double dy = y + 0.5 - c, half = c * c - dy * dy;
    if (half <= 0) continue;
    const double w = std::sqrt(half);
    const int x0 = std::max(0, static_cast<int>(std::ceil(c - w - 0.5)));
    const int x1 = std::min(image.width, static_cast<int>(std::ceil(c + w - 0.5)));
    if (x1 > x0) std::memset(image.pixel_address(x0, y), 0, static_cast<size_t>(x1 - x0) * 3);
  }
}

void render_one(benchmark::State& state, int id, int size) {
  qvbench::painting p(1);
  hook_scope<hook<void(const glyph_request&, c_dib24_base&)>> glyphs(draw_glyph, disc_glyph);
  const bool repeat = g_brush_repeat;
  g_brush_repeat = true;
  p.brush->slots[bp_type].set(id);
  p.brush->set_size(size, false);
  p.engine->tablet_altitude = 900;
  p.engine->BeginPaint(p.pic.get(), nullptr, 2);
  c_brush_type* type = p.engine->brush_type();
  c_paper* paper = p.pic->GetPaper();
  type->dab_opacity = 256;
  type->pressure = 2048;
  const Rgb16 colour{0x8000, 0x4000, 0x2000};
  // The first dab of a stroke is special for some types (t4 and t5 draw nothing, the capture
  // brush captures): time the dabs that follow it.
  type->render(paper, 511, 512, size / 2.0, colour);
  auto* t3 = dynamic_cast<c_bt_t3*>(type);
  int i = 0;
  for (auto _ : state) {
    // A small wander, as along a slow stroke.
    const double off = 0.25 * (i++ & 3);
    type->render(paper, 512 + off, 512 + off, size / 2.0, colour);
    if (t3) t3->clear_points();
  }
  p.engine->EndPaint();
  g_brush_repeat = repeat;
  state.SetItemsProcessed(state.iterations());
}

const bool registered = [] {
  for (const type_case& t : types) {
    const bool airbrush = t.id == 51;
    for (int size : {50, 200}) {
      const int brush_size = airbrush ? 2 * size : size;
      const std::string name = std::string("BM_render_one_thread/") + t.name + (airbrush ? "/radius:" : "/px:") +
                               std::to_string(size);
      benchmark::RegisterBenchmark(name.c_str(), [id = t.id, brush_size](benchmark::State& s) {
        render_one(s, id, brush_size);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace
