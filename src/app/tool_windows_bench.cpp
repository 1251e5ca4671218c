// The tool windows' share of start-up and of a layout slot:
// - start-up up to the end of the first idle pass with the shipped first layout (layout1280.cfg
//   from the build's data root) with every tool window opened (colour, layer, brush, brush set,
//   navigator, layer view, tool option, panel 1, panel 2 and its column, two custom windows),
//   beside the same start with an empty layout (the reference: no tool window shown);
// - a slot applied to every window while all are open (each window's bounds, pages, panels and
//   column), beside the same slot written from them (the reference).
// Each start gets a new data root; taking the program down again is not measured. Run with
// --benchmark_repetitions for the median and spread.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "foundation/config_file.h"
#include "panels/parked_controls.h"
#include "panels/tool_form.h"
#include "platform/gui/application.h"
#include "platform/gui/bench_app.h"

namespace {

// The build copies the shipped resources beside the binaries.
std::string shipped_layout() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::ifstream in(exe.parent_path() / "config" / "layout1280.cfg", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const char* const kEveryWindow =
    "brush_set_form.closed=0\r\nlview_form.closed=0\r\nパネル1.closed=0\r\ns2.closed=0\r\n"
    "custom1.panels=layer color\r\ncustom1.closed=0\r\ncustom2.panels=navi ruler text_ keys brush_set\r\n"
    "custom2.closed=0\r\n";

struct data_root {
  explicit data_root(const std::string& layout) {
    char name[] = "/tmp/qv_tool_windows_bench_XXXXXX";
    if (::mkdtemp(name)) path = name;
    ::setenv("QUORVALIN_HOME", path.c_str(), 1);
    std::filesystem::create_directories(path + "/config");
    if (!layout.empty()) std::ofstream(path + "/config/layout.cfg", std::ios::binary) << layout;
  }
  ~data_root() {
    ::unsetenv("QUORVALIN_HOME");
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

void start_to_first_idle(benchmark::State& state, const std::string& layout) {
  TApplication& qt = bench_app();
  for (auto _ : state) {
    state.PauseTiming();
    {
      data_root root(layout);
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

void BM_StartUp_ShippedLayoutEveryToolWindow_ToFirstIdlePass(benchmark::State& state) {
  const std::string layout = shipped_layout();
  if (layout.empty()) return state.SkipWithError("no layout1280.cfg beside the binary");
  start_to_first_idle(state, layout + kEveryWindow);
}
BENCHMARK(BM_StartUp_ShippedLayoutEveryToolWindow_ToFirstIdlePass)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5);

void BM_Reference_StartUp_EmptyLayout_ToFirstIdlePass(benchmark::State& state) { start_to_first_idle(state, ""); }
BENCHMARK(BM_Reference_StartUp_EmptyLayout_ToFirstIdlePass)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5);

// The program with every window open, once for the slot benchmarks.
struct running {
  running() : root(shipped_layout() + kEveryWindow) {
    bench_app();
    host = std::make_unique<TMainForm>(nullptr);
    paint::save_tool_forms_layout(&slot);
  }
  data_root root;
  std::unique_ptr<TMainForm> host;
  paint::c_config_file slot{701};
};

running& program() {
  static running* r = new running;
  return *r;
}

void BM_SlotLoad_EveryToolWindowOpen(benchmark::State& state) {
  running& r = program();
  for (auto _ : state) {
    paint::load_tool_forms_layout(&r.slot);
    paint::purge_parked_controls();
  }
}
BENCHMARK(BM_SlotLoad_EveryToolWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_Reference_SlotSave_EveryToolWindowOpen(benchmark::State& state) {
  program();
  for (auto _ : state) {
    paint::c_config_file file(701);
    paint::save_tool_forms_layout(&file);
    benchmark::DoNotOptimize(file.items().size());
  }
}
BENCHMARK(BM_Reference_SlotSave_EveryToolWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
