// A tone-curve edit on a 4000 x 3000 layer, from the curve editor's drag to the 1080p view showing
// the new preview: the dialog's table rewrite, then the application's idle passes (the filter's
// preview of the tiles the view shows, the recomposite, the view's redraw at the zoom that fits
// the picture) until every tile under the view holds the new tables and the view has drawn them.
// The rest of the layer and the thumbnails follow in later passes; "settled_ms" is the time per
// edit until nothing is left to do. Beside it, in the same iteration: one filter pass over every
// tile of the layer alone, on one thread, and the view's redraw of every cell alone. The edits
// alternate between two curves, so every iteration computes anew. The view shows the whole
// picture (zoom_100 0: zoom 0.36, every tile drawn reduced) or its middle at 100 % (zoom_100 1);
// the worker pool has every processor (processors 0) or none (processors 1: everything on the
// main thread, as on one processor).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <memory>

#include "app/app.h"
#include "app/idle_loop.h"
#include "document/bench_support.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/filter.h"
#include "document/pic.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"
#include "foundation/task_mgr.h"
#include "panels/dialog_forms.h"
#include "panels/tone_curve_form.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "platform/gui/win_messages.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "view/view_window.h"
#include "widgets/spline_ctrl.h"

namespace {

using paint::c_pic_view;
using paint::c_view;
using paint::Pic;

constexpr int kWidth = 4000, kHeight = 3000;

c_view* the_view() { return reinterpret_cast<c_view*>(static_cast<uintptr_t>(0x100)); }

struct scene {
  // The worker pool's size first: 0 for every processor, 1 for none (the main thread alone).
  hook_scope<decltype(processor_count_hook)> processors;
  TApplication& qt = bench_app();
  qvbench::pools pools;
  paint::view_blits_scope blits;
  hook_scope<decltype(paint::view_window_blit)> blit{paint::view_window_blit,
                                                     [](c_pic_view*, const c_dib24*, int, int, int, int, HDC) {}};
  hook_scope<decltype(paint::view_window_fill)> fill{paint::view_window_fill, [](c_pic_view*, int, int, uint32_t) {}};
  paint::c_paint_app app;
  paint::c_tool_data tools;
  std::unique_ptr<Pic> pic = std::make_unique<Pic>(&pools.mgr, kWidth, kHeight);
  paint::Layer* layer = nullptr;
  std::unique_ptr<c_pic_view> view;
  std::unique_ptr<paint::Filter> filter;
  hook_scope<decltype(paint::view_picture)> pictures{paint::view_picture,
                                                     [this](c_view*) -> paint::CPicture* { return pic.get(); }};
  hook_scope<decltype(paint::view_canvas)> canvases{paint::view_canvas, [this](c_view*) -> paint::PicView* { return view.get(); }};
  hook_scope<decltype(paint::idle_hooks().view_idle)> view_idle{
      paint::idle_hooks().view_idle, [this](c_view*, int& budget, bool& done) { view->Idle(budget, done); }};
  // What the application's filter dialogs install (app_commands.cpp).
  hook_scope<decltype(paint::idle_hooks().filter_preview)> preview{
      paint::idle_hooks().filter_preview, [this](int& budget, bool& done) { paint::preview_filter(filter.get(), budget, done); }};

