// The normal brush beside libmypaint's tiled surface and brush, on one thread and a 2048 x 2048
// picture, both painted before the timing starts (the picture's first touch is not measured).
//
// Dabs: the same diameters (10, 50, 100, 200), dab centres, hardness 0.9 (our soft round tip is
// full inside nine tenths of its radius), full opacity and spacing (a quarter of the diameter),
// the centres along a closed curve over the picture, so that every dab lands at another sub-pixel
// offset, as along a stroke. One iteration is one batch of dabs: libmypaint draws its queued dabs
// when the batch ends (end_atomic), ours draws each at once.
//
// Stroke: the recorded 30-second tablet session with its coordinates doubled (so that it spans
// most of the picture), every event given to each engine as a drawing program gives it (our
// strokes from pen down to pen up, libmypaint every event inside a begin/end pair), with the same
// diameter, pressure on opacity only, and dabs every half radius. Each reports the dabs it drew
// per replay.
//
// Times are the processor time of the benchmark's thread (libmypaint's OpenMP pool is held to
// that one thread): the machine is shared. Each of our benchmarks also runs libmypaint's work in
// the same iterations and reports its time as a multiple of libmypaint's ("x_libmypaint"), which
// a changing load moves less than the ratio of the two benchmarks run one after the other. libmypaint is a yardstick only; the program never
// links it, and without it this file is left out of the build.

#include <benchmark/benchmark.h>

#include <omp.h>
#include <time.h>

#include <cmath>
#include <vector>

extern "C" {
#include <mypaint-brush.h>
#include <mypaint-tiled-surface.h>
}

#include "brush/dab/brush_data.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/tip_factories.h"
#include "brush/kernels/dab_simd.h"
#include "brush/kernels/kernels_avx512.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "brush/types/brush_type.h"
#include "brush/types/bt_normal.h"
#include "brush/types/dab_bench_support.h"
#include "document/paint/paper.h"
#include "document/pic.h"

namespace {

using namespace paint;
using qvbench::event;
using qvbench::painting;
using qvbench::thread_seconds;
using qvbench::timed_beside;

constexpr int side = 2048;
constexpr int dabs_per_batch = 400;
constexpr float hardness = 0.9f;

// Runs f as one iteration timed in processor time of this thread.
template <class F>
void timed(benchmark::State& state, F&& f) {
  const double start = thread_seconds();
  f();
  state.SetIterationTime(thread_seconds() - start);
}

std::vector<std::pair<double, double>> dab_centres(int diameter) {
  return qvbench::dab_centres(diameter, side, dabs_per_batch);
}

// libmypaint's tiled surface over a picture of our own: 64 x 64 tiles of premultiplied 15-bit
// RGBA, allocated and touched once, handed out on request, one thread.
struct mypaint_picture {
  MyPaintTiledSurface surface;  // first: libmypaint's callbacks get this address
  int tile = 0, tiles_x = 0, tiles_y = 0;
  std::vector<uint16_t> pixels;
  std::vector<uint16_t> outside;

  mypaint_picture() {
    mypaint_tiled_surface_init(&surface, &mypaint_picture::start, &mypaint_picture::end);
    surface.threadsafe_tile_requests = FALSE;
    tile = surface.tile_size;
    tiles_x = (side + tile - 1) / tile;
    tiles_y = (side + tile - 1) / tile;
    pixels.assign(static_cast<size_t>(tiles_x) * tiles_y * tile * tile * 4, 0);
    outside.assign(static_cast<size_t>(tile) * tile * 4, 0);
  }
  ~mypaint_picture() { mypaint_tiled_surface_destroy(&surface); }
  mypaint_picture(const mypaint_picture&) = delete;
  mypaint_picture& operator=(const mypaint_picture&) = delete;

  MyPaintSurface* base() { return &surface.parent; }

