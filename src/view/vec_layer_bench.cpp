// Pen-stroke layer editing on a 1024 x 1024 pen-stroke layer with an 8 px brush, each beside the
// engine work it cannot do without:
// - JoinStrokes of two 500-sample strokes (aim: under 30 ms), beside replaying 1000 points alone;
// - the pressure editor's release on a 200-item stroke (aim: under 20 ms), beside DrawPenStroke of
//   the same stroke alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/settings/brush.h"
#include "brush/types/dab_bench_support.h"
#include "document/app_services.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/vec_path.h"
#include "panels/vec_prs.h"
#include "platform/gui/bench_app.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"

namespace {

using paint::CanvasView;

// The painting p is declared before the view, so the picture and engine outlive the view made on
// them.
struct scene {
  scene() : p(0, 1024, 1024) {
    bench_app();
    p.layer->vector = 1;
    p.layer->pen_stroke = 1;
    p.brush->set_size(8, false);
    view = std::make_unique<CanvasView>(nullptr, nullptr, p.pic.get());
    view->Resize(1024, 1024);
    view->SetView(512, 512, 1, 0);
  }
  ~scene() {
    // The pointer is fetched while the view still exists, and the tablet is deleted only after the
    // view that used it.
    paint::c_tablet* tablet = view->tablet;
    view.reset();
    delete tablet;
  }
  // n samples from (x, y) heading right with a gentle wave; the last stroke of the layer.
  paint::c_pen_points* draw(double x, double y, int n) {
    p.engine->BeginPaint(p.pic.get(), nullptr, 2);
    for (int i = 0; i < n; ++i) {
      // Samples lie 0.6 pixels apart in x, y swings 10 pixels either way and the pressure runs
      // between 500 and 2500.
      const double px = x + i * 0.6, py = y + 10 * std::sin(i / 40.0), prs = 1500 + 1000 * std::sin(i / 90.0);
      if (i == 0)
        p.engine->StrokeBegin(px, py, prs, i);
      else if (i + 1 < n)
        p.engine->StrokeMove(px, py, prs, i);
      else
        p.engine->StrokeEnd(px, py, prs, i);
    }
    p.engine->EndPaint();
    return p.layer->pen_strokes.back();
  }
  qvbench::painting p;
  std::unique_ptr<CanvasView> view;
};

void BM_JoinStrokes(benchmark::State& state) {
  scene s;
  for (auto _ : state) {
    state.PauseTiming();
    s.draw(100, 400, 500);
    // The first stroke ends at x = 100 + 499 * 0.6 = 399.4, so this one starts within two pixels
    // of its end and continues it.
    s.draw(398, 400, 500);
    // Cleared so that the join decision takes the layer's second-to-last stroke as the earlier
    // one, not one from a previous round.
    s.view->continue_stroke = nullptr;
    state.ResumeTiming();
    s.view->JoinStrokes();
    // Clearing the layer is not timed, and it lets each round start with just its own two strokes.
    state.PauseTiming();
    while (!s.p.layer->pen_strokes.empty()) s.p.pic->DeletePenStroke(s.p.layer, s.p.layer->pen_strokes.back());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JoinStrokes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_JoinStrokes_reference_replay(benchmark::State& state) {
  scene s;
  for (auto _ : state) {
    // One stroke of 1000 samples matches the two of 500 in the join, and here the drawing itself
    // is what is timed.
    s.draw(100, 400, 1000);
    state.PauseTiming();
    s.p.pic->DeletePenStroke(s.p.layer, s.p.layer->pen_strokes.back());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JoinStrokes_reference_replay)->Unit(benchmark::kMillisecond)->Iterations(20);

// A stroke with a 200-item outline along the wave.
paint::c_pen_points* outlined(scene& s) {
  // The engine draws the stroke first, so it has real samples and pixels before its outline is
  // replaced.
  paint::c_pen_points* stroke = s.draw(100, 400, 600);
  auto* path = new vec::Path;
  for (int i = 0; i < 200; ++i) {
    auto* item = new vec::c_path_item;
    const double x = 100 + i * 4, y = 400 + 10 * std::sin(i / 10.0);
    item->anchor = paint::Pos2d(x, y);
    // Anchors are 4 pixels apart in x, so handles of 1.3 reach about a third of the way to the
    // neighbours.
    item->in_handle = paint::Pos2d(x - 1.3, y);
    item->out_handle = paint::Pos2d(x + 1.3, y);
    item->pressure = item->pressure_q1 = item->pressure_q2 = item->pressure_q3 = 2000;
    path->items.push_back(item);
  }
  // The stroke owns its path: the old one is freed before the new one is handed over.
  delete stroke->path;
  stroke->path = path;
  return stroke;
}

void BM_PressureEditorRelease(benchmark::State& state) {
  scene s;
  paint::c_pen_points* stroke = outlined(s);
  // Declared after the scene, so the hook ends before the view it hands out is destroyed.
  hook_scope<decltype(paint::get_current_pic_view)> current{paint::get_current_pic_view,
                                                            [&] { return static_cast<paint::PicView*>(s.view.get()); }};
  auto* form = new paint::TVecPrsForm(nullptr);
  paint::VecPrsForm = form;
  paint::vec_prs_set_stroke(s.view.get(), stroke);
  int y = 10;
  for (auto _ : state) {
    // Press and release at the same place make one complete edit, and both are timed.
    form->editor->LeftDown(5 + 48 * 50, y, 0);
    form->editor->LeftUp(5 + 48 * 50, y, 0);
    // The height alternates between 10 and 60, so no round repeats the position of the one before.
    y = y == 10 ? 60 : 10;
  }
  form->Free();
}
BENCHMARK(BM_PressureEditorRelease)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PressureEditorRelease_reference_draw_pen_stroke(benchmark::State& state) {
  scene s;
  paint::c_pen_points* stroke = outlined(s);
  for (auto _ : state) {
    // Only the drawing is timed; the object it returns may be null.
    paint::c_vec_object* object = s.p.engine->DrawPenStroke(s.p.pic.get(), s.view.get(), stroke);
    state.PauseTiming();
    if (object) {
      // Detached before it is deleted, so the layer keeps no pointer to it and does not fill up
      // over the rounds.
      s.p.layer->DetachObject(object);
      delete object;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PressureEditorRelease_reference_draw_pen_stroke)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
