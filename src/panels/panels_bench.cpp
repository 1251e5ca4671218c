// The docking panels' redraws. The layer panel over a 400 x 300 picture of 200 layers (panel
// 178 x 600): a relayout with the list rebuilt and everything drawn again (aim: under 8 ms), and
// a change of the current layer with what it invalidates drawn (aim: under 1 ms); the reference
// beside them is one memcpy of the panel's backing image. The colour panel with its four parts
// showing: one picker drag step, every part redrawn through its colour listener (aim: under
// 2 ms).
//
// The left panel column of the 768-line first layout (150 wide: the colour group with its picker,
// HSV and RGB sliders and swatches, then ten folded headers), 700 high, where it scrolls: one
// wheel notch with the column painted, and a stacking with the column painted (what a resize or a
// fold asks); the reference beside them is the same column 1000 high, where it fits, stacked and
// painted as before columns scrolled.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <vector>

#include "app/color_mgr.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "panels/color_panel.h"
#include "panels/layer_panel.h"
#include "panels/panel_column.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "platform/gui/win_messages.h"
#include "widgets/color_sliders.h"
#include "widgets/hsv_picker.h"
#include "widgets/layer_ctrls.h"
#include "widgets/swatch.h"

namespace {

constexpr int layer_count = 200;

struct layer_window {
  layer_window() {
    bench_app();
    pic = std::make_unique<paint::Pic>(&pools.mgr, 400, 300);
    for (int i = 0; i < layer_count; ++i) layers.push_back(pic->layers->new_layer(i));
    pic->SetCurrentLayer(layers[0]);
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 178, 600);
    panel = std::make_unique<TLayerCtrl1Object>("");
    panel->main_panel->SetParent(form);
    panel->main_panel->SetBounds(0, 0, 178, 600);
    form->Show();
    panel->SetPic(pic.get());
    panel->layers->SetPic(pic.get());
    panel->main_panel->Repaint();
  }
  ~layer_window() {
    panel.reset();
    form->Free();
    pic.reset();
  }
  paint::tile_pools_scope pools;
  std::unique_ptr<paint::Pic> pic;
  std::vector<paint::Layer*> layers;
  TForm* form;
  std::unique_ptr<TLayerCtrl1Object> panel;
};

void BM_LayerPanel_RelayoutAndFullRedraw_200Layers(benchmark::State& state) {
  layer_window w;
  for (auto _ : state) {
    w.panel->Relayout();
    w.panel->main_panel->Repaint();
  }
  state.counters["layers"] = layer_count;
}
BENCHMARK(BM_LayerPanel_RelayoutAndFullRedraw_200Layers)->Unit(benchmark::kMicrosecond);

void BM_LayerPanel_CurrentLayerChange_200Layers(benchmark::State& state) {
  layer_window w;
  int i = 0;
  for (auto _ : state) {
    w.pic->SetCurrentLayer(w.layers[static_cast<size_t>(++i % 2)]);
    w.form->Update();
  }
}
BENCHMARK(BM_LayerPanel_CurrentLayerChange_200Layers)->Unit(benchmark::kMicrosecond);

void BM_LayerPanel_Reference_BackingImageMemcpy_178x600(benchmark::State& state) {
  layer_window w;
  const QImage* image = w.form->backing_image();
  if (!image) {
    state.SkipWithError("no backing image");
    return;
  }
  const size_t bytes = static_cast<size_t>(image->sizeInBytes());
  std::vector<unsigned char> copy(bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), image->constBits(), bytes);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LayerPanel_Reference_BackingImageMemcpy_178x600)->Unit(benchmark::kMicrosecond);