  static void start(MyPaintTiledSurface* s, MyPaintTileRequest* request) {
    auto* self = reinterpret_cast<mypaint_picture*>(s);
    const int tx = request->tx, ty = request->ty;
    if (tx < 0 || ty < 0 || tx >= self->tiles_x || ty >= self->tiles_y) {
      request->buffer = self->outside.data();
      return;
    }
    request->buffer = self->pixels.data() + (static_cast<size_t>(ty) * self->tiles_x + tx) * self->tile * self->tile * 4;
  }
  static void end(MyPaintTiledSurface*, MyPaintTileRequest*) {}
};

void draw_batch(mypaint_picture& pic, const std::vector<std::pair<double, double>>& centres, float radius) {
  MyPaintSurface* s = pic.base();
  mypaint_surface_begin_atomic(s);
  for (const auto& [x, y] : centres)
    mypaint_surface_draw_dab(s, static_cast<float>(x), static_cast<float>(y), radius, 0.5f, 0.25f, 0.125f, 1.0f, hardness,
                             1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  MyPaintRectangle roi;
  mypaint_surface_end_atomic(s, &roi);
}

void set_dab_counters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * dabs_per_batch);
  state.counters["dabs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * dabs_per_batch, benchmark::Counter::kIsRate);
}

void BM_libmypaint_reference_side_dabs_2048(benchmark::State& state) {
  omp_set_num_threads(1);
  const int diameter = static_cast<int>(state.range(0));
  const auto centres = dab_centres(diameter);
  mypaint_picture pic;
  draw_batch(pic, centres, diameter / 2.0f);
  for (auto _ : state) timed(state, [&] { draw_batch(pic, centres, diameter / 2.0f); });
  set_dab_counters(state);
}

void BM_libmypaint_side_dabs_2048_ours(benchmark::State& state) {
  const int diameter = static_cast<int>(state.range(0));
  const auto centres = dab_centres(diameter);
  painting p(1, side, side);
  p.brush->set_size(diameter, false);
  p.engine->BeginPaint(p.pic.get(), nullptr, 2);
  c_brush_type* type = p.engine->brush_type();
  c_paper* paper = p.pic->GetPaper();
  type->dab_opacity = 256;
  const Rgb16 colour{0x8000, 0x4000, 0x2000};
  for (const auto& [x, y] : centres) type->dab(paper, x, y, diameter / 2.0, colour, nullptr);
  omp_set_num_threads(1);
  mypaint_picture theirs;
  draw_batch(theirs, centres, diameter / 2.0f);
  {
    timed_beside both(state, "libmypaint");
    for (auto _ : state) {
      both.work([&] {
        for (const auto& [x, y] : centres) type->dab(paper, x, y, diameter / 2.0, colour, nullptr);
      });
      both.reference([&] { draw_batch(theirs, centres, diameter / 2.0f); });
    }
  }
  p.engine->EndPaint();
  set_dab_counters(state);
}

// A floor under our dabs: the 512-bit kernel alone on the same dabs, each with the coverage the
// pipeline built for it (made once, before the timing), on the same picture, with no tip, tile or
// set-up work. What is left of the aim beside libmypaint after this is all the dab's other work
// may take.
void BM_libmypaint_side_dabs_2048_kernel_alone(benchmark::State& state) {
  if (g_dab_kernel_level < 3) {
    state.SkipWithError("no 512-bit kernel on this processor");
    return;
  }
  const int diameter = static_cast<int>(state.range(0));
  const auto centres = dab_centres(diameter);
  painting p(1, side, side);
  p.brush->set_size(diameter, false);
  p.engine->BeginPaint(p.pic.get(), nullptr, 2);
  c_brush_type* type = p.engine->brush_type();
  c_paper* paper = p.pic->GetPaper();
  type->dab_opacity = 256;
  const Rgb16 colour{0x8000, 0x4000, 0x2000};
  struct made {
    int left, top, n;
    std::vector<uint16_t> coverage;
  };
  std::vector<made> dabs;
  const double r = diameter / 2.0;
  for (const auto& [x, y] : centres) {
    type->dab(paper, x, y, r, colour, nullptr);
    const BrushBitmap& c = p.engine->dab_tip->coverage;
    made m{static_cast<int>(std::floor(x - r)), static_cast<int>(std::floor(y - r)), c.size, {}};
    for (int row = 0; row < c.size; ++row) m.coverage.insert(m.coverage.end(), c.row(row), c.row(row) + c.size);
    dabs.push_back(std::move(m));
  }
  const uint16_t* words = type->get_color_words();
  const uint16_t paint[3] = {words[0], words[1], words[2]};
  const be_bitmap& buf = *paper->buffer;
  const auto serial = static_cast<uint8_t>(g_stroke_tags.serial);
  omp_set_num_threads(1);
  mypaint_picture theirs;
  draw_batch(theirs, centres, diameter / 2.0f);
  {
    timed_beside both(state, "libmypaint");
    for (auto _ : state) {
      both.work([&] {
        for (const made& m : dabs)
          normal_dab_rows_avx512(m.coverage.data(), static_cast<size_t>(m.n), buf.rows + m.top, m.left, m.n, m.n, paint,
                                 true, serial);
      });
      both.reference([&] { draw_batch(theirs, centres, diameter / 2.0f); });
    }
  }
  p.engine->EndPaint();
  set_dab_counters(state);
}

// The other floor: the tips alone, each dab's tip resampled at its sub-pixel offset as the
// pipeline asks for it (a small plain dab's coverage made in place), beside the same libmypaint
// batch. With the kernel alone above, it shows what two steps every dab takes cost together.
void BM_libmypaint_side_dabs_2048_tips_alone(benchmark::State& state) {
  const int diameter = static_cast<int>(state.range(0));
  const auto centres = dab_centres(diameter);
  painting p(1, side, side);
  p.brush->set_size(diameter, false);
  p.engine->BeginPaint(p.pic.get(), nullptr, 2);
  BrushBitmapFactory& factories = *p.engine->tip_factory;
  BrushBitmap& coverage = p.engine->dab_tip->coverage;
  const double r = diameter / 2.0;
  auto tips = [&] {
    for (const auto& [x, y] : centres) {
      const double fx = x - r - std::floor(x - r), fy = y - r - std::floor(y - r);
      BrushBitmap_factory* f = factories.advance();
      // A plain dab's coverage where the factory makes it in place, else the tip.
      BrushBitmap* made = f->get_tip_scaled(2 * r, fx, fy, 256, coverage);
      benchmark::DoNotOptimize(made ? made : f->get_tip(2 * r, fx, fy));
    }
  };
  tips();
  omp_set_num_threads(1);
  mypaint_picture theirs;
  draw_batch(theirs, centres, diameter / 2.0f);
  {
    timed_beside both(state, "libmypaint");
    for (auto _ : state) {
      both.work(tips);
      both.reference([&] { draw_batch(theirs, centres, diameter / 2.0f); });
    }
  }
  p.engine->EndPaint();
  set_dab_counters(state);
}

void dab_diameters(benchmark::internal::Benchmark* b) {
  for (int px : {10, 50, 100, 200}) b->Arg(px);
  b->ArgName("px");
}
BENCHMARK(BM_libmypaint_reference_side_dabs_2048)->Apply(dab_diameters)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_libmypaint_side_dabs_2048_ours)->Apply(dab_diameters)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_libmypaint_side_dabs_2048_tips_alone)
    ->Apply(dab_diameters)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(BM_libmypaint_side_dabs_2048_kernel_alone)
    ->Apply(dab_diameters)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The recorded session with its coordinates doubled.
