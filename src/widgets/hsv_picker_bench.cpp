// The 360-px HSV pickers: one drag event in the ring picker's triangle (the saturation and value
// under the pointer, the colour manager's setter with its notices, the triangle repainted at the
// new colour and the picker drawn), and the older picker's square rebuilt after a hue change. The
// reference beside them is a memcpy of the picker image (360 x 360, 24 bits).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/color_mgr.h"
#include "foundation/config_globals.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "widgets/hsv_picker.h"

namespace {

constexpr int side = 360;

struct picker_window {
  picker_window() {
    bench_app();
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, side + 40, side + 40);
    form->Show();
  }
  ~picker_window() { form->Free(); }
  paint::ColorMgr mgr;
  TForm* form;
};

void BM_RingTriangleDrag360(benchmark::State& state) {
  picker_window w;
  auto* ring = new v_hsv_ctrl2(w.form);
  ring->SetParent(w.form);
  ring->SetSide(side);
  ring->Draw();
  w.mgr.SetHsv(Hsv{120, 128, 128});
  int step = 0;
  for (auto _ : state) {
    // Across the triangle's middle, back and forth.
    const int x = 150 + (step % 40) * 2, y = 160 + (step % 17);
    ++step;
    ring->Perform(step == 1 ? WM_LBUTTONDOWN : WM_MOUSEMOVE, MK_LBUTTON,
                  static_cast<LPARAM>(x | (y << 16)));
    ring->Draw();
    benchmark::DoNotOptimize(ring->triangle_dirty);
  }
  ring->Perform(WM_LBUTTONUP, 0, 0);
}
BENCHMARK(BM_RingTriangleDrag360)->Unit(benchmark::kMicrosecond);

void BM_SquareRebuildAfterHueChange360(benchmark::State& state) {
  picker_window w;
  const int saved = g_setting_30305;
  g_setting_30305 = side;
  auto* square = new TSVCtrl(w.form);
  square->SetParent(w.form);
  g_setting_30305 = saved;
  int hue = 0;
  for (auto _ : state) {
    hue = (hue + 7) % 360;
    w.mgr.SetHsv(Hsv{hue, 200, 200});  // the notice rebuilds the square and draws it
    benchmark::DoNotOptimize(square->image->bits);
  }
}
BENCHMARK(BM_SquareRebuildAfterHueChange360)->Unit(benchmark::kMicrosecond);

void BM_MemcpyPickerImage360(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(side) * side * 3;
  std::vector<unsigned char> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyPickerImage360)->Unit(benchmark::kMicrosecond);

}  // namespace
