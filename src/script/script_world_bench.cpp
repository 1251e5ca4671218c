// A script painting many short segments in one line bracket on a 4000 x 3000 picture shown in a
// 1920 x 1080 view, beside the same segments given to the brush engine directly in one paint:
// what the script's calls, handle look-ups and command scope cost on top of the painting.
// 2,000 segments of 25 pixels with a 10 pixel brush, about 10,000 dabs either way.

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/startup.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "document/pic.h"
#include "platform/file_system.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/dialogs/message_box.h"
#include "script/script_host.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace {

constexpr int segments = 2000;

// The segment i: from (100 + 25 (i % 150), 100 + 10 (i / 150)) 25 pixels to the right.
paint::Pos2d segment_start(int i) { return {100.0 + 25 * (i % 150), 100.0 + 10 * (i / 150)}; }

struct program {
  program() {
    std::string root = "/tmp/script_world_bench_XXXXXX";
    if (!mkdtemp(root.data())) std::abort();
    ::setenv("QUORVALIN_HOME", root.c_str(), 1);
    force_directories(root + "/config");
    bench_app();
    message_box_hook.install([](const AnsiString&, const AnsiString&, UINT) { return 1; });
    form = std::make_unique<TMainForm>(nullptr);
    pic = paint::get_app()->new_picture(4000, 3000, 72, "");
    view = paint::get_active_view()->view;
    view->Resize(1920, 1080);
    view->SetView(2000, 1500, 1, 0);
    if (paint::get_brush_mgr() && paint::get_cur_brush()) paint::get_brush_mgr()->set_param(paint::get_cur_brush(), 1, 10);
    auto* module = paint::vsk::script_host->get_module("bench");
    paint::vsk::script_host->add_section(module, "bench.vsk", R"(
void main() {
  qv_canvas c = get_active_canvas();
  begin_draw_line_(c);
  qv_point a; qv_point b;
  for (int i = 0; i < )" + std::to_string(segments) + R"(; ++i) {
    a.x = 100 + 25 * (i % 150); a.y = 100 + 10 * (i / 150); b.x = a.x + 25; b.y = a.y;
    draw_line_prs_(c, a, 1, b, 1);
  }
  end_draw_line_(c);
})");
  }
  // Takes the step back so every iteration paints the same empty picture.
  void take_back() {
    pic->Undo();
    pic->ClearRedo();
  }
  std::unique_ptr<TMainForm> form;
  paint::Pic* pic = nullptr;
  paint::CanvasView* view = nullptr;
};

program& the_program() {
  static program* p = new program;
  return *p;
}

void BM_TenThousandDabs_ScriptBracket(benchmark::State& state) {
  program& p = the_program();
  for (auto _ : state) {
    paint::vsk::script_host->run("bench", "void main()");
    state.PauseTiming();
    p.take_back();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TenThousandDabs_ScriptBracket)->Unit(benchmark::kMillisecond);

void BM_TenThousandDabs_DirectReference(benchmark::State& state) {
  program& p = the_program();
  paint::BrushEngine* e = paint::get_paint_engine();
  for (auto _ : state) {
    e->BeginPaint(p.pic, p.view, 2);
    for (int i = 0; i < segments; ++i) {
      const paint::Pos2d a = segment_start(i), b{a.x + 25, a.y};
      e->DrawBezierSplit(a, a, b, b, 4096, 4096, 4096);
    }
    e->EndPaint();
    state.PauseTiming();
    p.take_back();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TenThousandDabs_DirectReference)->Unit(benchmark::kMillisecond);

}  // namespace