const std::vector<event>& doubled_session() {
  static const std::vector<event> events = [] {
    std::vector<event> out = qvbench::recorded_session();
    for (event& e : out) {
      e.x *= 2;
      e.y *= 2;
    }
    return out;
  }();
  return events;
}

// libmypaint's dab calls, counted on the way to its own.
struct counting_picture : mypaint_picture {
  MyPaintSurfaceDrawDabFunction draw = nullptr;
  long long dabs = 0;
  counting_picture() {
    draw = surface.parent.draw_dab;
    surface.parent.draw_dab = &counting_picture::count;
  }
  static int count(MyPaintSurface* s, float x, float y, float radius, float r, float g, float b, float opaque,
                   float hard, float eraser, float aspect, float angle, float lock, float colorize) {
    auto* self = reinterpret_cast<counting_picture*>(s);
    ++self->dabs;
    return self->draw(s, x, y, radius, r, g, b, opaque, hard, eraser, aspect, angle, lock, colorize);
  }
};

void replay_mypaint(MyPaintBrush* brush, counting_picture& pic, const std::vector<event>& events) {
  MyPaintSurface* s = pic.base();
  mypaint_brush_reset(brush);
  double last = events.front().t;
  for (const event& e : events) {
    mypaint_surface_begin_atomic(s);
    mypaint_brush_stroke_to(brush, s, static_cast<float>(e.x), static_cast<float>(e.y), static_cast<float>(e.p), 0, 0,
                            e.t - last);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(s, &roi);
    last = e.t;
  }
}

