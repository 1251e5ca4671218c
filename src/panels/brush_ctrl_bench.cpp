// A tool switch between the brush and the eraser: the brush manager makes the other tool brush
// current and every listener shows it. With a full panel column of brush controls (the brush
// groups of the shipped first layout: 40-odd sliders, lists, boxes, pickers and the five curve
// editors) and the brush parameter panel listening, beside the same switch with no control
// listening. Aim: under 1 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "panels/brush_ctrl1.h"
#include "panels/panel_column.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"

namespace {

// Two tool brushes that differ in every control's parameter, and no files read.
struct switch_brushes {
  switch_brushes() {
    for (int i = 0; i < 2; ++i) {
      auto* b = new paint::c_brush;
      b->set_size(i ? 40 : 12, false);
      for (int id : {2, 3, 4, 5, 13, 14, 18, 24, 27, 28, 31, 35, 50}) b->slots[id].set(i ? 30 : 90);
      b->mix_mode = i ? 2 : 1;
      b->curves[0] = i ? "0 0 2048 3000 4096 4096" : "";
      mgr.tool_brushes.push_back(b);
    }
    mgr.current = mgr.tool_brushes[0];
  }
  ~switch_brushes() { mgr.current = nullptr; }
  paint::c_brush_mgr mgr;
};

void tool_switch(benchmark::State& state, bool with_controls) {
  bench_app();
  switch_brushes brushes;
  TForm* form = new TForm(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 500, 1000);
  paint::TQVPanel* column = nullptr;
  std::unique_ptr<TBrushCtrl1Object> panel;
  if (with_controls) {
    paint::register_brush_panel_controls();
    column = new paint::TQVPanel(form);
    column->SetParent(form);
    column->SetBounds(0, 0, 200, 3000);
    for (paint::c_ctrl_list* g : column->groups)
      g->set_visible(g->group_id == 0 || g->group_id == 6 || g->group_id == 7 || g->group_id == 2 ||
                     g->group_id == 5 || g->group_id == 3 || g->group_id == 4 || g->group_id == 1);
    column->StackGroups();
    auto* host = new TForm(nullptr);
    host->SetBorderStyle(bsNone);
    host->SetBounds(300, 0, 260, 900);
    panel = create_brush_ctrl1(host, "");
    host->Show();
    form->Show();
    int tool = 2;
    for (auto _ : state) {
      tool = tool == 2 ? 3 : 2;
      brushes.mgr.select_tool_brush(tool);
    }
    state.counters["listeners"] = static_cast<double>(brushes.mgr.listeners.size());
    panel.reset();
    host->Free();
  } else {
    form->Show();
    int tool = 2;
    for (auto _ : state) {
      tool = tool == 2 ? 3 : 2;
      brushes.mgr.select_tool_brush(tool);
    }
    state.counters["listeners"] = static_cast<double>(brushes.mgr.listeners.size());
  }
  form->Free();
  for (int id : {2048, 2575, 2576, 2580, 3842, 7682, 7683, 7684}) paint::unregister_panel_control(id);
}

void BM_ToolSwitch_ColumnAndBrushPanelListening(benchmark::State& state) { tool_switch(state, true); }
void BM_ToolSwitch_Reference_NoControls(benchmark::State& state) { tool_switch(state, false); }
BENCHMARK(BM_ToolSwitch_ColumnAndBrushPanelListening)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolSwitch_Reference_NoControls)->Unit(benchmark::kMicrosecond);

}  // namespace
