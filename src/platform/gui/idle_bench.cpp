// What an idle program costs: 200 ms of an event loop with one shown form and an idle handler
// that is done at once, beside the same 200 ms of a bare event loop with no form and no handler.
// The CPU column is the processor time of those 200 ms; the two should differ by little.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"

namespace {

constexpr int wait_ms = 200;

void wait_in_event_loop() {
  QEventLoop loop;
  QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_Idle_200ms_BareEventLoop(benchmark::State& state) {
  bench_app();
  QCoreApplication::processEvents();
  for (auto _ : state) wait_in_event_loop();
}
BENCHMARK(BM_Idle_200ms_BareEventLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Idle_200ms_ShownFormWithIdleHandler(benchmark::State& state) {
  TApplication& app = bench_app();
  TForm* form = create_object<TForm>(nullptr);
  form->Show();
  app.OnIdle = [](TObject*, bool& done) { done = true; };
  QCoreApplication::processEvents();
  const long long passes_before = app.IdlePasses();
  for (auto _ : state) wait_in_event_loop();
  state.counters["idle_passes"] = static_cast<double>(app.IdlePasses() - passes_before);
  app.OnIdle = nullptr;
  form->Free();
}
BENCHMARK(BM_Idle_200ms_ShownFormWithIdleHandler)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