// libmypaint's brush of the replay at that diameter: hardness as our tip, pressure on opacity only,
// a dab every half radius.
MyPaintBrush* mypaint_stroke_brush(int diameter) {
  MyPaintBrush* brush = mypaint_brush_new();
  mypaint_brush_from_defaults(brush);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(diameter / 2.0f));
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, hardness);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
  // Opacity in proportion to pressure, as ours: no linearising against the dabs' overlap.
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE_LINEARIZE, 0.0f);
  mypaint_brush_set_mapping_n(brush, MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, MYPAINT_BRUSH_INPUT_PRESSURE, 2);
  mypaint_brush_set_mapping_point(brush, MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, MYPAINT_BRUSH_INPUT_PRESSURE, 0, 0, 0);
  mypaint_brush_set_mapping_point(brush, MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, MYPAINT_BRUSH_INPUT_PRESSURE, 1, 1, 1);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 2.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_H, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S, 0.75f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, 0.5f);
  return brush;
}

// Times work (our painting p drawing the events, its history cleared after each time) beside
// libmypaint replaying the same events at that diameter on one thread, after one untimed replay.
template <class F>
void time_beside_libmypaint(benchmark::State& state, painting& p, int diameter, const std::vector<event>& events,
                            F&& work) {
  omp_set_num_threads(1);
  MyPaintBrush* brush = mypaint_stroke_brush(diameter);
  counting_picture theirs;
  replay_mypaint(brush, theirs, events);
  {
    timed_beside both(state, "libmypaint");
    for (auto _ : state) {
      both.work(work);
      p.pic->ClearHistory();
      both.reference([&] { replay_mypaint(brush, theirs, events); });
    }
  }
  mypaint_brush_unref(brush);
}

void BM_libmypaint_reference_side_stroke_2048(benchmark::State& state) {
  const std::vector<event>& events = doubled_session();
  if (events.empty()) {
    state.SkipWithError("the recorded session is missing");
    return;
  }
  omp_set_num_threads(1);
  const int diameter = static_cast<int>(state.range(0));
  MyPaintBrush* brush = mypaint_stroke_brush(diameter);
  counting_picture pic;
  replay_mypaint(brush, pic, events);
  pic.dabs = 0;
  for (auto _ : state) timed(state, [&] { replay_mypaint(brush, pic, events); });
  mypaint_brush_unref(brush);
  state.counters["dabs_per_replay"] =
      benchmark::Counter(static_cast<double>(pic.dabs), benchmark::Counter::kAvgIterations);
}

// The replayed stroke's brush: the diameter, pressure on opacity only, a dab every half radius
// (spacing in 1/128 of the radius), drawn by a normal brush of type T put in place of the first.
template <class T>
T* stroke_brush_of(painting& p, int diameter) {
  p.brush->set_size(diameter, false);
  p.brush->prs_bits = 2;
  p.brush->slots[bp_spacing].set(64);
  delete p.engine->registry[0];
  auto* type = new T;
  type->engine = p.engine.get();
  p.engine->registry[0] = type;
  return type;
}

