// The costs of the input services: 10,000 tablet events through Qt's dispatch into a canvas
// control's queue and drained 32 at a time (and the queue alone), beside a memcpy of the packets'
// bytes; a full-client MergePenNot rectangle and a ScrollWindowEx of a 1920 x 1080 front surface,
// beside a memcpy of the surface's bytes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>
#include <cstring>
#include <vector>

#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"
#include "platform/gui/front_surface.h"
#include "platform/gui/tablet.h"

namespace {

constexpr int W = 1920;
constexpr int H = 1080;
constexpr int events = 10000;

struct control_fixture {
  control_fixture(int w, int h) {
    // Comes first because Qt cannot make a widget before the application object exists.
    bench_app();
    form = create_object<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, w, h);
    control = new TCustomControl(form);
    control->SetParent(form);
    control->SetBounds(0, 0, w, h);
    control->paint_pending();
  }
  // Frees only the form: the control was created with it as owner and goes with it.
  ~control_fixture() { form->Free(); }
  TForm* form;
  TCustomControl* control;
};

void memcpy_reference(benchmark::State& state, size_t bytes) {
  // Both buffers are written here, so the first touch of their pages falls outside the timed loop.
  std::vector<unsigned char> src(bytes, 1), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    // With the clobber below, this keeps the compiler from dropping a copy whose result nobody
    // reads.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Memcpy_10000_TabletPackets(benchmark::State& state) {
  memcpy_reference(state, sizeof(tablet_packet) * events);
}
BENCHMARK(BM_Memcpy_10000_TabletPackets)->Unit(benchmark::kMicrosecond);

void BM_Tablet_10000_EventsQueuedThroughQtAndDrained(benchmark::State& state) {
  control_fixture f(400, 300);
  const QPointingDevice pen("pen", 77, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  // Declared after the fixture, so the source is destroyed before the form and its control are
  // freed.
  std::unique_ptr<tablet_packet_source> source = open_tablet_packet_source(f.control);
  QWidget* w = f.control->widget();
  tablet_packet out[32];
  long long drained = 0;
  for (auto _ : state) {
    for (int i = 0; i < events; ++i) {
      // The remainders keep each point inside the 400 x 300 control: event 450 lands at (50.25,
      // 150.5).
      const QPointF p(i % 400 + 0.25, i % 300 + 0.5);
      QTabletEvent e(QEvent::TabletMove, &pen, p, p, 0.5, 10, -20, 0, 0, 0, Qt::NoModifier, Qt::NoButton,
                     Qt::NoButton);
      QCoreApplication::sendEvent(w, &e);
      // Drains after events 31, 63 and so on, which makes 312 full batches, or 9,984 packets. The
      // remaining 16 are taken by the call after the loop.
      if (i % 32 == 31) drained += source->take_packets(out, 32);
    }
    drained += source->take_packets(out, 32);
  }
  // The totals must match exactly over the whole run, so a dropped or merged packet turns the
  // result into an error instead of a flattering time.
  if (drained != static_cast<long long>(state.iterations()) * events) state.SkipWithError("packets were lost");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * events);
}
BENCHMARK(BM_Tablet_10000_EventsQueuedThroughQtAndDrained)->Unit(benchmark::kMillisecond);

void BM_Tablet_10000_PacketsQueueOnly(benchmark::State& state) {
  // No widget or Qt event is involved here, so the gap to the benchmark above is mostly the price
  // of dispatch.
  tablet_packet_queue queue(tablet_pressure_maximum);
  tablet_packet out[32];
  for (auto _ : state) {
    for (int i = 0; i < events; ++i) {
      queue.push(make_tablet_packet(i % 400 + 0.25, i % 300 + 0.5, 0.5, 10, -20, false, static_cast<uint32_t>(i)));
      if (i % 32 == 31) queue.take_packets(out, 32);
    }
    queue.take_packets(out, 32);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * events);
}
BENCHMARK(BM_Tablet_10000_PacketsQueueOnly)->Unit(benchmark::kMicrosecond);

// Starting with size_t keeps the product out of int arithmetic; it comes to 8,294,400 bytes.
void BM_Memcpy_1920x1080_32bit(benchmark::State& state) { memcpy_reference(state, size_t{4} * W * H); }
BENCHMARK(BM_Memcpy_1920x1080_32bit)->Unit(benchmark::kMillisecond);

void BM_MergePenNotRectangle_1920x1080_Filled(benchmark::State& state) {
  control_fixture f(W, H);
  TCanvas* c = f.control->Canvas();
  c->Pen->SetMode(pmMergePenNot);
  // This mode ORs the destination with the inverse of the colour. The inverse of black is all
  // ones, so the filled pixels turn white on the first pass and stay so.
  c->Brush->SetColor(clBlack);
  for (auto _ : state) {
    c->Rectangle(0, 0, W, H);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * W * H);
}
BENCHMARK(BM_MergePenNotRectangle_1920x1080_Filled)->Unit(benchmark::kMillisecond);

void BM_MergePenNotRectangle_1920x1080_RubberBand(benchmark::State& state) {
  control_fixture f(W, H);
  TCanvas* c = f.control->Canvas();
  c->Pen->SetMode(pmMergePenNot);
  // A clear brush leaves the inside alone, so only the outline is drawn: about 6,000 pixels with a
  // one-pixel pen, against 2,073,600 for the fill. Hence no byte rate is reported.
  c->Brush->SetStyle(bsClear);
  for (auto _ : state) {
    c->Rectangle(0, 0, W, H);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MergePenNotRectangle_1920x1080_RubberBand)->Unit(benchmark::kMicrosecond);

void BM_ScrollWindowEx_1920x1080(benchmark::State& state) {
  control_fixture f(W, H);
  // ScrollWindowEx fills an existing region rather than making one, so a single empty region
  // serves every pass.
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  int sign = 1;
  for (auto _ : state) {
    ScrollWindowEx(f.control, 7 * sign, 5 * sign, nullptr, nullptr, update, nullptr, 0);
    // Alternating (7, 5) with (-7, -5) times both copy directions and keeps the content from
    // drifting steadily one way.
    sign = -sign;
    benchmark::ClobberMemory();
  }
  DeleteObject(update);
  // Counts the full surface for comparison with the memcpy, though a shift by (7, 5) can move only
  // 1913 x 1075 pixels, about 99% of it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * W * H);
}
BENCHMARK(BM_ScrollWindowEx_1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
