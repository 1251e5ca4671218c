// One idle pass with four views of a 1920 x 1080 picture in 1280 x 800 clients, every cell already
// drawn (nothing to redraw), and 300 registered idle participants (100 idle handlers, 100 window
// controls, 100 graphic controls, each doing nothing). Beside it: the same pass with no view and
// nothing registered (the fixed cost), and one view's idle call alone.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/idle_loop.h"
#include "document/bench_support.h"
#include "document/pic.h"
#include "platform/gui/bench_app.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "view/view_blits_scope.h"
#include "view/view_window.h"
#include "widgets/control_bases.h"
#include "widgets/idle_registry.h"

namespace {

using paint::c_pic_view;
using paint::c_view;
using paint::Pic;

// The inherited constructor defaults to kind 3, the kind whose on_idle the pass calls.
// DoNotOptimize keeps the otherwise empty call from being optimised away.
struct quiet_handler : paint::c_idle_handler {
  void on_idle(int, bool&) override { benchmark::DoNotOptimize(this); }
};

// Enters itself in the idle list when built and leaves it when destroyed, so the list holds no
// pointer to a dead control. quiet_graphic does the same in the list of graphic controls.
struct quiet_win : sgui::TWinControl2 {
  quiet_win() : sgui::TWinControl2(nullptr) { add_idle_win_control(this); }
  ~quiet_win() override { remove_idle_win_control(this); }
  void IdleUpdate() override { benchmark::DoNotOptimize(this); }
};

struct quiet_graphic : sgui::TGraphicControl2 {
  quiet_graphic() : sgui::TGraphicControl2(nullptr) { add_idle_graphic_control(this); }
  ~quiet_graphic() override { remove_idle_graphic_control(this); }
  void IdleUpdate() override { benchmark::DoNotOptimize(this); }
};

// Makes a distinct non-null key for view n: key_of(0) is 0x100, key_of(3) is 0x400. No object lies
// behind it, so it may only be compared or looked up in scene::canvas.
c_view* key_of(int n) { return reinterpret_cast<c_view*>(static_cast<uintptr_t>(0x100 * (n + 1))); }

struct scene {
  TApplication& qt = bench_app();
  qvbench::pools pools;
  paint::view_blits_scope blits;
  // Blits and fills do nothing here, so a pass is timed without the cost of putting pixels on a
  // window.
  hook_scope<decltype(paint::view_window_blit)> blit{paint::view_window_blit,
                                                     [](c_pic_view*, const c_dib24*, int, int, int, int, HDC) {}};
  hook_scope<decltype(paint::view_window_fill)> fill{paint::view_window_fill, [](c_pic_view*, int, int, uint32_t) {}};
  paint::c_paint_app app;
  paint::c_tool_data tools;
  std::unique_ptr<Pic> pic = std::make_unique<Pic>(&pools.mgr, 1920, 1080);
  std::vector<std::unique_ptr<c_pic_view>> views;
  std::map<c_view*, c_pic_view*> canvas;
  std::vector<std::unique_ptr<quiet_handler>> handlers;
  std::vector<std::unique_ptr<quiet_win>> wins;
  std::vector<std::unique_ptr<quiet_graphic>> graphics;
  // The pass asks for a view's picture and canvas through these hooks; both look the key up in
  // canvas instead of following the pointer.
  hook_scope<decltype(paint::view_picture)> pictures{paint::view_picture,
                                                     [this](c_view* v) -> paint::CPicture* { return canvas[v]->pic; }};
  hook_scope<decltype(paint::view_canvas)> canvases{paint::view_canvas,
                                                    [this](c_view* v) -> paint::PicView* { return canvas[v]; }};
  // The default hook would call c_view::idle on the key itself. This one runs the real
  // c_pic_view::Idle behind it.
  hook_scope<decltype(paint::idle_hooks().view_idle)> view_idle{
      paint::idle_hooks().view_idle, [this](c_view* v, int& budget, bool& done) { canvas[v]->Idle(budget, done); }};

  // Each key enters canvas before set_active_view or a pass can look it up. With four views of one
  // picture a pass makes five view steps while budget is left: the active view first, then the
  // list, which holds it again.
  explicit scene(int view_count, int handler_count, int control_count) {
    for (int i = 0; i < view_count; ++i) {
      views.push_back(std::make_unique<c_pic_view>(nullptr, nullptr, pic.get()));
      views.back()->Resize(1280, 800);
      canvas[key_of(i)] = views.back().get();
      app.views.push_back(key_of(i));
    }
    if (view_count > 0) app.set_active_view(key_of(view_count - 1));
    for (int i = 0; i < handler_count; ++i) handlers.push_back(std::make_unique<quiet_handler>());
    for (int i = 0; i < control_count; ++i) {
      wins.push_back(std::make_unique<quiet_win>());
      graphics.push_back(std::make_unique<quiet_graphic>());
    }
    // Draw everything once, so the measured passes find nothing to redraw.
    for (int i = 0; i < 100; ++i) pass();
  }
  // Takes the keys out of the app and unregisters the participants while the app still exists.
  ~scene() {
    app.set_active_view(nullptr);
    app.views.clear();
    handlers.clear();
    wins.clear();
    graphics.clear();
  }
  // Done starts true and the steps clear it, so false means that some step left work.
  bool pass() {
    bool done = true;
    app.idle(done);
    return done;
  }
};

void BM_IdlePass_4Views_300Controls_NothingToRedraw(benchmark::State& state) {
  scene s(4, 100, 100);
  // The constructor's 100 passes should have settled the views. If work remains, the error keeps
  // the timed loop from running, so no misleading figure is reported.
  if (!s.pass()) state.SkipWithError("the pass still has work");
  for (auto _ : state) benchmark::DoNotOptimize(s.pass());
}
BENCHMARK(BM_IdlePass_4Views_300Controls_NothingToRedraw)->Unit(benchmark::kMicrosecond);

void BM_Reference_IdlePass_NoViewNothingRegistered(benchmark::State& state) {
  scene s(0, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(s.pass());
}
BENCHMARK(BM_Reference_IdlePass_NoViewNothingRegistered)->Unit(benchmark::kMicrosecond);

void BM_Reference_OneViewIdle_NothingToRedraw(benchmark::State& state) {
  scene s(1, 0, 0);
  for (auto _ : state) {
    // 55 is what a view gets in a pass without the move tool: 45 plus 10. It is set anew for each
    // call because Idle takes it by reference.
    int budget = 55;
    bool done = true;
    s.views[0]->Idle(budget, done);
    benchmark::DoNotOptimize(done);
  }
}
BENCHMARK(BM_Reference_OneViewIdle_NothingToRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