// Counts the dabs of the normal brush.
struct counting_normal : c_bt_normal {
  long long dabs = 0;
  void dab(c_paper* paper, double x, double y, double r, dab_colour c, span_kernel k) override {
    ++dabs;
    c_bt_normal::dab(paper, x, y, r, c, k);
  }
};

// A picture whose strokes end with nothing written back and nothing recomposed: each painted tile
// is left clean on the work surface, as a write-back leaves it, and the layer never sees it.
struct unwritten_pic : Pic {
  using Pic::Pic;
  void Update() override { leave_painted_tiles(); }
  void EndPaint() override {
    leave_painted_tiles();
    Pic::EndPaint();
  }
  void leave_painted_tiles() {
    for (int r = 0; r < tiles_y; ++r)
      for (int c = 0; c < tiles_x; ++c) {
        c_paper_tile_info& s = work->states->get(c, r);
        if (s.state == paper_painted) s.state = paper_clean;
      }
  }
};

// Our replay of the session with the brush type T (counting its dab calls) beside libmypaint's;
// with unwritten, on a picture that writes nothing back at the strokes' ends.
template <typename T>
void replay_beside_libmypaint(benchmark::State& state, bool unwritten = false) {
  const std::vector<event>& events = doubled_session();
  if (events.empty()) {
    state.SkipWithError("the recorded session is missing");
    return;
  }
  const int diameter = static_cast<int>(state.range(0));
  painting p(1, side, side);
  if (unwritten) {
    p.engine.reset();
    p.pic = std::make_unique<unwritten_pic>(&p.pools.mgr, side, side);
    p.layer = p.pic->layers->new_layer(0);
    p.pic->SetCurrentLayer(p.layer);
    p.engine = std::make_unique<BrushEngine>();
    p.engine->SetBrushBitmap(qvbench::round_tip());
  }
  auto* type = stroke_brush_of<T>(p, diameter);
  qvbench::replay_session(p, events);
  p.pic->ClearHistory();
  type->dabs = 0;
  time_beside_libmypaint(state, p, diameter, events, [&] { qvbench::replay_session(p, events); });
  state.counters["dabs_per_replay"] =
      benchmark::Counter(static_cast<double>(type->dabs), benchmark::Counter::kAvgIterations);
}

void BM_libmypaint_side_stroke_2048_ours(benchmark::State& state) {
  replay_beside_libmypaint<counting_normal>(state);
}

// The ceiling of what the work at the strokes' ends may give: our replay with every stroke's
// write-back into the layer and recompose of the display left out, beside libmypaint replaying
// the events. What lies between it and our replay is all that work together.
void BM_libmypaint_side_stroke_2048_without_write_back(benchmark::State& state) {
  replay_beside_libmypaint<counting_normal>(state, true);
}

// A floor under our replay: the same dabs alone (their centres, radii, colours, opacities and
// pressures recorded from one replay), drawn in one painting with no curve, spacing or stroke
// work, beside libmypaint replaying the events.
struct recording_normal : c_bt_normal {
  struct given {
    double x, y, r, opacity, pressure;
    dab_colour colour;
  };
  std::vector<given> dabs;
  void dab(c_paper* paper, double x, double y, double r, dab_colour c, span_kernel k) override {
    dabs.push_back({x, y, r, dab_opacity, pressure, c});
    c_bt_normal::dab(paper, x, y, r, c, k);
  }
};

