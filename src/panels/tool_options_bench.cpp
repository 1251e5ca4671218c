// One idle pass over the seven option controls of the panel columns (every bound slider, check
// box, list and mode button looking its setting or sub-mode up), beside the same walk over as
// many plain controls whose IdleUpdate does nothing (the walk's own cost).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/app.h"
#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_file.h"
#include "panels/tool_option_ctrls.h"
#include "platform/clock.h"
#include "platform/gui/bench_app.h"
#include "platform/hook.h"
#include "widgets/idle_registry.h"

namespace {

class plain_control : public sgui::TGraphicControl2 {
 public:
  plain_control() : sgui::TGraphicControl2(nullptr) { add_idle_graphic_control(this); }
  ~plain_control() override { remove_idle_graphic_control(this); }
};

size_t registered(const paint::c_paint_app& app) {
  return app.idle_graphic_controls.size() + app.idle_win_controls.size();
}

void BM_IdlePass_SevenOptionControls_58Widgets(benchmark::State& state) {
  bench_app();
  paint::c_paint_app app;
  paint::c_config store;
  store.register_params();
  paint::c_config_file file(700);
  hook_scope<hook<paint::c_config_file*()>> main_file{main_config_hook, [&] { return &file; }};
  const size_t before = registered(app);
  auto host = std::make_unique<sgui::TWinControl2>(nullptr);
  host->SetBounds(0, 0, 150, 200);
  for (int tool : {2, 7, 8, 11, 13, 15, 17}) {
    paint::TToolOptionCtrl* c = paint::create_tool_option_ctrl(tool, host.get());
    c->SetParent(host.get());
    c->SetBounds(0, 0, 150, 200);
  }
  for (auto _ : state) benchmark::DoNotOptimize(walk_idle_controls(timeGetTime()));
  state.counters["widgets"] = static_cast<double>(registered(app) - before);
}
BENCHMARK(BM_IdlePass_SevenOptionControls_58Widgets)->Unit(benchmark::kMicrosecond);

void BM_IdlePass_58PlainControls_Reference(benchmark::State& state) {
  bench_app();
  paint::c_paint_app app;
  // As many as the seven option controls register (counted by the benchmark above: 58).
  std::vector<std::unique_ptr<plain_control>> controls;
  for (int i = 0; i < 58; ++i) controls.push_back(std::make_unique<plain_control>());
  for (auto _ : state) benchmark::DoNotOptimize(walk_idle_controls(timeGetTime()));
  state.counters["widgets"] = static_cast<double>(registered(app));
}
BENCHMARK(BM_IdlePass_58PlainControls_Reference)->Unit(benchmark::kMicrosecond);

}  // namespace
