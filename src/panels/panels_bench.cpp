// The docking panels' redraws. The layer panel over a 400 x 300 picture of 200 layers (panel
// 178 x 600): a relayout with the list rebuilt and everything drawn again (aim: under 8 ms), and
// a change of the current layer with what it invalidates drawn (aim: under 1 ms); the reference
// beside them is one memcpy of the panel's backing image. The colour panel with its four parts
// showing: one picker drag step, every part redrawn through its colour listener (aim: under
// 2 ms).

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
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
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

}  // namespace
