// Refresh of the layer list over a 400 x 300 picture of 300 layers (list 200 x 600, rows 34 high):
// every row is given its layer again and laid out, the extent is updated, and the body redraws
// its buffer from the rows in view and shows it. The reference beside it is the body's own share:
// one fill of its buffer and one blit of it onto the body.

#include <benchmark/benchmark.h>

#include <memory>

#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/forms.h"
#include "widgets/layer_ctrls.h"

namespace {

constexpr int layer_count = 300;

struct list_window {
  list_window() {
    bench_app();
    pic = std::make_unique<paint::Pic>(&pools.mgr, 400, 300);
    for (int i = 0; i < layer_count; ++i) pic->layers->new_layer(i);
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 220, 620);
    list = new TLayerCtrls(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 200, 600);
    form->Show();
    list->SetPic(pic.get());
    list->body->Repaint();
  }
  ~list_window() {
    form->Free();
    pic.reset();
  }
  paint::tile_pools_scope pools;
  std::unique_ptr<paint::Pic> pic;
  TForm* form;
  TLayerCtrls* list;
};

void BM_Refresh_300Layers_400x300(benchmark::State& state) {
  list_window w;
  for (auto _ : state) {
    w.list->Refresh();
    w.list->body->Repaint();
  }
  state.counters["rows"] = layer_count;
}
BENCHMARK(BM_Refresh_300Layers_400x300)->Unit(benchmark::kMicrosecond);

void BM_Refresh_Reference_BodyBufferFillAndBlit_183x583(benchmark::State& state) {
  list_window w;
  TQVScrollBody* body = w.list->body;
  TBitmap* buffer = body->back_buffer.get();
  for (auto _ : state) {
    buffer->Canvas()->Brush->SetColor(clBtnFace);
    buffer->Canvas()->FillRect(TRect(0, 0, body->Width(), body->Height()));
    body->Canvas()->Draw(0, 0, buffer);
  }
}
BENCHMARK(BM_Refresh_Reference_BodyBufferFillAndBlit_183x583)->Unit(benchmark::kMicrosecond);

}  // namespace