void BM_libmypaint_side_stroke_2048_dabs_alone(benchmark::State& state) {
  const std::vector<event>& events = doubled_session();
  if (events.empty()) {
    state.SkipWithError("the recorded session is missing");
    return;
  }
  const int diameter = static_cast<int>(state.range(0));
  painting p(1, side, side);
  auto* type = stroke_brush_of<recording_normal>(p, diameter);
  qvbench::replay_session(p, events);
  p.pic->ClearHistory();
  const std::vector<recording_normal::given> dabs = type->dabs;
  auto draw_all = [&] {
    p.engine->BeginPaint(p.pic.get(), nullptr, 2);
    c_paper* paper = p.pic->GetPaper();
    for (const auto& d : dabs) {
      type->dab_opacity = d.opacity;
      type->pressure = d.pressure;
      type->c_bt_normal::dab(paper, d.x, d.y, d.r, d.colour, nullptr);
    }
    p.engine->EndPaint();
  };
  draw_all();
  p.pic->ClearHistory();
  time_beside_libmypaint(state, p, diameter, events, draw_all);
  state.counters["dabs_per_replay"] = benchmark::Counter(static_cast<double>(dabs.size()));
}

// The floor with the work every stroke ends with: the same dabs alone, stroke by stroke, each
// stroke's painting opened, its dabs drawn, the picture updated (the work surface written back to
// the layer and the composite remade for display, as the end of a stroke does) and the painting
// closed, beside libmypaint replaying the events. Everything else our replay does (events, curves,
// spacing, pressure) is what lies between this floor and our replay.
void BM_libmypaint_side_stroke_2048_dabs_and_write_back(benchmark::State& state) {
  const std::vector<event>& events = doubled_session();
  if (events.empty()) {
    state.SkipWithError("the recorded session is missing");
    return;
  }
  const int diameter = static_cast<int>(state.range(0));
  painting p(1, side, side);
  auto* type = stroke_brush_of<recording_normal>(p, diameter);
  std::vector<size_t> ends;  // the dabs drawn when each stroke's painting closed
  qvbench::replay_session(p, events, [&] { ends.push_back(type->dabs.size()); });
  p.pic->ClearHistory();
  const std::vector<recording_normal::given> dabs = type->dabs;
  auto draw_all = [&] {
    size_t i = 0;
    for (size_t end : ends) {
      p.engine->BeginPaint(p.pic.get(), nullptr, 2);
      c_paper* paper = p.pic->GetPaper();
      for (; i < end; ++i) {
        const auto& d = dabs[i];
        type->dab_opacity = d.opacity;
        type->pressure = d.pressure;
        type->c_bt_normal::dab(paper, d.x, d.y, d.r, d.colour, nullptr);
      }
      p.engine->UpdatePic();
      p.engine->EndPaint();
    }
  };
  draw_all();
  p.pic->ClearHistory();
  time_beside_libmypaint(state, p, diameter, events, draw_all);
  state.counters["dabs_per_replay"] = benchmark::Counter(static_cast<double>(dabs.size()));
  state.counters["strokes"] = benchmark::Counter(static_cast<double>(ends.size()));
}

// The other side of the floors: our replay with every dab left out (the dab call returns at once),
// so the events, curves, spacing, pressure, tile preparation and each stroke's write-back alone,
// beside libmypaint replaying the events.
struct dabless_normal : c_bt_normal {
  long long dabs = 0;
  void dab(c_paper*, double, double, double, dab_colour, span_kernel) override { ++dabs; }
};

void BM_libmypaint_side_stroke_2048_without_dabs(benchmark::State& state) {
  replay_beside_libmypaint<dabless_normal>(state);
}

void stroke_diameters(benchmark::internal::Benchmark* b) {
  for (int px : {10, 50, 200}) b->Arg(px);
  b->ArgName("px");
}
BENCHMARK(BM_libmypaint_reference_side_stroke_2048)->Apply(stroke_diameters)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_libmypaint_side_stroke_2048_ours)->Apply(stroke_diameters)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_libmypaint_side_stroke_2048_dabs_alone)
    ->Apply(stroke_diameters)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_libmypaint_side_stroke_2048_dabs_and_write_back)
    ->Apply(stroke_diameters)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_libmypaint_side_stroke_2048_without_write_back)
    ->Apply(stroke_diameters)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_libmypaint_side_stroke_2048_without_dabs)
    ->Apply(stroke_diameters)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