  explicit scene(bool whole_picture = true, int processor_count = 0)
      : processors(processor_count_hook, [processor_count] {
          return processor_count > 0 ? processor_count : static_cast<int>(std::thread::hardware_concurrency());
        }) {
    destroy_task_mgr();
    layer = pic->NewLayer(0);
    // A colour ramp over the whole layer, every tile filled.
    paint::Tiles& grid = *layer->image->image;
    for (int row = 0; row < pic->tiles_y; ++row)
      for (int col = 0; col < pic->tiles_x; ++col) {
        paint::tile4* t = grid.get(col, row);
        if (!t->data) grid.mgr()->alloc(t);
        c_tile_w w(t);
        unsigned char* p = w.data();
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 64; ++x, p += 4) {
            p[0] = static_cast<unsigned char>(col * 64 + x);
            p[1] = static_cast<unsigned char>(row * 64 + y);
            p[2] = static_cast<unsigned char>(x + y);
            p[3] = 255;
          }
      }
    pic->SetCurrentLayer(layer);
    pic->InvalidateLayer(layer);
    pic->FlushPaper();
    view = std::make_unique<c_pic_view>(nullptr, nullptr, pic.get());
    view->Resize(1920, 1080);
    view->SetView(kWidth / 2.0, kHeight / 2.0, whole_picture ? 1080.0 / kHeight : 1.0, 0);
    app.views.push_back(the_view());
    app.set_active_view(the_view());
    filter = std::make_unique<paint::Filter>(layer);
    app.active_filter = filter.get();
    settle();
  }
  ~scene() {
    app.active_filter = nullptr;
    filter->Revert();
    app.set_active_view(nullptr);
    app.views.clear();
    destroy_task_mgr();
  }
  // Idle passes until nothing is left to do; the number of passes.
  int settle() {
    int passes = 0;
    for (bool done = false; !done && passes < 10000; ++passes) {
      done = true;
      app.idle(done);
    }
    return passes;
  }
  // Whether every tile the view's redraw reads (those under the client and the column and row
  // beyond) holds the current tables, is recomposed and is drawn, smoothed where the view smooths
  // (a row begun after the pass's budget is drawn plain first and smoothed in a later pass).
  bool shown() const {
    const c_pic_view::tile_range r = view->visible_tiles();
    for (int row = r.r0; row <= std::min(r.r1 + 1, pic->tiles_y - 1); ++row)
      for (int col = r.c0; col <= std::min(r.c1 + 1, pic->tiles_x - 1); ++col)
        if (!filter->tile_info->get(col, row).done || (pic->tile_info->get(col, row).dirty & 1)) return false;
    for (const paint::ViewCell& cell : view->cells)
      if (cell.dirty || cell.smooth_pending) return false;
    return true;
  }
  // Idle passes until the view shows the current tables; the number of passes.
  int until_shown() {
    int passes = 0;
    for (bool done = false; passes < 10000;) {
      done = true;
      app.idle(done);
      ++passes;
      if (shown() || done) break;
    }
    return passes;
  }
};

void BM_ToneCurveEdit_4000x3000_UntilThe1080pViewShowsIt(benchmark::State& state) {
  scene s(state.range(0) == 0, static_cast<int>(state.range(1)));
  paint::c_tone_curve_form form;
  int passes = 0;
  // The measurement runs inside the dialog, as a user's drags do.
  hook_scope<decltype(modal_dialog_hook)> modal(modal_dialog_hook, [&](TCustomForm&) {
    TSplineCtrl* editor = form.object->spline;
    // The RGB curve's middle, picked once and then dragged up and down by 40 plot pixels.
    editor->LeftDown(110, 110, MK_LBUTTON);
    int y = 110;
    qvbench::beside refs(state);
    double settled = 0;
    for (auto _ : state) {
      y = y == 150 ? 70 : 150;
      const auto start = std::chrono::steady_clock::now();
      refs.work([&] {
        editor->LeftDrag(110, y, MK_LBUTTON);
        passes = s.until_shown();
      });
      state.PauseTiming();
      s.settle();
      settled += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.ResumeTiming();
      refs.reference("filter_pass", [&] {
        s.filter->ResetTiles();
        int budget = 1 << 30;
        bool done = true;
        s.filter->PreviewStep(budget, done);
      });
      // The view's drawing alone, every cell as the edit's pass draws it, nothing to recompose:
      // with the filter pass, the floor of the edit without a change to the view's drawing.
      refs.reference("view_redraw", [&] {
        s.view->InvalidateAll();
        s.view->PaintCells(1000);
      });
    }
    if (state.iterations() > 0) state.counters["settled_ms"] = settled / static_cast<double>(state.iterations()) * 1e3;
    editor->LeftUp(110, y, 0);
    return static_cast<int>(mrCancel);
  });
  form.execute_rgb(s.filter.get());
  state.counters["idle_passes"] = passes;
  unsigned char rgba[4];
  s.layer->GetPixel(1234, 567, rgba);
  qvbench::label_checksum(state, qvbench::fnv1a(rgba, 4));
}
BENCHMARK(BM_ToneCurveEdit_4000x3000_UntilThe1080pViewShowsIt)
    ->ArgNames({"zoom_100", "processors"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Reference_OneFilterPass_4000x3000(benchmark::State& state) {
  scene s;
  for (int i = 0; i < 256; ++i) s.filter->master[i] = static_cast<unsigned char>(255 - i);
  for (auto _ : state) {
    s.filter->ResetTiles();
    int budget = 1 << 30;
    bool done = true;
    s.filter->PreviewStep(budget, done);
  }
}
BENCHMARK(BM_Reference_OneFilterPass_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
