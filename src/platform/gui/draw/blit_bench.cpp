// The costs of putting pictures on the screen: a 1920 x 1080 24-bit DIB blitted into a control's
// backing image (rows turned the right way up, 3 to 4 bytes a pixel) and presented, beside a
// memcpy of the same bytes; Rectangle and TextOut per call.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/dib.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/forms.h"

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

class canvas_control : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

struct screen_fixture {
  screen_fixture() {
    bench_app();
    form = create_object<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, W, H);
    control = new canvas_control(form);
    control->SetParent(form);
    control->SetBounds(0, 0, W, H);
    form->Show();
    QCoreApplication::processEvents();  // the window is exposed only once its events ran
    dib.create(W, H);
    for (int y = 0; y < H; ++y) {
      unsigned char* row = dib.pixel_address(0, y);
      for (int i = 0; i < 3 * W; ++i) row[i] = static_cast<unsigned char>(i * 7 + y);
    }
    control->Repaint();
  }
  ~screen_fixture() { form->Free(); }
  TForm* form;
  canvas_control* control;
  c_dib24 dib;
};

void BM_Memcpy_1920x1080_24bit(benchmark::State& state) {
  std::vector<unsigned char> src(static_cast<size_t>(dib_stride(3, W)) * H, 1), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_Memcpy_1920x1080_24bit)->Unit(benchmark::kMillisecond);

void BM_BltDib24_1920x1080_IntoBackingImage(benchmark::State& state) {
  screen_fixture f;
  for (auto _ : state) {
    blt_dib24(f.control->Canvas()->Handle(), &f.dib, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.dib.stride * H);
}
BENCHMARK(BM_BltDib24_1920x1080_IntoBackingImage)->Unit(benchmark::kMillisecond);

void BM_BltDib24_1920x1080_AndPresent(benchmark::State& state) {
  screen_fixture f;
  for (auto _ : state) {
    blt_dib24(f.control->Canvas()->Handle(), &f.dib, 0, 0);
    f.control->widget()->repaint();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.dib.stride * H);
}
BENCHMARK(BM_BltDib24_1920x1080_AndPresent)->Unit(benchmark::kMillisecond);

void BM_Present_1920x1080(benchmark::State& state) {
  screen_fixture f;
  for (auto _ : state) f.control->widget()->repaint();
}
BENCHMARK(BM_Present_1920x1080)->Unit(benchmark::kMillisecond);

void BM_Rectangle_20x20_PerCall(benchmark::State& state) {
  bench_app();
  TBitmap bm;
  bm.SetSize(256, 256);
  TCanvas* c = bm.Canvas();
  c->Brush->SetColor(clRed);
  int i = 0;
  for (auto _ : state) {
    const int x = (i * 13) & 127, y = (i * 29) & 127;
    c->Rectangle(x, y, x + 20, y + 20);
    ++i;
  }
}
BENCHMARK(BM_Rectangle_20x20_PerCall);

void BM_TextOut_12px_PerCall(benchmark::State& state) {
  bench_app();
  TBitmap bm;
  bm.SetSize(256, 64);
  TCanvas* c = bm.Canvas();
  c->Brush->SetStyle(bsClear);
  const AnsiString text = "Quorvalin レイヤー 42";
  for (auto _ : state) c->TextOut(2, 2, text);
}
BENCHMARK(BM_TextOut_12px_PerCall);

}  // namespace
