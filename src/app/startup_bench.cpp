// Start-up in an empty data root up to the end of the first idle pass: the hidden host form made
// (the application object with its settings, managers and key tables, and the first document
// window with its menu), then one idle pass. Each round gets a new empty folder as its data root;
// taking the program down again is not measured. Beside it: a bare platform form made, shown and
// given one event pass, the fixed cost of any window.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "platform/gui/application.h"
#include "platform/gui/bench_app.h"
#include "platform/gui/forms.h"

namespace {

struct empty_root {
  empty_root() {
    char name[] = "/tmp/qv_start_bench_XXXXXX";
    if (::mkdtemp(name)) path = name;
    ::setenv("QUORVALIN_HOME", path.c_str(), 1);
  }
  ~empty_root() {
    ::unsetenv("QUORVALIN_HOME");
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

void BM_StartUp_EmptyDataRoot_ToFirstIdlePass(benchmark::State& state) {
  TApplication& qt = bench_app();
  for (auto _ : state) {
    state.PauseTiming();
    {
      empty_root root;
      state.ResumeTiming();
      auto* host = new TMainForm(nullptr);
      bool done = true;
      host->AppIdle(host, done);
      qt.ProcessMessages();
      state.PauseTiming();
      delete host;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUp_EmptyDataRoot_ToFirstIdlePass)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

void BM_Reference_BareFormShownOneEventPass(benchmark::State& state) {
  TApplication& qt = bench_app();
  for (auto _ : state) {
    auto* form = new TForm(nullptr);
    form->SetClientWidth(648);
    form->SetClientHeight(428);
    form->Show();
    qt.ProcessMessages();
    state.PauseTiming();
    delete form;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Reference_BareFormShownOneEventPass)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

}  // namespace