void BM_ColourPanel_PickerDragStep_FourPartsShowing(benchmark::State& state) {
  bench_app();
  paint::ColorMgr mgr;
  TForm* form = new TForm(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 215, 800);
  {
    TColorCtrl1Object panel("");
    panel.main_panel->SetParent(form);
    for (TControl* part : {static_cast<TControl*>(panel.picker), static_cast<TControl*>(panel.hsv_sliders),
                           static_cast<TControl*>(panel.rgb_sliders), static_cast<TControl*>(panel.swatches)})
      part->SetVisible(true);
    panel.Relayout();
    form->Show();
    form->Repaint();
    int hue = 0;
    for (auto _ : state) {
      // What one move of a drag over the picker asks of the manager; the parts hear it and
      // are drawn again.
      Hsv hsv;
      hsv.h = hue = (hue + 7) % 360;
      hsv.s = 200;
      hsv.v = 180;
      mgr.SetHsv(hsv);
      for (TWinControl* part : {static_cast<TWinControl*>(panel.picker->picker), static_cast<TWinControl*>(panel.color_box),
                                static_cast<TWinControl*>(panel.hsv_sliders), static_cast<TWinControl*>(panel.rgb_sliders),
                                static_cast<TWinControl*>(panel.swatches), static_cast<TWinControl*>(form)})
        part->Update();
    }
  }
  form->Free();
}
BENCHMARK(BM_ColourPanel_PickerDragStep_FourPartsShowing)->Unit(benchmark::kMicrosecond);

// The left column of the 768-line first layout in a window of its own, `height` high.
struct column_window {
  explicit column_window(int height) {
    bench_app();
    paint::register_colour_panel_controls();
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 150, height);
    column = new paint::TQVPanel(form);
    column->SetParent(form);
    column->SetBounds(0, 0, 150, height);
    for (paint::c_ctrl_list* g : column->groups) {
      const int id = g->group_id;
      g->visible = id == 40 || (id >= 0 && id <= 9) ? 1 : 0;
      g->fold = id == 40 ? 0 : 1;
    }
    paint::c_ctrl_list* colour = column->find_group(40);
    for (int id : {3843, 3844, 3845}) colour->find_entry(id)->visible = 1;
    column->CreateControls();
    column->StackGroups();
    form->Show();
    form->Repaint();
  }
  ~column_window() {
    form->Free();
    for (int id : {3841, 3843, 3844, 3845}) paint::unregister_panel_control(id);
  }
  paint::ColorMgr mgr;
  TForm* form;
  paint::TQVPanel* column;
};

void BM_PanelColumn_WheelNotch_768Column_150x700(benchmark::State& state) {
  column_window w(700);
  bool down = true;
  for (auto _ : state) {
    if (w.column->scroll.offset >= w.column->scroll.content_height - 700) down = false;
    if (w.column->scroll.offset <= 0) down = true;
    w.column->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(down ? -120 : 120)), 0);
    w.form->Repaint();
  }
  state.counters["cut"] = w.column->scroll.cut ? 1 : 0;
}
BENCHMARK(BM_PanelColumn_WheelNotch_768Column_150x700)->Unit(benchmark::kMicrosecond);

// Stacking the column `height` high and painting it.
void stack_and_paint(benchmark::State& state, int height) {
  column_window w(height);
  for (auto _ : state) {
    w.column->StackGroups();
    w.form->Invalidate();
    w.column->Invalidate();
    w.form->Repaint();
  }
  state.counters["cut"] = w.column->scroll.cut ? 1 : 0;
}

void BM_PanelColumn_StackGroups_768Column_150x700(benchmark::State& state) { stack_and_paint(state, 700); }
BENCHMARK(BM_PanelColumn_StackGroups_768Column_150x700)->Unit(benchmark::kMicrosecond);

void BM_PanelColumn_Reference_StackGroupsWhereItFits_768Column_150x1000(benchmark::State& state) {
  stack_and_paint(state, 1000);
}
BENCHMARK(BM_PanelColumn_Reference_StackGroupsWhereItFits_768Column_150x1000)->Unit(benchmark::kMicrosecond);

}  // namespace
