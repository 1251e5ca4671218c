// The simple brush panel and the tip picker at work.
//
// A size slider dragged by one pixel: the brush's size changes and every listener of the brush
// manager hears of it. With a simple panel open (its 33 bound sliders, check boxes and lists all
// listening) beside the same drag with only the dragged slider listening. Aim: under 2 ms.
//
// The tip picker with 300 tips of 32 x 32 laid out again and every item drawn, beside a memcpy of
// the thumbnails' bytes it shows. Aim: under 10 ms.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "brush/tips/brush_bitmap_source.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "widgets/bitmap_pickers.h"
#include "widgets/param_controls.h"
#include "widgets/simple_panel.h"

namespace {

// A brush manager with one current brush and no files read (so nothing is written back).
struct bench_brushes {
  bench_brushes() {
    brush = new paint::c_brush;
    mgr.tool_brushes.push_back(brush);
    mgr.current = brush;
  }
  paint::c_brush_mgr mgr;
  paint::c_brush* brush;
};

struct slider_window {
  explicit slider_window(bool with_panel) {
    bench_app();
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 400, 700);
    slider = new paint::s_brush_slider(form);
    slider->SetParent(form);
    slider->SetBounds(200, 10, 180, 15);
    slider->bind_param(1);
    if (with_panel) {
      panel = new paint::TSimplePanel1B(form);
      panel->SetParent(form);
      panel->SetLayoutWidth(160);
    }
    form->Show();
    slider->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  }
  ~slider_window() {
    slider->Perform(WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
    form->Free();
  }
  TForm* form;
  paint::s_brush_slider* slider;
  paint::TSimplePanel1B* panel = nullptr;
};

void drag(benchmark::State& state, bool with_panel) {
  bench_brushes brushes;
  hook_scope<decltype(paint::show_brush_size_circle)> no_circle(paint::show_brush_size_circle, [](double, bool) {});
  slider_window w(with_panel);
  int x = 20;
  for (auto _ : state) {
    x = x == 20 ? 21 : 20;
    w.slider->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 5));
  }
  state.counters["listeners"] = static_cast<double>(brushes.mgr.listeners.size());
}

void BM_SizeSliderDrag_SimplePanelListening(benchmark::State& state) { drag(state, true); }
void BM_SizeSliderDrag_Reference_NoneElseListening(benchmark::State& state) { drag(state, false); }
BENCHMARK(BM_SizeSliderDrag_SimplePanelListening)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SizeSliderDrag_Reference_NoneElseListening)->Unit(benchmark::kMicrosecond);

constexpr int tip_count = 300;

// 300 tips in the manager, each with its 32 x 32 thumbnail made already.
struct tip_brushes : bench_brushes {
  tip_brushes() {
    for (int i = 0; i < tip_count; ++i) {
      mgr.add_tip_source("tip", "/nonexistent/tip.png", i % 2 ? "/" : "soft");
      auto* t = new c_dib24;
      t->create_grey(32, 32, static_cast<uint8_t>(i));
      mgr.tip_sources[static_cast<size_t>(i)]->thumbnail = t;
    }
    brush->tip = mgr.tip_sources[7];
  }
};

void BM_TipPicker_RelayoutAndRepaint_300Tips(benchmark::State& state) {
  bench_app();
  tip_brushes brushes;
  TForm* form = new TForm(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 220, 600);
  auto* picker = new TBrushBitmapCtrl2(form);
  picker->SetParent(form);
  picker->SetBounds(0, 0, 200, 600);
  form->Show();
  picker->SelectFolder("all");
  for (auto _ : state) {
    picker->grid->Relayout();
    picker->grid->RepaintItems();
  }
  form->Free();
}
BENCHMARK(BM_TipPicker_RelayoutAndRepaint_300Tips)->Unit(benchmark::kMicrosecond);

void BM_TipPicker_Reference_MemcpyOfTheThumbnails_300Tips(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(tip_count) * 32 * 32 * 3;
  std::vector<unsigned char> from(bytes, 0x80), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TipPicker_Reference_MemcpyOfTheThumbnails_300Tips)->Unit(benchmark::kMicrosecond);

}  // namespace
